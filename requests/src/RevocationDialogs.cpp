/*
 * Three dialogs collect an operator's choices for revoking a certificate, renewing one, or issuing
 * a revocation list. Each constructor wires the widgets, and FillDialog then loads the lists and
 * starting states. The OK handlers copy the widgets into members just before accept(), so a caller
 * should read the choices only after acceptance. In the revocation and list dialogs a missing
 * selection shows a message, moves the focus there and keeps the dialog open.
 */
#include "requests/RevocationDialogs.h"

#include "ui_DlgReqCRL.h"
#include "ui_DlgReqRenewCert.h"
#include "ui_DlgReqRevCert.h"

#include "RequestDialogs.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"

namespace requests {

namespace {

// Compared with the item data of the reason list, not with its row number.
constexpr int32_t kReasonHold = 6;

// The revocation rules a policy text states.
uint32_t PolicyText(bool ca, uint8_t authCode, int32_t approvals)
{
    // The CA case is decided first, so neither the code flag nor the approval count affects its
    // text.
    if (ca)
        return IDS_REVOCATION_NEEDS_INSPECTOR;
    // With a code, 1 approval gives the "needs code" text and 2 give "code optional"; 0 returns 0,
    // which FillDialog shows as empty text.
    if (authCode)
        return approvals == 1 ? IDS_REVOCATION_NEEDS_CODE : approvals > 1 ? IDS_REVOCATION_CODE_OPTIONAL : 0;
    return approvals > 1 ? IDS_REVOCATION_NEEDS_APPROVAL : approvals == 1 ? IDS_REVOCATION_ONE_OPERATOR : 0;
}

} // namespace

CDlgReqRevCert::CDlgReqRevCert(CRovDoc* doc, int certId, bool ca, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqRevCert")), m_invalidity(QDateTime::currentDateTime()),
      m_ui(std::make_unique<Ui::DlgReqRevCert>()), m_certId(certId), m_ca(ca)
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    // Both edits are split from one clock reading, so date and time cannot fall on different sides
    // of midnight.
    m_ui->invalidityDateEdit->setDate(m_invalidity.date());
    m_ui->invalidityTimeEdit->setTime(m_invalidity.time());
    // Connected before the list is filled, so it also runs while FillDialog changes the selection.
    connect(m_ui->reasonCombo, &QComboBox::currentIndexChanged, this, [this] { ShowHoldGroup(); });
    connect(m_ui->invalidityCheck, &QCheckBox::toggled, m_ui->invalidityGroup, &QWidget::setVisible);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where the Ui type is complete, because unique_ptr needs the full type to delete
// it.
CDlgReqRevCert::~CDlgReqRevCert() = default;

void CDlgReqRevCert::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc* doc = GetDoc();
    // The null test comes first, so the dictionaries are reached only through a real document. The
    // code below uses doc unchecked and depends on the exception leaving this method.
    if (!doc || !doc->Dictionaries().revReasons.FillReasonCombo(m_ca, m_ui->reasonCombo) ||
        !doc->Dictionaries().holdCodes.FillCombo(m_ui->holdCombo))
        ThrowGUIException();
    // Starting without a selection makes the operator choose; OnOK recognises the untouched state
    // by the negative index.
    m_ui->reasonCombo->setCurrentIndex(-1);
    m_ui->holdCombo->setCurrentIndex(-1);
    setWindowTitle(GetResString(m_ca ? IDS_REVOKE_CA_CERT_TITLE : IDS_REVOKE_CERT_TITLE));
    // An id of -1 means no single certificate to look up, so the approval and code members keep
    // the values they had.
    if (m_certId == -1) {
        m_ui->policyText->setText(GetResString(IDS_GROUP_REVOCATION));
    } else {
        const BrixHandles h = doc->GetHandles();
        int approvals = 0;
        uint8_t code = 0;
        if (brix_GetCertRevocationInfo(h.connection, h.userContext, h.sessionContext, m_certId, &approvals, &code) !=
            0) {
            // A failed lookup does not close the dialog: it continues with one approval and no
            // code, which disables the code field below.
            AfxMessageBox(IDS_REVOCATION_POLICY_FAILED, MB_OK);
            m_nApprovals = 1;
            m_bAuthCode = 0;
            m_ui->policyText->setText(GetResString(IDS_REVOCATION_POLICY_DEFAULT));
        } else {
            m_nApprovals = approvals;
            m_bAuthCode = code;
            const uint32_t text = PolicyText(m_ca, code, approvals);
            m_ui->policyText->setText(text ? GetResString(text) : QString());
        }
        m_ui->authLabel->setEnabled(m_bAuthCode != 0);
        m_ui->authEdit->setEnabled(m_bAuthCode != 0);
    }
    // Visibility follows the CA flag while the enabled state follows the policy; OnOK tests both
    // before taking the code.
    m_ui->authLabel->setVisible(!m_ca);
    m_ui->authEdit->setVisible(!m_ca);
    // toggled fires only on a change, so the starting visibility has to be set by hand.
    m_ui->invalidityGroup->setVisible(m_ui->invalidityCheck->isChecked());
    ShowHoldGroup();
}

void CDlgReqRevCert::ShowHoldGroup()
{
    // With no row selected this is an invalid variant, and the hold group stays hidden.
    const QVariant reason = m_ui->reasonCombo->currentData();
    m_ui->holdGroup->setVisible(reason.isValid() && reason.toInt() == kReasonHold);
}

void CDlgReqRevCert::OnOK()
{
    if (m_ui->reasonCombo->currentIndex() < 0) {
        AfxMessageBox(IDS_NO_REVOCATION_REASON, MB_OK | MB_ICONERROR);
        m_ui->reasonCombo->setFocus();
        return;
    }
    // isVisibleTo ignores whether the dialog itself is on screen, so this reflects what
    // ShowHoldGroup last set.
    const bool hold = m_ui->holdGroup->isVisibleTo(this);
    if (hold && m_ui->holdCombo->currentIndex() < 0) {
        AfxMessageBox(IDS_NO_HOLD_CODE, MB_OK | MB_ICONERROR);
        m_ui->holdCombo->setFocus();
        return;
    }
    m_nReason = m_ui->reasonCombo->currentData().toInt();
    m_strReason = m_ui->reasonCombo->currentText();
    // For other reasons the hold members are left as they were, so they carry meaning only
    // together with the hold reason.
    if (hold) {
        m_nHoldCode = m_ui->holdCombo->currentData().toInt();
        m_strHoldCode = m_ui->holdCombo->currentText();
    }
    m_strJustification = m_ui->justificationEdit->text();
    m_bPutInvalidityDate = m_ui->invalidityCheck->isChecked();
    m_invalidity = QDateTime(m_ui->invalidityDateEdit->date(), m_ui->invalidityTimeEdit->time(), Qt::LocalTime);
    m_strAuthCode = m_ui->authEdit->isEnabled() && !m_ca ? m_ui->authEdit->text() : QString();
    accept();
}

// Gives an empty array when no invalidity date was requested or the stored one is invalid.
QByteArray CDlgReqRevCert::InvalidityText() const
{
    if (!m_bPutInvalidityDate || !m_invalidity.isValid())
        return {};
    // The conversion to UTC must precede formatting because the Z is simply appended: 14:30:05
    // local time at UTC+2 ends in 123005Z.
    return m_invalidity.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + 'Z';
}

CDlgReqRenewCert::CDlgReqRenewCert(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqRenewCert")), m_ui(std::make_unique<Ui::DlgReqRenewCert>())
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    // There is nothing to validate here, so the choice is stored and accepted at once.
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] {
        m_bPublish = m_ui->publishCheck->isChecked() ? 1 : 0;
        accept();
    });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReqRenewCert::~CDlgReqRenewCert() = default;

