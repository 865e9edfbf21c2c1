// The CRL-policy list's dialog commands: a new policy, a new one from the
// selected policy, and the change of the selected policy.
#include "policies/Commands.h"
#include "policies/DlgCrlPolicy.h"

#include "lists/CommandHandlers.h"
#include "lists/CommandState.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/UlvObjects.h"
#include "session/RovDoc.h"

namespace policies {

namespace {

constexpr int kNew = 1130, kEdit = 1131, kNewFromSelected = 1132;

// The selected policy as stored; nothing without a selection or when it cannot be loaded.
std::optional<std::pair<int, CrlPolicyValues>> SelectedPolicy(lists::ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return std::nullopt;
    const int id = ctx.commands.State().m_nSelId;
    CUlvCrlPol record(ctx.doc);
    record.Load(id);
    if (record.GetLastResult() != 0)
        return std::nullopt;
    return std::pair{id, CrlPolicyValues::FromRecord(record)};
}

} // namespace

void RegisterCrlPolicyCommands()
{
    lists::RegisterListCommandHandler(kNew, [](lists::ListCommandContext& ctx) {
        CDlgNewCrlPolicy dlg(&ctx.doc, &ctx.view);
        if (dlg.DoModal() == QDialog::Accepted)
            ctx.view.RefreshAfterChange();
    });
    lists::RegisterListCommandHandler(kNewFromSelected, [](lists::ListCommandContext& ctx) {
        const auto policy = SelectedPolicy(ctx);
        if (!policy)
            return;
        CDlgNewCrlPolicy dlg(&ctx.doc, &ctx.view, policy->first, policy->second);
        if (dlg.DoModal() == QDialog::Accepted)
            ctx.view.RefreshAfterChange();
    });
    lists::RegisterListCommandHandler(kEdit, [](lists::ListCommandContext& ctx) {
        const auto policy = SelectedPolicy(ctx);
        if (!policy)
            return;
        CDlgModCrlPolicy dlg(&ctx.doc, &ctx.view, policy->first, ctx.commands.State().m_bEditActive, policy->second);
        if (dlg.DoModal() == QDialog::Accepted)
            ctx.view.RefreshAfterChange();
    });
}

} // namespace policies
