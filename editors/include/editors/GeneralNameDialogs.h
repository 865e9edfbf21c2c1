// The editor of one subjectAltName rule: label, flags and the general name;
// a directory name's RDN rules are edited in the RDN rule list dialog.
#pragma once

#include "gui/RovDialog.h"
#include "vocabulary/ProfileRecords.h"

#include <memory>

namespace Ui {
class ExtDlgGN;
}  // namespace Ui

class QComboBox;

namespace editors {

class GeneralNameControls;

class CExtDlgGN : public CRovDialog {
public:
    TARNEL_VERSION(CExtDlgGN, 1, 0)
    explicit CExtDlgGN(QWidget* parent);
    ~CExtDlgGN() override;
    bool Load(const vocabulary::CExtDlgGN_DATA* rule);
    bool Store(vocabulary::CExtDlgGN_DATA* rule) const;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnRdn();
    void OnOK();
    std::unique_ptr<Ui::ExtDlgGN> m_ui;
    std::unique_ptr<GeneralNameControls> m_name;
    vocabulary::CExtDlgGN_DATA m_data;
};

}  // namespace editors
