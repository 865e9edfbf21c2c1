// The issuing distribution point editor: an optional point name (general
// names, or RDNs relative to the CRL issuer), the scope options and the reasons.
#pragma once

#include "editors/ExtDlgForm.h"
#include "editors/ExtListRows.h"

namespace Ui {
class ExtDlgIDP;
}  // namespace Ui

namespace editors {

class CExtDlgIDP : public CExtDlgForm<vocabulary::CExtDlgIDP_DATA, Ui::ExtDlgIDP> {
public:
    TARNEL_VERSION(CExtDlgIDP, 1, 1)
    explicit CExtDlgIDP(QWidget* parent);
    ~CExtDlgIDP() override;
    bool GetXml(QString& xml) override;
    bool XmlFromRecord() const override { return true; }
    bool GetXmlOf(QString& xml, const CExtDlgBase_DATA& record) override;
    void reject() override;

protected:
    void FillDialog() override;
    void OnOK() override;

private:
    void ApplyStates();
    void SaveLayouts();
    ExtListRows<vocabulary::CExtDlgGNBase_DATA> m_fullNames;
    ExtListRows<vocabulary::CDlgRDNBase_DATA> m_relativeNames;
};

}  // namespace editors
