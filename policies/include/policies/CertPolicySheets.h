// The certificate issuing policy sheets: the main page (new, from a
// template, or modification), the renewal page and the self-service page.
// The main page commits the values of all three in one remote call.
#pragma once

#include "gui/RovPropertyPage.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "core/VersionObj.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CRovDoc;
class QComboBox;
class QLineEdit;
class QLabel;

namespace Ui {
class DlgNewCertPolicy;
class DlgNewCertPolicyRenew;
class DlgNewCertPolicySelfService;
}

namespace policies {

// A period as entered: the number's text and the unit index (-1: none).
struct Period {
    QString value;
    int unit = -1;
};

// The main page's record; the combo fields hold identifiers (-1: none;
// the CRL policy 0: no CRL policy).
struct CertPolicyData {
    int clientProfile = -1, ca = -1, profile = -1, crlPolicy = -1;
    QString name, description, uniqueness;
    Period cert, key, suspension, overlap;
    QString approvals, revokeApprovals;
    int revokeWithCode = 1, revokeByOperators = 1, suspend = 0, archive = 0;
    int publication = -1;
    int rule = 0;  // 0 many valid, 1 one valid, 2 two overlapping certificates
};

struct CertPolicyRenewData {
    int option = 0;  // 0 none, 1 valid certificates, 2 valid or expired
    int keep = 0;
    int countMode = 0;  // 0 limited, 1 unlimited
    QString count;
    Period window;
    int start = 0;  // 0 issue date, 1 expiry of the renewed certificate
    Period cert, key;
};

struct CertPolicySelfServiceData {
    int self = 0, auth = 0, certCode = 0, userCode = 0;
    int token = 0, tokenAuth = 0, tokenCertCode = 0, tokenCardCode = 0, tokenUserCode = 0;
    int limitSwitch = 1, limitMode = 0, limit = 1;
};

// The seconds of a period; nothing without a unit or for a period beyond
// 2147483647 seconds.
std::optional<int32_t> PeriodSeconds(const Period& p);
// The value and unit a stored number of seconds shows (none for 0).
Period PeriodOf(int64_t seconds);

// A stored policy as the server gives it.
class PolicyRecord : public remote::CUlvRecord<brixfn::GetCertPolicyByID> {
public:
    explicit PolicyRecord(IBrixDocument& doc);
    using remote::CUlvRecord<brixfn::GetCertPolicyByID>::Out;
};

class CSheetNewCertPol;
class CDlgNewCertPolicyRenew;
class CDlgNewCertPolicySelfService;

class CDlgNewCertPolicy : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewCertPolicy, 1, 0)
    CDlgNewCertPolicy(CRovDoc* doc, CSheetNewCertPol* sheet, int policyId, bool modify);
    ~CDlgNewCertPolicy() override;

    CertPolicyData& Data() { return m_data; }
    // Reads and checks the page (message and focus at the first failure).
    bool Exchange();
    // The create or modify call with the values of the three pages.
    bool Commit();

    void OnNameCheck();
    void OnCaChanged();

protected:
    void FillPage() override;

private:
    void OnCrlChanged();
    void OnRevokeRange();
    void OnRule();
    void Recompute(QLineEdit* edit, QComboBox* unit, QLabel* label);
    bool FillCrlCombo(int ca);

    std::unique_ptr<Ui::DlgNewCertPolicy> m_ui;
    CSheetNewCertPol* m_sheet;
    int m_policyId;
    bool m_modify;
    CertPolicyData m_data;
    int32_t m_profileKind = 0; // of the chosen CA's profile: 0 not known, 1 X.509, 2 CV
};

class CDlgNewCertPolicyRenew : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewCertPolicyRenew, 1, 0)
    CDlgNewCertPolicyRenew(CRovDoc* doc, CSheetNewCertPol* sheet, int policyId);
    ~CDlgNewCertPolicyRenew() override;

    CertPolicyRenewData& Data() { return m_data; }
    bool Exchange();
    // True when the record may be committed; an unvisited page of a new
    // policy is shown with a message.
    bool ValidateForApply();

