/*
 * Shows token status lists, builds their menus and carries out token and certificate commands.
 * Buttons and menu items send a number to a command target through OnCmdMsg. CTokenStatusList
 * keeps the parsed rows beside the list model, so lookups and colours go by row index. The
 * certificate requests in CertActions get the certificate's hash, send a request, and pass the
 * same Exchange to the reply step, whose outcome Verified reports.
 */
#include "TokenLists.h"

#include "requests/CaRequests.h"
#include "requests/RevocationDialogs.h"
#include "requests/ReplyOutcome.h"
#include "subscribers/DlgFixCertAcc.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/MessageBox.h"
#include "core/StatusLineParam.h"
#include "core/StatusText.h"
#include "gui/ColourPicker.h"
#include "gui/Commands.h"
#include "gui/ControlHelpers.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/Caches.h"
#include "session/DlgCode.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>

namespace personalization {

void RouteButtons(QWidget& window, gui::CCmdTarget& target)
{
    // A button without the property gives 0 and is left unconnected, as are ids 1 and 2. The
    // connection holds target by reference, so target must outlive the window's buttons.
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        const int id = b->property("ctrlId").toInt();
        if (id > 2)
            QObject::connect(b, &QPushButton::clicked, &window, [&target, id] { target.OnCmdMsg(id); });
    }
}

int SelectedRow(CSortedListCtrl* list)
{
    // Gives -1 without a selection or a selection model; with several rows selected, the first in
    // the list counts.
    const QModelIndexList rows = list->selectionModel() ? list->selectionModel()->selectedRows() : QModelIndexList{};
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CTokenStatusList::Setup(CSortedListCtrl* list, const QString& key)
{
    m_list = list;
    // Sorting must stay off, because Row and Colour use the displayed row number as an index into
    // m_rows.
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    list->SetRegistryKey(key);
}

bool CTokenStatusList::Fill(QStringView text, bool withStatus)
{
    StatusRows parsed;
    // Text is parsed into a local first, so on bad input the rows already shown stay in place.
    if (!ParseStatusRows(text, withStatus, parsed))
        return false;
    Clear();
    const QString header = parsed.titles.join(QChar(0x1F));
    // A saved layout counts only if it loads for these titles and has as many columns. Otherwise
    // the columns are rebuilt from the titles.
    const bool restored = m_list->LoadState(header) && m_list->GetColumnCount() == parsed.titles.size();
    if (!restored) {
        m_list->DeleteAllColumns();
        for (int i = 0; i < parsed.titles.size(); ++i)
            m_list->InsertColumn(i, parsed.titles[i]);
    }
    std::vector<QStringList> cells;
    // Cells are copied out before the move below empties parsed.rows.
    for (const StatusRow& r : parsed.rows)
        cells.push_back(r.cells);
    m_rows = std::move(parsed.rows);
    m_list->Model()->SetRows(std::move(cells));
    // Widths are fitted after the cells are in, since they depend on the contents; a restored
    // layout keeps its saved widths.
    if (!restored)
        for (int i = 0; i < m_list->GetColumnCount(); ++i)
            m_list->resizeColumnToContents(i);
    return true;
}

void CTokenStatusList::Clear()
{
    // The model and m_rows are emptied together, or row numbers would lead to stale entries.
    m_list->Model()->DeleteAllItems();
    m_rows.clear();
}

const StatusRow* CTokenStatusList::Row(int row) const
{
    // Null for a row outside the list, including the -1 from SelectedRow. The pointer goes into
    // m_rows and is valid only until the next Fill or Clear.
    return row >= 0 && row < Count() ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

bool CTokenStatusList::Colour(ListCellColors& cell) const
{
    const CRovOption& options = SessionOptions();
    if (options.GetRowColor())
        cell.background = ColorFromRef(cell.row % 2 ? options.GetRowColorOdd() : options.GetRowColorEven());
    const StatusRow* row = Row(cell.row);
    // The status sets the text colour and leaves the striped background as it is. If neither
    // colour gets set, the result is false.
    if (options.GetEnableStatuses() && row)
        if (const auto line = options.GetStatusLines().FindStatusLine(row->status))
            cell.text = ColorFromRef(line->GetColor());
    return cell.text.isValid() || cell.background.isValid();
}

QMenu* BuildCommandMenu(gui::CCmdTarget& target, std::initializer_list<std::pair<int, const char*>> items,
                        QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const auto& [id, text] : items) {
        // Id 0 stands for a separator; its text is not read and may be null.
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QCoreApplication::translate("TokenMenus", text));
        action->setData(id);
        // The action holds target by reference, so target must outlive the menu.
        QObject::connect(action, &QAction::triggered, menu, [&target, id = id] { target.OnCmdMsg(id); });
    }
    UpdateMenuUI(target, menu);
    return menu;
}

