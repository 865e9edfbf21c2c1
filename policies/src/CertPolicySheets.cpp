/*
 * Creates, copies and edits certificate issuing policies in a sheet of three pages: issuing rules,
 * renewal and self-service. Load turns a stored policy into the data records of the pages,
 * FillPage shows a record in its controls, and Exchange reads the controls back and checks them.
 * On OK the sheet validates the pages in that order, then the main page gathers the three records
 * through CollectInputs and sends them in a single call. The records count options from 0 while
 * the server counts from 1, so Load and CollectInputs must stay exact inverses. The renewal choice
 * also reaches the self-service page, through a flag kept in the sheet.
 */
#include "policies/CertPolicySheets.h"
#include "policies/PolicyTags.h"

#include "ui_DlgNewCertPolicy.h"
#include "ui_DlgNewCertPolicyRenew.h"
#include "ui_DlgNewCertPolicySelfService.h"

#include "DialogHelpers.h"
#include "RemoteArgs.h"

#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/TextHelpers.h"
#include "core/Tools.h"
#include "gui/Controls.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "shell/ListInfo.h"
#include "vocabulary/ProfileXml.h"

#include <QGuiApplication>
#include <QIntValidator>

#include <functional>
#include <limits>

namespace policies {

namespace {

// Tests value, unit and length in that order and stops at the first failure, with the focus on the
// control at fault. The last test asks whether PeriodSeconds gives a value at all, so a period of
// 0 seconds passes.
bool CheckPeriod(const Period& p, QWidget* value, uint32_t noValue, QWidget* unit, uint32_t noUnit)
{
    if (p.value.isEmpty())
        return Fail(noValue, value);
    if (p.unit < 0)
        return Fail(noUnit, unit);
    if (!PeriodSeconds(p))
        return Fail(IDS_CP_PERIOD_TOO_LONG, value);
    return true;
}

// The check of the renewal or self-service page before the main page
// commits: a shown page is read and checked, an unshown one passes only
// with loaded or copied values.
bool ValidateShownPage(CRovPropertyPage* page, CSheetNewCertPol* sheet, int policyId, uint32_t notSet,
                       const std::function<bool()>& exchange)
{
    // A page that was filled may hold changes, so it goes through its Exchange. Its failure brings
    // the page to front, since the message may concern a page the user is not looking at.
    if (page->IsFilled()) {
        if (exchange())
            return true;
        sheet->ActivatePage(page);
        return false;
    }
    // The record of an unfilled page came from Load when there is a policy id. With -1 nobody has
    // set it, so the user is sent to the page instead of having defaults stored unseen.
    if (policyId != -1)
        return true;
    AfxMessageBox(notSet, MB_OK | MB_ICONINFORMATION);
    sheet->ActivatePage(page);
    return false;
}

// Gives 0 for text that ParseInt leaves without a result, because value starts at 0.
int32_t ParseOr0(const QString& text)
{
    int value = 0;
    ParseInt(text, &value);
    return value;
}

// The position of an entry is what Period::unit holds, so the order of kPeriodUnitTextIds must
// match what PeriodToSpan expects. Adding the first entry makes Qt select it, hence the reset to
// -1, which CheckPeriod reports as a missing unit.
void FillUnits(QComboBox* combo)
{
    combo->clear();
    for (uint32_t id : kPeriodUnitTextIds)
        combo->addItem(GetResString(id));
    combo->setCurrentIndex(-1);
}

// The validator belongs to the edit and goes with it. It limits typing, but an empty field is
// still possible, so the Exchange methods test for that themselves.
void DigitsOnly(QLineEdit* edit, int top)
{
    edit->setValidator(new QIntValidator(0, top, edit));
}

// The identifier of the combo's chosen entry; -1 with none.
int ChosenId(const QComboBox* combo)
{
    // The case without a choice is separate because an invalid QVariant converts to 0, and 0 is
    // the valid id of the "no CRL policy" entry.
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

// Sets the label directly instead of relying on the change signals, which stay silent when the
// text and unit are already the same. The unit list must be filled beforehand; a unit of -1 leaves
// the combo without a choice.
void ShowPeriod(const Period& p, QLineEdit* edit, QComboBox* unit, QLabel* label)
{
    edit->setText(p.value);
    unit->setCurrentIndex(p.unit);
    QString seconds;
    PeriodToSpan(p.value, p.unit, &seconds, nullptr);
    label->setText(seconds);
}

Period ReadPeriod(const QLineEdit* edit, const QComboBox* unit)
{
    return {edit->text(), unit->currentIndex()};
}

// The position in the list is the value of the option: index 2 with many, one, overlap checks the
// overlap radio. Use the same order in RadioIndex, or an option changes its meaning between
// FillPage and Exchange.
void SetRadio(std::initializer_list<QAbstractButton*> radios, int index)
{
    int i = 0;
    for (QAbstractButton* r : radios)
        r->setChecked(i++ == index);
}

// Returns the position of the first checked button and -1 when none is checked. Callers either
// report -1 or raise it to 0 with std::max.
int RadioIndex(std::initializer_list<const QAbstractButton*> radios)
{
    int i = 0;
    for (const QAbstractButton* r : radios) {
        if (r->isChecked())
            return i;
        ++i;
    }
    return -1;
}

// The policy in the server's terms, as a step between the record's fields and the page data. Load
// shifts, inverts or splits these values before a page sees them.
struct StoredPolicy {
    int32_t clientProfileId = -1, x509ProfileId = -1, caId = -1, crlPolicyId = 0;
    QString name, description, uniqueness;
    // keepingNotRequired has the opposite sense of the page's keep box, so it is inverted on the
    // way in and on the way out.
    uint8_t archiveKey = 0, revokeWithCode = 0, renewedFromExpiry = 0, keepingNotRequired = 1;
    int32_t approvals = 0, revokingOperators = 0, publicationKind = -1;
    // uniquenessRule runs from 1 to 3 where the page has 0 to 2. The periods are in seconds, and 0
    // in autoRevokeSuspended means the suspension limit is off.
    int32_t keyUsagePeriod = 0, certValidity = 0, uniquenessRule = 1, overlapPeriod = 0, autoRevokeSuspended = 0;
    // renewalOption is counted from 1 as well, with 1 for no renewal. A renewalLimit of 0 stands
    // for any number of renewals.
    int32_t renewalOption = 1, renewalLimit = 0, renewalWindow = 0, renewalKeyValidity = 0, renewalCertValidity = 0;
    uint8_t tokenSelfRenewal = 0, tokenUserCode = 0, tokenCardCode = 0, tokenCertCode = 0;
    int32_t tokenSelfRenewalAuth = 0;
    uint8_t selfRenewal = 0, userCode = 0, certCode = 0;
    int32_t selfRenewalAuth = 0, downloadLimit = 0;
};

} // namespace

PolicyRecord::PolicyRecord(IBrixDocument& doc) : remote::CUlvRecord<brixfn::GetCertPolicyByID>(BrixSource(doc)) {}

// Gives nothing for an unknown unit or for a length outside 0 to 2147483647 seconds, about 68
// years, because the server calls take 32-bit seconds. The sum is made in 64 bits so that the
// range test sees the real length.
std::optional<int32_t> PeriodSeconds(const Period& p)
{
    if (p.unit < 0 || p.unit >= static_cast<int>(kPeriodUnitTextIds.size()))
        return std::nullopt;
    int64_t seconds = 0;
    PeriodToSpan(p.value, p.unit, nullptr, &seconds);
    if (seconds < 0 || seconds > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(seconds);
}

// The way back from stored seconds to a value and a unit. Zero and negative lengths give an empty
// period, which the page shows as a blank field instead of a literal 0.
Period PeriodOf(int64_t seconds)
{
    if (seconds <= 0)
        return {};
    Period p;
    QString display;
    FormatValidityPeriod(seconds, p.value, p.unit, display);
    return p;
}

// Translates the page data to the server's arguments. It expects records that passed their checks
// or came from Load; a period without a usable length becomes 0 here without a message. Values
// that belong to a switched-off option are dropped, so leftovers in disabled fields are not sent.
CertPolicyInputs CollectInputs(const CertPolicyData& main, const CertPolicyRenewData& renew,
                               const CertPolicySelfServiceData& self)
{
    CertPolicyInputs in;
    in.keyUsage = PeriodSeconds(main.key).value_or(0);
    in.certValidity = PeriodSeconds(main.cert).value_or(0);
    in.archive = static_cast<uint8_t>(main.archive == 1);
    in.approvals = ParseOr0(main.approvals);
    in.revokeApprovals = ParseOr0(main.revokeApprovals);
    in.revokeWithCode = static_cast<uint8_t>(main.revokeWithCode == 1);
    in.publication = main.publication;
    // From the page's count to the server's: rule 2, overlap, is sent as 3. Load subtracts the 1
    // again.
    in.rule = main.rule + 1;
    // The overlap has a meaning for rule 2 alone. With another rule the field may still hold text,
    // and 0 is sent in its place.
    in.overlap = main.rule == 2 ? PeriodSeconds(main.overlap).value_or(0) : 0;
    // 0 also carries the cleared box: Load ticks it again only for a stored value above 0.
    in.suspension = main.suspend == 1 ? PeriodSeconds(main.suspension).value_or(0) : 0;
    in.renewalOption = renew.option + 1;
    in.fromExpiry = static_cast<uint8_t>(renew.start == 1);
    // Without renewal the remaining arguments keep their defaults, the self-service ones included,
    // even if boxes on that page are still ticked.
    if (renew.option == 0)
        return in;
    // The unlimited mode is sent as 0, the value Load turns back into that mode.
    in.renewalCount = renew.countMode == 0 ? ParseOr0(renew.count) : 0;
    in.window = PeriodSeconds(renew.window).value_or(0);
    in.renewedKey = PeriodSeconds(renew.key).value_or(0);
    in.renewedCert = PeriodSeconds(renew.cert).value_or(0);
    in.keepNotRequired = renew.keep == 1 ? 0 : 1;
    // The code flags and the method are sent only with the service ticked. The method is shifted
    // by 1 like the rule: code, which is 2 on the page, goes out as 3.
    if (self.token == 1) {
        in.tokenSelf = 1;
        in.tokenAuth = self.tokenAuth + 1;
        in.tokenUserCode = static_cast<uint8_t>(self.tokenUserCode);
        in.tokenCardCode = static_cast<uint8_t>(self.tokenCardCode);
        in.tokenCertCode = static_cast<uint8_t>(self.tokenCertCode);
    }
    if (self.self == 1) {
        in.self = 1;
        in.selfAuth = self.auth + 1;
        in.userCode = static_cast<uint8_t>(self.userCode);
        in.certCode = static_cast<uint8_t>(self.certCode);
    }
    // A limit of 0 means unlimited, so a number left in the spin box must not be sent in the
    // unlimited mode.
    in.downloadLimit = self.limitMode == 1 ? self.limit : 0;
    return in;
}

// ---- main page ---------------------------------------------------------------

CDlgNewCertPolicy::CDlgNewCertPolicy(CRovDoc* doc, CSheetNewCertPol* sheet, int policyId, bool modify)
    : CRovPropertyPage(doc, sheet,
                       modify ? QCoreApplication::translate("DlgNewCertPolicy", "Modyfikuj polityke wydawania certyfikatów")
                              : QCoreApplication::translate("DlgNewCertPolicy", "Polityka wydawania certyfikatów")),
      m_ui(std::make_unique<Ui::DlgNewCertPolicy>()), m_sheet(sheet), m_policyId(policyId), m_modify(modify)
{
    m_ui->setupUi(this);
    // Gives the spare height to an empty row below the last one, so the groups stay together at
    // the top.
    m_ui->pageLayout->setRowStretch(m_ui->pageLayout->rowCount(), 1);
    // The subscriber profile and the name are fixed when the policy is created; the modify call
    // takes neither of them.
    if (modify) {
        m_ui->clientProfileLabel->hide();
        m_ui->clientProfileCombo->hide();
        m_ui->nameCheckButton->hide();
        // The name is not sent: it cannot be changed here.
        m_ui->nameEdit->setReadOnly(true);
        m_ui->profileLabel->setText(QCoreApplication::translate("DlgNewCertPolicy", "Profil X.509:"));
    }
    for (QLineEdit* e : {m_ui->certValueEdit, m_ui->keyValueEdit, m_ui->overlapValueEdit, m_ui->suspValueEdit})
        DigitsOnly(e, 32767);
    DigitsOnly(m_ui->approvalsEdit, 10);
    DigitsOnly(m_ui->revokeApprovalsEdit, 10);
    // Both the number and the unit change the length, so either signal recomputes the seconds. The
    // widget pointers are captured by value because the parameters are gone when the lambdas run.
    const auto period = [this](QLineEdit* edit, QComboBox* unit, QLabel* label) {
        connect(edit, &QLineEdit::textChanged, this, [=, this] { Recompute(edit, unit, label); });
        connect(unit, &QComboBox::currentIndexChanged, this, [=, this] { Recompute(edit, unit, label); });
    };
    period(m_ui->keyValueEdit, m_ui->keyUnitCombo, m_ui->keySecondsLabel);
    period(m_ui->certValueEdit, m_ui->certUnitCombo, m_ui->certSecondsLabel);
    period(m_ui->overlapValueEdit, m_ui->overlapUnitCombo, m_ui->overlapSecondsLabel);
    period(m_ui->suspValueEdit, m_ui->suspUnitCombo, m_ui->suspSecondsLabel);
    connect(m_ui->caCombo, &QComboBox::currentIndexChanged, this, &CDlgNewCertPolicy::OnCaChanged);
    connect(m_ui->crlCombo, &QComboBox::currentIndexChanged, this, &CDlgNewCertPolicy::OnCrlChanged);
    connect(m_ui->profileCombo, &QComboBox::currentIndexChanged, this, [this] {
        SetModified();
        m_ui->profileInfoButton->setEnabled(m_ui->profileCombo->currentIndex() >= 0);
    });
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, [this] {
        SetModified();
        m_ui->nameCheckButton->setEnabled(!m_ui->nameEdit->text().isEmpty());
    });
    connect(m_ui->nameCheckButton, &QToolButton::clicked, this, &CDlgNewCertPolicy::OnNameCheck);
    // clicked comes from the user and not from setChecked. With toggled, FillPage would run
    // OnRevokeRange and replace the stored number of approvals by the minimum.
    connect(m_ui->revokeOperatorsCheck, &QCheckBox::clicked, this, &CDlgNewCertPolicy::OnRevokeRange);
    connect(m_ui->suspendCheck, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_ui->suspValueEdit, m_ui->suspUnitCombo, m_ui->suspSecondsLabel,
                                                          m_ui->suspValueLabel, m_ui->suspUnitLabel, m_ui->suspSecondsTitle})
            w->setEnabled(on);
    });
    // Enabling, in contrast, follows toggled, so it also works when FillPage sets the box.
    connect(m_ui->revokeOperatorsCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->revokeApprovalsEdit->setEnabled(on);
        m_ui->revokeUnitLabel->setEnabled(on);
    });
    for (QRadioButton* r : {m_ui->manyRadio, m_ui->oneRadio, m_ui->overlapRadio})
        connect(r, &QRadioButton::toggled, this, &CDlgNewCertPolicy::OnRule);
    // Uses clicked as well, so that showing a policy that already archives keys does not raise the
    // warning.
    connect(m_ui->archiveCheck, &QCheckBox::clicked, this, [](bool on) {
        if (on)
            AfxMessageBox(IDS_CP_ARCHIVE_WARNING, MB_OK | MB_ICONWARNING);
    });
    const auto info = [this](QToolButton* button, QComboBox* combo, shell::InfoKind kind) {
        connect(button, &QToolButton::clicked, this, [=, this] {
            // Requiring an id above 0 leaves out both no choice, -1, and the "no CRL policy"
            // entry, 0, for which there is nothing to show.
            const int id = ChosenId(combo);
            if (id > 0 && GetDoc()) {
                shell::CListInfo dlg(kind, id, GetDoc(), this);
                dlg.DoModal();
            }
        });
    };
    info(m_ui->caInfoButton, m_ui->caCombo, shell::InfoKind::Ca);
    info(m_ui->profileInfoButton, m_ui->profileCombo, shell::InfoKind::X509Profile);
    info(m_ui->crlInfoButton, m_ui->crlCombo, shell::InfoKind::CrlPolicy);
    m_ui->nameEdit->setPlaceholderText(GetResString(IDS_CUE_POLICY_NAME));
    m_ui->tagButton->setIcon(gui::TarnelIcon(kTagBitmap));
    // The X.509 profile is taken at the click, so the editor works with the current choice, or
    // with -1 when there is none.
    connect(m_ui->tagButton, &QToolButton::clicked, this, [this] {
        QString text = m_ui->uniquenessEdit->text();
        if (EditUniquenessTags(GetDoc(), ChosenId(m_ui->profileCombo), !m_modify, text, this))
            m_ui->uniquenessEdit->setText(text);
    });
}

