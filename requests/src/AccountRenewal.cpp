// Renewal of the selected account's certificate.
#include "requests/CaRequests.h"
#include "requests/Commands.h"

#include "administration/AccountKeys.h"
#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixStats.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QTemporaryDir>

namespace requests {

namespace {

constexpr int kAccountRenewCert = 1475;

// The command first tests whether the selected account has a certificate, then sends the request
// and reads the reply out of the same Exchange. Success is reported only after the reply has read
// as 0.
void RenewAccountCertificate(lists::ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    const int32_t id = ctx.commands.State().m_nSelId;
    QTemporaryDir dir;
    if (!dir.isValid())
        return;
    int probe = 0;
    {
        // Only this probe is quiet: an account without a certificate has its own message.
        ScopedBrixQuiet quiet;
        probe = administration::ExportAccountCert(ctx.doc, id, dir.filePath(QStringLiteral("account.cer")));
    }
    // Only this result stops the renewal; another failure of the export is passed over and the
    // request is still sent. The exported file itself is not read, and QTemporaryDir removes it
    // when the function returns.
    if (probe == administration::kNoAccountCertificate) {
        AfxMessageBox(IDS_ACCOUNT_HAS_NO_CERT, MB_OK | MB_ICONERROR);
        return;
    }
    Exchange ex;
    if (ReqRenewAccountCert_Send(ctx.doc, id, ex) != 0) {
        AfxMessageBox(IDS_ACCOUNT_RENEWAL_NOT_ACCEPTED, MB_OK | MB_ICONERROR);
        return;
    }
    int32_t certId = 0;
    Cx509cert cert;
    bool seen = false;
    QString error;
    // When seen is set, the reply's check has already shown the server's refusal, so no second
    // message follows.
    if (ReqRenewAccountCert_Reply(ex, certId, cert, seen, error) != 0) {
        if (!seen)
            AfxMessageBox(IDS_ACCOUNT_RENEWAL_NOT_VERIFIED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_ACCOUNT_CERT_RENEWED, MB_OK | MB_ICONINFORMATION);
}

} // namespace

void RegisterAccountRenewalCommand()
{
    lists::RegisterListCommandHandler(kAccountRenewCert, RenewAccountCertificate);
}

} // namespace requests