TokenStatusFn TokenStatusFunction(int command)
{
    // The order of the tests forms the ranges: below 1340, 1340 to 1369, and 1370 upwards. Command
    // 1331 thus changes a unique token's status.
    if (command < 1340)
        return brix_ChangeTokenUniqueStatus;
    if (command < 1370)
        return brix_ChangeTokenStatus;
    return brix_ChangeTokenMifareStatus;
}

bool ChangeTokenStatus(CRovDoc& doc, int command, int32_t tokenId)
{
    const StatusTexts* texts = FindStatusTexts(command);
    // An unknown command or a zero id ends without a message or a server call.
    if (!texts || !tokenId)
        return false;
    const BrixHandles h = doc.GetHandles();
    if (TokenStatusFunction(command)(h.connection, h.userContext, h.sessionContext, tokenId, texts->status) != 0) {
        AfxMessageBox(FormatRes(texts->failure, tokenId), MB_OK | MB_ICONERROR);
        return false;
    }
    AfxMessageBox(FormatRes(texts->success, tokenId), MB_OK | MB_ICONINFORMATION);
    return true;
}

// The six items take consecutive commands, so first = 1331 covers 1331 to 1336. The texts are only
// marked here and are translated in BuildCommandMenu.
QMenu* BuildStatusMenu(gui::CCmdTarget& target, int first, QWidget* parent)
{
    return BuildCommandMenu(target,
                            {{first, first == 1331 ? QT_TRANSLATE_NOOP("TokenMenus", "Token aktywny")
                                                   : QT_TRANSLATE_NOOP("TokenMenus", "Uaktywnij token")},
                             {first + 1, QT_TRANSLATE_NOOP("TokenMenus", "Token zablokowany")},
                             {first + 2, QT_TRANSLATE_NOOP("TokenMenus", "Token zastrzeżony")},
                             {first + 3, QT_TRANSLATE_NOOP("TokenMenus", "Token zagubiony")},
                             {first + 4, QT_TRANSLATE_NOOP("TokenMenus", "Token uszkodzony")},
                             {first + 5, QT_TRANSLATE_NOOP("TokenMenus", "Token zniszczony")}},
                            parent);
}

QMenu* BuildCertMenu(gui::CCmdTarget& target, bool repair, QWidget* parent)
{
    QMenu* menu = BuildCommandMenu(target,
                                   {{1294, QT_TRANSLATE_NOOP("TokenMenus", "Pokaż certyfikat...")},
                                    {1295, QT_TRANSLATE_NOOP("TokenMenus", "Eksportuj certyfikat...")},
                                    {0, nullptr},
                                    {1291, QT_TRANSLATE_NOOP("TokenMenus", "Publikuj certyfikat")},
                                    {1290, QT_TRANSLATE_NOOP("TokenMenus", "Odnowienie certyfikatu...")},
                                    {1296, QT_TRANSLATE_NOOP("TokenMenus", "Unieważnienie certyfikatu...")},
                                    {1297, QT_TRANSLATE_NOOP("TokenMenus", "Cofnięcie zawieszenia certyfikatu")}},
                                   parent);
    if (repair) {
        QAction* action = menu->addAction(
            QCoreApplication::translate("TokenMenus", "Napraw nieprawidłowe powiązanie unikalności"));
        action->setData(1299);
        QObject::connect(action, &QAction::triggered, menu, [&target] { target.OnCmdMsg(1299); });
        // BuildCommandMenu updated the menu before this action existed, so the update is run again
        // to include it.
        UpdateMenuUI(target, menu);
    }
    return menu;
}

