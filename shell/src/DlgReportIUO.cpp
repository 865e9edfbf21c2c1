/*
 * Collects the period, the CA and the policies for a quantity report on certificates, CRLs and
 * tokens. The constructor sets defaults, filling then loads the CA and token policy lists for the
 * document's VSpaceID, and the choice of CA decides which certificate and CRL policies are
 * fetched. Check boxes and radio buttons lead to one method that derives the enabled state of the
 * controls. On OK the controls are read and checked, and the dialog closes if that succeeds.
 */
#include "shell/DlgReportIUO.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "ui_DlgReportIUO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace shell {
namespace {

// The list functions return UTF-16 text through a char16_t** argument; this passes the buffer's
// own pointer slot in that type, so the text lands in the CDynBuff.
char16_t** Out(CDynBuff& b)
{
    return reinterpret_cast<char16_t**>(b.GetDataRef());
}

// The selected entry's identifier, 0 or less for none.
int SelectedId(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// The lists fill their combos with nothing selected (an added first item
// would otherwise be taken as chosen).
void FillIdLines(QComboBox* combo, const CDynBuff& text, int count)
{
    FillComboIdText(combo, ListTextView(text), count, -1);
    combo->setCurrentIndex(-1);
}

void FillRecords(QComboBox* combo, const CDynBuff& text, int count)
{
    FillComboList(combo, ListTextView(text), count, false, -1);
    combo->setCurrentIndex(-1);
}

}  // namespace

// Defaults are set before the signals are connected, so these setChecked calls run no handler
// here; FillDialog works out the enabled state later. Both ends of the period come from one clock
// reading and so start equal.
CDlgReportIUO::CDlgReportIUO(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReportIUO")), m_ui(std::make_unique<Ui::DlgReportIUO>())
{
    m_ui->setupUi(this);
    SetIconId(735);
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->startDate->setDate(now.date());
    m_ui->endDate->setDate(now.date());
    m_ui->startTime->setTime(now.time());
    m_ui->endTime->setTime(now.time());
    for (QCheckBox* check : {m_ui->fullDaysCheck, m_ui->certReportCheck, m_ui->issuedCheck, m_ui->unsuspendedCheck,
                             m_ui->revokedCheck, m_ui->suspendedCheck, m_ui->crlReportCheck, m_ui->tokenReportCheck})
        check->setChecked(true);
    for (QRadioButton* all : {m_ui->allCaRadio, m_ui->allCertPolicyRadio, m_ui->crlPolicyAllRadio,
                              m_ui->tokenPolicyAllRadio})
        all->setChecked(true);
    for (QCheckBox* check : {m_ui->fullDaysCheck, m_ui->certReportCheck, m_ui->crlReportCheck, m_ui->tokenReportCheck})
        connect(check, &QCheckBox::toggled, this, &CDlgReportIUO::UpdateControls);
    // Listening to one button of the pair is enough: toggled fires both when it becomes checked
    // and when it loses its check.
    for (QRadioButton* radio : {m_ui->chosenCaRadio, m_ui->chosenCertPolicyRadio, m_ui->crlPolicyChosenRadio,
                                m_ui->tokenPolicyChosenRadio})
        connect(radio, &QRadioButton::toggled, this, &CDlgReportIUO::UpdateControls);
    // clicked, unlike toggled, is not emitted by setChecked, so the server is asked after a real
    // user choice.
    connect(m_ui->allCaRadio, &QRadioButton::clicked, this, [this] {
        UpdateControls();
        OnAllCa();
    });
    connect(m_ui->chosenCaRadio, &QRadioButton::clicked, this, [this] {
        UpdateControls();
        OnCaChanged();
    });
    // Filling the combo moves its index too; the IsInitialized test drops such changes during
    // set-up, which would otherwise query or clear the policy lists.
    connect(m_ui->caCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (IsInitialized())
            OnCaChanged();
    });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgReportIUO::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgReportIUO::reject);
}

