// The base of every dialog that is not a property page. A concrete dialog
// loads its form (a .ui file), fills it in FillDialog and adds behaviour;
// the base runs the initialisation in a fixed order on first show, keeps the
// resize anchors, remembers the window's size per class, colours labels by
// identifier and asks before Cancel throws changed input away.
#pragma once

#include "core/VersionObj.h"
#include "gui/Controls.h"
#include "gui/ToolTipCtrl.h"

#include <QDialog>
#include <QPoint>
#include <QRect>

#include <vector>

class CRovDoc;

// The table of a form's controls: CheckControls fails with RovGUIException
// at the first control the form does not have.
class CONTROL_BASE {
public:
    virtual ~CONTROL_BASE() = default;
    virtual void CheckControls() = 0;

protected:
    // Binds one control and throws when the form lacks it.
    template <class T>
    static void Bind(T*& control, const QObject* form, int id)
    {
        control = gui::ctrl<T>(form, id);
        if (!control)
            Fail(id);
    }
    bool m_checked = false;

private:
    [[noreturn]] static void Fail(int id);
};

class CRovDialog : public QDialog, public CVersionObj, public gui::ILabelColors {
    Q_OBJECT
public:
    // The registry key under the user's root that holds the remembered sizes.
    static constexpr char16_t kWindowsKey[] = u"Software\\Halvor\\Tarnel\\Windows";

    CRovDialog(CRovDoc* doc, QWidget* parent, const QString& className);

    // Runs the dialog modally through the dialog seam.
    int DoModal();

    // Anchors are percentages (0..100) of the client width and height; a
    // bottom-right of (-1, -1) moves the control with its top-left anchor.
    void AddAnchor(int id, QPoint topLeft, QPoint bottomRight = QPoint(-1, -1));

    CRovDoc* GetDoc() const { return m_doc; }
    NewGui_ToolTipCtrl& GetToolTip() { return m_toolTip; }
    void SetIconId(int id) { m_iconId = id; }
    int GetIconId() const { return m_iconId; }
    // The name under which the window's size is remembered.
    const QString& GetClassName() const { return m_className; }
    void SetChanged(bool changed) { m_changed = changed; }
    bool IsChanged() const { return m_changed; }
    bool IsInitialized() const { return m_initialized; }
    void SetInitialized(bool initialized) { m_initialized = initialized; }
    bool GetShowValidationMessages() const { return m_showValidationMessages; }
    void SetShowValidationMessages(bool show) { m_showValidationMessages = show; }
    void SetModifyMode(bool modify) { m_modifyMode = modify; }
    bool IsModifyMode() const { return m_modifyMode; }
    void SetRememberSize(bool remember) { m_rememberSize = remember; }
    void SetFixedSize(bool fixed);

    // Writes the window rectangle under the class's key (also done when the dialog closes).
    void SaveWindowRect();

public slots:
    void SetModified() { m_changed = true; }
    // Cancel: asks first when the input changed.
    void reject() override;
    void done(int result) override;

protected:
    virtual void FillDialog() = 0;
    virtual void AfterFill() {}
    virtual void AfterInit() {}
    virtual void BeforeResize(int /*width*/, int /*height*/) {}
    virtual void AfterResize(int /*width*/, int /*height*/) {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Anchor {
        QWidget* control;
        QRect rect;  // at registration
        QPoint topLeft, bottomRight;
        QPoint marginTopLeft, marginBottomRight;
    };

    void InitDialog();
    void EndAfterFailedFill();
    void BuildLayout();
    void ApplyLayout();
    void RestoreWindowRect();

    CRovDoc* m_doc;
    QString m_className;
    bool m_modifyMode = false;
    bool m_rememberSize = true;
    bool m_changed = false;
    bool m_initialized = false;
    bool m_initStarted = false;
    bool m_showValidationMessages = true;
    bool m_fixedSize = false;
    bool m_layoutBuilt = false;
    bool m_saved = false;
    int m_iconId = 721;
    std::vector<Anchor> m_anchors;
    NewGui_ToolTipCtrl m_toolTip;
};
