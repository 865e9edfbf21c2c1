/*
 * Connects numeric list commands for accounts, groups, RAs, CAs and spaces to their handlers. A
 * handler takes its object from the selected or checked rows, runs a dialog or a server call, and
 * then brings the list up to date: bulk status changes rewrite cells, accepted sheets announce the
 * selection again, and dialogs that create objects refresh the view. RegisterCommands has to run
 * before these commands can reach a handler.
 */
#include "administration/Commands.h"

#include "administration/AccountSheet.h"
#include "administration/CaDialogs.h"
#include "administration/DlgPermAcc.h"
#include "administration/GroupDialogs.h"
#include "administration/RaDialogs.h"
#include "administration/SpaceDialogs.h"

#include "AccountKeyCommands.h"
#include "AdminCalls.h"
#include "NewAccountCommands.h"

#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListPageModel.h"
#include "lists/ListViewCommands.h"
#include "session/Caches.h"
#include "session/CertViewer.h"
#include "session/RovDict.h"

#include "resources/string_ids.h"

namespace administration {

namespace {

using lists::ListCommandContext;
using StatusFn = int (*)(brixapi_t*, uint32_t, uint32_t, int, int);

// Result of a status change on an object that already has the status. The bulk run counts it apart
// from errors, yet even one turns the closing message into the warning form.
constexpr int kAlreadyInStatus = 93;

// One command that sets one status. Here failed stands before done, while ChangeStatus hands them
// on as done, then failed; both are uint32_t, so the compiler would not catch a swap in this
// table.
struct StatusCommand {
    int command;
    StatusFn change;
    int status;
    uint32_t failed, done;
};

// Status codes depend on the kind of object: 12 and 13 for accounts and groups, 33 and 34 for RAs,
// 2 and 3 for spaces. The table needs static lifetime because the registered handlers hold
// references to its rows.
constexpr StatusCommand kStatusCommands[] = {
    {1203, brix_ChangeAccountStatus, 12, IDS_ACCOUNT_NOT_ACTIVATED, IDS_ACCOUNT_ACTIVATED},
    {1204, brix_ChangeAccountStatus, 13, IDS_ACCOUNT_NOT_DISABLED, IDS_ACCOUNT_DISABLED},
    {1223, brix_ChangeGroupStatus, 12, IDS_GROUP_NOT_ACTIVATED, IDS_GROUP_ACTIVATED},
    {1224, brix_ChangeGroupStatus, 13, IDS_GROUP_NOT_DISABLED, IDS_GROUP_DISABLED},
    {1192, brix_ChangeRAStatus, 33, IDS_RA_NOT_ACTIVATED, IDS_RA_ACTIVATED},
    {1193, brix_ChangeRAStatus, 34, IDS_RA_NOT_DISABLED, IDS_RA_DISABLED},
    {1426, brix_ChangeVSpaceStatus, 2, IDS_VSPACE_NOT_ACTIVATED, IDS_VSPACE_ACTIVATED},
    {1427, brix_ChangeVSpaceStatus, 3, IDS_VSPACE_NOT_DISABLED, IDS_VSPACE_DISABLED},
};

// Kept out of the table so that the registration loop does not bind 1206 straight to ChangeStatus;
// BlockForGood asks for confirmation first.
constexpr StatusCommand kPermanentBlocking{1206, brix_ChangeAccountStatus, 15, IDS_ACCOUNT_NOT_PERM_DISABLED,
                                           IDS_ACCOUNT_PERM_DISABLED};

// The selected object's identifier; false (nothing to do) without a selected row.
bool Selected(ListCommandContext& ctx, int& id)
{
    if (!ctx.commands.GetSelectedId())
        return false;
    id = ctx.commands.State().m_nSelId;
    return true;
}

int SelectedRow(ListCommandContext& ctx)
{
    return ctx.commands.State().m_nSelItem;
}

void ShowStatus(ListCommandContext& ctx, int row, int status)
{
    ctx.view.Model().SetCellText(row, ctx.view.StatusColumn(), ctx.doc.Dictionaries().status.GetName(status));
}

// Emits the selection signal again although the selection has not moved, so that listeners can
// read the object anew; -1 announces that no row is selected.
void RefreshProperties(ListCommandContext& ctx, int row)
{
    emit ctx.view.SelectionChanged(row);
}

// Ids are not row numbers, so this walks the rows until one carries the id; -1 when the list does
// not show it.
int RowOf(ListCommandContext& ctx, int32_t id)
{
    for (int row = 0; row < ctx.view.Model().rowCount(); ++row)
        if (ctx.view.GetRowId(row) == id)
            return row;
    return -1;
}

// Every checked account to the status: counts of the changed, the failed and
// those that had it already, and one summary.
void ChangeCheckedAccounts(ListCommandContext& ctx, const StatusCommand& c)
{
    int changed = 0, errors = 0, already = 0;
    // A refusal does not stop the run, and an id adds to exactly one counter. With five checked
    // accounts, three changed, one returning 93 and one failing otherwise, the warning gets 3, 1
    // and 1.
    for (int32_t id : ctx.view.CheckedIds()) {
        const int result = Brix(ctx.doc, [&](auto... h) { return c.change(h..., id, c.status); });
        if (result == 0) {
            ++changed;
            ShowStatus(ctx, RowOf(ctx, id), c.status);
        } else if (result == kAlreadyInStatus) {
            ++already;
        } else {
            ++errors;
        }
    }
    // 12 can stand for activation because ChangeStatus sends account commands alone down this
    // path.
    const bool activate = c.status == 12;
    const bool forGood = c.status == kPermanentBlocking.status;
    if (errors || already) {
        const uint32_t text = activate  ? IDS_ACCOUNTS_ACTIVATED_ERRORS
                            : forGood   ? IDS_ACCOUNTS_PERM_DISABLED_ERRORS
                                        : IDS_ACCOUNTS_DISABLED_ERRORS;
        AfxMessageBox(FormatRes(text, changed, errors, already), MB_OK | MB_ICONWARNING);
        return;
    }
    uint32_t text = forGood ? IDS_ACCOUNTS_PERM_DISABLED : IDS_ACCOUNTS_DISABLED;
    // The text has three count forms: 1 takes ONE, 2 to 4 take FEW, the rest MANY, so 0 and 22
    // both end in MANY.
    if (activate)
        text = changed == 1 ? IDS_ACCOUNTS_ACTIVATED_ONE
             : changed >= 2 && changed <= 4 ? IDS_ACCOUNTS_ACTIVATED_FEW
                                            : IDS_ACCOUNTS_ACTIVATED_MANY;
    AfxMessageBox(FormatRes(text, changed), MB_OK | MB_ICONINFORMATION);
}

void ChangeStatus(ListCommandContext& ctx, const StatusCommand& c)
{
    // Check marks win over the selected row, but for accounts alone; group, RA and space commands
    // go on to RunStatusChange.
    if (c.change == brix_ChangeAccountStatus && ctx.view.GetCheckedIds()) {
        ChangeCheckedAccounts(ctx, c);
        return;
    }
    lists::RunStatusChange(ctx, {c.command, c.change, c.status, c.done, c.failed});
}

// The sheet depends on the account type, looked up through the session cache. A type of -1 means
// it is unknown, and then no sheet opens. GroupSheet follows the same steps.
void AccountSheet(ListCommandContext& ctx, bool editable)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    const int type = ctx.doc.Caches().accountType.Get(ctx.doc, id);
    if (type == -1) {
        AfxMessageBox(IDS_ACCOUNT_TYPE_UNKNOWN, MB_OK | MB_ICONERROR);
        return;
    }
    if (RunAccountSheet(ctx.doc, &ctx.view, id, type, editable) == QDialog::Accepted)
        RefreshProperties(ctx, SelectedRow(ctx));
}

void GroupSheet(ListCommandContext& ctx, bool editable)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    const int type = ctx.doc.Caches().groupType.Get(ctx.doc, id);
    if (type == -1) {
        AfxMessageBox(IDS_GROUP_TYPE_UNKNOWN, MB_OK | MB_ICONERROR);
        return;
    }
    if (RunGroupSheet(ctx.doc, &ctx.view, id, type, editable) == QDialog::Accepted)
        RefreshProperties(ctx, SelectedRow(ctx));
}

