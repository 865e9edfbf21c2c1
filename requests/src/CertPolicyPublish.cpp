// Publication of every certificate of the selected certificate policy.
#include "requests/CaRequests.h"
#include "requests/Commands.h"

#include "administration/GroupDialogs.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "policies/CertPolicySheets.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

namespace requests {

namespace {

// Asks the operator to confirm, then sends one request for all certificates of the selected
// policy. The policy is loaded first, because its name is shown in the confirmation. The send step
// and the reply step share one Exchange, so the reply is read only after a successful send. The
// registration function ties this to its list command.
constexpr int kCertPolicyAllCertPublish = 1150;

void PublishAllCerts(lists::ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    const int policyId = ctx.commands.State().m_nSelId;
    policies::PolicyRecord policy(ctx.doc);
    policy.Load(policyId);
    if (policy.GetResult() != 0)
        return;
    const CDynBuff& name = policy.Out<"name">();
    administration::CDlgAckOper ack(policyId, name.GetString() ? ListTextView(name).toString() : QString(),
                    GetResString(IDS_PUBLISH_ALL_CERTS), &ctx.doc, &ctx.view);
    if (ack.DoModal() != QDialog::Accepted)
        return;
    Exchange ex;
    if (ReqAllCertPublish_Send(ctx.doc, policyId, ex) != 0) {
        AfxMessageBox(IDS_ALL_CERT_PUBLISH_REJECTED, MB_OK | MB_ICONERROR);
        return;
    }
    bool seen = false;
    QString error;
    // A failed reply is reported here only while seen is still false, so the operator is not told
    // twice. A successful publication ends without a message.
    if (ReqAllCertPublish_Reply(ex, seen, error) != 0 && !seen)
        AfxMessageBox(IDS_ALL_CERT_PUBLISH_UNVERIFIED, MB_OK | MB_ICONERROR);
}

} // namespace

void RegisterCaRequestCommands()
{
    lists::RegisterListCommandHandler(kCertPolicyAllCertPublish, PublishAllCerts);
}

} // namespace requests
