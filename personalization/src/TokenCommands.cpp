/*
 * Connects list commands to the token dialogs and to status changes on the server.
 * RegisterTokenCommands installs two dialog openers and binds command numbers to handlers, and a
 * handler receives a ListCommandContext with the document, the view and the list's commands. The
 * four dialog handlers do nothing without a selection, and three of them pass on a read-only flag
 * that TokenDialogsReadOnly derives from the account type.
 */
#include "personalization/TokenCommands.h"

#include "personalization/DlgTokenDist.h"
#include "personalization/DlgTokenEdition.h"
#include "personalization/DlgTokenObject.h"
#include "personalization/DlgTokenUnique.h"
#include "personalization/TokenRows.h"

#include "TokenLists.h"

#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRequest.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "subscribers/DlgNewClient.h"

namespace personalization {

namespace {

using lists::ListCommandContext;

bool ReadOnly(const CRovDoc& doc)
{
    return TokenDialogsReadOnly(doc.GetAccountType());
}

void ShowEditions(ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return;
    CDlgTokenEdition dlg(&c.doc, ReadOnly(c.doc), c.commands.State().m_nSelId, &c.view);
    dlg.DoModal();
}

void ShowContents(ListCommandContext& c)
{
    if (c.commands.GetSelectedId())
        OpenTokenContents(c.doc, ReadOnly(c.doc), c.commands.State().m_nSelId, c.commands.State().m_nTokenValue,
                          &c.view);
}

void ChangeDistribution(ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return;
    // The id is copied before the modal dialog runs, so the server call names the token the dialog
    // was opened for.
    const int token = c.commands.State().m_nSelId;
    CDlgTokenDist dlg(token, c.commands.State().m_nTokenValue, &c.doc, &c.view);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    const BrixHandles h = c.doc.GetHandles();
    int32_t record = 0;
    // A non-zero result is a failure and leaves the list as it was. The UTF-16 pointer belongs to
    // m_strDescription, so dlg must outlive the call.
    if (brix_AddTokenUniqueDist(h.connection, h.userContext, h.sessionContext, token, dlg.m_nStatus,
                                reinterpret_cast<const char16_t*>(dlg.m_strDescription.utf16()), &record) != 0) {
        AfxMessageBox(IDS_STATUS_NOT_CHANGED, MB_OK | MB_ICONERROR);
        return;
    }
    // The selection's state is read again and takes the new distribution status.
    c.commands.ShowNewStatus(c.commands.State().m_nStatus);
}

// The subscriber objects of the selected token request's subscriber.
void ShowClientObjects(ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return;
    CUlvRequest request(c.doc);
    // The selected id names a request, and the subscriber's id comes from the loaded request. If
    // loading fails, no dialog opens.
    request.Load(c.commands.State().m_nSelId);
    if (request.GetResult() != 0)
        return;
    CDlgTokenObject dlg(&c.doc, ReadOnly(c.doc), request.GetClientId(), nullptr);
    dlg.DoModal();
}

} // namespace

bool TokenDialogsReadOnly(int accountType)
{
    // Types 2, 4 and 6 give read-only dialogs; type 3, for instance, gives false and editable
    // ones.
    return accountType == 2 || accountType == 4 || accountType == 6;
}

void RegisterTokenCommands()
{
    SetTokenContentsOpener([](CRovDoc& doc, bool readOnly, int32_t id, int32_t value, QWidget* parent) {
        CDlgTokenUnique dlg(&doc, readOnly, id, value, parent);
        dlg.DoModal();
    });
    SetClientObjectsOpener([](CRovDoc& doc, bool viewOnly, int32_t clientId, QWidget* parent) {
        CDlgTokenObject dlg(&doc, viewOnly, clientId, parent);
        dlg.DoModal();
    });
    for (const StatusTexts& t : AllStatusTexts()) {
        // The server function is picked once, here, from the command number. The handler captures
        // change by value because it runs after this loop's local is gone.
        const lists::StatusChange change{t.command, TokenStatusFunction(t.command), t.status, t.success, t.failure};
        lists::RegisterListCommandHandler(t.command, [change](ListCommandContext& c) { RunStatusChange(c, change); });
    }
    lists::RegisterListCommandHandler(1357, ShowEditions);
    lists::RegisterListCommandHandler(1337, ShowContents);
    lists::RegisterListCommandHandler(1338, ChangeDistribution);
    lists::RegisterListCommandHandler(1780, ShowClientObjects);
}

} // namespace personalization
