/*
 * Binds the certificate policy commands of a list view to their dialogs. New, new from template
 * and edit share RunSheet and differ in the id and flags they pass; the expiry notice has a dialog
 * of its own. Commands that work on a selected policy do nothing without a selection.
 */
#include "policies/CertPolicyCommands.h"

#include "policies/CertExpNotify.h"
#include "policies/CertPolicySheets.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "resources/string_ids.h"

namespace policies {

namespace {

using lists::ListCommandContext;

// An id of -1 starts an empty policy, an id without modify copies that policy as a template, and
// an id with modify edits it. The list is refreshed only after the sheet was accepted.
void RunSheet(ListCommandContext& ctx, int policyId, bool modify, bool active, uint32_t caption)
{
    CSheetNewCertPol sheet(policyId, modify, active, &ctx.doc, GetResString(caption), &ctx.view);
    // Empty pages would overwrite the stored policy (or hide a template) on OK.
    if (!sheet.IsLoaded()) {
        AfxMessageBox(IDS_CP_NOT_FETCHED, MB_OK | MB_ICONERROR);
        return;
    }
    if (sheet.DoModal() == QDialog::Accepted)
        ctx.view.RefreshAfterChange();
}

} // namespace

void RegisterCertPolicyCommands()
{
    using lists::RegisterListCommandHandler;
    RegisterListCommandHandler(kCertPolicyNew,
                               [](ListCommandContext& ctx) { RunSheet(ctx, -1, false, false, IDS_CP_NEW_CAPTION); });
    RegisterListCommandHandler(kCertPolicyNewTemplate, [](ListCommandContext& ctx) {
        if (ctx.commands.GetSelectedId())
            RunSheet(ctx, ctx.commands.State().m_nSelId, false, false, IDS_CP_TEMPLATE_CAPTION);
    });
    RegisterListCommandHandler(kCertPolicyEdit, [](ListCommandContext& ctx) {
        if (ctx.commands.GetSelectedId())
            RunSheet(ctx, ctx.commands.State().m_nSelId, true, ctx.commands.State().m_nStatus == kCertPolicyActive,
                     IDS_CP_EDIT_CAPTION);
    });
    RegisterListCommandHandler(kCertPolicyExpiryNotice, [](ListCommandContext& ctx) {
        if (!ctx.commands.GetSelectedId())
            return;
        // The list is not refreshed afterwards, unlike after the sheet.
        CDlgCertExpNotify dlg(&ctx.doc, ctx.commands.State().m_nSelId, &ctx.view);
        dlg.DoModal();
    });
}

} // namespace policies