CDlgNewCertPolicy::~CDlgNewCertPolicy() = default;

void CDlgNewCertPolicy::Recompute(QLineEdit* edit, QComboBox* unit, QLabel* label)
{
    QString seconds;
    PeriodToSpan(edit->text(), unit->currentIndex(), &seconds, nullptr);
    label->setText(seconds);
    SetModified();
}

// Approval by several operators needs at least 2, otherwise 1 is enough. The number is reset to
// the new minimum so that the text fits the new range. Load uses the same border: more than 1
// stored operator ticks the box.
void CDlgNewCertPolicy::OnRevokeRange()
{
    const int minimum = m_ui->revokeOperatorsCheck->isChecked() ? 2 : 1;
    m_ui->revokeApprovalsEdit->setValidator(new QIntValidator(minimum, 10, m_ui->revokeApprovalsEdit));
    m_ui->revokeApprovalsEdit->setText(QString::number(minimum));
}

// The radios are connected one by one, so a change of rule may call this twice; reading the
// current state makes the second call harmless.
void CDlgNewCertPolicy::OnRule()
{
    m_ui->overlapGroup->setEnabled(m_ui->overlapRadio->isChecked());
}

// Entry 0 is "no CRL policy", so the info button needs an index above 0.
void CDlgNewCertPolicy::OnCrlChanged()
{
    SetModified();
    m_ui->crlInfoButton->setEnabled(m_ui->crlCombo->currentIndex() > 0);
}

