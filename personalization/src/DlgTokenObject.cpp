/*
 * Drives a window with three lists for one client: token requests, certificates and tokens. Each
 * list has its own loader, which asks the server for text rows and ends by calling the matching
 * selection handler; that handler stores the selected row and sets the buttons. Command buttons,
 * context menus and double clicks reach m_cmd under numeric ids, where update handlers decide what
 * is enabled and command handlers work on the stored row. After a successful status or
 * distribution change the token list is loaded again, so the stored row, token id and allowed
 * changes are worked out afresh.
 */
#include "personalization/DlgTokenObject.h"

#include "personalization/DlgTokenDist.h"

#include "TokenLists.h"

#include "subscribers/DlgIDRequestShow.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/StatusText.h"
#include "gui/Icons.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/CertViewer.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "shell/StatHist.h"

#include "ui_DlgTokenObject.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>

namespace personalization {

namespace {

// The opener is a local static, so it is built on the first call and can be set from start-up code
// whatever the order of initialisation. The reference lets the setter replace it in place.
TokenContentsOpener& ContentsOpener()
{
    static TokenContentsOpener opener;
    return opener;
}



} // namespace

// A later call replaces the earlier opener, and an empty one brings back the "not available"
// message in OpenTokenContents.
void SetTokenContentsOpener(TokenContentsOpener opener)
{
    ContentsOpener() = std::move(opener);
}

void OpenTokenContents(CRovDoc& doc, bool readOnly, int32_t id, int32_t value, QWidget* parent)
{
    if (ContentsOpener())
        ContentsOpener()(doc, readOnly, id, value, parent);
    else
        AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION);
}

// doc must not be null, because RegisterCommands dereferences it during construction. The lists
// are only created here; they get their columns and rows in FillDialog.
CDlgTokenObject::CDlgTokenObject(CRovDoc* doc, bool readOnly, int32_t clientId, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenObject")),
      m_ui(std::make_unique<Ui::DlgTokenObject>()),
      m_requests(std::make_unique<CTokenStatusList>()),
      m_certs(std::make_unique<CTokenStatusList>()),
      m_tokens(std::make_unique<CTokenStatusList>()),
      m_readOnly(readOnly),
      m_clientId(clientId)
{
    m_ui->setupUi(this);
    SetIconId(709);
    RegisterCommands();
    // Every button runs its command.
    RouteButtons(*this, m_cmd);
    // Tool buttons carry their command id in the ctrlId property of the form. A button without
    // that property would give 0, since an invalid QVariant converts to 0. The id is captured by
    // value because it is local to the loop.
    for (QToolButton* b : findChildren<QToolButton*>()) {
        const int id = b->property("ctrlId").toInt();
        b->setIcon(gui::ThemeIcon("view-refresh"));
        connect(b, &QToolButton::clicked, this, [this, id] { m_cmd.OnCmdMsg(id); });
    }
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgTokenObject::accept);
}

// Defined here because unique_ptr needs the complete Ui and list types to delete them.
CDlgTokenObject::~CDlgTokenObject() = default;