protected:
    void FillPage() override;

private:
    void OnOption();
    void OnCountMode();

    std::unique_ptr<Ui::DlgNewCertPolicyRenew> m_ui;
    CSheetNewCertPol* m_sheet;
    int m_policyId;
    CertPolicyRenewData m_data;
};

class CDlgNewCertPolicySelfService : public CRovPropertyPage {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewCertPolicySelfService, 1, 0)
    CDlgNewCertPolicySelfService(CRovDoc* doc, CSheetNewCertPol* sheet, int policyId);
    ~CDlgNewCertPolicySelfService() override;

    CertPolicySelfServiceData& Data() { return m_data; }
    bool Exchange();
    bool ValidateForApply();
    // Enables the page's controls as the renewal option allows.
    void ApplyRenewalAllowed();

protected:
    void FillPage() override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateControls();

    std::unique_ptr<Ui::DlgNewCertPolicySelfService> m_ui;
    CSheetNewCertPol* m_sheet;
    int m_policyId;
    CertPolicySelfServiceData m_data;
};

// The inputs a commit sends after the name fields, in call order (the
// create call's inputs 10 to 36, the modify call's 7 to 33).
struct CertPolicyInputs {
    int32_t keyUsage = 0, certValidity = 0;
    uint8_t archive = 0;
    int32_t approvals = 0, revokeApprovals = 0;
    uint8_t revokeWithCode = 0;
    int32_t publication = 0, rule = 0, overlap = 0, suspension = 0;
    int32_t renewalOption = 0, renewalCount = 0, window = 0;
    uint8_t fromExpiry = 0;
    int32_t renewedKey = 0, renewedCert = 0;
    uint8_t keepNotRequired = 1, tokenSelf = 0;
    int32_t tokenAuth = 0;
    uint8_t tokenUserCode = 0, tokenCardCode = 0, tokenCertCode = 0, self = 0;
    int32_t selfAuth = 0;
    uint8_t userCode = 0, certCode = 0;
    int32_t downloadLimit = 0;
};
CertPolicyInputs CollectInputs(const CertPolicyData& main, const CertPolicyRenewData& renew,
                               const CertPolicySelfServiceData& self);

// The sheet of a new policy (policyId -1, or the template's id) or, with
// modify, of the stored policy's modification.
class CSheetNewCertPol : public CRovPropertySheet {
    Q_OBJECT
public:
    CSheetNewCertPol(int policyId, bool modify, bool active, CRovDoc* doc, const QString& caption,
                     QWidget* parent = nullptr);
    ~CSheetNewCertPol() override;

    void SetRenewalAllowed(bool on) { m_renewalAllowed = on; }
    bool IsRenewalAllowed() const { return m_renewalAllowed; }
    bool IsModify() const { return m_modify; }
    bool IsActivePolicy() const { return m_active; }
    // False when the stored policy could not be read.
    bool IsLoaded() const { return m_loaded; }
    void ActivatePage(CRovPropertyPage* page);

    CDlgNewCertPolicy* MainPage() const { return m_main; }
    CDlgNewCertPolicyRenew* RenewPage() const { return m_renew; }
    CDlgNewCertPolicySelfService* SelfServicePage() const { return m_self; }

protected:
    bool OnApply() override;

private:
    bool Load(int policyId);

    CRovDoc* m_doc;
    bool m_modify, m_active;
    bool m_renewalAllowed = false;
    bool m_loaded = true;
    CDlgNewCertPolicy* m_main;
    CDlgNewCertPolicyRenew* m_renew;
    CDlgNewCertPolicySelfService* m_self;
};

// The modification sheet is the same sheet opened on a stored policy.
using CSheetModCertPol = CSheetNewCertPol;

} // namespace policies