// Rebuilds the list for a CA and puts a choice in it. The list always gets the "no CRL policy"
// entry, even with no CA or after a failed call, so an answer is possible in each case.
bool CDlgNewCertPolicy::FillCrlCombo(int ca)
{
    CDynBuff text;
    int count = 0;
    m_ui->crlCombo->clear();
    if (GetDoc() && ca > 0) {
        const BrixHandles h = GetDoc()->GetHandles();
        // count may not be relied on after a failure, and the preselection below uses it.
        if (brix_GetAllCrlPolicyByCaID(h.connection, h.userContext, h.sessionContext, ca, Out(text), &count) != 0)
            count = 0;
        else
            FillComboIdText(m_ui->crlCombo, ListTextView(text), count, -1);
    }
    // Inserted after the fill, so it stands first and moves the CRL policies to index 1 and on.
    // That is why the single policy of a CA is selected with index 1.
    m_ui->crlCombo->insertItem(0, GetResString(IDS_CP_NO_CRL_ENTRY), 0);
    if (m_modify)
        SelectId(m_ui->crlCombo, m_data.crlPolicy < 0 ? 0 : m_data.crlPolicy);
    else
        // A CA with exactly one CRL policy takes it; otherwise no CRL policy.
        m_ui->crlCombo->setCurrentIndex(count == 1 ? 1 : 0);
    // Reached when the stored policy is not in the list of this CA; the choice then falls back to
    // none.
    if (m_ui->crlCombo->currentIndex() < 0)
        m_ui->crlCombo->setCurrentIndex(0);
    return true;
}

// Narrows the X.509 profiles to the kind the chosen CA takes and reloads its CRL policies. It
// leaves early when the CA's profile cannot be fetched or is of another kind, and both lists then
// stay as they were.
void CDlgNewCertPolicy::OnCaChanged()
{
    // The combo also signals while FillPage loads it. For a copied policy FillPage fills the CRL
    // list itself, so nothing is lost by waiting until the page is filled.
    if (!IsFilled())
        return;
    // Reset first, so an early return does not leave the kind of the previous CA behind.
    m_profileKind = vocabulary::ProfileNone;
    SetModified();
    const int ca = ChosenId(m_ui->caCombo);
    m_ui->caInfoButton->setEnabled(ca > 0);
    if (ca <= 0 || !GetDoc())
        return;
    // The CA's profile says which kind of profiles its policies take.
    vocabulary::CRovXmlCa& store = vocabulary::g_RovXmlCa;
    const BrixHandles h = GetDoc()->GetHandles();
    // The store is global and keyed by CA, so the XML is fetched and parsed once and later choices
    // of the same CA use the stored copy.
    if (!store.GetDocument(ca)) {
        CDynBuff xml;
        if (brix_GetCaX509ProfXml(h.connection, h.userContext, h.sessionContext, ca, Out(xml)) != 0 ||
            !xml.GetString()) {
            AfxMessageBox(IDS_CA_PROFILE_FETCH_FAILED, MB_OK | MB_ICONERROR);
            return;
        }
        store.Load(ca, QString::fromUtf16(xml.GetString()));
        store.Parse(ca);
    }
    m_profileKind = store.GetKind(ca);
    if (m_profileKind != vocabulary::ProfileX509 && m_profileKind != vocabulary::ProfileCvc)
        return;
    CDynBuff profiles;
    int count = 0;
    // The profiles offered so far may be of the wrong kind, so they are removed even if the next
    // call fails. An empty list then makes Exchange ask for a profile.
    m_ui->profileCombo->clear();
    if (brix_GetProfSub(h.connection, h.userContext, h.sessionContext, GetDoc()->GetVSpaceID(), m_profileKind,
                        Out(profiles), &count) == 0)
        FillComboIdText(m_ui->profileCombo, ListTextView(profiles), count, m_policyId != -1 ? m_data.profile : -1);
    // Undoes Qt's automatic choice of the first entry; the user of a new policy has to pick a
    // profile.
    if (m_policyId == -1)
        m_ui->profileCombo->setCurrentIndex(-1);
    FillCrlCombo(ca);
}