namespace {

// Turns empty text into a null argument. The pointer belongs to the byte array, which must be a
// named variable that outlives the call.
const char* OrNull(const QByteArray& text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

using requests::Verified;

} // namespace

// An empty result means failure, with a message unless quiet. The id goes to the lookup by
// reference, so callers must send their request with the id as it stands after this call.
QByteArray CertActions::Hash(int& id, bool quiet) const
{
    const QByteArray hash = doc.Caches().certHash.Get(doc, id, edition).toLatin1();
    if (hash.isEmpty() && !quiet)
        AfxMessageBox(IDS_CERT_HASH_FAILED, MB_OK | MB_ICONERROR);
    return hash;
}

bool CertActions::Revoke(int id) const
{
    requests::CDlgReqRevCert dlg(&doc, id, false, parent);
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    const QByteArray hash = Hash(id);
    if (hash.isEmpty())
        return false;
    // Named arrays keep the raw pointers valid until the request has been sent.
    const QByteArray code = dlg.m_strAuthCode.toUtf8(), date = dlg.InvalidityText(),
                     why = dlg.m_strJustification.toUtf8();
    requests::Exchange ex;
    if (ReqRevocation_Send(doc, id, OrNull(code), hash.constData(), OrNull(date), dlg.m_nReason, why.constData(),
                           dlg.m_nHoldCode, ex) != 0) {
        AfxMessageBox(IDS_REVOCATION_REJECTED, MB_OK | MB_ICONERROR);
        return false;
    }
    return Verified([&](bool& s, QString& e) { return ReqRevocation_Reply(ex, s, e); }, IDS_REVOCATION_UNVERIFIED);
}

bool CertActions::CancelSuspension(int id) const
{
    const QByteArray hash = Hash(id);
    if (hash.isEmpty())
        return false;
    QString code;
    const int asked = AskRevocationCode(&doc, code, id);
    // Only an explicit cancel stops here. Any other non-zero answer goes on without a code, which
    // OrNull passes as null.
    if (asked == kRevocationCodeCancelled)
        return false;
    const QByteArray codeText = asked == 0 ? code.toUtf8() : QByteArray();
    requests::Exchange ex;
    if (ReqCancelRevocation_Send(doc, id, OrNull(codeText), hash.constData(), ex) != 0) {
        AfxMessageBox(IDS_CANCEL_SUSPENSION_REJECTED, MB_OK | MB_ICONERROR);
        return false;
    }
    return Verified([&](bool& s, QString& e) { return ReqCancelRevocation_Reply(ex, s, e); },
                    IDS_CANCEL_SUSPENSION_UNVERIFIED);
}

bool CertActions::Publish(int id) const
{
    // Keeps the id from before Hash, so the message names the one the caller passed.
    const int row = id;
    const QByteArray hash = Hash(id);
    if (hash.isEmpty())
        return false;
    requests::Exchange ex;
    if (ReqCertPublish_Send(doc, id, hash.constData(), ex, false) != 0) {
        AfxMessageBox(IDS_CERT_PUBLISH_REJECTED, MB_OK | MB_ICONERROR);
        return false;
    }
    if (!Verified([&](bool& s, QString& e) { return ReqCertPublish_Reply(ex, s, e); }, IDS_CERT_PUBLISH_UNVERIFIED))
        return false;
    if (!edition)
        AfxMessageBox(FormatRes(IDS_CERT_PUBLISH_ACCEPTED, row), MB_OK | MB_ICONINFORMATION);
    // False even after an accepted publication, so a caller must not read it as a failure.
    return false;
}

bool CertActions::Renew(int id) const
{
    requests::CDlgReqRenewCert dlg(&doc, parent);
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    const QByteArray hash = Hash(id);
    if (hash.isEmpty())
        return false;
    requests::Exchange ex;
    if (ReqRenewSubscriberCertificate_Send(doc, id, hash.constData(), dlg.m_bPublish, ex) != 0) {
        AfxMessageBox(IDS_RENEWAL_REJECTED, MB_OK | MB_ICONERROR);
        return false;
    }
    int32_t renewed = 0;
    Cx509cert cert;
    if (!Verified([&](bool& s, QString& e) { return ReqRenewSubscriberCertificate_Reply(ex, renewed, cert, s, e); },
                  IDS_RENEWAL_UNVERIFIED))
        return false;
    AfxMessageBox(FormatRes(IDS_RENEWAL_DONE, renewed), MB_OK | MB_ICONINFORMATION);
    // True only outside edition mode, although the renewal has succeeded in both cases.
    return !edition;
}

void CertActions::Repair(int id) const
{
    // Called for its effect on id; the hash is dropped and a failed lookup stays silent.
    if (edition)
        Hash(id, true);
    subscribers::FixCertUniqueness(doc, id, parent);
}

void CertActions::ClearRenewalCounter(int id) const
{
    // The hash serves only as a check, as the server call takes the id alone.
    if (Hash(id).isEmpty())
        return;
    const BrixHandles h = doc.GetHandles();
    if (brix_ClearCertRenewalCounter(h.connection, h.userContext, h.sessionContext, id) != 0)
        AfxMessageBox(IDS_RENEWAL_COUNTER_NOT_CLEARED, MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(IDS_RENEWAL_COUNTER_CLEARED, MB_OK | MB_ICONINFORMATION);
}

} // namespace personalization
