// The dialogs of revocation (or suspension), renewal and CRL generation:
// they gather the values a command then sends.
#pragma once

#include "gui/RovDialog.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

class CRovDoc;

namespace Ui {
class DlgReqRevCert;
class DlgReqRenewCert;
class DlgReqCRL;
} // namespace Ui

namespace requests {

// A certificate's revocation: of a subscriber's, a CA's (ca), or of a group
// (certId -1).
class CDlgReqRevCert : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqRevCert, 1, 0)
    CDlgReqRevCert(CRovDoc* doc, int certId, bool ca, QWidget* parent);
    ~CDlgReqRevCert() override;

    // After OK.
    int32_t m_nReason = -1;
    QString m_strReason;
    QString m_strJustification;
    bool m_bPutInvalidityDate = false;
    QDateTime m_invalidity; // local time
    int32_t m_nHoldCode = -1;
    QString m_strHoldCode;
    QString m_strAuthCode;
    int32_t m_nApprovals = 1;
    uint8_t m_bAuthCode = 0;

    // The invalidity moment as the request carries it (UTC), empty when none is put.
    QByteArray InvalidityText() const;

protected:
    void FillDialog() override;

private:
    void ShowHoldGroup();
    void OnOK();

    std::unique_ptr<Ui::DlgReqRevCert> m_ui;
    int m_certId;
    bool m_ca;
};

class CDlgReqRenewCert : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqRenewCert, 1, 0)
    CDlgReqRenewCert(CRovDoc* doc, QWidget* parent);
    ~CDlgReqRenewCert() override;

    // The subscriber's consent to publication, after OK.
    int32_t m_bPublish = 0;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgReqRenewCert> m_ui;
};

class CDlgReqCRL : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgReqCRL, 1, 0)
    CDlgReqCRL(CRovDoc* doc, QWidget* parent = nullptr);
    ~CDlgReqCRL() override;

    // After OK.
    QString m_strPolicy;
    int32_t m_nPolicy = -1;
    int32_t m_bDelta = 0;

protected:
    void FillDialog() override;

private:
    void OnPolicyChanged();
    void OnOK();

    std::unique_ptr<Ui::DlgReqCRL> m_ui;
};

} // namespace requests