// Only informs the user: the name is not reserved, and someone may take it before OK. Commit
// therefore checks again when the server refuses to create the policy.
void CDlgNewCertPolicy::OnNameCheck()
{
    if (!GetDoc())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString name = m_ui->nameEdit->text();
    const BrixHandles h = GetDoc()->GetHandles();
    int exists = 0;
    const int rc = brix_CheckCertPolicyName(h.connection, h.userContext, h.sessionContext, GetDoc()->GetVSpaceID(),
                                            W(name), &exists);
    // Restored before any message box opens, so the wait cursor does not stay over it. Each
    // override needs exactly one restore.
    QGuiApplication::restoreOverrideCursor();
    if (rc != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (exists)
        AfxMessageBox(FormatRes(IDS_CP_NAME_EXISTS, name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(FormatRes(IDS_CP_NAME_FREE, name), MB_OK | MB_ICONINFORMATION);
}

// Fills the lists first and then writes the record into the controls, because a unit or an id can
// be selected only once its entry exists. A copied and an edited policy take the same path and
// differ in the subscriber profile and in the locked fields.
void CDlgNewCertPolicy::FillPage()
{
    GetGuiHelper().AddToolsById();
    for (QWidget* b : std::initializer_list<QWidget*>{m_ui->caInfoButton, m_ui->profileInfoButton, m_ui->crlInfoButton,
                                                      m_ui->nameCheckButton})
        b->setEnabled(false);
    // Must come before the ShowPeriod calls below, which select a unit by its position.
    for (QComboBox* c : {m_ui->keyUnitCombo, m_ui->certUnitCombo, m_ui->overlapUnitCombo, m_ui->suspUnitCombo})
        FillUnits(c);
    // True for a template as well as for an edited policy; m_modify tells the two apart.
    const bool copied = m_policyId != -1;
    if (CRovDoc* doc = GetDoc()) {
        const BrixHandles h = doc->GetHandles();
        const int vspace = doc->GetVSpaceID();
        CDynBuff profiles, cas, clients;
        int count = 0;
        if (brix_GetX509ProfSub(h.connection, h.userContext, h.sessionContext, vspace, Out(profiles), &count) == 0)
            FillComboIdText(m_ui->profileCombo, ListTextView(profiles), count, copied ? m_data.profile : -1);
        if (brix_GetAllCaByVsID(h.connection, h.userContext, h.sessionContext, vspace, 0, Out(cas), &count) == 0)
            FillComboIdText(m_ui->caCombo, ListTextView(cas), count, copied ? m_data.ca : -1);
        // A policy made from a template is a new one, so it also gets the list of subscriber
        // profiles and, by the reset below, no preset choice.
        if (!m_modify &&
            brix_ActiveClientProfileList(h.connection, h.userContext, h.sessionContext, vspace, Out(clients), &count) == 0)
            FillComboList(m_ui->clientProfileCombo, ListTextView(clients), count, false, -1);
        m_ui->clientProfileCombo->setCurrentIndex(-1);
        doc->Dictionaries().certPublish.FillCombo(m_ui->publicationCombo, copied ? m_data.publication : -1);
    }
    // Clears the entry Qt selects by itself, so that Exchange can tell a real choice from an
    // untouched list.
    if (!copied) {
        m_ui->profileCombo->setCurrentIndex(-1);
        m_ui->caCombo->setCurrentIndex(-1);
        m_ui->publicationCombo->setCurrentIndex(-1);
    }
    // The record to the controls.
    m_ui->nameEdit->setText(m_data.name);
    m_ui->descriptionEdit->setPlainText(m_data.description);
    m_ui->uniquenessEdit->setText(m_data.uniqueness);
    ShowPeriod(m_data.cert, m_ui->certValueEdit, m_ui->certUnitCombo, m_ui->certSecondsLabel);
    ShowPeriod(m_data.key, m_ui->keyValueEdit, m_ui->keyUnitCombo, m_ui->keySecondsLabel);
    ShowPeriod(m_data.overlap, m_ui->overlapValueEdit, m_ui->overlapUnitCombo, m_ui->overlapSecondsLabel);
    ShowPeriod(m_data.suspension, m_ui->suspValueEdit, m_ui->suspUnitCombo, m_ui->suspSecondsLabel);
    m_ui->approvalsEdit->setText(m_data.approvals);
    m_ui->revokeCodeCheck->setChecked(m_data.revokeWithCode == 1);
    m_ui->revokeOperatorsCheck->setChecked(m_data.revokeByOperators == 1);
    m_ui->revokeApprovalsEdit->setText(m_data.revokeApprovals);
    m_ui->suspendCheck->setChecked(m_data.suspend == 1);
    // setChecked is silent when the box already has the wanted state. Emitting toggled by hand
    // brings the dependent fields in line in that case too.
    emit m_ui->suspendCheck->toggled(m_ui->suspendCheck->isChecked());
    emit m_ui->revokeOperatorsCheck->toggled(m_ui->revokeOperatorsCheck->isChecked());
    m_ui->archiveCheck->setChecked(m_data.archive == 1);
    SetRadio({m_ui->manyRadio, m_ui->oneRadio, m_ui->overlapRadio}, m_data.rule);
    // Called for the same reason: the radios may not have changed.
    OnRule();
    // OnCaChanged does not do this work before the page is filled, so the CRL list of the copied
    // CA is loaded here and the info buttons are enabled for what is selected.
    if (copied) {
        FillCrlCombo(m_data.ca);
        m_ui->caInfoButton->setEnabled(m_ui->caCombo->currentIndex() >= 0);
        m_ui->profileInfoButton->setEnabled(m_ui->profileCombo->currentIndex() >= 0);
    }
    // An active policy keeps its CA, profile, uniqueness pattern, CRL policy and archiving.
    // Exchange still reads the disabled controls, so their stored values are sent back with the
    // rest.
    if (m_modify && m_sheet->IsActivePolicy())
        for (QWidget* w : std::initializer_list<QWidget*>{m_ui->caCombo, m_ui->profileCombo, m_ui->uniquenessEdit,
                                                          m_ui->tagButton, m_ui->crlCombo, m_ui->archiveCheck})
            w->setEnabled(false);
}

// Copies the controls to the record field by field and stops at the first failure with its message
// and focus. After a failure the record is a mix of new and old values, so it may be used only
// once this returned true.
bool CDlgNewCertPolicy::Exchange()
{
    CertPolicyData& d = m_data;
    if (!m_modify) {
        d.clientProfile = ChosenId(m_ui->clientProfileCombo);
        if (d.clientProfile < 0)
            return Fail(IDS_CP_NO_CLIENT_PROFILE, m_ui->clientProfileCombo);
    }
    d.ca = ChosenId(m_ui->caCombo);
    if (d.ca < 0)
        return Fail(IDS_CP_NO_CA, m_ui->caCombo);
    d.profile = ChosenId(m_ui->profileCombo);
    if (d.profile < 0)
        return Fail(IDS_CP_NO_X509_PROFILE, m_ui->profileCombo);
    d.name = m_ui->nameEdit->text();
    // An edited policy is exempt: its name is read-only here and is not sent.
    if (!m_modify && d.name.isEmpty())
        return Fail(IDS_CP_NO_NAME, m_ui->nameEdit);
    d.description = m_ui->descriptionEdit->toPlainText();
    d.uniqueness = m_ui->uniquenessEdit->text();
    if (d.uniqueness.isEmpty())
        return Fail(IDS_CP_NO_UNIQUENESS, m_ui->uniquenessEdit);
    d.crlPolicy = ChosenId(m_ui->crlCombo);
    // The "no CRL policy" entry has id 0 and passes. OnApply asks about it later for a new policy.
    if (d.crlPolicy < 0)
        return Fail(IDS_CP_NO_CRL_POLICY, m_ui->crlCombo);
    d.cert = ReadPeriod(m_ui->certValueEdit, m_ui->certUnitCombo);
    if (!CheckPeriod(d.cert, m_ui->certValueEdit, IDS_CP_NO_CERT_VALUE, m_ui->certUnitCombo, IDS_CP_NO_CERT_UNIT))
        return false;
    d.key = ReadPeriod(m_ui->keyValueEdit, m_ui->keyUnitCombo);
    if (!CheckPeriod(d.key, m_ui->keyValueEdit, IDS_CP_NO_KEY_VALUE, m_ui->keyUnitCombo, IDS_CP_NO_KEY_UNIT))
        return false;
    d.approvals = m_ui->approvalsEdit->text();
    if (d.approvals.isEmpty())
        return Fail(IDS_CP_NO_APPROVALS, m_ui->approvalsEdit);
    d.revokeApprovals = m_ui->revokeApprovalsEdit->text();
    if (d.revokeApprovals.isEmpty())
        return Fail(IDS_CP_NO_REVOKE_APPROVALS, m_ui->revokeApprovalsEdit);
    d.publication = ChosenId(m_ui->publicationCombo);
    if (d.publication < 0)
        return Fail(IDS_CP_NO_PUBLICATION, m_ui->publicationCombo);
    // The validator admits 0, so it is refused here. The test comes after those for missing
    // entries, and a gap elsewhere on the page is reported first.
    if (ParseOr0(d.approvals) == 0)
        return Fail(IDS_CP_ZERO_APPROVALS, m_ui->approvalsEdit);
    d.revokeWithCode = m_ui->revokeCodeCheck->isChecked() ? 1 : 0;
    d.revokeByOperators = m_ui->revokeOperatorsCheck->isChecked() ? 1 : 0;
    d.suspend = m_ui->suspendCheck->isChecked() ? 1 : 0;
    d.archive = m_ui->archiveCheck->isChecked() ? 1 : 0;
    d.rule = RadioIndex({m_ui->manyRadio, m_ui->oneRadio, m_ui->overlapRadio});
    d.overlap = ReadPeriod(m_ui->overlapValueEdit, m_ui->overlapUnitCombo);
    // The overlap counts for the third rule alone, so incomplete text left under another rule does
    // not block the page.
    if (d.rule == 2 &&
        !CheckPeriod(d.overlap, m_ui->overlapValueEdit, IDS_CP_NO_OVERLAP_VALUE, m_ui->overlapUnitCombo,
                     IDS_CP_NO_OVERLAP_UNIT))
        return false;
    d.suspension = ReadPeriod(m_ui->suspValueEdit, m_ui->suspUnitCombo);
    // Only a length beyond the 32-bit range is refused. A suspension period without value or unit
    // passes, unlike the periods above.
    if (d.suspend == 1 && !d.suspension.value.isEmpty() && d.suspension.unit >= 0 && !PeriodSeconds(d.suspension))
        return Fail(IDS_CP_PERIOD_TOO_LONG, m_ui->suspValueEdit);
    return true;
}

// Sends the whole policy in one call, so all three records must have been validated first, as
// OnApply does. A false result goes back through OnApply, which lets the user correct the entries
// and try again.
bool CDlgNewCertPolicy::Commit()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        return false;
    const CertPolicyInputs in =
        CollectInputs(m_data, m_sheet->RenewPage()->Data(), m_sheet->SelfServicePage()->Data());
    const BrixHandles h = doc->GetHandles();
    // The modify call names the policy by its id and carries neither the name nor the subscriber
    // profile; the name is used for the closing message.
    if (m_modify) {
        const int rc = brix_ModifyCertPolicy(
            h.connection, h.userContext, h.sessionContext, m_policyId, m_data.profile, m_data.ca, m_data.crlPolicy,
            W(m_data.description), W(m_data.uniqueness), in.keyUsage, in.certValidity, in.archive, in.approvals,
            in.revokeApprovals, in.revokeWithCode, in.publication, in.rule, in.overlap, in.suspension,
            in.renewalOption, in.renewalCount, in.window, in.fromExpiry, in.renewedKey, in.renewedCert,
            in.keepNotRequired, in.tokenSelf, in.tokenAuth, in.tokenUserCode, in.tokenCardCode, in.tokenCertCode,
            in.self, in.selfAuth, in.userCode, in.certCode, in.downloadLimit);
        // The failure belongs to no single control, so no widget is given for the focus.
        if (rc != 0)
            return Fail(IDS_REMOTE_FUNCTION_FAILED, nullptr);
        AfxMessageBox(FormatRes(IDS_CP_MODIFIED, m_data.name), MB_OK | MB_ICONINFORMATION);
        return true;
    }
    // A new identifier is made at each attempt, so a retry after a refusal does not repeat the
    // former one.
    CDynBuff guid;
    if (!NewGuidString(guid))
        return Fail(IDS_GUID_FAILED, nullptr);
    const int rc = brix_CreateCertPolicy(
        h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), W(ListTextView(guid).toString()), m_data.clientProfile,
        m_data.profile, m_data.ca, m_data.crlPolicy, W(m_data.name), W(m_data.description), W(m_data.uniqueness),
        in.keyUsage, in.certValidity, in.archive, in.approvals, in.revokeApprovals, in.revokeWithCode, in.publication,
        in.rule, in.overlap, in.suspension, in.renewalOption, in.renewalCount, in.window, in.fromExpiry,
        in.renewedKey, in.renewedCert, in.keepNotRequired, in.tokenSelf, in.tokenAuth, in.tokenUserCode,
        in.tokenCardCode, in.tokenCertCode, in.self, in.selfAuth, in.userCode, in.certCode, in.downloadLimit);
    // The error code does not say here whether the name was the cause, so the server is asked
    // afterwards. If the name exists the user learns that, otherwise the general message appears.
    if (rc != 0) {
        int exists = 0;
        if (brix_CheckCertPolicyName(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                     W(m_data.name), &exists) == 0 &&
            exists)
            AfxMessageBox(FormatRes(IDS_CP_NAME_EXISTS, m_data.name), MB_OK | MB_ICONWARNING);
        else
            AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    AfxMessageBox(FormatRes(IDS_CP_CREATED, m_data.name), MB_OK | MB_ICONINFORMATION);
    return true;
}

// ---- renewal page ------------------------------------------------------------

CDlgNewCertPolicyRenew::CDlgNewCertPolicyRenew(CRovDoc* doc, CSheetNewCertPol* sheet, int policyId)
    : CRovPropertyPage(doc, sheet, QCoreApplication::translate("DlgNewCertPolicyRenew", "Polityka odnawiania certyfikatów")),
      m_ui(std::make_unique<Ui::DlgNewCertPolicyRenew>()), m_sheet(sheet), m_policyId(policyId)
{
    m_ui->setupUi(this);
    m_ui->pageLayout->setRowStretch(m_ui->pageLayout->rowCount(), 1);
    DigitsOnly(m_ui->countEdit, 32767);
    for (QLineEdit* e : {m_ui->windowValueEdit, m_ui->renewedCertValueEdit, m_ui->renewedKeyValueEdit})
        DigitsOnly(e, 32767);
    for (QRadioButton* r : {m_ui->noRenewalRadio, m_ui->validRenewalRadio, m_ui->expiredRenewalRadio})
        connect(r, &QRadioButton::toggled, this, &CDlgNewCertPolicyRenew::OnOption);
    for (QRadioButton* r : {m_ui->limitedRadio, m_ui->unlimitedRadio})
        connect(r, &QRadioButton::toggled, this, &CDlgNewCertPolicyRenew::OnCountMode);
    const auto period = [this](QLineEdit* edit, QComboBox* unit, QLabel* label) {
        // Works like Recompute on the main page: it shows the seconds and marks the page as
        // changed.
        const auto recompute = [=, this] {
            QString seconds;
            PeriodToSpan(edit->text(), unit->currentIndex(), &seconds, nullptr);
            label->setText(seconds);
            SetModified();
        };
        connect(edit, &QLineEdit::textChanged, this, recompute);
        connect(unit, &QComboBox::currentIndexChanged, this, recompute);
    };
    period(m_ui->windowValueEdit, m_ui->windowUnitCombo, m_ui->windowSecondsLabel);
    period(m_ui->renewedCertValueEdit, m_ui->renewedCertUnitCombo, m_ui->renewedCertSecondsLabel);
    period(m_ui->renewedKeyValueEdit, m_ui->renewedKeyUnitCombo, m_ui->renewedKeySecondsLabel);
}

CDlgNewCertPolicyRenew::~CDlgNewCertPolicyRenew() = default;

// Options 1 and 2 allow renewal; 0 and no choice do not. Besides enabling the groups of this page
// it tells the sheet, from which the self-service page takes its state.
void CDlgNewCertPolicyRenew::OnOption()
{
    const int option = RadioIndex({m_ui->noRenewalRadio, m_ui->validRenewalRadio, m_ui->expiredRenewalRadio});
    const bool allowed = option == 1 || option == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->countGroup, m_ui->validityGroup, m_ui->windowGroup,
                                                      m_ui->keepCheck})
        w->setEnabled(allowed);
    m_sheet->SetRenewalAllowed(allowed);
}

