// The base of every property page and wizard step, and the sheet that holds
// them as tabs or as wizard steps. A page is filled once, on its first show;
// its data are checked and taken over only when the user leaves it going
// forward (Next, or any change when the page asked for it), so Back and
// plain tab changes never block.
#pragma once

#include "core/VersionObj.h"
#include "gui/Controls.h"
#include "gui/ToolTipCtrl.h"

#include <QDialog>
#include <QIcon>
#include <QWidget>

#include <vector>

class CRovDoc;
class CRovPropertySheet;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

class CRovPropertyPage : public QWidget, public CVersionObj, public gui::ILabelColors {
    Q_OBJECT
public:
    CRovPropertyPage(CRovDoc* doc, CRovPropertySheet* sheet, const QString& title);

    const QString& GetTitle() const { return m_title; }
    CRovDoc* GetDoc() const { return m_doc; }
    void SetDoc(CRovDoc* doc) { m_doc = doc; }
    CRovPropertySheet* GetSheet() const { return m_sheet; }
    void SetSheet(CRovPropertySheet* sheet) { m_sheet = sheet; }
    NewGui_ToolTipCtrl& GetGuiHelper() { return m_toolTip; }
    bool IsFilled() const { return m_filled; }
    void SetFilled(bool filled) { m_filled = filled; }
    void SetGoingForward(bool forward) { m_goingForward = forward; }
    bool IsChanged() const { return m_changed; }
    void SetModifiedFlag(bool changed) { m_changed = changed; }
    bool GetShowValidationMessages() const { return m_showValidationMessages; }
    void SetShowValidationMessages(bool show) { m_showValidationMessages = show; }
    bool IsValidated() const { return m_validated; }
    void SetValidated(bool validated) { m_validated = validated; }
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool editable) { m_editable = editable; }
    // The icon of the page's tab (null: none).
    const QIcon& GetPageIcon() const { return m_icon; }
    void SetPageIcon(const QIcon& icon);

    // Fills the page unless it was filled before.
    void EnsureFilled();
    // Whether the page's data are complete, asked without leaving the page.
    virtual bool ValidatePage() { return true; }
    // Leaving the page: going forward the data are taken over with checks and
    // a failed check keeps the page; otherwise it may always be left.
    virtual bool OnKillActive();
    // Wizard moves: 0 goes on to the neighbouring page, -1 stays, another
    // value is the index of the page to go to.
    virtual int OnWizardNext();
    virtual int OnWizardBack();

public slots:
    void SetModified() { m_changed = true; }

protected:
    virtual void FillPage() = 0;
    // Takes the data over from the controls with their checks; false (after
    // the check's own message) keeps the user on the page.
    virtual bool SaveData() { return true; }
    void showEvent(QShowEvent* event) override;

private:
    QString m_title;
    NewGui_ToolTipCtrl m_toolTip;
    bool m_goingForward = false;
    bool m_showValidationMessages = true;
    CRovDoc* m_doc;
    CRovPropertySheet* m_sheet;
    bool m_changed = false;
    bool m_validated = false;
    bool m_filled = false;
    bool m_editable = false;
    QIcon m_icon;
};

class CRovPropertySheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Tabs, Wizard };

    CRovPropertySheet(const QString& caption, QWidget* parent = nullptr, Mode mode = Mode::Tabs);

    // The sheet takes the page over (it becomes the page's parent).
    void AddPage(CRovPropertyPage* page);
    // Takes the page out of the sheet; the caller keeps and frees it.
    void RemovePage(CRovPropertyPage* page);
    // Shows an Apply button (tabbed sheets), which runs OnApply.
    void ShowApplyButton();
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CRovPropertyPage* GetPage(int index) const;
    // The index of the shown page, -1 when none is shown.
    int GetActiveIndex() const { return m_active; }
    // Leaves the shown page (which may refuse) and shows the page at index.
    bool SetActivePage(int index);
    // Runs modally through the dialog seam.
    int DoModal();

    // The wizard's moves; false when the page or its check refused.
    bool Next();
    bool Back();
    bool Finish();
    // The page's tab and the page list follow the page's icon.
    void UpdatePageIcon(CRovPropertyPage* page);

protected:
    // Leaves the shown page, hiding it; false when it refuses.
    bool DeactivateCurrentPage();
    // Shows nothing but a message in the page area (a tree node without a page).
    void ShowMessage(const QString& text);
    virtual void OnPagesChanged() {}
    // OK and Apply of a tabbed sheet, after the shown page was left: false
    // keeps the sheet open.
    virtual bool OnApply() { return true; }
    virtual void OnActivePageChanged() {}
    void showEvent(QShowEvent* event) override;
    QTabBar* Tabs() const { return m_tabs; }
    QStackedWidget* Stack() const { return m_stack; }

private:
    void ShowPage(int index);
    void UpdateWizardButtons();

    Mode m_mode;
    std::vector<CRovPropertyPage*> m_pages;
    int m_active = -1;
    bool m_switching = false;
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QLabel* m_message;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_apply = nullptr;
};
