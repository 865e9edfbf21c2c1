// Virtual spaces: a new space, and the sheet of one with its own data, its
// data items and the HSM modules it may use. Dates travel as seconds since
// 1970 (UTC) and are shown in local time; 0 is an open end.
#pragma once

#include "gui/RovDialog.h"
#include "gui/RovPropertyPage.h"

#include <QDateTime>

#include <memory>

namespace Ui {
class DlgNewVspace;
class DlgModVspace;
class DlgModVspaceItem;
class DlgModVspaceHsm;
}

class QCheckBox;
class QDateTimeEdit;

namespace administration {

// A date picker with its tick: the seconds of the ticked local date and
// time, 0 when unticked.
int64_t PickerSeconds(const QCheckBox* set, const QDateTimeEdit* date);
void SetPicker(QCheckBox* set, QDateTimeEdit* date, int64_t seconds);

class CDlgNewVspace : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewVspace, 1, 0)
    CDlgNewVspace(CRovDoc* doc, QWidget* parent);
    ~CDlgNewVspace() override;
    int GetCreatedId() const { return m_createdId; }

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override;

private:
    bool ReadForm();
    void OnCheckName();
    void OnCreate();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<Ui::DlgNewVspace> m_ui;
    int m_createdId = 0;
};

class CDlgModVspace : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModVspace, 1, 0)
    CDlgModVspace(CRovDoc* doc, int vspaceId, bool editable, CRovPropertySheet* sheet);
    ~CDlgModVspace() override;
    // The sheet's OK: stores the page when it was loaded, may change and was
    // changed; false keeps the sheet open.
    bool Apply();
    bool OnKillActive() override { return true; }

protected:
    void FillPage() override;

private:
    std::unique_ptr<Ui::DlgModVspace> m_ui;
    int m_vspaceId;
    bool m_loaded = false;
};

class CDlgModVspaceItem : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModVspaceItem, 1, 0)
    CDlgModVspaceItem(CRovDoc* doc, int vspaceId, bool editable, CRovPropertySheet* sheet);
    ~CDlgModVspaceItem() override;
    bool OnKillActive() override { return true; }

protected:
    void FillPage() override;

private:
    void UpdateAdd();
    void OnAdd();
    void OnRemove();

    std::unique_ptr<Ui::DlgModVspaceItem> m_ui;
    int m_vspaceId;
};

class CDlgModVspaceHsm : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgModVspaceHsm, 1, 0)
    CDlgModVspaceHsm(CRovDoc* doc, int vspaceId, bool editable, CRovPropertySheet* sheet);
    ~CDlgModVspaceHsm() override;
    bool OnKillActive() override { return true; }

protected:
    void FillPage() override;

private:
    void FillLists();
    void Move(bool add);

    std::unique_ptr<Ui::DlgModVspaceHsm> m_ui;
    int m_vspaceId;
};

// The space sheet of the list commands; the result of DoModal.
int RunVspaceSheet(CRovDoc& doc, QWidget* parent, int vspaceId, bool editable);

} // namespace administration
