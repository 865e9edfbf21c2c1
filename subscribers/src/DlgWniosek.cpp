/*
 * Runs a console in which an operator fetches a case from the server, inspects it, and defers,
 * rejects or accepts it. OnFetch() stores the case id and its raw content, picks the pages by case
 * type and has LoadCertCase() or LoadRevocationCase() fill them. Decide() compares the raw content
 * with what the pages showed before SendSignCase() gets it. m_caseId is the case held from the
 * server, with -1 for none; PutBack() returns it, and done() and the destructor use that for a
 * case still held at closing. m_kind tracks which set of pages and tabs is up.
 */
#include "subscribers/DlgWniosek.h"

#include "subscribers/CaseDecision.h"
#include "subscribers/CaseLists.h"
#include "subscribers/DlgWniosekPages.h"

#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/CheckCtrl.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"

#include "CaseDates.h"
#include "ui_DlgPutCase.h"
#include "ui_DlgWniosek.h"

#include <QPalette>

using subscribers::Date;

namespace {

// The result of brix_GetCase() that means no case is waiting, reported as information and not as
// an error.
constexpr int kNoCase = 61;
// The account type that is offered CA certificate cases in place of the subscriber types.
constexpr int kSecurityOfficer = 21;
// This case type is handled like type 3, a revocation, but its certificate is a CA certificate and
// is displayed in another way.
constexpr int kCaCertCase = 199;

} // namespace

