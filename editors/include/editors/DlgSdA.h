// The editor of one subject directory attribute of a profile: its kind and
// the value in the controls of that kind.
#pragma once

#include "editors/EditorSupport.h"
#include "editors/ElementRecords.h"
#include "editors/RecordList.h"

#include "vocabulary/Tables.h"

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgSdA;
}

class CDlgSdA : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgSdA, 1, 0)

    // used: the kinds the element already holds (may be null); a kind that
    // may occur once is not offered again.
    explicit CDlgSdA(const vocabulary::PresentKinds* used, QWidget* parent = nullptr);
    ~CDlgSdA() override;

    bool SetData(const editors::CDlgSdA_DATA* data);
    bool GetData(editors::CDlgSdA_DATA* data) const;
    // The editing values (a new record for an add after OK).
    const editors::CDlgSdA_DATA& Data() const { return m_data; }

    // The checks of OK by kind; a refusal with an empty message fails
    // silently.
    static editors::Verdict Check(const editors::CDlgSdA_DATA& sda, bool showMessages);

protected:
    void FillDialog() override;
    void AfterFill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool IsRedLabel(int id) override;

private:
    void OnSelChangeType();
    void OnAuthorityAdd();
    void OnAuthorityOpen(int row);
    void OnRoleName();
    void OnCategoryAdd();
    void OnCategoryOpen(int row);
    editors::CDlgSdA_DATA Read() const;
    void OnOK();

    std::unique_ptr<Ui::DlgSdA> m_ui;
    const vocabulary::PresentKinds* m_used;
    editors::CDlgSdA_DATA m_data;
    editors::RecordList<editors::CExtDlgGNBase_DATA> m_authorities;
    editors::RecordList<editors::CExtDlgGNBase_DATA> m_roleNames;
    editors::RecordList<editors::CDlgSecurityCategory_DATA> m_categories;
};