void CDlgReqRenewCert::FillDialog()
{
    GetToolTip().AddToolsById();
    // The box starts from the member, so a value set before this call becomes the default.
    m_ui->publishCheck->setChecked(m_bPublish != 0);
}

CDlgReqCRL::CDlgReqCRL(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqCRL")), m_ui(std::make_unique<Ui::DlgReqCRL>())
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    // activated reports only the user's own choices, so clearing the selection in FillDialog
    // neither queries a policy nor marks the dialog as modified.
    connect(m_ui->policyCombo, &QComboBox::activated, this, [this] { OnPolicyChanged(); });
    connect(m_ui->deltaCheck, &QCheckBox::clicked, this, [this] { SetModified(); });
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReqCRL::~CDlgReqCRL() = default;

void CDlgReqCRL::FillDialog()
{
    GetToolTip().AddToolsById();
    // Stays disabled until OnPolicyChanged finds a policy that permits delta lists.
    m_ui->deltaCheck->setEnabled(false);
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    const BrixHandles h = doc->GetHandles();
    CDynBuff lines;
    int count = 0;
    // If the call fails or yields no text, the list is not filled and no message appears here.
    if (brix_GetAllCrlPolicyByVsID(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                   reinterpret_cast<char16_t**>(lines.GetDataRef()), &count) == 0 &&
        lines.GetString())
        FillComboIdText(m_ui->policyCombo, ListTextView(lines), count, -1);
    m_ui->policyCombo->setCurrentIndex(-1);
}

void CDlgReqCRL::OnPolicyChanged()
{
    uint8_t delta = 0;
    const QVariant policy = m_ui->policyCombo->currentData();
    const BrixHandles h = GetDoc()->GetHandles();
    // The order matters: the id is read only from a valid selection, and delta counts only after
    // the call has returned 0.
    const bool enabled = policy.isValid() && brix_IsDeltaCrlPolicy(h.connection, h.userContext, h.sessionContext,
                                                                   policy.toInt(), &delta) == 0 &&
                         delta == 1;
    m_ui->deltaCheck->setEnabled(enabled);
    SetModified();
}

void CDlgReqCRL::OnOK()
{
    if (m_ui->policyCombo->currentIndex() < 0) {
        AfxMessageBox(IDS_NO_CRL_POLICY, MB_OK | MB_ICONERROR);
        m_ui->policyCombo->setFocus();
        return;
    }
    m_nPolicy = m_ui->policyCombo->currentData().toInt();
    m_strPolicy = m_ui->policyCombo->currentText();
    // A tick can survive from an earlier policy while the box is disabled, so both states must
    // hold for a 1.
    m_bDelta = m_ui->deltaCheck->isEnabled() && m_ui->deltaCheck->isChecked() ? 1 : 0;
    accept();
}

} // namespace requests