// Binds each id to an update handler, which sets the enabled state, and to a command handler,
// which does the work. The command handlers look up the row again themselves, so a command that
// arrives with nothing selected does nothing.
void CDlgTokenObject::RegisterCommands()
{
    // These lambdas capture the dialog and not the row, so they see the selection as it is when a
    // menu asks.
    const auto requestRow = [this](gui::CCmdUI& ui) { ui.Enable(m_requestRow != -1); };
    const auto certRow = [this](gui::CCmdUI& ui) { ui.Enable(m_certRow != -1); };
    const auto tokenRow = [this](gui::CCmdUI& ui) { ui.Enable(m_tokenRow != -1); };
    m_cmd.OnUpdate(30013, requestRow);
    m_cmd.OnUpdate(30014, requestRow);
    m_cmd.OnUpdate(1294, certRow);
    m_cmd.OnUpdate(1295, certRow);
    m_cmd.OnUpdate(1290, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && m_certRow != -1); });
    m_cmd.OnUpdate(1291, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && m_certRow != -1); });
    // These three depend on the status of the selected certificate as well as on write access.
    // CertStatus gives 0 when no row is selected.
    m_cmd.OnUpdate(1296, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && CertStatus() == kCertValid); });
    m_cmd.OnUpdate(1297, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && CertStatus() == kCertRevoked); });
    m_cmd.OnUpdate(1299, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && CertStatus() == kCertSuspended); });
    m_cmd.OnUpdate(10132, tokenRow);
    m_cmd.OnUpdate(10112, tokenRow);
    m_cmd.OnUpdate(10118, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && m_tokenRow != -1); });
    m_cmd.OnUpdate(10119, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && m_tokenRow != -1); });
    // Ids 1331 to 1336 map to slots 0 to 5 of m_allowed, so 1334 reads slot 3. OnTokenSelection
    // fills the slots and sets m_tokenId, which stays 0 without a selection or in read-only mode.
    m_cmd.OnUpdateRange(1331, 1336, [this](gui::CCmdUI& ui) {
        ui.Enable(!m_readOnly && m_tokenId != 0 && m_allowed[static_cast<size_t>(ui.m_nID - 1331)]);
    });
    for (int id : {10121, 10123})
        m_cmd.OnUpdate(id, [](gui::CCmdUI& ui) { ui.Enable(false); });

    m_cmd.OnCommand(30013, [this](int) {
        if (const StatusRow* r = m_requests->Row(m_requestRow)) {
            shell::CStatHist dlg(shell::kHistIdRequest, r->id, 0, GetDoc(), this);
            dlg.DoModal();
        }
    });
    m_cmd.OnCommand(30014, [this](int) {
        if (const StatusRow* r = m_requests->Row(m_requestRow)) {
            // The list is reloaded whatever the dialog returns. The row pointer r must not be used
            // after LoadRequests, which refills the list it came from.
            CDlgIDRequestShow dlg(m_readOnly, r->id, GetDoc(), this);
            dlg.DoModal();
            LoadRequests();
        }
    });
    m_cmd.OnCommand(29687, [this](int) { LoadRequests(); });
    m_cmd.OnCommand(29679, [this](int) { LoadCerts(); });
    m_cmd.OnCommand(29680, [this](int) { LoadTokens(); });

    // The lambdas below copy this object, so they keep working after this method has returned.
    const CertActions actions{*GetDoc(), this, false};
    // Wraps an action on a certificate id: the id is taken from the selected row when the command
    // runs, and without a row the action is not called.
    const auto onCert = [this](int id, std::function<void(int)> run) {
        m_cmd.OnCommand(id, [this, run](int) {
            if (const StatusRow* r = m_certs->Row(m_certRow))
                run(r->id);
        });
    };
    onCert(1294, [this](int id) { ShowCertificate(id, *GetDoc()); });
    onCert(1295, [this](int id) { SaveCertificateAs(id, *GetDoc()); });
    // The actions that change something end with an empty status bar.
    const auto changing = [this](std::function<bool(int)> run) {
        // The list is reloaded only when the action returns true. The status bar is cleared in
        // every case, also after a failure or in read-only mode.
        return [this, run](int id) {
            if (!m_readOnly && run(id))
                LoadCerts();
            SetStatusText(QString());
        };
    };
    onCert(1296, changing([actions](int id) { return actions.Revoke(id); }));
    onCert(1297, changing([actions](int id) { return actions.CancelSuspension(id); }));
    onCert(1291, changing([actions](int id) { return actions.Publish(id); }));
    onCert(1290, changing([actions](int id) { return actions.Renew(id); }));
    // Returning false keeps the wrapper from reloading the certificates after a repair.
    onCert(1299, changing([actions](int id) {
        actions.Repair(id);
        return false;
    }));

    m_cmd.OnCommand(10132, [this](int) {
        if (const StatusRow* r = m_tokens->Row(m_tokenRow))
            OpenTokenContents(*GetDoc(), m_readOnly, r->id, -1, this);
    });
    // Opens the status menu under the lower left corner of its button. Number 3 reaches the
    // default branch of BuildMenu.
    m_cmd.OnCommand(10118, [this](int) {
        if (!m_readOnly)
            ShowMenu(3, m_ui->tokenStatusButton->mapToGlobal(m_ui->tokenStatusButton->rect().bottomLeft()));
    });
    // One handler serves the whole range and receives the id that was chosen, which tells
    // ChangeTokenStatus the new status.
    m_cmd.OnCommandRange(1331, 1336, [this](int id) { ChangeTokenStatus(id); });
    m_cmd.OnCommand(10112, [this](int) {
        if (const StatusRow* r = m_tokens->Row(m_tokenRow)) {
            shell::CStatHist dlg(shell::kHistTokenUnique, r->id, 0, GetDoc(), this);
            dlg.DoModal();
        }
    });
    m_cmd.OnCommand(10119, [this](int) { ChangeDistribution(); });
    m_cmd.OnCommandRange(10121, 10123, [](int) {});
}