// The document is null because this dialog merely collects a reason; the console makes the remote
// calls.
CDlgPutCase::CDlgPutCase(int kind, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgPutCase")), m_ui(std::make_unique<Ui::DlgPutCase>()), m_kind(kind)
{
    m_ui->setupUi(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgPutCase::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CRovDialog::reject);
}

CDlgPutCase::~CDlgPutCase() = default;

void CDlgPutCase::FillDialog()
{
    GetToolTip().AddToolsById();
    const uint32_t caption = m_kind == Defer    ? IDS_CASE_REASON_DEFER
                             : m_kind == Accept ? IDS_CASE_REASON_ACCEPT
                             : m_kind == Reject ? IDS_CASE_REASON_REJECT
                                                : 0;
    // A kind outside the three known ones keeps the title from the form.
    if (caption)
        setWindowTitle(GetResString(caption));
}

void CDlgPutCase::OnOK()
{
    m_reason = m_ui->reasonEdit->toPlainText();
    // A deferral and a rejection need a reason; an acceptance may go without.
    if (m_reason.isEmpty() && m_kind != Accept) {
        AfxMessageBox(IDS_CASE_REASON_MISSING, MB_OK | MB_ICONERROR);
        m_ui->reasonEdit->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

CDlgWniosek::CDlgWniosek(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgWniosek")), m_ui(std::make_unique<Ui::DlgWniosek>())
{
    m_ui->setupUi(this);
    m_list = m_ui->handlingList;
    SetFixedSize(true);
    m_ui->caseTabs->setVisible(false);
    connect(m_ui->fetchButton, &QPushButton::clicked, this, &CDlgWniosek::OnFetch);
    connect(m_ui->deferButton, &QPushButton::clicked, this, &CDlgWniosek::OnDefer);
    connect(m_ui->rejectButton, &QPushButton::clicked, this, &CDlgWniosek::OnReject);
    connect(m_ui->acceptButton, &QPushButton::clicked, this, &CDlgWniosek::OnAccept);
    connect(m_ui->acceptNextButton, &QPushButton::clicked, this, &CDlgWniosek::OnAcceptAndNext);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgWniosek::OnCloseConsole);
    connect(m_ui->caseTabs, &QTabBar::currentChanged, this, &CDlgWniosek::OnTabChange);
}

// The last chance to return a held case when the dialog is destroyed without done(). Exceptions
// are swallowed because one that escapes a destructor ends the program.
CDlgWniosek::~CDlgWniosek()
{
    try {
        if (m_caseId != -1)
            PutBack(IDS_CASE_AUTO_PUT_CLOSE);
    } catch (...) {
    }
}

bool CDlgWniosek::IsBlueLabel(int id)
{
    return id == 19901 || id == 19905 || id == 19917 || id == 19919 || id == 19920 || id == 22401;
}

// Returns true only for the two columns it colours, 2 in blue and 3 in red. False leaves the cell
// as it was passed in.
bool CDlgWniosek::ColorRow1(ListCellColors& cell)
{
    if (cell.column != 2 && cell.column != 3)
        return false;
    cell.text = cell.column == 2 ? QColor(0, 0, 255) : QColor(255, 0, 0);
    cell.background = m_ui->handlingList->palette().color(QPalette::Base);
    return true;
}

// The order matters: ClearCase() comes last because it hides the pages that CreatePages() made and
// empties the list that InitCaseList() set up.
void CDlgWniosek::FillDialog()
{
    GetToolTip().AddToolsById();
    CreatePages();
    SetupTabs(None);
    InitCaseList();
    FillCaseTypes();
    ClearCase();
}

// The pages share one layout and start hidden; showing one while the others are hidden makes it
// fill the area. Their Qt parent owns them, so the raw pointers are not deleted here.
void CDlgWniosek::CreatePages()
{
    m_subject = new CDlgWniosekSubject(m_ui->pageArea);
    m_revocations = new CDlgWniosekHistZawiesz(GetDoc(), m_ui->pageArea);
    m_statuses = new CDlgWniosekHistSatus(GetDoc(), m_ui->pageArea);
    m_cert = new CDlgWniosekCert(GetDoc(), m_ui->pageArea);
    for (QWidget* page : std::initializer_list<QWidget*>{m_subject, m_revocations, m_statuses, m_cert}) {
        m_ui->pageLayout->addWidget(page);
        page->hide();
    }
}

void CDlgWniosek::InitCaseList()
{
    subscribers::SetupCaseList(m_ui->handlingList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgWniosek\\List"),
                               false);
    m_ui->handlingList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
}

// Operators see the types of subscriber certificates, security officers
// the type of CA certificates.
void CDlgWniosek::FillCaseTypes()
{
    QComboBox* combo = m_ui->caseTypeCombo;
    combo->clear();
    // The data value -1 stands for no restriction; OnFetch() turns it into the filter it sends.
    combo->addItem(GetResString(IDS_CASE_ANY_TYPE), -1);
    if (CRovDoc* doc = GetDoc()) {
        const bool officer = doc->GetAccountType() == kSecurityOfficer;
        const CRovDictBase& types = doc->Dictionaries().caseTypes;
        int position = 0, id = 0;
        QString name;
        types.GetStartPosition(position);
        while (types.GetNext(position, id, name))
            if (officer ? id == kCaCertCase : (id == 3 || id == 4 || id == 5))
                combo->addItem(name, id);
    }
    // Sorting moves whole rows, so each name keeps its id. The selection is dropped afterwards,
    // and OnFetch() treats no selection like the any-type entry.
    combo->model()->sort(0);
    combo->setCurrentIndex(-1);
}

// Fetching and deciding exclude each other: with a case held the four decision buttons are on and
// fetching is off, and the reverse without one. The two hold buttons stay disabled in both states.
void CDlgWniosek::SetHoldingButtons(bool holding)
{
    m_ui->fetchButton->setEnabled(!holding);
    for (QPushButton* b : {m_ui->deferButton, m_ui->rejectButton, m_ui->acceptButton, m_ui->acceptNextButton})
        b->setEnabled(holding);
    m_ui->holdButton->setEnabled(false);
    m_ui->fetchHeldButton->setEnabled(false);
    m_ui->closeButton->setEnabled(true);
}

// Resets the display and the data kept for checking, but not m_caseId. Giving the case back is up
// to the caller, which has to do so while the id is still known.
void CDlgWniosek::ClearCase()
{
    m_ui->contentGroup->SetCheck(false);
    m_ui->handlingGroup->SetCheck(false);
    for (QLabel* l : {m_ui->typeValue, m_ui->statusValue, m_ui->receivedValue, m_ui->caseIdValue,
                      m_ui->approvalsValue, m_ui->priorityValue})
        l->clear();
    subscribers::ClearCaseList(m_ui->handlingList);
    m_content.clear();
    m_shownLoaded = false;
    m_shownId = -1;
    SetHoldingButtons(false);
    // Forced, because m_kind may already be None while the pages still need hiding.
    ShowKind(None, true);
}

void CDlgWniosek::HidePages()
{
    for (QWidget* page : std::initializer_list<QWidget*>{m_subject, m_revocations, m_statuses, m_cert})
        if (page)
            page->hide();
}

// Without forced, a call for the kind already up changes nothing, not even the selected tab.
void CDlgWniosek::ShowKind(int kind, bool forced)
{
    if (kind == m_kind && !forced)
        return;
    HidePages();
    // This must run before m_kind is updated, since SetupTabs() compares the new kind with m_kind
    // and would otherwise return without building the tabs.
    SetupTabs(kind);
    m_kind = kind;
    if (kind == CertRequest && m_subject)
        m_subject->show();
    else if ((kind == Revocation || kind == CancelSuspension) && m_cert)
        m_cert->show();
    // With signals blocked, selecting the first tab does not call OnTabChange(); the matching page
    // has already been shown above.
    const QSignalBlocker blocker(m_ui->caseTabs);
    m_ui->caseTabs->setCurrentIndex(0);
}

void CDlgWniosek::SetupTabs(int kind)
{
    if (kind == m_kind)
        return;
    QTabBar* tabs = m_ui->caseTabs;
    // Removing and adding tabs changes the current index, and the signals from that would make
    // OnTabChange() switch pages halfway through the rebuild.
    const QSignalBlocker blocker(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(0);
    if (kind == CertRequest) {
        // A certificate request has a single page, so its tab is added but the bar stays hidden.
        tabs->addTab(GetResString(IDS_CASE_TAB_SUBJECT));
        tabs->setVisible(false);
    } else if (kind == Revocation || kind == CancelSuspension) {
        // The order of these tabs must match the pages array in OnTabChange(), which picks the
        // page by tab index.
        for (uint32_t id : {IDS_CASE_TAB_CERT, IDS_CASE_TAB_REVOCATIONS, IDS_CASE_TAB_STATUSES})
            tabs->addTab(GetResString(id));
        tabs->setVisible(true);
    } else {
        tabs->setVisible(false);
    }
    tabs->setEnabled(true);
}

void CDlgWniosek::OnTabChange(int index)
{
    if (m_kind != Revocation && m_kind != CancelSuspension)
        return;
    HidePages();
    QWidget* pages[] = {m_cert, m_revocations, m_statuses};
    if (index >= 0 && index < 3 && pages[index])
        pages[index]->show();
}

void CDlgWniosek::SaveListStates()
{
    // CreatePages() makes all the pages together, so testing one pointer covers the three used
    // here. The certificate page has no list and nothing to save.
    if (m_subject) {
        m_subject->SaveListState();
        m_revocations->SaveListState();
        m_statuses->SaveListState();
    }
}

void CDlgWniosek::OnFetch()
{
    m_content.clear();
    SaveListStates();
    int filter = -1;
    if (QComboBox* combo = m_ui->caseTypeCombo; combo && combo->currentIndex() >= 0)
        filter = combo->currentData().toInt();
    // No selection and the any-type entry both arrive as -1 and are sent as 1. A chosen type such
    // as 4 goes through unchanged.
    if (filter <= 1)
        filter = 1;
    int caseId = 0, caseType = 0, status = 0, needed = 0, missing = 0, priority = 0, handlingRows = 0;
    int contentLength = 0;
    int64_t received = 0;
    CDynBuff handling, content;
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    const int result = brix_GetCase(h.connection, h.userContext, h.sessionContext, filter, &caseId, &caseType, &status,
                                    &received, &needed, &missing, &priority,
                                    reinterpret_cast<char16_t**>(handling.GetDataRef()), &handlingRows,
                                    content.GetDataRef(), &contentLength);
    if (result == kNoCase) {
        AfxMessageBox(IDS_NO_CASES, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (result != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    content.SetSizeIfUnset(contentLength);
    // The content is kept byte for byte: Decide() checks these bytes against the display and
    // passes the same bytes on for signing.
    m_content.assign(content.GetBytes(), content.GetBytes() + content.GetSize());
    m_ui->contentGroup->SetCheck(true);
    m_ui->handlingGroup->SetCheck(true);
    subscribers::FillCaseList(m_ui->handlingList, ListTextView(handling));
    // Stored before the type is examined, because the two load methods and PutBack() send m_caseId
    // to the server.
    m_caseId = caseId;
    m_caseType = caseType;
    m_ui->caseIdValue->setText(QString::number(caseId));
    m_ui->receivedValue->setText(Date(received));
    m_ui->priorityValue->setText(QString::number(priority));
    // Missing approvals come first, then the number needed: 1 missing of 3 reads "1 / 3".
    m_ui->approvalsValue->setText(QStringLiteral("%1 / %2").arg(missing).arg(needed));
    const QString statusName = GetDoc()->Dictionaries().status.GetName(status);
    switch (caseType) {
    case 5:
        m_ui->typeValue->setText(GetResString(IDS_CASE_TYPE_CERT));
        m_ui->statusValue->setText(statusName);
        ShowKind(CertRequest, false);
        LoadCertCase();
        break;
    case 4:
        m_ui->typeValue->setText(GetResString(IDS_CASE_TYPE_UNSUSPEND));
        m_ui->statusValue->setText(statusName);
        ShowKind(CancelSuspension, false);
        LoadRevocationCase(false);
        break;
    case 3:
    case kCaCertCase:
        m_ui->typeValue->setText(GetResString(caseType == 3 ? IDS_CASE_TYPE_REVOKE : IDS_CASE_TYPE_REVOKE_CA));
        m_ui->statusValue->setText(statusName);
        ShowKind(Revocation, false);
        LoadRevocationCase(caseType == kCaCertCase);
        break;
    default:
        // The console has no page for any other type, so the case goes straight back and the
        // decision buttons stay off.
        PutBack(IDS_CASE_AUTO_PUT_FETCH);
        ClearCase();
        return;
    }
    // The buttons come on even if the page could not be loaded, so that the operator can still
    // defer the case.
    SetHoldingButtons(true);
}

void CDlgWniosek::LoadCertCase()
{
    int first = 0, policyId = 0, rows = 0;
    uint8_t flag = 0;
    int64_t keyFrom = 0, keyTo = 0, certFrom = 0, certTo = 0;
    CDynBuff second, policyName, subject;
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    if (brix_GetSubscriberCertCase(h.connection, h.userContext, h.sessionContext, m_caseId, &first,
                                   reinterpret_cast<char16_t**>(second.GetDataRef()), &policyId,
                                   reinterpret_cast<char16_t**>(policyName.GetDataRef()), &keyFrom, &keyTo, &certFrom,
                                   &certTo, &flag, reinterpret_cast<char16_t**>(subject.GetDataRef()), &rows) != 0) {
        // Returning here does not set m_shownLoaded, and while that is false Decide() refuses to
        // sign.
        m_subject->Clear();
        m_subject->setEnabled(false);
        return;
    }
    m_subject->setEnabled(true);
    m_subject->Show(ListTextView(policyName).toString(), policyId, keyFrom, keyTo, certFrom, certTo,
                    ListTextView(subject), rows);
    // For this type the policy id is what Decide() compares with the content; for revocations it
    // is the certificate id.
    m_shownId = policyId;
    m_shownLoaded = true;
}

void CDlgWniosek::LoadRevocationCase(bool caCert)
{
    int certId = 0, revocationRows = 0, statusRows = 0;
    CDynBuff description, revocations, statuses;
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    QWidget* pages[] = {m_cert, m_revocations, m_statuses};
    if (brix_GetCancelRevocationCase(h.connection, h.userContext, h.sessionContext, m_caseId, &certId,
                                     reinterpret_cast<char16_t**>(description.GetDataRef()),
                                     reinterpret_cast<char16_t**>(revocations.GetDataRef()), &revocationRows,
                                     reinterpret_cast<char16_t**>(statuses.GetDataRef()), &statusRows) != 0) {
        // All three pages are emptied and disabled together, so no tab can show details of an
        // earlier case.
        m_cert->Clear();
        m_revocations->Clear();
        m_statuses->Clear();
        for (QWidget* page : pages)
            page->setEnabled(false);
        return;
    }
    for (QWidget* page : pages)
        page->setEnabled(true);
    m_cert->Show(ListTextView(description), certId, caCert);
    m_revocations->Show(ListTextView(revocations), revocationRows);
    m_statuses->Show(ListTextView(statuses), statusRows);
    m_shownId = certId;
    m_shownLoaded = true;
}

// The text of reasonId is sent as the reason. m_caseId becomes -1 whatever the call returns, which
// keeps done() and the destructor from putting the same case back again.
void CDlgWniosek::PutBack(uint32_t reasonId)
{
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    brix_PutCase(h.connection, h.userContext, h.sessionContext, m_caseId,
                 reinterpret_cast<const char16_t*>(GetResString(reasonId).utf16()));
    m_caseId = -1;
}

void CDlgWniosek::OnDefer()
{
    CDlgPutCase reason(CDlgPutCase::Defer, this);
    // Cancelling the reason keeps the case held and on display, with nothing sent.
    if (reason.DoModal() != QDialog::Accepted)
        return;
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    if (brix_PutCase(h.connection, h.userContext, h.sessionContext, m_caseId,
                     reinterpret_cast<const char16_t*>(reason.Reason().utf16())) == 0)
        m_caseId = -1;
    else
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    ClearCase();
}

// The decision signs only content that asks for what the pages showed; a
// decision that fails puts the case back, and the display is cleared
// whatever came of it.
bool CDlgWniosek::Decide(bool accept)
{
    CDlgPutCase reason(accept ? CDlgPutCase::Accept : CDlgPutCase::Reject, this);
    if (reason.DoModal() != QDialog::Accepted)
        return false;
    // Starts as a failure, so that a content mismatch, which never reaches SendSignCase(), takes
    // the put-back branch below.
    int result = 1;
    if (!m_shownLoaded || !CaseContentMatches(m_content, m_caseType, m_shownId))
        AfxMessageBox(IDS_CASE_CONTENT_MISMATCH, MB_OK | MB_ICONERROR);
    else
        result = SendSignCase(GetDoc(), m_caseId, m_content, accept, reason.Reason());
    if (result == 0) {
        m_caseId = -1;
    } else {
        PutBack(accept ? IDS_CASE_AUTO_PUT_ACCEPT : IDS_CASE_AUTO_PUT_REJECT);
        if (accept)
            AfxMessageBox(IDS_CASE_NOT_SENT, MB_OK | MB_ICONERROR);
    }
    ClearCase();
    // True means that the reason was confirmed, not that the decision went through.
    return true;
}

void CDlgWniosek::OnReject()
{
    Decide(false);
}

void CDlgWniosek::OnAccept()
{
    Decide(true);
}

void CDlgWniosek::OnAcceptAndNext()
{
    Decide(true);
    OnFetch();
}

void CDlgWniosek::OnCloseConsole()
{
    SaveListStates();
    m_ui->handlingList->SaveState();
    if (m_caseId != -1)
        PutBack(IDS_CASE_AUTO_PUT_CLOSE);
    done(QDialog::Accepted);
}

// In QDialog both accept() and reject() end in done(), so a held case is returned however the
// dialog is closed. After OnCloseConsole() m_caseId is already -1 and nothing is sent twice.
void CDlgWniosek::done(int result)
{
    if (m_caseId != -1 && GetDoc())
        PutBack(IDS_CASE_AUTO_PUT_CLOSE);
    CRovDialog::done(result);
}
