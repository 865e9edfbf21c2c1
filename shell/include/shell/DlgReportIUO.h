// The parameters of the quantity report of created objects: the period,
// the CA, and which of the certificate, CRL and token reports with their
// policies.
#pragma once

#include "gui/RovDialog.h"

#include <QDateTime>

#include <cstdint>
#include <memory>

namespace Ui {
class DlgReportIUO;
}

namespace shell {

struct QuantityReportParams {
    QDateTime start, end;  // local
    int caId = 0;          // 0: all
    bool certs = true, crls = true, tokens = true;
    int certPolicyId = 0, crlPolicyId = 0, tokenPolicyId = 0;  // 0: all
    bool issued = true, unsuspended = true, revoked = true, suspended = true;
};

class CDlgReportIUO : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReportIUO, 1, 0)

    CDlgReportIUO(CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgReportIUO() override;

    // After "Wykonaj".
    const QuantityReportParams& Params() const { return m_params; }

public slots:
    void accept() override;

protected:
    void FillDialog() override;

private:
    bool ReadControls();
    void UpdateControls();
    void OnAllCa();
    void OnCaChanged();

    std::unique_ptr<Ui::DlgReportIUO> m_ui;
    QuantityReportParams m_params;
};

}  // namespace shell
