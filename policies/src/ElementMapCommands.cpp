/*
 * Registers the handlers of two list commands, each of which opens a dialog. They capture nothing
 * and take the document, the view and the selection from the context passed in at the time of the
 * call.
 */
#include "policies/ElementMapCommands.h"

#include "policies/DlgCertPolMapXml.h"
#include "policies/DlgNewNumber.h"

#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"

namespace policies {

void RegisterElementMapCommands()
{
    using lists::ListCommandContext;
    lists::RegisterListCommandHandler(kCertPolicyMapXml, [](ListCommandContext& ctx) {
        if (!ctx.commands.GetSelectedId())
            return;
        CDlgCertPolMapXml dlg(ctx.commands.State().m_nSelId, &ctx.doc, &ctx.view);
        dlg.DoModal();
    });
    lists::RegisterListCommandHandler(kNumberNew, [](ListCommandContext& ctx) {
        CDlgNewNumber dlg(&ctx.doc, &ctx.view, -1);
        // A cancelled dialog leaves the list as it is.
        if (dlg.DoModal() == QDialog::Accepted)
            ctx.view.RefreshAfterChange();
    });
}

}  // namespace policies
