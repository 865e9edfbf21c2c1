// The editor of one distribution point: the name (general names or RDNs),
// the reasons and the CRL issuer names, each part switched on by its box.
#pragma once

#include "editors/ElementRecords.h"
#include "editors/RecordList.h"

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgDP;
}

class CDlgDP : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgDP, 1, 0)

    explicit CDlgDP(QWidget* parent = nullptr);
    ~CDlgDP() override;

    bool SetData(const editors::CDlgDP_DATA* data);
    bool GetData(editors::CDlgDP_DATA* data) const;
    const editors::CDlgDP_DATA& Data() const { return m_data; }

    static QStringList RdnCells(const editors::CDlgRDNBase_DATA& rdn);
    static QStringList NameCells(const editors::CExtDlgGNBase_DATA& gn);

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void ApplyChecks();
    void OnNameKind();
    void AddRdn();
    void EditRdn(int row);
    void AddName(editors::RecordList<editors::CExtDlgGNBase_DATA>& list);
    void EditName(editors::RecordList<editors::CExtDlgGNBase_DATA>& list, int row);
    void OnOK();

    std::unique_ptr<Ui::DlgDP> m_ui;
    editors::CDlgDP_DATA m_data;
    editors::RecordList<editors::CDlgRDNBase_DATA> m_rdns;
    editors::RecordList<editors::CExtDlgGNBase_DATA> m_names;
    editors::RecordList<editors::CExtDlgGNBase_DATA> m_issuers;
};
