// The commands of the certificate lists that send revocations, renewals
// and CRL requests through their dialogs.
#include "requests/CaRequests.h"
#include "requests/Commands.h"
#include "requests/RevocationDialogs.h"
#include "requests/ReplyOutcome.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/StatusText.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/Caches.h"
#include "session/CertViewer.h"
#include "session/DlgCode.h"
#include "session/RequestWizards.h"
#include "session/RovDoc.h"
#include "shell/SessionCommands.h"

#include <functional>

namespace requests {

namespace {

using lists::ListCommandContext;

// Turns list commands into certificate requests, following one pattern: take the checked or
// selected row, ask for values in a dialog, look up the certificate's hash, send, then read the
// reply through the same Exchange. The hash comes before the send because a request without it is
// refused locally, and a reply is read only after a send that returned 0. Group commands run the
// single operation quietly for each certificate and end with a summary of counts. The registration
// function at the end binds the handlers, and the CRL request is bound to the session rather than
// to a list.
constexpr int kCaCertRevoke = 1113;
constexpr int kCertRenew = 1290;
constexpr int kCertPublish = 1291;
constexpr int kCertShow = 1294;
constexpr int kCertExport = 1295;
constexpr int kCertRevoke = 1296;
constexpr int kCertCancelRevoke = 1297;
constexpr int kCertClearRenewals = 1302;
constexpr int kCertShowRevokeCode = 1469;
constexpr int kCertSetRevokeCode = 1476;
// Passed on to CDlgCode by RevocationCode, so the show and set commands share one dialog and
// differ only in this value.
constexpr int kShowCodeMode = 1;
constexpr int kSetCodeMode = 2;
constexpr int kTokenRevokeCerts = 1339;
constexpr int kCrlRequest = 0x200B;

// Lets an optional field left empty travel as null instead of as an empty string. The pointer
// belongs to the argument, so the caller must keep that array in a named variable until the send
// call has returned.
const char* OrNull(const QByteArray& text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

// The certificate's hash as the requests carry it; empty when unknown.
QByteArray CertHash(CRovDoc& doc, int certId)
{
    return doc.Caches().certHash.Get(doc, certId, false).toLatin1();
}

// One revocation with the dialog's values; true when the server took it.
// quiet: the outcome is counted, not shown.
bool Revoke(CRovDoc& doc, int certId, const CDlgReqRevCert& dlg, bool quiet)
{
    // The hash is looked up before anything is sent, so a certificate without one costs no request
    // and simply yields false.
    const QByteArray hash = CertHash(doc, certId);
    if (hash.isEmpty()) {
        if (!quiet)
            AfxMessageBox(IDS_CERT_HASH_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    // These arrays own the bytes whose pointers go into the send call, so they must stay named
    // locals; a temporary made on an earlier line would leave a dangling pointer.
    const QByteArray code = dlg.m_strAuthCode.toUtf8(), date = dlg.InvalidityText(),
                     why = dlg.m_strJustification.toUtf8();
    Exchange ex;
    // An empty code or date is passed as null, while the justification is passed as an empty
    // string when nothing was typed.
    if (ReqRevocation_Send(doc, certId, OrNull(code), hash.constData(), OrNull(date), dlg.m_nReason, why.constData(),
                           dlg.m_nHoldCode, ex) != 0) {
        if (!quiet)
            AfxMessageBox(IDS_REVOCATION_REJECTED, MB_OK | MB_ICONERROR);
        return false;
    }
    // Only an answered request counts as success. The lambda reads the reply from the Exchange
    // that the send has just used, so the two steps cannot be swapped.
    if (!Answered(quiet, [&](bool& s, QString& e) { return ReqRevocation_Reply(ex, s, e); }, IDS_REVOCATION_UNVERIFIED))
        return false;
    if (!quiet)
        AfxMessageBox(FormatRes(IDS_REVOCATION_ACCEPTED, certId), MB_OK | MB_ICONINFORMATION);
    return true;
}

// The checked certificates revoked one by one with the values asked once;
// certificates that need a code are left to single revocations.
void RevokeGroup(ListCommandContext& ctx)
{
    const std::vector<int32_t> ids = ctx.view.CheckedIds();
    bool moreApprovals = false;
    const BrixHandles h = ctx.doc.GetHandles();
    // Every certificate is examined before the dialog opens and before any request goes out. One
    // failed lookup or one certificate needing a code therefore stops the whole group with nothing
    // revoked, rather than leaving it half done.
    for (int32_t id : ids) {
        int approvals = 0;
        uint8_t code = 0;
        if (brix_GetCertRevocationInfo(h.connection, h.userContext, h.sessionContext, id, &approvals, &code) != 0) {
            AfxMessageBox(IDS_REVOCATION_INFO_FAILED, MB_OK | MB_ICONERROR);
            return;
        }
        if (code) {
            AfxMessageBox(IDS_GROUP_REVOCATION_CODE, MB_OK | MB_ICONERROR);
            return;
        }
        // Collected over the whole loop so that the operator is asked once. Approval counts of 1,
        // 2 and 1 give false, true, true, and a single question follows.
        moreApprovals = moreApprovals || approvals > 1;
    }
    if (moreApprovals && AfxMessageBox(IDS_GROUP_REVOCATION_APPROVAL, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    // The dialog serves several certificates at once, so it is given -1 in place of a certificate
    // id.
    CDlgReqRevCert dlg(&ctx.doc, -1, false, &ctx.view);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    int done = 0;
    // A failure does not stop the loop. With 5 certificates checked and 2 failing, done ends at 3
    // and the summary receives 5, 3 and 2.
    for (int32_t id : ids)
        done += Revoke(ctx.doc, id, dlg, true) ? 1 : 0;
    const int count = static_cast<int>(ids.size());
    AfxMessageBox(FormatRes(IDS_GROUP_REVOCATION_DONE, count, done, count - done), MB_OK | MB_ICONINFORMATION);
}

void RevokeCert(ListCommandContext& ctx)
{
    // Checked rows take precedence: as soon as there are any, the selected row is not used on its
    // own.
    if (ctx.view.GetCheckedIds()) {
        RevokeGroup(ctx);
    } else if (ctx.commands.GetSelectedId()) {
        const int id = ctx.commands.State().m_nSelId;
        CDlgReqRevCert dlg(&ctx.doc, id, false, &ctx.view);
        if (dlg.DoModal() == QDialog::Accepted)
            Revoke(ctx.doc, id, dlg, false);
    }
    SetStatusText(QString());
}

// Differs from the subscriber path in that the hash comes from the cache of CA certificates and no
// authorization code is handed to the send call. Each branch below excludes the next, so exactly
// one message closes an accepted dialog, unless the reply step fails and Verified deals with it.
void RevokeCaCert(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    int id = ctx.commands.State().m_nSelId;
    CDlgReqRevCert dlg(&ctx.doc, id, true, &ctx.view);
    if (dlg.DoModal() == QDialog::Accepted) {
        const QByteArray hash = ctx.doc.Caches().caCertHash.Get(ctx.doc, id).toLatin1();
        const QByteArray date = dlg.InvalidityText(), why = dlg.m_strJustification.toUtf8();
        Exchange ex;
        if (hash.isEmpty()) {
            AfxMessageBox(IDS_CERT_HASH_FAILED, MB_OK | MB_ICONERROR);
        } else if (ReqCaRevocation_Send(ctx.doc, id, hash.constData(), OrNull(date), dlg.m_nReason, why.constData(),
                                        dlg.m_nHoldCode, ex) != 0) {
            AfxMessageBox(IDS_CA_REVOCATION_REJECTED, MB_OK | MB_ICONERROR);
        } else if (Verified([&](bool& s, QString& e) { return ReqCaRevocation_Reply(ex, s, e); },
                            IDS_CA_REVOCATION_UNVERIFIED)) {
            AfxMessageBox(FormatRes(IDS_CA_REVOCATION_ACCEPTED, id), MB_OK | MB_ICONINFORMATION);
        }
    }
    SetStatusText(QString());
}

// Every active certificate of the selected token, each with its hash.
void RevokeTokenCerts(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    const int token = ctx.commands.State().m_nSelId;
    const BrixHandles h = ctx.doc.GetHandles();
    CDynBuff hashes, ids;
    int count = 0;
    // Ids and hashes arrive as two parallel texts, and count tells how many certificates they
    // should describe. The checks below compare all three before anything is sent.
    if (brix_GetTokenUniqueCertHash(h.connection, h.userContext, h.sessionContext, token,
                                    reinterpret_cast<char16_t**>(hashes.GetDataRef()),
                                    reinterpret_cast<char16_t**>(ids.GetDataRef()), &count) != 0) {
        AfxMessageBox(IDS_TOKEN_CERTS_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    // Entries are separated by the character 0x1F, and empty ones are dropped, so a trailing
    // separator adds no entry. A hash missing in the middle shortens its list instead of leaving a
    // gap: 3 ids against 2 hashes is then caught by the size comparison.
    const QStringList idTexts = ListTextView(ids).toString().split(QChar(0x1F), Qt::SkipEmptyParts);
    const QStringList hashTexts = ListTextView(hashes).toString().split(QChar(0x1F), Qt::SkipEmptyParts);
    if (idTexts.isEmpty()) {
        AfxMessageBox(IDS_TOKEN_NO_CERTS, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // An identifier paired with another certificate's hash is never sent.
    std::vector<int32_t> certIds;
    // toInt returns 0 for unreadable text, so the flag is needed to tell a bad id from a number.
    // Clearing the list makes the next check refuse the set: with a count of 3, the sizes compared
    // are 0 and 3.
    for (const QString& text : idTexts) {
        bool ok = false;
        certIds.push_back(text.toInt(&ok));
        if (!ok) {
            certIds.clear();
            break;
        }
    }
    if (certIds.size() != static_cast<size_t>(count) || hashTexts.size() != idTexts.size()) {
        AfxMessageBox(IDS_TOKEN_CERTS_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    CDlgReqRevCert dlg(&ctx.doc, token, false, &ctx.view);
    if (dlg.DoModal() != QDialog::Accepted) {
        AfxMessageBox(IDS_OPERATION_CANCELLED, MB_OK | MB_ICONERROR);
        return;
    }
    const QByteArray date = dlg.InvalidityText(), why = dlg.m_strJustification.toUtf8();
    Exchange ex;
    // The whole set goes out as one request, unlike the checked group, which sends one per
    // certificate. There is thus a single outcome and no count of partial successes. Order
    // matters, since certIds and hashTexts are matched by position.
    if (ReqAllCertRevocation_Send(ctx.doc, certIds, hashTexts, OrNull(date), dlg.m_nReason, why.constData(),
                                  dlg.m_nHoldCode, ex) != 0)
        AfxMessageBox(IDS_ALL_CERT_REVOCATION_REJECTED, MB_OK | MB_ICONERROR);
    else if (Verified([&](bool& s, QString& e) { return ReqAllCertRevocation_Reply(ex, s, e); },
                      IDS_ALL_CERT_REVOCATION_UNVERIFIED))
        AfxMessageBox(IDS_ALL_CERTS_REVOKED, MB_OK | MB_ICONINFORMATION);
    SetStatusText(QString());
}

void RenewCert(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    int id = ctx.commands.State().m_nSelId;
    CDlgReqRenewCert dlg(&ctx.doc, &ctx.view);
    if (dlg.DoModal() == QDialog::Accepted) {
        const QByteArray hash = CertHash(ctx.doc, id);
        // The renewed certificate must carry the key of the one renewed.
        Cx509cert old;
        // Read before the renewal is sent, so that the key compared later is the one of the
        // certificate being replaced.
        const QByteArray oldKey = FetchCertificate(id, ctx.doc, old) ? old.PublicKeyDer() : QByteArray();
        Exchange ex;
        int32_t renewed = 0;
        Cx509cert cert;
        if (hash.isEmpty())
            AfxMessageBox(IDS_CERT_HASH_FAILED, MB_OK | MB_ICONERROR);
        else if (ReqRenewSubscriberCertificate_Send(ctx.doc, id, hash.constData(), dlg.m_bPublish, ex) != 0)
            AfxMessageBox(IDS_RENEWAL_REJECTED, MB_OK | MB_ICONERROR);
        else if (Verified([&](bool& s, QString& e) {
                              // Besides the outcome, the reply fills the new certificate's id and
                              // the certificate itself, so renewed and cert have meaning only
                              // inside this branch.
                              return ReqRenewSubscriberCertificate_Reply(ex, renewed, cert, s, e);
                          },
                          IDS_RENEWAL_UNVERIFIED)) {
            // The comparison comes after the reply has been accepted, so it decides which message
            // is shown and not whether the request is made.
            if (!oldKey.isEmpty() && cert.PublicKeyDer() != oldKey)
                AfxMessageBox(IDS_RENEWAL_KEY_MISMATCH, MB_OK | MB_ICONERROR);
            else
                AfxMessageBox(FormatRes(IDS_RENEWAL_DONE, renewed), MB_OK | MB_ICONINFORMATION);
        }
    }
    SetStatusText(QString());
}

// The checked certificates, each counted as done or failed, then the summary.
void RunGroup(ListCommandContext& ctx, uint32_t summary, const std::function<bool(int32_t)>& one)
{
    // The ids are copied out once, so the loop and the final count work on the same set. The
    // callback reports by its return value alone and should show no result of its own.
    const std::vector<int32_t> ids = ctx.view.CheckedIds();
    int done = 0;
    for (int32_t id : ids) {
        done += one(id) ? 1 : 0;
        SetStatusText(QString());
    }
    const int count = static_cast<int>(ids.size());
    // The numbers go in the order total, done, failed: 4 certificates with 1 failure give 4, 3 and
    // 1.
    AfxMessageBox(FormatRes(summary, count, done, count - done), MB_OK);
}

void PublishCert(ListCommandContext& ctx)
{
    if (ctx.view.GetCheckedIds()) {
        // The conditions are evaluated from left to right and stop at the first failure: without a
        // hash nothing is sent, and after a refused send no reply is awaited. Since Answered is
        // called quietly, no message id is needed and 0 is passed.
        RunGroup(ctx, IDS_GROUP_PUBLICATION_DONE, [&](int32_t id) {
            const QByteArray hash = CertHash(ctx.doc, id);
            Exchange ex;
            return !hash.isEmpty() && ReqCertPublish_Send(ctx.doc, id, hash.constData(), ex, true) == 0 &&
                   Answered(true, [&](bool& s, QString& e) { return ReqCertPublish_Reply(ex, s, e); }, 0);
        });
        return;
    }
    if (!ctx.commands.GetSelectedId())
        return;
    const int id = ctx.commands.State().m_nSelId;
    const QByteArray hash = CertHash(ctx.doc, id);
    Exchange ex;
    // Each step runs only if the one before it succeeded. Verified's result is not used, so an
    // accepted publication ends without a message from this function.
    if (hash.isEmpty())
        AfxMessageBox(IDS_CERT_HASH_FAILED, MB_OK | MB_ICONERROR);
    else if (ReqCertPublish_Send(ctx.doc, id, hash.constData(), ex, false) != 0)
        AfxMessageBox(IDS_CERT_PUBLISH_REJECTED, MB_OK | MB_ICONERROR);
    else
        Verified([&](bool& s, QString& e) { return ReqCertPublish_Reply(ex, s, e); }, IDS_CERT_PUBLISH_UNVERIFIED);
    SetStatusText(QString());
}

// One cancellation of a suspension. quiet: the outcome is counted, not
// shown; false also when the operator cancelled the code.
bool CancelSuspension(CRovDoc& doc, int certId, bool quiet)
{
    const QByteArray hash = CertHash(doc, certId);
    if (hash.isEmpty()) {
        if (!quiet)
            AfxMessageBox(IDS_CERT_HASH_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    QString code;
    // The code is asked for each certificate, even in a quiet group run. There are three outcomes:
    // cancelling gives up before sending, 0 means that the code is sent, and any other value goes
    // on with null in its place.
    const int asked = AskRevocationCode(&doc, code, certId);
    if (asked == kRevocationCodeCancelled)
        return false;
    // Kept in a local because the send call receives a pointer into it.
    const QByteArray utf8 = code.toUtf8();
    Exchange ex;
    if (ReqCancelRevocation_Send(doc, certId, asked == 0 ? utf8.constData() : nullptr, hash.constData(), ex) != 0) {
        if (!quiet)
            AfxMessageBox(IDS_CANCEL_SUSPENSION_REJECTED, MB_OK | MB_ICONERROR);
        return false;
    }
    if (!Answered(quiet, [&](bool& s, QString& e) { return ReqCancelRevocation_Reply(ex, s, e); },
                  IDS_CANCEL_SUSPENSION_UNVERIFIED))
        return false;
    if (!quiet)
        AfxMessageBox(FormatRes(IDS_CANCEL_SUSPENSION_ACCEPTED, certId), MB_OK | MB_ICONINFORMATION);
    return true;
}

// A certificate without its hash counts as failed and the others go on, so
// the summary tells what was done.
void CancelRevocation(ListCommandContext& ctx)
{
    // Both branches use the same function: the group passes true and relies on the summary, while
    // the single case passes false and lets it show its own messages.
    if (ctx.view.GetCheckedIds())
        RunGroup(ctx, IDS_GROUP_CANCEL_SUSPENSION_DONE, [&](int32_t id) { return CancelSuspension(ctx.doc, id, true); });
    else if (ctx.commands.GetSelectedId())
        CancelSuspension(ctx.doc, ctx.commands.State().m_nSelId, false);
    SetStatusText(QString());
}

// Calls the server directly with the session's handles. No Exchange, hash or reply step is
// involved, so the return code alone decides the message.
void ClearRenewalCounter(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return;
    const BrixHandles h = ctx.doc.GetHandles();
    if (brix_ClearCertRenewalCounter(h.connection, h.userContext, h.sessionContext, ctx.commands.State().m_nSelId) != 0)
        AfxMessageBox(IDS_RENEWAL_COUNTER_NOT_CLEARED, MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(IDS_RENEWAL_COUNTER_CLEARED, MB_OK | MB_ICONINFORMATION);
}

void RevocationCode(ListCommandContext& ctx, int mode)
{
    if (!ctx.commands.GetSelectedId())
        return;
    CDlgCode dlg(mode, ctx.commands.State().m_nSelId, &ctx.doc, &ctx.view);
    dlg.DoModal();
}

// Takes the document and a parent window instead of a list context, because it is started from the
// session and from the request driver, where no row is selected. The frame may be null.
void RequestCrl(CRovDoc& doc, QWidget* frame)
{
    CDlgReqCRL dlg(&doc, frame);
    if (dlg.DoModal() == QDialog::Accepted) {
        Exchange ex;
        // Filled in by the reply step, so the number is shown only once Verified has returned
        // true.
        int32_t crlId = 0;
        if (ReqCrl_Send(doc, dlg.m_nPolicy, dlg.m_bDelta, ex) != 0)
            AfxMessageBox(IDS_CRL_REQUEST_NOT_SENT, MB_OK | MB_ICONERROR);
        else if (Verified([&](bool& s, QString& e) { return ReqCrl_Reply(ex, crlId, s, e); },
                          IDS_CRL_REQUEST_UNVERIFIED))
            AfxMessageBox(FormatRes(IDS_CRL_MADE, crlId), MB_OK | MB_ICONINFORMATION);
    }
    SetStatusText(QString());
}

} // namespace

// Binds each command id to its handler. Handlers taking just the context are registered directly;
// the lambdas adapt functions that need an id or a mode, and test the selection where the called
// function receives only an id.
void RegisterCertRequestCommands()
{
    lists::RegisterListCommandHandler(kCertRevoke, RevokeCert);
    lists::RegisterListCommandHandler(kCaCertRevoke, RevokeCaCert);
    lists::RegisterListCommandHandler(kTokenRevokeCerts, RevokeTokenCerts);
    lists::RegisterListCommandHandler(kCertRenew, RenewCert);
    lists::RegisterListCommandHandler(kCertPublish, PublishCert);
    lists::RegisterListCommandHandler(kCertCancelRevoke, CancelRevocation);
    lists::RegisterListCommandHandler(kCertClearRenewals, ClearRenewalCounter);
    lists::RegisterListCommandHandler(kCertShow, [](ListCommandContext& ctx) {
        if (ctx.commands.GetSelectedId())
            ShowCertificate(ctx.commands.State().m_nSelId, ctx.doc);
    });
    lists::RegisterListCommandHandler(kCertExport, [](ListCommandContext& ctx) {
        if (ctx.commands.GetSelectedId())
            SaveCertificateAs(ctx.commands.State().m_nSelId, ctx.doc);
    });
    lists::RegisterListCommandHandler(kCertShowRevokeCode, [](ListCommandContext& ctx) { RevocationCode(ctx, kShowCodeMode); });
    lists::RegisterListCommandHandler(kCertSetRevokeCode, [](ListCommandContext& ctx) { RevocationCode(ctx, kSetCodeMode); });
    shell::RegisterSessionCommand(kCrlRequest, RequestCrl);
    // The same CRL request under the same id, but with no window to act as parent, hence the null
    // frame.
    RegisterRequestDriver(kCrlRequest, [](CRovDoc& doc) { RequestCrl(doc, nullptr); });
}

} // namespace requests
