// The general-name editors: one subjectAltName rule (label, flags and the
// name), one general name, and one access description (its method and
// location). A directory name's RDNs are edited in the RDN list dialogs.
#pragma once

#include "editors/ItemRecord.h"
#include "gui/RovDialog.h"
#include "vocabulary/ProfileRecords.h"

#include <memory>

namespace Ui {
class ExtDlgGN;
class ExtDlgGNBase;
class DlgAD;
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

class CExtDlgGNBase : public CRovDialog, public CItemRecord<vocabulary::CExtDlgGNBase_DATA> {
public:
    TARNEL_VERSION(CExtDlgGNBase, 1, 0)
    CExtDlgGNBase(bool valueRequired, QWidget* parent);
    ~CExtDlgGNBase() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnOK();
    std::unique_ptr<Ui::ExtDlgGNBase> m_ui;
    std::unique_ptr<GeneralNameControls> m_name;
    bool m_valueRequired;
};

// mode 0: caIssuers and ocsp; mode 1: caRepository and timeStamp.
class CDlgAD : public CRovDialog, public CItemRecord<vocabulary::CDlgAD_DATA> {
public:
    TARNEL_VERSION(CDlgAD, 1, 0)
    CDlgAD(int mode, QWidget* parent);
    ~CDlgAD() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnOK();
    std::unique_ptr<Ui::DlgAD> m_ui;
    std::unique_ptr<GeneralNameControls> m_name;
    int m_mode;
};

}  // namespace editors
