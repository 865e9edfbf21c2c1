// The central card-issue request of a subscriber, from the subscriber list
// and, after a merge into the local database, from the external one.
#include "requests/Commands.h"
#include "requests/DlgRequestClient.h"

#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/FormListExt.h"
#include "lists/ListViewCommands.h"
#include "remote/UlvClient.h"
#include "session/ClientProfile.h"
#include "session/RovDoc.h"
#include "subscribers/SubscriberCommands.h"

namespace requests {
namespace {

constexpr int kCentralIssue = 1272;
constexpr int kExtCentralIssue = 1481;
constexpr int kRequestKind = 3;

} // namespace

void RegisterCentralIssueCommands()
{
    lists::RegisterListCommandHandler(kCentralIssue, [](lists::ListCommandContext& c) {
        if (!c.commands.GetSelectedId())
            return;
        CDlgRequestClient dlg(c.commands.State().m_nSelId, c.view.Data().ClientProfileID, kRequestKind, &c.doc,
                              &c.view);
        dlg.DoModal();
    });
    lists::RegisterExtListCommandHandler(kExtCentralIssue, [](lists::ExtListCommandContext& c) {
        const std::unique_ptr<CUlvClient> record = subscribers::MergeSelectedExternal(c, true);
        if (!record || !c.view.Profile())
            return;
        CDlgRequestClient dlg(record->GetId(), c.view.Profile()->GetId(), kRequestKind, &c.doc, &c.view);
        dlg.DoModal();
    });
}

} // namespace requests