// Confirms, removes on the server, then drops the row; a refused removal must leave the group in
// the list.
void DeleteGroup(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    CDlgDeleteGroup dlg(id, &ctx.doc, &ctx.view);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    if (Brix(ctx.doc, [&](auto... h) { return brix_RemoveGroup(h..., id); }) != 0) {
        AfxMessageBox(FormatRes(IDS_GROUP_NOT_REMOVED, id), MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(IDS_GROUP_REMOVED, id), MB_OK | MB_ICONINFORMATION);
    ctx.view.Model().RemoveRow(SelectedRow(ctx));
    RefreshProperties(ctx, -1);
}

// Blocking for good, only after the code is confirmed. With checked accounts
// the confirmation lists them all and shows the selected one when it is among
// them, else the first checked.
void BlockForGood(ListCommandContext& ctx)
{
    int id = 0;
    if (!Selected(ctx, id))
        return;
    std::vector<int32_t> ids;
    if (ctx.view.GetCheckedIds()) {
        ids = ctx.view.CheckedIds();
        // The confirmation needs one account to show. With 7 selected and 3 and 5 checked it shows
        // 3, since 7 will not be blocked.
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            id = ids.front();
    }
    CDlgPermAcc dlg(id, &ctx.doc, &ctx.view, ids);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    ChangeStatus(ctx, kPermanentBlocking);
}

// Builds the dialog from the forwarded arguments and refreshes the view on acceptance; a cancelled
// dialog leaves the list as it was.
template <class Dialog, class... Args>
void RunAndRefresh(ListCommandContext& ctx, Args&&... args)
{
    Dialog dlg(std::forward<Args>(args)...);
    if (dlg.DoModal() == QDialog::Accepted)
        ctx.view.RefreshAfterChange();
}

void RegisterStructureCommands()
{
    using lists::RegisterListCommandHandler;
    // c refers to a row of the static table, not to a loop copy, so the captured reference
    // outlives the loop.
    for (const StatusCommand& c : kStatusCommands)
        RegisterListCommandHandler(c.command, [&c](ListCommandContext& ctx) { ChangeStatus(ctx, c); });
    RegisterListCommandHandler(kPermanentBlocking.command, BlockForGood);
    RegisterListCommandHandler(1202, [](ListCommandContext& ctx) { AccountSheet(ctx, true); });
    RegisterListCommandHandler(1208, [](ListCommandContext& ctx) { AccountSheet(ctx, false); });
    RegisterListCommandHandler(1221, [](ListCommandContext& ctx) { GroupSheet(ctx, true); });
    RegisterListCommandHandler(1226, [](ListCommandContext& ctx) { GroupSheet(ctx, false); });
    RegisterListCommandHandler(1220, [](ListCommandContext& ctx) { RunAndRefresh<CDlgNewGroup>(ctx, &ctx.doc, &ctx.view); });
    RegisterListCommandHandler(1222, DeleteGroup);
    RegisterListCommandHandler(1190, [](ListCommandContext& ctx) { RunAndRefresh<CDlgNewRa>(ctx, &ctx.doc, &ctx.view); });
    RegisterListCommandHandler(1191, [](ListCommandContext& ctx) {
        int id = 0;
        if (Selected(ctx, id))
            RunAndRefresh<CDlgModRa>(ctx, &ctx.doc, id, &ctx.view);
    });
    RegisterListCommandHandler(1211, [](ListCommandContext& ctx) {
        int id = 0;
        if (Selected(ctx, id))
            SaveAccountCertificateAs(id, ctx.doc);
    });
    RegisterListCommandHandler(1212, [](ListCommandContext& ctx) {
        int id = 0;
        if (Selected(ctx, id))
            ShowAccountCertificate(id, ctx.doc);
    });
    RegisterListCommandHandler(1424, [](ListCommandContext& ctx) { RunAndRefresh<CDlgNewVspace>(ctx, &ctx.doc, &ctx.view); });
    RegisterListCommandHandler(1425, [](ListCommandContext& ctx) {
        int id = 0;
        if (Selected(ctx, id) && RunVspaceSheet(ctx.doc, &ctx.view, id, true) == QDialog::Accepted)
            RefreshProperties(ctx, SelectedRow(ctx));
    });
    RegisterListCommandHandler(1429, [](ListCommandContext& ctx) {
        int id = 0;
        if (Selected(ctx, id))
            RunVspaceSheet(ctx.doc, &ctx.view, id, false);
    });
}

// The CA list's new, new-from-template and modify commands.
void RegisterCaCommands()
{
    using lists::RegisterListCommandHandler;
    // The -1 stands where 1443 passes the id of the template CA.
    RegisterListCommandHandler(1440, [](ListCommandContext& ctx) { RunAndRefresh<CDlgNewCa>(ctx, &ctx.doc, &ctx.view, -1); });
    RegisterListCommandHandler(1443, [](ListCommandContext& ctx) {
        int id = 0;
        if (!Selected(ctx, id))
            return;
        CDlgNewCa dlg(&ctx.doc, &ctx.view, id);
        // The template's values must be in the form before it is shown; if they cannot be loaded,
        // no dialog opens.
        if (!LoadCaForm(ctx.doc, id, dlg.Form()))
            return;
        // The new CA needs a name of its own, so the template's is dropped while the other values
        // stay.
        dlg.Form().name.clear();
        if (dlg.DoModal() == QDialog::Accepted)
            ctx.view.RefreshAfterChange();
    });
    RegisterListCommandHandler(1442, [](ListCommandContext& ctx) {
        int id = 0;
        if (!Selected(ctx, id))
            return;
        CDlgModCa dlg(&ctx.doc, &ctx.view, id, ctx.commands.State().m_bEditActive);
        if (LoadCaForm(ctx.doc, id, dlg.Form()) && dlg.DoModal() == QDialog::Accepted)
            ctx.view.RefreshAfterChange();
    });
}

} // namespace

void RegisterCommands()
{
    RegisterStructureCommands();
    RegisterCaCommands();
    RegisterAccountKeyCommands();
    RegisterNewAccountCommands();
}

} // namespace administration