CDlgReportIUO::~CDlgReportIUO() = default;

// Works from the present check marks alone, so repeated calls do no harm. A policy combo needs
// both its report and its chosen button: with the CRL report off, crlPolicyCombo is disabled even
// while crlPolicyChosenRadio stays checked.
void CDlgReportIUO::UpdateControls()
{
    const bool full = m_ui->fullDaysCheck->isChecked();
    m_ui->startTime->setEnabled(!full);
    m_ui->endTime->setEnabled(!full);
    m_ui->caCombo->setEnabled(m_ui->chosenCaRadio->isChecked());
    const bool certs = m_ui->certReportCheck->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->allCertPolicyRadio, m_ui->chosenCertPolicyRadio,
                                                     m_ui->issuedCheck, m_ui->unsuspendedCheck, m_ui->revokedCheck,
                                                     m_ui->suspendedCheck})
        w->setEnabled(certs);
    m_ui->certPolicyCombo->setEnabled(certs && m_ui->chosenCertPolicyRadio->isChecked());
    const bool crls = m_ui->crlReportCheck->isChecked();
    m_ui->crlPolicyAllRadio->setEnabled(crls);
    m_ui->crlPolicyChosenRadio->setEnabled(crls);
    m_ui->crlPolicyCombo->setEnabled(crls && m_ui->crlPolicyChosenRadio->isChecked());
    const bool tokens = m_ui->tokenReportCheck->isChecked();
    m_ui->tokenPolicyAllRadio->setEnabled(tokens);
    m_ui->tokenPolicyChosenRadio->setEnabled(tokens);
    m_ui->tokenPolicyCombo->setEnabled(tokens && m_ui->tokenPolicyChosenRadio->isChecked());
}

void CDlgReportIUO::FillDialog()
{
    GetToolTip().AddToolsById();
    UpdateControls();
    if (!GetDoc())
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    const int vspace = GetDoc()->GetVSpaceID();
    CDynBuff cas;
    int count = 0;
    if (brix_GetAllCaByVsID(h.connection, h.userContext, h.sessionContext, vspace, 0, Out(cas), &count) == 0)
        FillIdLines(m_ui->caCombo, cas, count);
    if (m_ui->allCaRadio->isChecked())
        OnAllCa();
    CDynBuff tokens;
    if (brix_VspaceTokenPolicyList(h.connection, h.userContext, h.sessionContext, vspace, Out(tokens), &count) == 0)
        FillRecords(m_ui->tokenPolicyCombo, tokens, count);
}

// Loads the policies of the whole VSpaceID. count serves both calls, so the first combo has to be
// filled before the second call overwrites it.
void CDlgReportIUO::OnAllCa()
{
    if (!GetDoc())
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    const int vspace = GetDoc()->GetVSpaceID();
    CDynBuff certs, crls;
    int count = 0;
    // A failed call leaves the combo as it was.
    if (brix_GetAllCertPolicyByVsID(h.connection, h.userContext, h.sessionContext, vspace, Out(certs), &count) == 0)
        FillRecords(m_ui->certPolicyCombo, certs, count);
    if (brix_GetAllCrlPolicyByVsID(h.connection, h.userContext, h.sessionContext, vspace, Out(crls), &count) == 0)
        FillIdLines(m_ui->crlPolicyCombo, crls, count);
}

void CDlgReportIUO::OnCaChanged()
{
    // The id counts only while the chosen button is checked. Checking it before picking a CA gives
    // 0 and empties both policy lists; picking the entry with id 12 loads the policies of CA 12.
    const int ca = m_ui->chosenCaRadio->isChecked() ? SelectedId(m_ui->caCombo) : 0;
    if (ca <= 0) {
        m_ui->certPolicyCombo->clear();
        m_ui->crlPolicyCombo->clear();
        return;
    }
    if (!GetDoc())
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff certs, crls;
    int count = 0;
    if (brix_GetAllCertPolicyByCaID(h.connection, h.userContext, h.sessionContext, ca, 0, Out(certs), &count) == 0)
        FillRecords(m_ui->certPolicyCombo, certs, count);
    if (brix_GetAllCrlPolicyByCaID(h.connection, h.userContext, h.sessionContext, ca, Out(crls), &count) == 0)
        FillIdLines(m_ui->crlPolicyCombo, crls, count);
}