void CDlgNewCertPolicyRenew::OnCountMode()
{
    m_ui->countEdit->setEnabled(m_ui->limitedRadio->isChecked());
}

// The units have to be in the lists before the periods are shown. The two calls at the end apply
// the dependent states, since the radios may already have stood as wanted and emitted nothing.
void CDlgNewCertPolicyRenew::FillPage()
{
    GetGuiHelper().AddToolsById();
    for (QComboBox* c : {m_ui->windowUnitCombo, m_ui->renewedCertUnitCombo, m_ui->renewedKeyUnitCombo})
        FillUnits(c);
    SetRadio({m_ui->noRenewalRadio, m_ui->validRenewalRadio, m_ui->expiredRenewalRadio}, m_data.option);
    m_ui->keepCheck->setChecked(m_data.keep == 1);
    SetRadio({m_ui->limitedRadio, m_ui->unlimitedRadio}, m_data.countMode);
    m_ui->countEdit->setText(m_data.count);
    ShowPeriod(m_data.window, m_ui->windowValueEdit, m_ui->windowUnitCombo, m_ui->windowSecondsLabel);
    SetRadio({m_ui->issueDateRadio, m_ui->expiryDateRadio}, m_data.start);
    ShowPeriod(m_data.cert, m_ui->renewedCertValueEdit, m_ui->renewedCertUnitCombo, m_ui->renewedCertSecondsLabel);
    ShowPeriod(m_data.key, m_ui->renewedKeyValueEdit, m_ui->renewedKeyUnitCombo, m_ui->renewedKeySecondsLabel);
    OnOption();
    OnCountMode();
}

