// The editor of one general name (a fullName or cRLIssuer name, a role
// authority or role name), and the editor of one access description, which
// is a general name with its access method.
#pragma once

#include "editors/EditorSupport.h"
#include "editors/ElementRecords.h"

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class ExtDlgGNBase;
class DlgAD;
}

class CExtDlgGNBase : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CExtDlgGNBase, 1, 0)

    // required: every value field of the chosen kind must be filled.
    explicit CExtDlgGNBase(int required, QWidget* parent = nullptr);
    ~CExtDlgGNBase() override;

    bool SetData(const editors::CExtDlgGNBase_DATA* data);
    bool GetData(editors::CExtDlgGNBase_DATA* data) const;
    // The editing values (a new record for an add after OK).
    const editors::CExtDlgGNBase_DATA& Data() const { return m_data; }

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnOK();

    std::unique_ptr<Ui::ExtDlgGNBase> m_ui;
    int m_required;
    editors::CExtDlgGNBase_DATA m_data;
};

class CDlgAD : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgAD, 1, 0)

    // family 0: authority information access, 1: subject information access.
    explicit CDlgAD(int family, QWidget* parent = nullptr);
    ~CDlgAD() override;

    bool SetData(const editors::CDlgAD_DATA* data);
    bool GetData(editors::CDlgAD_DATA* data) const;
    const editors::CDlgAD_DATA& Data() const { return m_data; }

    // The access methods a family offers, in order.
    static QStringList AccessMethods(int family);
    // The checks of OK: the method, then the general name (required).
    static editors::Verdict Check(const editors::CDlgAD_DATA& ad, bool showMessages);

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgAD> m_ui;
    int m_family;
    editors::CDlgAD_DATA m_data;
};