// Stops at the first problem and puts the focus on the control to correct; the message appears
// only if validation messages are on. Values gather in p and m_params is replaced in one step, so
// a refused reading leaves the earlier parameters whole.
bool CDlgReportIUO::ReadControls()
{
    const auto fail = [this](uint32_t text, QWidget* focus) {
        if (GetShowValidationMessages())
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
        focus->setFocus();
        return false;
    };
    QuantityReportParams p;
    p.caId = 0;
    if (m_ui->chosenCaRadio->isChecked()) {
        if (m_ui->caCombo->currentIndex() < 0)
            return fail(IDS_REPORT_NO_CA, m_ui->caCombo);
        p.caId = SelectedId(m_ui->caCombo);
    }
    p.certs = m_ui->certReportCheck->isChecked();
    p.crls = m_ui->crlReportCheck->isChecked();
    p.tokens = m_ui->tokenReportCheck->isChecked();
    // The report flags are copied into the rows, so the check boxes must be read into p before the
    // table is built. The id pointers refer to p itself, which has to stay in place while the loop
    // runs.
    const struct {
        bool on;
        QRadioButton* chosen;
        QComboBox* combo;
        uint32_t text;
        int* id;
    } policies[] = {
        {p.certs, m_ui->chosenCertPolicyRadio, m_ui->certPolicyCombo, IDS_REPORT_NO_CERT_POLICY, &p.certPolicyId},
        {p.crls, m_ui->crlPolicyChosenRadio, m_ui->crlPolicyCombo, IDS_REPORT_NO_CRL_POLICY, &p.crlPolicyId},
        {p.tokens, m_ui->tokenPolicyChosenRadio, m_ui->tokenPolicyCombo, IDS_REPORT_NO_TOKEN_POLICY,
         &p.tokenPolicyId},
    };
    // Row order decides which missing policy is reported first. With the certificate report on and
    // the entry with id 7 chosen, certPolicyId becomes 7; with the all button or the report off it
    // is 0.
    for (const auto& policy : policies) {
        *policy.id = 0;
        if (policy.on && policy.chosen->isChecked()) {
            if (policy.combo->currentIndex() < 0)
                return fail(policy.text, policy.combo);
            *policy.id = SelectedId(policy.combo);
        }
    }
    if (!GetShowValidationMessages())
        return true;
    if (!p.certs && !p.crls && !p.tokens)
        return fail(IDS_REPORT_NO_SCOPE, m_ui->certReportCheck);
    p.issued = m_ui->issuedCheck->isChecked();
    p.unsuspended = m_ui->unsuspendedCheck->isChecked();
    p.revoked = m_ui->revokedCheck->isChecked();
    p.suspended = m_ui->suspendedCheck->isChecked();
    // The limits are written into the time fields and read back below. From 3 May to 4 May this
    // gives 3 May 00:00:00 to 4 May 23:59:59, so both days are covered.
    if (m_ui->fullDaysCheck->isChecked()) {
        m_ui->startTime->setTime(QTime(0, 0, 0));
        m_ui->endTime->setTime(QTime(23, 59, 59));
    }
    p.start = QDateTime(m_ui->startDate->date(), m_ui->startTime->time());
    p.end = QDateTime(m_ui->endDate->date(), m_ui->endTime->time());
    m_params = p;
    return true;
}

void CDlgReportIUO::accept()
{
    if (ReadControls())
        CRovDialog::accept();
}

}  // namespace shell
