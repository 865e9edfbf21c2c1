/*
 * Binds the publication channel commands of a list to their handlers: creating, changing,
 * activating, disabling and deleting a channel, and opening the publisher dialog for a policy.
 * RegisterPublicationCommands fills the handler table, and each handler then works from the
 * ListCommandContext it is given, which carries the document, the view and the selection. Handlers
 * that need a channel or policy take its id through Selected first and do nothing when there is
 * none. Remote calls report success as 0; failures handled here end in a message box and leave the
 * list as it was.
 */
#include "policies/PublicationCommands.h"

#include "policies/DlgPolicyPublisher.h"
#include "policies/DlgPubChannel.h"
#include "policies/PubChannel.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListPageModel.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

namespace policies {

namespace {

using lists::ListCommandContext;

// Sets id only when it returns true. GetSelectedId has to run first, because the id is then read
// from the command state.
bool Selected(ListCommandContext& ctx, int& id)
{
    if (!ctx.commands.GetSelectedId())
        return false;
    id = ctx.commands.State().m_nSelId;
    return true;
}

void NewChannel(ListCommandContext& ctx, int kind)
{
    // The false marks a new channel, where ModifyChannel passes true. A null dialog is passed over
    // silently, and the list is read again only after the dialog was accepted.
    const auto dlg = MakePubDialog(kind, &ctx.doc, false, &ctx.view);
    if (dlg && dlg->DoModal() == QDialog::Accepted)
        ctx.view.RefreshAfterChange();
}

void ModifyChannel(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    int kind = 0;
    // The kind is fetched before the record because it decides how the record is loaded, which
    // dialog is made and which failure text is shown.
    if (PubChannelKind(ctx.doc, id, kind) != 0) {
        AfxMessageBox(IDS_PUB_KIND_NOT_FETCHED, MB_OK | MB_ICONERROR);
        return;
    }
    // The kinds form one unbroken range from kPubLocal to kPubApi. A value outside it stops here,
    // before it can reach the loader or the dialog factory.
    if (kind < kPubLocal || kind > kPubApi) {
        AfxMessageBox(IDS_PUB_KIND_UNKNOWN, MB_OK | MB_ICONERROR);
        return;
    }
    PubChannel record;
    if (LoadPubChannel(ctx.doc, id, kind, record) != 0) {
        AfxMessageBox(PubNotFetchedMessage(kind), MB_OK | MB_ICONERROR);
        return;
    }
    const auto dlg = MakePubDialog(kind, &ctx.doc, true, &ctx.view);
    // The dialog must have the id and the loaded record before it is shown.
    dlg->SetChannel(id, record);
    if (dlg->DoModal() == QDialog::Accepted)
        ctx.view.RefreshAfterChange();
}

void ChangeStatus(ListCommandContext& ctx, int status, uint32_t failed, uint32_t done)
{
    // The failure text comes before the success text in this function's parameters, but the
    // initializer takes success first, so the two are swapped here.
    lists::RunStatusChange(ctx, {ctx.command, brix_ChangePubConfStatus, status, done, failed});
}

void DeleteChannel(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    const BrixHandles h = ctx.doc.GetHandles();
    if (brix_DeletePubConf(h.connection, h.userContext, h.sessionContext, id) != 0) {
        AfxMessageBox(IDS_PUB_NOT_DELETED, MB_OK | MB_ICONERROR);
        return;
    }
    // The row is taken out of the model directly instead of reading the list again. m_nSelItem is
    // the row and m_nSelId the channel's id; RemoveRow needs the row.
    ctx.view.Model().RemoveRow(ctx.commands.State().m_nSelItem);
    // The selected row is gone, so listeners are told with -1 that nothing is selected.
    emit ctx.view.SelectionChanged(-1);
}

void Publisher(ListCommandContext& ctx, int kind)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    CDlgPolicyPublisher dlg(&ctx.doc, id, kind);
    dlg.DoModal();
}

} // namespace

void RegisterPublicationCommands()
{
    using lists::RegisterListCommandHandler;
    // The command numbers run parallel to the kinds: kPubLocal gives kPubNewLocal, the next kind
    // kPubNewLocal + 1, and so on. A new kind needs its command at the same offset. The kind is
    // captured by value, since the loop variable changes and ends.
    for (int kind = kPubLocal; kind <= kPubApi; ++kind)
        RegisterListCommandHandler(kPubNewLocal + kind - kPubLocal,
                                   [kind](ListCommandContext& ctx) { NewChannel(ctx, kind); });
    RegisterListCommandHandler(kPubModify, ModifyChannel);
    RegisterListCommandHandler(kPubActivate, [](ListCommandContext& ctx) {
        ChangeStatus(ctx, kPubActive, IDS_PUB_NOT_ACTIVATED, IDS_PUB_ACTIVATED);
    });
    RegisterListCommandHandler(kPubDisable, [](ListCommandContext& ctx) {
        ChangeStatus(ctx, kPubBlocked, IDS_PUB_NOT_DISABLED, IDS_PUB_DISABLED);
    });
    RegisterListCommandHandler(kPubDelete, DeleteChannel);
    RegisterListCommandHandler(kCrlPolicyPublisher,
                               [](ListCommandContext& ctx) { Publisher(ctx, CDlgPolicyPublisher::kCrlPolicy); });
    RegisterListCommandHandler(kCertPolicyPublisher,
                               [](ListCommandContext& ctx) { Publisher(ctx, CDlgPolicyPublisher::kCertPolicy); });
}

} // namespace policies