// Takes over every control before the checks begin, so a choice of no renewal is kept along with
// whatever the disabled fields hold.
bool CDlgNewCertPolicyRenew::Exchange()
{
    CertPolicyRenewData& d = m_data;
    d.option = RadioIndex({m_ui->noRenewalRadio, m_ui->validRenewalRadio, m_ui->expiredRenewalRadio});
    d.keep = m_ui->keepCheck->isChecked() ? 1 : 0;
    d.countMode = RadioIndex({m_ui->limitedRadio, m_ui->unlimitedRadio});
    d.count = m_ui->countEdit->text();
    d.window = ReadPeriod(m_ui->windowValueEdit, m_ui->windowUnitCombo);
    // Without a checked radio the window counts from the date of issue, option 0.
    d.start = std::max(0, RadioIndex({m_ui->issueDateRadio, m_ui->expiryDateRadio}));
    d.cert = ReadPeriod(m_ui->renewedCertValueEdit, m_ui->renewedCertUnitCombo);
    d.key = ReadPeriod(m_ui->renewedKeyValueEdit, m_ui->renewedKeyUnitCombo);
    // Nothing more is needed without renewal, since CollectInputs leaves out the count and the
    // periods in that case.
    if (d.option <= 0)
        return true;
    if (d.countMode == 0 && d.count.isEmpty())
        return Fail(IDS_CP_NO_RENEWAL_COUNT, m_ui->countEdit);
    // The rows refer to the periods of the record just read and are checked in the order listed,
    // so the first incomplete one is reported and focused.
    const struct {
        const Period& p;
        QWidget *value, *unit;
        uint32_t noValue, noUnit;
    } periods[] = {
        {d.window, m_ui->windowValueEdit, m_ui->windowUnitCombo, IDS_CP_NO_WINDOW_VALUE, IDS_CP_NO_WINDOW_UNIT},
        {d.cert, m_ui->renewedCertValueEdit, m_ui->renewedCertUnitCombo, IDS_CP_NO_RENEWED_CERT_VALUE,
         IDS_CP_NO_RENEWED_CERT_UNIT},
        {d.key, m_ui->renewedKeyValueEdit, m_ui->renewedKeyUnitCombo, IDS_CP_NO_RENEWED_KEY_VALUE,
         IDS_CP_NO_RENEWED_KEY_UNIT},
    };
    for (const auto& p : periods)
        if (!CheckPeriod(p.p, p.value, p.noValue, p.unit, p.noUnit))
            return false;
    return true;
}

// Run by the sheet after the main page passed its own check; an unopened page counts as answered
// only when a policy was loaded.
bool CDlgNewCertPolicyRenew::ValidateForApply()
{
    return ValidateShownPage(this, m_sheet, m_policyId, IDS_CP_RENEWAL_NOT_SET, [this] { return Exchange(); });
}

// ---- self-service page -------------------------------------------------------

CDlgNewCertPolicySelfService::CDlgNewCertPolicySelfService(CRovDoc* doc, CSheetNewCertPol* sheet, int policyId)
    : CRovPropertyPage(doc, sheet,
                       QCoreApplication::translate("DlgNewCertPolicySelfService",
                                                   "Procesy powydawnicze obsługiwane przez użytkownika (SelfService)")),
      m_ui(std::make_unique<Ui::DlgNewCertPolicySelfService>()), m_sheet(sheet), m_policyId(policyId)
{
    m_ui->setupUi(this);
    m_ui->pageLayout->setRowStretch(m_ui->pageLayout->rowCount(), 1);
    m_ui->downloadSpin->setRange(0, 20);
    // These buttons share one slot, which works out the full state from scratch, so the order in
    // which the signals arrive does not matter.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             m_ui->selfCheck, m_ui->selfNoneRadio, m_ui->selfSignedRadio, m_ui->selfCodeRadio, m_ui->selfPortalRadio,
             m_ui->tokenCheck, m_ui->tokenNoneRadio, m_ui->tokenSignedRadio, m_ui->tokenCodeRadio,
             m_ui->tokenPortalRadio, m_ui->unlimitedDownloadRadio, m_ui->limitDownloadRadio})
        connect(b, &QAbstractButton::toggled, this, &CDlgNewCertPolicySelfService::UpdateControls);
}

