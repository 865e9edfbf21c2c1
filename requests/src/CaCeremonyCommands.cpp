// The CA key ceremonies of the CA list and the CA certificate list: root
// self-certificate, sub-CA request and the imports, recertifications, the
// cross-certificate request and the end of a CA certificate's suspension.
#include "requests/CaCeremonyDialogs.h"
#include "requests/CaRequests.h"
#include "requests/Commands.h"
#include "requests/ReplyOutcome.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypP7.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/StatusText.h"
#include "gui/FileHelpers.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/Caches.h"
#include "session/RovDoc.h"

#include "kyp/formats.h"
#include "kyp/p10.h"
#include "pexo/pexo.h"

#include <QFile>

#include <functional>
#include <memory>
#include <optional>

namespace requests {

namespace {

using lists::ListCommandContext;

// Each id is tied to one handler by RegisterCaCeremonyCommands at the end of the file. The numbers
// must be the ones the lists raise, or the handler is not reached.
constexpr int kCrossRequest = 1110;
constexpr int kRecertRoot = 1111;
constexpr int kRecertSub = 1112;
constexpr int kCancelSuspension = 1114;
constexpr int kRequestCurrentKey = 1119;
constexpr int kImportForRequest = 1441;
constexpr int kImportWithKey = 1447;
constexpr int kSelfCertificate = 1448;
constexpr int kSubCaRequest = 1449;
// Profile formats as brix_GetCaProfileFormat reports them. The dialogs compare the same value with
// a bare 1 and 2, so a change here has to be made there too.
constexpr int32_t kX509 = 1, kCv = 2;

// The status bar goes back to its idle text when the command ends.
struct StatusReset {
    // Runs on every way out of a handler, early returns included. The handlers declare the object
    // before their dialog, so it is destroyed after it and also clears texts set while the dialog
    // was open.
    ~StatusReset() { SetStatusText(QString()); }
};

// Messages of one request kind: not sent, reply not verified.
struct Texts {
    // Filled by position at the calls: first the text for a failed send, then the one for a reply
    // that does not verify. Both are plain ids, so a swap compiles and shows the wrong message.
    uint32_t notSent, unverified;
};

// Sends, then reads the reply; the outcome's messages shown. True on success.
template <class Send, class Read>
bool Exchanged(Send&& send, Read&& read, Texts texts)
{
    // The exchange lives for this one call: send fills it and read takes the reply from it.
    // Whatever the caller needs later, such as a certificate id or a request, the reader has to
    // put into the caller's own variables.
    Exchange ex;
    // After a failed send there is no reply, so read is not called and the caller's result
    // variables keep their initial values.
    if (send(ex) != 0) {
        AfxMessageBox(texts.notSent, MB_OK | MB_ICONERROR);
        return false;
    }
    // The lambda binds the exchange, which leaves Verified just the flag and the error text to
    // handle. The success message is left to the caller, because it differs per command and may
    // show an id the reader stored.
    return Verified([&](bool& seen, QString& error) { return read(ex, seen, error); }, texts.unverified);
}

// Owned library objects lent to a sender as the plain array it takes; what
// the sender left in the array is freed afterwards.
template <class T, class Ptr>
struct Lent {
    // Empties the owners' vector, so a dialog's identity can be sent once. From here on raw holds
    // the pointers, and the object has to live until the send has returned.
    explicit Lent(std::vector<Ptr>& owned)
    {
        for (Ptr& p : owned)
            raw.push_back(p.release());
        owned.clear();
    }
    ~Lent()
    {
        // The temporary owner frees the pointer at the end of the statement. A sender that takes
        // an element over must therefore leave null in its place, or the element would be freed
        // twice.
        for (T* p : raw)
            Ptr{p};
    }
    std::vector<T*> raw;
};

// The C interfaces take file names as bytes in the encoding Qt uses for the file system. A caller
// that passes constData() on must keep the returned array alive for as long as the pointer is
// used.
QByteArray Path8(const QString& path)
{
    return QFile::encodeName(path);
}

// 0 means that nothing is selected, and the handlers then end without a message. The id is a CA's
// for the root, sub-CA and import commands and a CA certificate's for the others, so the two must
// not be mixed up.
int32_t SelectedId(ListCommandContext& ctx)
{
    return ctx.commands.GetSelectedId() ? ctx.commands.State().m_nSelId : 0;
}

// The CA's profile format; 0 after the message of a failed call.
int32_t CaProfileFormat(CRovDoc& doc, int32_t caId)
{
    const BrixHandles h = doc.GetHandles();
    int format = 0;
    // A nonzero return is a failure. The callers test the result with !format, and a format they
    // cannot handle is passed on for them to judge.
    if (brix_GetCaProfileFormat(h.connection, h.userContext, h.sessionContext, caId, &format) != 0) {
        AfxMessageBox(IDS_CA_PROFILE_FORMAT_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    return format;
}

// The hash of the CA certificate as the requests name it; empty after the message.
QByteArray CaCertHash(CRovDoc& doc, int32_t certId)
{
    // Converted to bytes so that the callers can hand constData() to a sender. An empty result
    // makes them stop before anything is sent.
    const QByteArray hash = doc.Caches().caCertHash.Get(doc, certId).toLatin1();
    if (hash.isEmpty())
        AfxMessageBox(IDS_CERT_HASH_FAILED, MB_OK | MB_ICONERROR);
    return hash;
}

// Returns its argument so that it can close an || chain after DoModal. A cancelled dialog
// short-circuits before PrepareDates, so the message is limited to moments that could not be
// turned into UTC text.
bool DatesPrepared(bool prepared)
{
    if (!prepared)
        AfxMessageBox(IDS_CA_VALIDITY_INVALID, MB_OK | MB_ICONERROR);
    return prepared;
}

// Asks where to keep a request the server made; the request exists nowhere
// else, so a cancelled choice is asked about once more. Empty: not kept.
QString AskRequestPath(uint32_t filters, uint32_t patterns, const QString& name, int& filter, QWidget* parent)
{
    // Ends with a path or with a refusal. Yes to the question opens the file dialog again, as
    // often as it is given; another answer returns the empty path.
    for (;;) {
        // Set anew on each round, so a filter picked in a cancelled dialog does not carry over to
        // the next one.
        filter = 1;
        const QString path = ShowFileDialog(false, GetResString(IDS_SAVE_REQUEST_TITLE), GetResString(filters),
                                            GetResString(patterns), name, filter, parent);
        if (!path.isEmpty())
            return path;
        if (AfxMessageBox(IDS_CA_REQUEST_NOT_KEPT, MB_YESNO | MB_ICONWARNING) != IDYES)
            return {};
    }
}

// Writes a request the server made to the place the operator chooses; a
// place that cannot be written is said and another asked for.
void KeepRequest(uint32_t filters, uint32_t patterns, const QString& name, uint32_t savingText, uint32_t notSaved,
                 uint32_t saved, const std::function<int(const QByteArray& path, int filter)>& write, QWidget* parent)
{
    for (;;) {
        int filter = 1;
        const QString path = AskRequestPath(filters, patterns, name, filter, parent);
        // No message is needed here, as AskRequestPath has already warned that the request will
        // not be kept.
        if (path.isEmpty())
            return;
        SetStatusText(GetResString(savingText));
        // 0 is success. After a failure the loop goes back to the file dialog, so a full or
        // read-only disk costs the operator another choice and not the request, which is still in
        // memory.
        if (write(Path8(path), filter) == 0) {
            AfxMessageBox(saved, MB_OK | MB_ICONINFORMATION);
            return;
        }
        AfxMessageBox(notSaved, MB_OK | MB_ICONERROR);
    }
}

void SaveP10(const Cp10req& request, const QString& name, uint32_t savingText, QWidget* parent)
{
    KeepRequest(IDS_P10_FILE_FILTER, IDS_P10_OPEN_PATTERNS, name, savingText, IDS_P10_NOT_SAVED, IDS_P10_SAVED,
                [&](const QByteArray& path, int filter) {
                    // The chosen filter decides the encoding, not the name's extension: the third
                    // entry writes DER, the others PEM. A file called ca.der saved under filter 1
                    // therefore holds PEM.
                    const int format = filter == 3 ? KYP_FORMAT_DER : KYP_FORMAT_PEM;
                    return p10req_write_file(request.GetHandle(), format, path.constData());
                },
                parent);
}

// The counterpart of SaveP10 for CV requests. They are written in one form, so the filter index
// that KeepRequest passes on is ignored.
void SaveCvRequest(const CVCreq& request, const QString& name, QWidget* parent)
{
    KeepRequest(IDS_CVC_REQUEST_FILTERS, IDS_CVC_REQUEST_PATTERNS, name, IDS_CVC_REQUEST_SAVING,
                IDS_CVC_REQUEST_NOT_SAVED, IDS_CVC_REQUEST_SAVED,
                [&](const QByteArray& path, int) { return cvreq_write_file(request.GetHandle(), path.constData()); },
                parent);
}

// The CA certificate file to import, by the CA's format; empty when cancelled.
QString AskCaCertFile(int32_t format, QWidget* parent)
{
    int filter = 1;
    // Anything but kCv gets the X.509 filters. That is enough, because ChooseImport lets no third
    // format through.
    const bool cv = format == kCv;
    return ShowFileDialog(true, GetResString(IDS_PUB_PICK_CA_CERT),
                          GetResString(cv ? IDS_CVC_SAVE_FILTERS : IDS_CERT_SAVE_FILTERS),
                          GetResString(cv ? IDS_CVC_SAVE_PATTERNS : IDS_CERT_SAVE_PATTERNS), QString(), filter, parent);
}

// The selected CA, its format and the certificate file to import for it;
// nothing when there is no choice or the format allows no import.
struct ImportChoice {
    // In a returned choice caId is nonzero, format is kX509 or kCv and path is not empty, so the
    // import handlers do not test them again.
    int32_t caId, format;
    QString path;
};
std::optional<ImportChoice> ChooseImport(ListCommandContext& ctx)
{
    // The order matters: the format is looked up by the CA's id, and the file filters depend on
    // the format. A step that fails ends the chain, so the operator is not asked for a file that
    // could not be used.
    const int32_t caId = SelectedId(ctx);
    if (!caId)
        return std::nullopt;
    const int32_t format = CaProfileFormat(ctx.doc, caId);
    if (!format)
        return std::nullopt;
    // No certificate of another format can be imported: nothing to ask for.
    if (format != kX509 && format != kCv) {
        AfxMessageBox(IDS_CA_PROFILE_FORMAT_WRONG, MB_OK);
        return std::nullopt;
    }
    const QString path = AskCaCertFile(format, &ctx.view);
    if (path.isEmpty())
        return std::nullopt;
    return ImportChoice{caId, format, path};
}

// The selected CA's parameter dialog run to its end; null when nothing is to be sent.
std::unique_ptr<CDlgReqRootCa> RunCaDialog(ListCommandContext& ctx, bool root, int32_t& caId, int32_t& format)
{
    // caId and format are results too. They may already be set when null is returned, so the
    // caller may use them with a dialog in hand and not otherwise.
    caId = SelectedId(ctx);
    if (!caId)
        return nullptr;
    format = CaProfileFormat(ctx.doc, caId);
    if (!format)
        return nullptr;
    // Returned alive after it has closed, because the senders read its fields and take over the
    // names of its identity list.
    auto dlg = std::make_unique<CDlgReqRootCa>(format, root, caId, &ctx.doc, &ctx.view);
    // The dates are prepared for a sub-CA as well, although its request carries none; they are
    // then the defaults from the dialog's constructor.
    if (dlg->DoModal() == QDialog::Rejected || !DatesPrepared(dlg->PrepareDates()))
        return nullptr;
    return dlg;
}

// The key identifier as the requests take it: only for a key the module holds.
const char* KeyIdOf(const CDlgReqRootCa& dlg, QByteArray& holder)
{
    // The returned pointer leads into holder, so the caller must keep it unchanged until the send
    // has returned. For key method 0, a new key, the result is null even if an identifier was
    // typed before the choice changed.
    holder = dlg.m_strKeyId.toUtf8();
    return dlg.m_nKeyMethod == 1 ? holder.constData() : nullptr;
}

void SelfCertificate(ListCommandContext& ctx)
{
    StatusReset reset;
    int32_t caId = 0, format = 0;
    const auto dlg = RunCaDialog(ctx, true, caId, format);
    if (!dlg)
        return;
    QByteArray keyId;
    const char* key = KeyIdOf(*dlg, keyId);
    int32_t certId = 0;
    bool done = false;
    // Goes by the kind read from the profile's XML, because OnOK checked and filled the dialog's
    // fields by that kind. The dialog compares it with vocabulary::ProfileX509 and this code with
    // kX509, so the two numbers must agree.
    if (dlg->m_nProfileKind == kX509) {
        // Moves the subject out of the dialog. What the sender leaves in the array is freed at the
        // end of this block, after the reply has been read.
        Lent<typeval_t, vocabulary::TypeValPtr> subject(dlg->Identity().m_subject);
        done = Exchanged(
            [&](Exchange& ex) {
                return ReqRootCa_Send(ctx.doc, caId, dlg->m_nHsm, key, dlg->m_strKeyFrom, dlg->m_strKeyTo,
                                      dlg->m_strCertFrom, dlg->m_strCertTo, subject.raw, ex);
            },
            [&](const Exchange& ex, bool& s, QString& e) { return ReqRootCa_Reply(ex, certId, s, e); },
            {IDS_ROOT_CA_NOT_SENT, IDS_ROOT_CA_UNVERIFIED});
    } else if (dlg->m_nProfileKind == kCv) {
        // The CV names are plain texts of the dialog, so nothing has to be lent here.
        done = Exchanged(
            [&](Exchange& ex) {
                return ReqCVCRootCa_Send(ctx.doc, caId, dlg->m_nHsm, key, dlg->m_strKeyFrom, dlg->m_strKeyTo,
                                         dlg->m_strCertFrom, dlg->m_strCertTo, dlg->m_strCvcCountry, dlg->m_strCvcMnemonic,
                                         dlg->m_strCvcSequence, dlg->m_strCvcHolder, dlg->m_strCvcType, ex);
            },
            [&](const Exchange& ex, bool& s, QString& e) { return ReqCVCRootCa_Reply(ex, certId, s, e); },
            {IDS_CVC_ROOT_CA_NOT_SENT, IDS_CVC_ROOT_CA_UNVERIFIED});
    } else {
        return;
    }
    // True after a verified reply, from which the reader has taken certId, the number shown in the
    // message.
    if (done)
        AfxMessageBox(FormatRes(dlg->m_nProfileKind == kX509 ? IDS_ROOT_CA_DONE : IDS_CVC_ROOT_CA_DONE, certId),
                      MB_OK | MB_ICONINFORMATION);
}

// The reply brings a certificate request instead of a certificate id. It goes straight to a file,
// and ImportForRequest later brings in the certificate made from it.
void SubCaRequest(ListCommandContext& ctx)
{
    StatusReset reset;
    int32_t caId = 0, format = 0;
    const auto dlg = RunCaDialog(ctx, false, caId, format);
    if (!dlg)
        return;
    // The format picks the sender below, while the profile's kind decided which fields the dialog
    // checked, so they have to agree. With format 1 and a CV profile, OnOK would have skipped the
    // identity's conversion, and an empty subject would be sent.
    if (format != dlg->m_nProfileKind) {
        AfxMessageBox(IDS_CA_PROFILE_FORMAT_WRONG, MB_OK | MB_ICONERROR);
        return;
    }
    QByteArray keyId;
    const char* key = KeyIdOf(*dlg, keyId);
    if (format == kX509) {
        Lent<typeval_t, vocabulary::TypeValPtr> subject(dlg->Identity().m_subject);
        // A sub-CA request carries the alternative names beside the subject; the self-certificate
        // above sends the subject alone.
        Lent<gname_t, vocabulary::GnamePtr> names(dlg->Identity().m_altNames);
        Cp10req request;
        if (Exchanged(
                [&](Exchange& ex) {
                    return ReqSubCaBegin_Send(ctx.doc, caId, dlg->m_nHsm, key, dlg->m_nHash, subject.raw, names.raw, ex);
                },
                [&](const Exchange& ex, bool& s, QString& e) { return ReqSubCaBegin_Reply(ex, request, s, e); },
                {IDS_SUB_CA_NOT_SENT, IDS_SUB_CA_UNVERIFIED}))
            SaveP10(request, QStringLiteral("ca_p10_%1").arg(caId), IDS_SUB_CA_P10_SAVING, &ctx.view);
    } else {
        // One argument serves both CV types: the holder for cwa14890, the country code for the
        // others.
        const bool cwa = dlg->m_strCvcType == QLatin1String("cwa14890");
        CVCreq request;
        if (Exchanged(
                [&](Exchange& ex) {
                    return ReqCVCSubCaBegin_Send(ctx.doc, caId, dlg->m_nHsm, key, dlg->m_nHash,
                                                 cwa ? dlg->m_strCvcHolder : dlg->m_strCvcCountry, dlg->m_strCvcMnemonic,
                                                 dlg->m_strCvcSequence, ex);
                },
                [&](const Exchange& ex, bool& s, QString& e) { return ReqCVCSubCaBegin_Reply(ex, request, s, e); },
                {IDS_CVC_SUB_CA_NOT_SENT, IDS_CVC_SUB_CA_UNVERIFIED}))
            SaveCvRequest(request, QStringLiteral("ca_cvcReq_%1").arg(caId), &ctx.view);
    }
}

// Completes what SubCaRequest began. The file and the end of the key's validity are sent without a
// module or key identifier, unlike in ImportWithKey.
void ImportForRequest(ListCommandContext& ctx)
{
    StatusReset reset;
    const auto choice = ChooseImport(ctx);
    if (!choice)
        return;
    const auto [caId, format, path] = *choice;
    CDlgReqImpSubCaCert dlg(format, path, &ctx.view);
    if (dlg.DoModal() == QDialog::Rejected || !DatesPrepared(dlg.PrepareDates()))
        return;
    const QByteArray file = Path8(path);
    int32_t certId = 0;
    // One flag picks the sender, the reader and the messages, so that the three cannot come from
    // different formats.
    const bool cv = format == kCv;
    const bool done = Exchanged(
        [&](Exchange& ex) {
            return cv ? ReqCVCSubCaEnd_Send(ctx.doc, caId, dlg.m_strKeyTo, file.constData(), ex)
                      : ReqSubCaEnd_Send(ctx.doc, caId, dlg.m_strKeyTo, file.constData(), ex);
        },
        [&](const Exchange& ex, bool& s, QString& e) {
            return cv ? ReqCVCSubCaEnd_Reply(ex, certId, s, e) : ReqSubCaEnd_Reply(ex, certId, s, e);
        },
        cv ? Texts{IDS_CVC_SUB_CA_IMPORT_REJECTED, IDS_CVC_SUB_CA_IMPORT_UNVERIFIED}
           : Texts{IDS_SUB_CA_IMPORT_REJECTED, IDS_SUB_CA_IMPORT_UNVERIFIED});
    if (done)
        AfxMessageBox(FormatRes(cv ? IDS_CVC_SUB_CA_IMPORT_DONE : IDS_SUB_CA_IMPORT_DONE, certId),
                      MB_OK | MB_ICONINFORMATION);
}

// Imports a certificate whose key is named by the operator, so the module, the key identifier and
// both ends of the key's validity go along with the file.
void ImportWithKey(ListCommandContext& ctx)
{
    StatusReset reset;
    const auto choice = ChooseImport(ctx);
    if (!choice)
        return;
    const auto [caId, format, path] = *choice;
    CDlgReqImpCaCert dlg(format, &ctx.doc, path, &ctx.view);
    if (dlg.DoModal() == QDialog::Rejected || !DatesPrepared(dlg.PrepareDates()))
        return;
    // Named variables, because the sender gets bare pointers into them. The key identifier is sent
    // as UTF-8 and is not empty, since the dialog refuses to close without one.
    const QByteArray file = Path8(path), keyId = dlg.m_strKeyId.toUtf8();
    int32_t certId = 0;
    const bool cv = format == kCv;
    const bool done = Exchanged(
        [&](Exchange& ex) {
            return cv ? ReqCVCaImport_Send(ctx.doc, caId, dlg.m_nHsm, keyId.constData(), dlg.m_strKeyFrom,
                                           dlg.m_strKeyTo, file.constData(), ex)
                      : ReqCaImport_Send(ctx.doc, caId, dlg.m_nHsm, keyId.constData(), dlg.m_strKeyFrom,
                                         dlg.m_strKeyTo, file.constData(), ex);
        },
        [&](const Exchange& ex, bool& s, QString& e) {
            return cv ? ReqCVCaImport_Reply(ex, certId, s, e) : ReqCaImport_Reply(ex, certId, s, e);
        },
        cv ? Texts{IDS_CVC_CA_IMPORT_REJECTED, IDS_CVC_CA_IMPORT_UNVERIFIED}
           : Texts{IDS_CA_IMPORT_REJECTED, IDS_CA_IMPORT_UNVERIFIED});
    if (done)
        AfxMessageBox(FormatRes(cv ? IDS_CVC_CA_IMPORT_DONE : IDS_CA_IMPORT_DONE, certId), MB_OK | MB_ICONINFORMATION);
}

void RecertifyRoot(ListCommandContext& ctx)
{
    const int32_t certId = SelectedId(ctx);
    if (!certId)
        return;
    StatusReset reset;
    CDlgReqRecertRootCA dlg(&ctx.view);
    if (dlg.DoModal() != QDialog::Accepted || !DatesPrepared(dlg.PrepareDates()))
        return;
    // Looked up after the dialog, so a cancelled command does not ask for it. The request names
    // the certificate by both its id and this hash.
    const QByteArray hash = CaCertHash(ctx.doc, certId);
    if (hash.isEmpty())
        return;
    // The number of the new certificate from the reply; certId stays that of the one being
    // recertified.
    int32_t newId = 0;
    if (Exchanged(
            [&](Exchange& ex) {
                return ReqRecertifyRootCa_Send(ctx.doc, certId, hash.constData(), dlg.m_strKeyFrom, dlg.m_strKeyTo,
                                               dlg.m_strCertFrom, dlg.m_strCertTo, ex);
            },
            [&](const Exchange& ex, bool& s, QString& e) { return ReqRecertifyRootCa_Reply(ex, newId, s, e); },
            {IDS_ROOT_RECERT_NOT_SENT, IDS_ROOT_RECERT_UNVERIFIED}))
        AfxMessageBox(FormatRes(IDS_ROOT_RECERT_DONE, newId), MB_OK | MB_ICONINFORMATION);
}

// A PKCS#10 request of the CA certificate's key, saved under the name.
void RecertifySub(ListCommandContext& ctx, int32_t certId, int32_t hashAlgorithm, const QString& name)
{
    // Shared by RecertifySubCa and RequestWithCurrentKey, which clear the status bar themselves.
    // This hash identifies the certificate and has nothing to do with hashAlgorithm, the
    // operator's choice for the new request.
    const QByteArray hash = CaCertHash(ctx.doc, certId);
    if (hash.isEmpty())
        return;
    Cp10req request;
    if (Exchanged(
            [&](Exchange& ex) { return ReqRecertifySubCa_Send(ctx.doc, certId, hash.constData(), hashAlgorithm, ex); },
            [&](const Exchange& ex, bool& s, QString& e) { return ReqRecertifySubCa_Reply(ex, request, s, e); },
            {IDS_SUB_RECERT_NOT_SENT, IDS_SUB_RECERT_UNVERIFIED}))
        SaveP10(request, name, IDS_P10_SAVING, &ctx.view);
}

// Sends the same request as RequestWithCurrentKey but asks through another dialog and proposes
// another file name: for certificate 57 it is ca_recert_57 here and cacert_p10_57 there.
void RecertifySubCa(ListCommandContext& ctx)
{
    const int32_t certId = SelectedId(ctx);
    if (!certId)
        return;
    StatusReset reset;
    CDlgReqRecertSubCA dlg(&ctx.view);
    if (dlg.DoModal() == QDialog::Accepted)
        RecertifySub(ctx, certId, dlg.m_nHash, QStringLiteral("ca_recert_%1").arg(certId));
}

void RequestWithCurrentKey(ListCommandContext& ctx)
{
    const int32_t certId = SelectedId(ctx);
    if (!certId)
        return;
    StatusReset reset;
    CDlgReqSubcaRecert dlg(&ctx.view);
    // The dialog also asks for a moment, so unlike in RecertifySubCa its conversion has to succeed
    // before the request is sent.
    if (dlg.DoModal() == QDialog::Rejected || !DatesPrepared(dlg.PrepareDates()))
        return;
    RecertifySub(ctx, certId, dlg.m_nHash, QStringLiteral("cacert_p10_%1").arg(certId));
}

void CrossRequest(ListCommandContext& ctx)
{
    const int32_t certId = SelectedId(ctx);
    if (!certId)
        return;
    StatusReset reset;
    // Comes before the dialog here: without the hash nothing could be sent, and the operator is
    // spared filling in the form.
    const QByteArray hash = CaCertHash(ctx.doc, certId);
    if (hash.isEmpty())
        return;
    CDlgReqCrossCa dlg(&ctx.doc, &ctx.view);
    if (dlg.DoModal() == QDialog::Rejected)
        return;
    // The subject leaves the dialog here and is freed when the handler ends, after the request has
    // been saved.
    Lent<typeval_t, vocabulary::TypeValPtr> subject(dlg.Identity().m_subject);
    Cp10req request;
    if (Exchanged(
            [&](Exchange& ex) {
                return ReqCrossCertifyCa_Send(ctx.doc, certId, hash.constData(), dlg.m_nProfile, dlg.m_nHash,
                                              subject.raw, ex);
            },
            [&](const Exchange& ex, bool& s, QString& e) { return ReqCrossCertifyCa_Reply(ex, request, s, e); },
            {IDS_CROSS_NOT_SENT, IDS_CROSS_UNVERIFIED}))
        SaveP10(request, QStringLiteral("cacert_p10_%1").arg(certId), IDS_P10_SAVING, &ctx.view);
}

// Sends at once, without a dialog of its own. The reply brings no new number, so the message shows
// the id of the selected certificate.
void CancelSuspension(ListCommandContext& ctx)
{
    const int32_t certId = SelectedId(ctx);
    if (!certId)
        return;
    StatusReset reset;
    const QByteArray hash = CaCertHash(ctx.doc, certId);
    if (hash.isEmpty())
        return;
    if (Exchanged([&](Exchange& ex) { return ReqCancelCaRevocation_Send(ctx.doc, certId, hash.constData(), ex); },
                  [&](const Exchange& ex, bool& s, QString& e) { return ReqCancelCaRevocation_Reply(ex, s, e); },
                  {IDS_CA_CANCEL_SUSPENSION_REJECTED, IDS_CA_CANCEL_SUSPENSION_UNVERIFIED}))
        AfxMessageBox(FormatRes(IDS_CA_CANCEL_SUSPENSION_ACCEPTED, certId), MB_OK | MB_ICONINFORMATION);
}

} // namespace

// Has to run before the first of these commands is raised, since the handlers are local to this
// file and are reached through their registered ids. RecertifySub is missing here because it is a
// helper of two of them.
void RegisterCaCeremonyCommands()
{
    using lists::RegisterListCommandHandler;
    RegisterListCommandHandler(kSelfCertificate, SelfCertificate);
    RegisterListCommandHandler(kSubCaRequest, SubCaRequest);
    RegisterListCommandHandler(kImportForRequest, ImportForRequest);
    RegisterListCommandHandler(kImportWithKey, ImportWithKey);
    RegisterListCommandHandler(kRecertRoot, RecertifyRoot);
    RegisterListCommandHandler(kRecertSub, RecertifySubCa);
    RegisterListCommandHandler(kRequestCurrentKey, RequestWithCurrentKey);
    RegisterListCommandHandler(kCrossRequest, CrossRequest);
    RegisterListCommandHandler(kCancelSuspension, CancelSuspension);
}

} // namespace requests