// Prepares the lists first, then connects their signals, then loads the rows. Each loader calls
// its selection handler directly, so the buttons are set even when a server call fails or the
// selection does not change.
void CDlgTokenObject::FillDialog()
{
    WaitCursor wait;
    GetToolTip().AddToolsById();
    m_requests->Setup(m_ui->requestList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenObject\\Request"));
    m_certs->Setup(m_ui->certList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenObject\\Cert"));
    m_tokens->Setup(m_ui->tokenList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenObject\\Token"));
    m_ui->requestList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
    m_ui->certList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow2, this);
    m_ui->tokenList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow3, this);
    m_ui->tokenIdValue->clear();
    m_ui->tokenStatusValue->clear();

    // Wires one list: which is the menu number for BuildMenu and doubleClick the command to run.
    // For the request list a right click opens menu 0 and a double click runs 30014.
    const auto watch = [this](CSortedListCtrl* list, void (CDlgTokenObject::*changed)(), int which,
                              int doubleClick) {
        // The connection belongs to the selection model the view has now. Giving the view another
        // model later would replace it, and the handler would no longer be called.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
        connect(list, &CSortedListCtrl::RowRightClicked, this,
                [this, list, which](int, int, const QPoint& point) {
                    ShowMenu(which, list->viewport()->mapToGlobal(point));
                });
        connect(list, &QTreeView::doubleClicked, this, [this, doubleClick] { m_cmd.OnCmdMsg(doubleClick); });
    };
    watch(m_ui->requestList, &CDlgTokenObject::OnRequestSelection, 0, 30014);
    watch(m_ui->certList, &CDlgTokenObject::OnCertSelection, 1, 1294);
    watch(m_ui->tokenList, &CDlgTokenObject::OnTokenSelection, 2, 10132);

    LoadTokens();
    LoadCerts();
    LoadRequests();
}

// Each list has its own colour callback, because the colours are worked out from the rows of that
// list's CTokenStatusList.
bool CDlgTokenObject::ColorRow1(ListCellColors& cell)
{
    return m_requests->Colour(cell);
}

bool CDlgTokenObject::ColorRow2(ListCellColors& cell)
{
    return m_certs->Colour(cell);
}

bool CDlgTokenObject::ColorRow3(ListCellColors& cell)
{
    return m_tokens->Colour(cell);
}

// When the server call fails the list keeps its earlier rows. text owns the characters that
// ListTextView reads, so it has to live until Fill returns.
void CDlgTokenObject::LoadRequests()
{
    WaitCursor wait;
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff text;
    int32_t count = 0;
    if (brix_GetClientTokenRequests(h.connection, h.userContext, h.sessionContext, m_clientId,
                                    reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0)
        m_requests->Fill(ListTextView(text), true);
    OnRequestSelection();
}

void CDlgTokenObject::LoadCerts()
{
    WaitCursor wait;
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff text;
    int32_t count = 0;
    if (brix_GetClientCerts(h.connection, h.userContext, h.sessionContext, m_clientId,
                            reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0)
        m_certs->Fill(ListTextView(text), true);
    OnCertSelection();
}

// OnTokenSelection is called even if no selection signal was sent, so m_tokenId and m_allowed
// never keep values from before the reload.
void CDlgTokenObject::LoadTokens()
{
    WaitCursor wait;
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff text;
    int32_t count = 0;
    if (brix_GetClientTokenUniqueEditions(h.connection, h.userContext, h.sessionContext, m_clientId,
                                          reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0)
        m_tokens->Fill(ListTextView(text), true);
    OnTokenSelection();
}

// Stores the row that the request commands use later; -1 means that nothing is selected.
void CDlgTokenObject::OnRequestSelection()
{
    m_requestRow = SelectedRow(m_ui->requestList);
    m_ui->requestHistoryButton->setEnabled(m_requestRow != -1);
    m_ui->requestShowButton->setEnabled(m_requestRow != -1);
}

int CDlgTokenObject::CertStatus() const
{
    const StatusRow* r = m_certs->Row(m_certRow);
    return r ? r->status : 0;
}

// m_certRow must be stored before CertStatus is called, since CertStatus reads it. Showing and
// exporting need only a row, the other buttons also need write access.
void CDlgTokenObject::OnCertSelection()
{
    m_certRow = SelectedRow(m_ui->certList);
    const bool row = m_certRow != -1, change = row && !m_readOnly;
    m_ui->certShowButton->setEnabled(row);
    m_ui->certExportButton->setEnabled(row);
    m_ui->certPublishButton->setEnabled(change);
    m_ui->certRenewButton->setEnabled(change);
    m_ui->certRevokeButton->setEnabled(change && CertStatus() == kCertValid);
    m_ui->certUnsuspendButton->setEnabled(change && CertStatus() == kCertRevoked);
    m_ui->certRepairButton->setEnabled(change && CertStatus() == kCertSuspended);
}

// Clears the token id, the labels and the allowed changes before anything else, so that each early
// return leaves no trace of the token selected before. In read-only mode it stops before asking
// the server, and both labels stay empty.
void CDlgTokenObject::OnTokenSelection()
{
    m_tokenRow = SelectedRow(m_ui->tokenList);
    const bool row = m_tokenRow != -1;
    m_ui->tokenContentsButton->setEnabled(row);
    m_ui->tokenHistoryButton->setEnabled(row);
    m_ui->tokenStatusButton->setEnabled(row && !m_readOnly);
    m_ui->tokenDistButton->setEnabled(row && !m_readOnly);
    m_allowed.fill(false);
    m_tokenId = 0;
    m_ui->tokenIdValue->clear();
    m_ui->tokenStatusValue->clear();
    const StatusRow* r = m_tokens->Row(m_tokenRow);
    if (!r || m_readOnly)
        return;
    // The id is set before the query. If the query fails, m_allowed is still all false, so the
    // status commands stay disabled.
    m_tokenId = r->id;
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff value;
    int32_t status = 0;
    if (brix_TokenUniqueDesc(h.connection, h.userContext, h.sessionContext, m_tokenId,
                             reinterpret_cast<char16_t**>(value.GetDataRef()), &status) != 0)
        return;
    m_ui->tokenIdValue->setText(ListTextView(value).toString());
    m_ui->tokenStatusValue->setText(GetDoc()->Dictionaries().status.GetName(status));
    // Command 1333 sets slot 2. The commands returned here must lie between 1331 and 1336, the
    // range the update handler reads.
    for (const StatusCommand& c : CardStatusCommands(status))
        m_allowed[static_cast<size_t>(c.command - 1331)] = true;
}

// The namespace is written out because this method has the same name and would hide the free
// function.
void CDlgTokenObject::ChangeTokenStatus(int command)
{
    if (m_readOnly || !personalization::ChangeTokenStatus(*GetDoc(), command, m_tokenId))
        return;
    // The result of FindStatusTexts is dereferenced at once, so it must know every command in the
    // range. The label is temporary: LoadTokens ends in OnTokenSelection, which clears it and
    // reads the status again for the selected row.
    m_ui->tokenStatusValue->setText(GetDoc()->Dictionaries().status.GetName(FindStatusTexts(command)->status));
    LoadTokens();
}

void CDlgTokenObject::ChangeDistribution()
{
    const StatusRow* r = m_tokens->Row(m_tokenRow);
    if (!r || m_readOnly)
        return;
    // The id is copied before the modal dialog runs, so the later server call does not depend on
    // the row pointer.
    const int32_t token = r->id;
    CDlgTokenDist dlg(token, 0, GetDoc(), this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    int32_t record = 0;
    // utf16 returns a pointer into the description held by dlg, so dlg must stay alive and
    // unchanged during the call.
    if (brix_AddTokenUniqueDist(h.connection, h.userContext, h.sessionContext, token, dlg.m_nStatus,
                                reinterpret_cast<const char16_t*>(dlg.m_strDescription.utf16()), &record) != 0) {
        AfxMessageBox(IDS_STATUS_NOT_CHANGED, MB_OK | MB_ICONERROR);
        return;
    }
    LoadTokens();
}

// Numbers 0, 1 and 2 are the context menus of the request, certificate and token lists. Any other
// number gives the status menu, whose commands start at 1331. QT_TRANSLATE_NOOP only marks the
// text for translation and leaves it as it is.
QMenu* CDlgTokenObject::BuildMenu(int which)
{
    switch (which) {
    case 0:
        return BuildCommandMenu(m_cmd, {{30013, QT_TRANSLATE_NOOP("TokenMenus", "Historia zmian statusu...")}, {30014, QT_TRANSLATE_NOOP("TokenMenus", "Pokaż wniosek...")}}, this);
    case 1:
        return BuildCertMenu(m_cmd, true, this);
    case 2:
        return BuildCommandMenu(m_cmd, {{10132, QT_TRANSLATE_NOOP("TokenMenus", "Pokaż zawartość..")}}, this);
    default:
        return BuildStatusMenu(m_cmd, 1331, this);
    }
}

void CDlgTokenObject::ShowMenu(int which, const QPoint& global)
{
    QMenu* menu = BuildMenu(which);
    // popup returns at once, so the menu cannot be deleted here; it deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void CDlgTokenObject::SaveLayouts()
{
    m_ui->requestList->SaveState();
    m_ui->certList->SaveState();
    m_ui->tokenList->SaveState();
}

// The layouts are saved before the base class ends the dialog. reject does the same, so both ways
// out keep the column settings.
void CDlgTokenObject::accept()
{
    SaveLayouts();
    CRovDialog::accept();
}

void CDlgTokenObject::reject()
{
    SaveLayouts();
    CRovDialog::reject();
}

void CDlgTokenObject::closeEvent(QCloseEvent* event)
{
    // The event is ignored and the window is closed through accept, so the title bar button also
    // saves the layouts and the dialog ends as accepted.
    event->ignore();
    accept();
}

} // namespace personalization