CDlgNewCertPolicySelfService::~CDlgNewCertPolicySelfService() = default;

// Each level depends on the one above: renewal must be allowed for a service box, the box for its
// methods, and the code method for the code boxes. Ticks are left alone, so they return when the
// level above is switched on again.
void CDlgNewCertPolicySelfService::UpdateControls()
{
    const bool allowed = m_sheet->IsRenewalAllowed();
    const bool self = allowed && m_ui->selfCheck->isChecked();
    m_ui->selfCheck->setEnabled(allowed);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->selfNoneRadio, m_ui->selfSignedRadio, m_ui->selfCodeRadio,
                                                      m_ui->selfPortalRadio})
        w->setEnabled(self);
    // The code boxes say which codes are asked for, so they matter only with the code method.
    const bool selfCode = self && m_ui->selfCodeRadio->isChecked();
    m_ui->selfCertCodeCheck->setEnabled(selfCode);
    m_ui->selfUserCodeCheck->setEnabled(selfCode);
    const bool token = allowed && m_ui->tokenCheck->isChecked();
    m_ui->tokenCheck->setEnabled(allowed);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->tokenNoneRadio, m_ui->tokenSignedRadio,
                                                      m_ui->tokenCodeRadio, m_ui->tokenPortalRadio})
        w->setEnabled(token);
    const bool tokenCode = token && m_ui->tokenCodeRadio->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->tokenCertCodeCheck, m_ui->tokenCardCodeCheck,
                                                      m_ui->tokenUserCodeCheck})
        w->setEnabled(tokenCode);
    const bool download = allowed && m_ui->autoCheck->isChecked();
    m_ui->unlimitedDownloadRadio->setEnabled(download);
    m_ui->limitDownloadRadio->setEnabled(download);
    const bool limit = download && m_ui->limitDownloadRadio->isChecked();
    m_ui->downloadSpin->setEnabled(limit);
    m_ui->downloadUnitLabel->setEnabled(limit);
}

// Lets the renewal choice take effect here without this page knowing the renewal page.
void CDlgNewCertPolicySelfService::ApplyRenewalAllowed()
{
    UpdateControls();
}

// The renewal option may have changed while another page was in front, so the state is taken again
// from the sheet at each showing.
void CDlgNewCertPolicySelfService::showEvent(QShowEvent* event)
{
    CRovPropertyPage::showEvent(event);
    UpdateControls();
}

// Shows the record without judging it; the checks for missing methods and codes are in Exchange.
void CDlgNewCertPolicySelfService::FillPage()
{
    GetGuiHelper().AddToolsById();
    const CertPolicySelfServiceData& d = m_data;
    m_ui->selfCheck->setChecked(d.self == 1);
    SetRadio({m_ui->selfNoneRadio, m_ui->selfSignedRadio, m_ui->selfCodeRadio, m_ui->selfPortalRadio}, d.auth);
    m_ui->selfCertCodeCheck->setChecked(d.certCode == 1);
    m_ui->selfUserCodeCheck->setChecked(d.userCode == 1);
    m_ui->tokenCheck->setChecked(d.token == 1);
    SetRadio({m_ui->tokenNoneRadio, m_ui->tokenSignedRadio, m_ui->tokenCodeRadio, m_ui->tokenPortalRadio},
             d.tokenAuth);
    m_ui->tokenCertCodeCheck->setChecked(d.tokenCertCode == 1);
    m_ui->tokenCardCodeCheck->setChecked(d.tokenCardCode == 1);
    m_ui->tokenUserCodeCheck->setChecked(d.tokenUserCode == 1);
    m_ui->autoCheck->setChecked(d.limitSwitch == 1);
    SetRadio({m_ui->unlimitedDownloadRadio, m_ui->limitDownloadRadio}, d.limitMode);
    m_ui->downloadSpin->setValue(d.limit);
    // Settles the state once, after the last control is set, whether or not any of them emitted a
    // signal.
    UpdateControls();
}

// Reads the whole page first and then checks each ticked service. An unticked service passes
// whatever its method and codes are.
bool CDlgNewCertPolicySelfService::Exchange()
{
    CertPolicySelfServiceData& d = m_data;
    d.self = m_ui->selfCheck->isChecked() ? 1 : 0;
    d.auth = RadioIndex({m_ui->selfNoneRadio, m_ui->selfSignedRadio, m_ui->selfCodeRadio, m_ui->selfPortalRadio});
    d.certCode = m_ui->selfCertCodeCheck->isChecked() ? 1 : 0;
    d.userCode = m_ui->selfUserCodeCheck->isChecked() ? 1 : 0;
    d.token = m_ui->tokenCheck->isChecked() ? 1 : 0;
    d.tokenAuth =
        RadioIndex({m_ui->tokenNoneRadio, m_ui->tokenSignedRadio, m_ui->tokenCodeRadio, m_ui->tokenPortalRadio});
    d.tokenCertCode = m_ui->tokenCertCodeCheck->isChecked() ? 1 : 0;
    d.tokenCardCode = m_ui->tokenCardCodeCheck->isChecked() ? 1 : 0;
    d.tokenUserCode = m_ui->tokenUserCodeCheck->isChecked() ? 1 : 0;
    d.limitSwitch = m_ui->autoCheck->isChecked() ? 1 : 0;
    d.limitMode = std::max(0, RadioIndex({m_ui->unlimitedDownloadRadio, m_ui->limitDownloadRadio}));
    d.limit = m_ui->downloadSpin->value();
    if (d.self == 1 && d.auth < 0)
        return Fail(IDS_AKI_NO_OPTION, m_ui->selfNoneRadio);
    // Method 2 is the one with codes and needs at least one of them; without any there would be
    // nothing to ask the user for.
    if (d.self == 1 && d.auth == 2 && !d.certCode && !d.userCode)
        return Fail(IDS_AKI_NO_OPTION, m_ui->selfCertCodeCheck);
    if (d.token == 1 && d.tokenAuth < 0)
        return Fail(IDS_AKI_NO_OPTION, m_ui->tokenNoneRadio);
    // The same rule for the token service, which has a third code, that of the card.
    if (d.token == 1 && d.tokenAuth == 2 && !d.tokenCertCode && !d.tokenCardCode && !d.tokenUserCode)
        return Fail(IDS_AKI_NO_OPTION, m_ui->tokenCertCodeCheck);
    return true;
}

bool CDlgNewCertPolicySelfService::ValidateForApply()
{
    return ValidateShownPage(this, m_sheet, m_policyId, IDS_CP_SELF_SERVICE_NOT_SET, [this] { return Exchange(); });
}

// ---- sheet -------------------------------------------------------------------

CSheetNewCertPol::CSheetNewCertPol(int policyId, bool modify, bool active, CRovDoc* doc, const QString& caption,
                                   QWidget* parent)
    : CRovPropertySheet(caption, parent), m_doc(doc), m_modify(modify), m_active(active)
{
    setObjectName(modify ? QStringLiteral("CSheetModCertPol") : QStringLiteral("CSheetNewCertPol"));
    // The pages are created before Load, because Load writes straight into their records. It runs
    // before a page is filled, so FillPage finds the stored values.
    m_renew = new CDlgNewCertPolicyRenew(doc, this, policyId);
    m_self = new CDlgNewCertPolicySelfService(doc, this, policyId);
    m_main = new CDlgNewCertPolicy(doc, this, policyId, modify);
    if (policyId != -1)
        m_loaded = Load(policyId);
    // This order is relied on elsewhere: ActivatePage maps the indexes 0, 1 and 2 to these pages,
    // and OnApply opens the main page as 0.
    AddPage(m_main);
    AddPage(m_renew);
    AddPage(m_self);
}

CSheetNewCertPol::~CSheetNewCertPol() = default;

// Compares the page with the one that belongs to each index: 0 main, 1 renewal, otherwise
// self-service. A page that is none of these changes nothing.
void CSheetNewCertPol::ActivatePage(CRovPropertyPage* page)
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (i == 0 ? page == m_main : i == 1 ? page == m_renew : page == m_self)
            SetActivePage(i);
}

// Returns false without a document or when the record cannot be read, and leaves the page data
// untouched then. The caller must ask IsLoaded before showing the sheet.
bool CSheetNewCertPol::Load(int policyId)
{
    if (!m_doc)
        return false;
    PolicyRecord p(*m_doc);
    p.Load(policyId);
    if (p.GetResult() != 0)
        return false;
    StoredPolicy s;
    s.clientProfileId = p.Out<"clientProfileId">();
    s.x509ProfileId = p.Out<"x509ProfileId">();
    s.caId = p.Out<"caId">();
    s.crlPolicyId = p.Out<"crlPolicyId">();
    s.archiveKey = p.Out<"archiveKey">();
    s.approvals = p.Out<"approvals">();
    s.revokingOperators = p.Out<"revokingOperators">();
    s.revokeWithCode = p.Out<"revokeWithCode">();
    s.publicationKind = p.Out<"publicationKind">();
    s.keyUsagePeriod = p.Out<"keyUsagePeriod">();
    s.certValidity = p.Out<"certValidity">();
    s.uniquenessRule = p.Out<"uniquenessRule">();
    s.overlapPeriod = p.Out<"overlapPeriod">();
    s.autoRevokeSuspended = p.Out<"autoRevokeSuspended">();
    s.renewalOption = p.Out<"renewalOption">();
    s.renewalLimit = p.Out<"renewalLimit">();
    s.renewalWindow = p.Out<"renewalWindow">();
    s.renewedFromExpiry = p.Out<"renewedFromExpiry">();
    s.renewalKeyValidity = p.Out<"renewalKeyValidity">();
    s.renewalCertValidity = p.Out<"renewalCertValidity">();
    s.keepingNotRequired = p.Out<"keepingNotRequired">();
    s.tokenSelfRenewal = p.Out<"tokenSelfRenewal">();
    s.tokenSelfRenewalAuth = p.Out<"tokenSelfRenewalAuth">();
    s.tokenUserCode = p.Out<"tokenUserCode">();
    s.tokenCardCode = p.Out<"tokenCardCode">();
    s.tokenCertCode = p.Out<"tokenCertCode">();
    s.selfRenewal = p.Out<"selfRenewal">();
    s.selfRenewalAuth = p.Out<"selfRenewalAuth">();
    s.userCode = p.Out<"userCode">();
    s.certCode = p.Out<"certCode">();
    s.downloadLimit = p.Out<"downloadLimit">();
    // A null text buffer becomes an empty string and is not handed to ListTextView.
    const auto text = [&p](const CDynBuff& b) { return b.GetString() ? ListTextView(b).toString() : QString(); };
    s.name = text(p.Out<"name">());
    s.description = text(p.Out<"description">());
    s.uniqueness = text(p.Out<"uniqueness">());
    CertPolicyData& m = m_main->Data();
    // A template gives neither its name nor its subscriber profile, so the user must enter both
    // for the new policy.
    if (m_modify) {
        m.clientProfile = s.clientProfileId;
        m.name = s.name;
    }
    m.ca = s.caId;
    m.profile = s.x509ProfileId;
    m.crlPolicy = s.crlPolicyId;
    m.description = s.description;
    m.uniqueness = s.uniqueness;
    m.key = PeriodOf(s.keyUsagePeriod);
    m.cert = PeriodOf(s.certValidity);
    m.overlap = PeriodOf(s.overlapPeriod);
    m.suspension = PeriodOf(s.autoRevokeSuspended);
    // The box is not stored on its own; a period above 0 implies it, as CollectInputs sends 0 for
    // a cleared box.
    m.suspend = s.autoRevokeSuspended > 0 ? 1 : 0;
    m.archive = s.archiveKey;
    m.approvals = QString::number(s.approvals);
    m.revokeApprovals = QString::number(s.revokingOperators);
    m.revokeWithCode = s.revokeWithCode;
    // More than one operator means the box was ticked, the same border as the minimum of 2 in
    // OnRevokeRange.
    m.revokeByOperators = s.revokingOperators > 1 ? 1 : 0;
    m.publication = s.publicationKind;
    // From the server's count to the page's: 3 becomes 2, the overlap rule. The clamp keeps an odd
    // value within the three radios, so 0 becomes 0 and 7 becomes 2.
    m.rule = std::clamp(s.uniquenessRule - 1, 0, 2);
    CertPolicyRenewData& r = m_renew->Data();
    r.option = std::clamp(s.renewalOption - 1, 0, 2);
    r.keep = s.keepingNotRequired ? 0 : 1;
    // A limit of 0 selects the unlimited mode and leaves the count empty, so 0 is not shown as if
    // it were a number of renewals.
    r.countMode = s.renewalLimit > 0 ? 0 : 1;
    r.count = s.renewalLimit > 0 ? QString::number(s.renewalLimit) : QString();
    r.window = PeriodOf(s.renewalWindow);
    r.start = s.renewedFromExpiry ? 1 : 0;
    r.cert = PeriodOf(s.renewalCertValidity);
    r.key = PeriodOf(s.renewalKeyValidity);
    CertPolicySelfServiceData& f = m_self->Data();
    f.self = s.selfRenewal;
    // The method is counted from 1 on the server. A stored 0 would give -1, no radio at all, and
    // is raised to the first method.
    f.auth = std::max(0, s.selfRenewalAuth - 1);
    f.userCode = s.userCode;
    f.certCode = s.certCode;
    f.token = s.tokenSelfRenewal;
    f.tokenAuth = std::max(0, s.tokenSelfRenewalAuth - 1);
    f.tokenUserCode = s.tokenUserCode;
    f.tokenCardCode = s.tokenCardCode;
    f.tokenCertCode = s.tokenCertCode;
    f.limitMode = s.downloadLimit > 0 ? 1 : 0;
    // Without a stored limit the spin box starts at 1, so switching to the limited mode offers a
    // number that really limits.
    f.limit = s.downloadLimit > 0 ? s.downloadLimit : 1;
    // The self-service page may be opened before the renewal page, whose OnOption would set this
    // flag, so it is derived from the data here.
    m_renewalAllowed = r.option != 0;
    return true;
}

// Runs the checks page by page and sends the policy once they have all passed. A false result at
// any step leaves the policy unsent.
bool CSheetNewCertPol::OnApply()
{
    // The main page has no shortcut for loaded values: it is always filled and read, even if the
    // user confirmed from another page.
    m_main->EnsureFilled();
    if (!m_main->Exchange()) {
        SetActivePage(0);
        return false;
    }
    // The renewal page comes first, and its failure skips the self-service check, so the user
    // meets one message and one page at a time.
    if (!m_renew->ValidateForApply() || !m_self->ValidateForApply())
        return false;
    // Asked for new policies only, and after the checks, so the question is not put for a policy
    // that would be refused anyway.
    if (!m_modify && m_main->Data().crlPolicy == 0 &&
        AfxMessageBox(IDS_CP_NO_CRL_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return m_main->Commit();
}

} // namespace policies
