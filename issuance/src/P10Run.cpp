/*
 * Requests a certificate from the server for a PKCS#10 request or a bare public key, and saves the
 * result. Issue reads the key, builds the request, has SignCreateCert sign it and SendCreateCert
 * send it; IssueP10Certificate wraps this so that exceptions become a result code.
 * CTokenPersParams carries the state: the send sets caseId and certId, and the outcome report and
 * file names rely on them. A return of 0 does not mean that a certificate exists, since a pending
 * case also gives 0; certId above 0 does.
 */
#include "issuance/P10Run.h"
#include "RequestKeys.h"
#include "RunLineStates.h"

#include "issuance/DlgPersInfoFrame.h"

#include "core/CaRequest.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypDask.h"
#include "core/KypKey.h"
#include "core/KypP7.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StatusText.h"
#include "core/StrReplacer.h"
#include "core/TextHelpers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/KypPtr.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/p10.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <memory>

namespace issuance {

namespace {

QByteArray Utc(const QString& text)
{
    return text.toLatin1();
}

// The public key of the request file (PEM or DER); null when it cannot be read.
std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> RequestKey(const QString& path)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> none(nullptr, EVP_PKEY_free);
    QByteArray bytes;
    if (ReadRegularFile(path, kMaxInputFileBytes, bytes) != RegularFileResult::Ok)
        return none;
    // The BIO only reads from bytes, so after a failed PEM attempt the DER attempt can start again
    // from the beginning of the same array.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())),
                                                  BIO_free);
    X509_REQ* req = PEM_read_bio_X509_REQ(bio.get(), nullptr, nullptr, nullptr);
    if (!req) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        req = d2i_X509_REQ(nullptr, &p, static_cast<long>(bytes.size()));
    }
    if (!req)
        return none;
    // X509_REQ_get_pubkey gives a reference of its own, so the key outlives the request freed
    // next.
    EVP_PKEY* key = X509_REQ_get_pubkey(req);
    X509_REQ_free(req);
    return {key, EVP_PKEY_free};
}

using PkeyPtr = std::unique_ptr<pkey_t, void (*)(pkey_t*)>;

// A null pointer that already has its deleter; a key is put in later with reset. The lambda is
// needed because pkey_free takes the address of the pointer.
PkeyPtr NoKey()
{
    return {nullptr, [](pkey_t* k) { pkey_free(&k); }};
}

// The public key of the input by its source kind; null when none was read.
// A request whose key cannot be taken gives the library's code in taken.
PkeyPtr ReadPublicKey(const P10RunOptions& o, int& taken)
{
    PkeyPtr key = NoKey();
    const QByteArray path = QFile::encodeName(o.inputPath);
    pkey_t* raw = nullptr;
    taken = 0;
    // 1 is a certificate request, 2 a public key file, 3 a certificate. Another kind gives null
    // with taken still 0.
    switch (o.sourceKind) {
    case 1: {
        p10req_t* req = nullptr;
        // PEM first, then DER. When PEM fails and DER works, the second call sets taken back to 0;
        // when both fail, taken keeps the DER code. Once a request is there, neither call nor
        // assignment happens again.
        for (int format : {KYP_FORMAT_PEM, KYP_FORMAT_DER})
            if (!req && (taken = p10req_new_file(&req, format, path.constData())) != 0)
                req = nullptr;
        // A failure here leaves its code in taken and the key null, so Issue can tell it from a
        // key that was simply not found.
        if (req && (taken = p10req_get_pubkey(req, &raw)) == 0)
            key.reset(raw);
        p10req_free(&req);
        break;
    }
    case 2:
        // The kind of key is not known beforehand, so each is tried as PEM, and whatever a failed
        // try left is released before the next. Failures are not put into taken; Issue then
        // reports that no key was read.
        for (int kind : {KYP_KEY_RSA, KYP_KEY_DSA, KYP_KEY_EC}) {
            if (pkey_read_file(&raw, kind, KYP_FORMAT_PEM, path.constData()) == 0) {
                key.reset(raw);
                break;
            }
            pkey_free(&raw);
        }
        break;
    case 3: {
        x509cert_t* cert = nullptr;
        for (int format : {KYP_FORMAT_PEM, KYP_FORMAT_DER})
            if (!cert && x509cert_new_file(&cert, format, path.constData()) != 0)
                cert = nullptr;
        if (cert && x509cert_get_pubkey(cert, &raw) == 0)
            key.reset(raw);
        x509cert_free(&cert);
        break;
    }
    default: break;
    }
    return key;
}

// Whether the certificate carries the key.
bool CarriesKey(const Cx509cert& cert, const EVP_PKEY* key)
{
    // The two keys belong to different libraries, so the certificate is passed to OpenSSL as DER
    // and compared there. Anything missing or unreadable counts as not carrying the key.
    std::unique_ptr<buffer_t, void (*)(buffer_t*)> buf(buffer_new(), [](buffer_t* b) { buffer_free(&b); });
    if (!key || !cert.GetHandle() || !buf || x509cert_write_buf(cert.GetHandle(), KYP_FORMAT_DER, buf.get()) != 0)
        return false;
    const auto* p = static_cast<const unsigned char*>(buffer_data(buf.get()));
    std::unique_ptr<X509, decltype(&X509_free)> x(d2i_X509(nullptr, &p, static_cast<long>(buffer_size(buf.get()))),
                                                  X509_free);
    // EVP_PKEY_eq also has negative results, for keys of different types for example, so the
    // comparison must be with 1. The key from X509_get0_pubkey stays with the certificate and is
    // not freed.
    return x && EVP_PKEY_eq(X509_get0_pubkey(x.get()), key) == 1;
}

// Returns 0 or the code of the first step that failed. requestKey is needed in both modes: it is
// what the issued certificate is compared with at the end.
int Issue(bool fromRequest, const P10RunOptions& o, vocabulary::IdReqInterface* builder, CTokenPersParams& p,
          CRovDoc& doc, Cx509cert& cert)
{
    p.Report(kRunning, GetResString(fromRequest ? IDS_RUN_READING_P10 : IDS_RUN_READING_PUBKEY));
    Cp10req request;
    PkeyPtr publicKey = NoKey();
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> requestKey(nullptr, EVP_PKEY_free);
    if (fromRequest) {
        // The file is read twice: by the key library for the object that goes into the request,
        // and by OpenSSL for the key to compare with.
        request.p10req_new_file(o.inputPath);
        requestKey = RequestKey(o.inputPath);
    } else {
        int taken = 0;
        publicKey = ReadPublicKey(o, taken);
        // A code in taken is reported as it is. A null key with taken 0 goes on to the general
        // message below and ends as kNoKey.
        if (taken != 0) {
            p.Report(kFailure, FormatRes(IDS_RUN_P10_KEY_NOT_TAKEN, static_cast<uint32_t>(taken)));
            return taken;
        }
        requestKey = AsEvp(publicKey.get());
    }
    if (!requestKey) {
        p.Report(kFailure, GetResString(IDS_RUN_KEY_NOT_READ));
        return kNoKey;
    }
    // An abort is looked for here and once more after signing. Past that point the request goes
    // out, and this function no longer asks.
    if (p.CheckAbort())
        return kRunAborted;

    // The request links to these; they go after it.
    Cpkey key;
    Cdistname subject;
    Cextensions extensions;
    Cdask_req r;
    r.dask_req_new(DASK_REQ_CREATE_CERT);
    if (fromRequest) {
        r.dask_req_set_cert_request(request);
    } else {
        *key.GetHandleRef() = publicKey.release();
        // Ownership has moved from publicKey to key, so publicKey is null from here on. requestKey
        // was made earlier and serves for the later comparison.
        r.dask_req_set_pubkey(key);
        // Subject and extensions are added only for a bare public key; a certificate request is
        // passed on without the builder. With no builder the server gets the key alone.
        if (builder) {
            vocabulary::DistnamePtr name;
            vocabulary::ExtensionsPtr list;
            if (const int rc = builder->BuildSubject(name, p.GetReport()); rc != 0)
                return rc;
            if (const int rc = BuildRunExtensions(*builder, list, p.GetReport(), IDS_RUN_SDA_NOT_ADDED); rc != 0)
                return rc;
            *subject.GetHandleRef() = name.release();
            *extensions.GetHandleRef() = list.release();
            // A builder may succeed without giving a subject; the field is then left out of the
            // request.
            if (subject.IsSet())
                r.dask_req_set_subject(subject);
            r.dask_req_set_extensions(extensions);
        }
    }
    // Kept beyond the sending: the reply is checked against these same bytes.
    carequest::Bytes sent;
    if (const int rc = SignCreateCert(r, o, p, doc, sent))
        return rc;
    if (p.CheckAbort())
        return kRunAborted;

    return SendCreateCert(p, doc, sent, requestKey.get(), o.inputPath, cert, IDS_RUN_P10_REJECTED);
}

} // namespace

// Each step adds to the same list, and the first code other than 0 ends the work. The list may
// then be partly filled, so a caller should drop it, as Issue does. The DER extensions come last
// and only on demand.
int BuildRunExtensions(vocabulary::IdReqInterface& builder, vocabulary::ExtensionsPtr& list, IReportSink* report,
                       uint32_t subdirNotAdded, bool derExtensions)
{
    if (const int rc = builder.BuildSubjectAltName(list, report); rc != 0)
        return rc;
    if (const int rc = builder.BuildSubjectDirAttrs(list, report, subdirNotAdded); rc != 0)
        return rc;
    if (const int rc = builder.BuildQcStatements(list, report); rc != 0)
        return rc;
    return derExtensions ? builder.AddDerExtensions(list, report) : 0;
}

// Fills in what both kinds of request share, then signs with the operator's certificate and key.
// Settings made after this call would not be in the signed bytes.
int SignCreateCert(Cdask_req& r, const P10RunOptions& o, CTokenPersParams& p, CRovDoc& doc,
                   std::vector<unsigned char>& sent)
{
    r.dask_req_set_client_id(p.clientId);
    r.dask_req_set_policy_id(o.policyId);
    // One given end is enough to set the period: with only keyTo filled, the start is passed as an
    // empty text. The arrays made by Utc live until the end of the statement, so the pointers hold
    // for the call but must not be stored in a variable.
    if (!o.keyFrom.isEmpty() || !o.keyTo.isEmpty())
        r.dask_req_set_key_validity_str(Utc(o.keyFrom).constData(), Utc(o.keyTo).constData());
    if (!o.certFrom.isEmpty() || !o.certTo.isEmpty())
        r.dask_req_set_cert_validity_str(Utc(o.certFrom).constData(), Utc(o.certTo).constData());
    r.dask_req_set_publish_accept(o.publish ? 1 : 0);
    // A request that cannot be signed is not sent.
    if (const int32_t rc = carequest::SignRequest(r, doc.GetOperatorCert(), doc.GetOperatorKey(), sent)) {
        p.Report(kFailure, FormatRes(IDS_FUNCTION_FAILED, QStringLiteral("SignRequest"), rc));
        return rc;
    }
    return 0;
}

// Sends the signed bytes and sorts the reply into four cases: unusable, rejected, pending or
// issued. Only for an issued certificate is take called, which fetches it and may refuse it. The
// first two cases return a code other than 0, a pending case returns 0 with certId 0, and an
// issued one returns 0 with certId above 0.
int SendCreateCertRequest(CTokenPersParams& p, CRovDoc& doc, const std::vector<unsigned char>& sent,
                          const CreateCertTexts& texts, const std::function<bool(Cdask_res&)>& take)
{
    // A text number of 0 means that the caller has none of its own, and the common text is used.
    const auto own = [](uint32_t id, uint32_t common) { return id != 0 ? id : common; };
    p.Report(kRunning, GetResString(own(texts.sending, IDS_RUN_SENDING)), false, false);
    const BrixHandles h = doc.GetHandles();
    CDynBuff reply;
    int length = 0, unused = 0;
    const int rc = brix_CreateCert(h.connection, h.userContext, h.sessionContext, 1, sent.data(),
                                   static_cast<int>(sent.size()), reply.GetDataRef(), &length, &unused);
    p.Report(rc == 0 ? kSuccess : kFailure,
             GetResString(rc == 0 ? IDS_RUN_REQUEST_ACCEPTED_LINE : IDS_RUN_REQUEST_REJECTED_LINE));
    SetStatusText(GetResString(rc == 0 ? IDS_REQUEST_ACCEPTED : IDS_REQUEST_REJECTED));
    SetStatusText(QStringLiteral(" "));
    // A failed call, or one without a reply, is a failure.
    if (rc != 0 || length <= 0 || !*reply.GetDataRef()) {
        // The call can return 0 and still bring no reply. That needs a code of its own, or the
        // caller would read the 0 as success.
        const int code = rc != 0 ? rc : carequest::kWrongReply;
        p.Report(kFailure, FormatRes(IDS_FUNCTION_FAILED, QStringLiteral("brix_CreateCert"), code), false, false);
        return code;
    }
    reply.SetSizeIfUnset(length);

    Cp7cinfo cinfo;
    Cdask_res res;
    bool seen = false;
    QString error;
    carequest::ReplyTexts replyTexts = carequest::kGenericReplyTexts;
    // Starts from the general texts and puts the caller's over them. refused and wrongTypeLine are
    // taken over as they are, even when 0; the other two keep the general text in that case.
    replyTexts.refused = texts.refused;
    replyTexts.reading = own(texts.reading, replyTexts.reading);
    replyTexts.wrongType = own(texts.wrongType, replyTexts.wrongType);
    replyTexts.wrongTypeLine = texts.wrongTypeLine;
    const int32_t checked =
        Request_CheckReply(reply.GetBytes(), static_cast<uint32_t>(length), cinfo, res, DASK_REQ_CREATE_CERT,
                           GetResString(texts.requestName), seen, error, {doc.GetSystemCert(), sent}, replyTexts);
    // seen separates two failures. Without it no case was read from the reply, so only the error
    // is reported and the ids are left alone. With it the server has answered with a rejection,
    // and the case number can still be shown below.
    if (checked != 0 && !seen) {
        p.Report(kFailure,
                 !error.isEmpty() ? error
                                  : FormatRes(IDS_FUNCTION_FAILED, QStringLiteral("Request_CheckReply"), checked),
                 false, false);
        return checked;
    }
    // The server's case number, when it gives one.
    int32_t caseId = 0;
    p.caseId = dask_res_get_request_id(res.GetHandle(), &caseId) == 0 ? caseId : 0;
    if (checked != 0) {
        // Clears the id that an earlier run may have left, so that a rejected case does not look
        // like an issued certificate.
        p.certId = 0;
        p.Report(kFailure, QString(error).remove(QLatin1Char('\n')));
        p.Report(kRunning, QString(), false, false);
        p.Report(kFailure, FormatRes(texts.caseRejected, p.caseId));
        p.Report(kFailure, GetResString(own(texts.requestFailed, IDS_RUN_REQUEST_FAILED)), true);
        p.Report(kRunning, QString(), false, false);
        return checked;
    }
    p.certId = res.dask_res_get_cert_id();
    if (p.certId > 0 && texts.taking != 0)
        SetStatusText(GetResString(texts.taking));
    // take is asked only when there is a certificate id. If it refuses, the id is cleared again,
    // because ReportRunOutcome and the file names go by it. take has to report its own reason;
    // nothing is added here.
    if (p.certId > 0 && !take(res)) {
        p.certId = 0;
        return carequest::kWrongReply;
    }
    p.Report(kRunning, QString(), false, false);
    // For case 34 without a certificate, the lines say that the case is pending and the result is
    // 0. Callers must therefore look at certId before they save anything.
    if (p.certId <= 0) {
        p.Report(kRunning, FormatRes(texts.casePending, p.caseId));
        p.Report(kSuccess, GetResString(own(texts.noCertPending, IDS_RUN_NO_CERT_PENDING)), true);
        return 0;
    }
    p.Report(kSuccess, FormatRes(texts.certIssued, p.certId, p.caseId));
    p.Report(kSuccess, GetResString(own(texts.requestDone, IDS_RUN_REQUEST_DONE)), true);
    p.Report(kRunning, QString(), false, false);
    return 0;
}

// Supplies the texts and the take step for SendCreateCertRequest. key is the public key the
// request was made for, and keySource is named in the message when the certificate carries another
// one.
int SendCreateCert(CTokenPersParams& p, CRovDoc& doc, const std::vector<unsigned char>& sent, const EVP_PKEY* key,
                   const QString& keySource, Cx509cert& cert, uint32_t refused)
{
    CreateCertTexts texts{IDS_RUN_P10_REQUEST_NAME, IDS_RUN_CASE_REJECTED, IDS_RUN_CASE_PENDING, IDS_RUN_CERT_ISSUED,
                          refused};
    texts.reading = IDS_RUN_READING_REPLY;
    texts.wrongType = IDS_RUN_WRONG_P7_TYPE;
    texts.wrongTypeLine = IDS_RUN_WRONG_P7_TYPE_LINE;
    texts.taking = IDS_RUN_TAKING_CERT;
    return SendCreateCertRequest(p, doc, sent, texts, [&](Cdask_res& res) {
        // The certificate is stored in cert before it is compared, so after a refusal cert may
        // hold one that does not belong to the key. Callers have to go by the result and certId.
        cert.dask_res_get_cert(res);
        if (CarriesKey(cert, key))
            return true;
        p.Report(kFailure, FormatRes(IDS_RUN_REPLY_NOT_MATCHING, keySource));
        return false;
    });
}

int IssueP10Certificate(bool fromRequest, const P10RunOptions& options, vocabulary::IdReqInterface* builder,
                        CTokenPersParams& params, CRovDoc& doc, Cx509cert& cert)
{
    try {
        return Issue(fromRequest, options, builder, params, doc, cert);
    } catch (const std::exception& e) {
        params.Report(kFailure, FormatRes(IDS_RUN_EXCEPTION, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        params.Report(kFailure, FormatRes(IDS_RUN_EXCEPTION, QStringLiteral("?")));
    }
    // Reached only after an exception. It may have come after the id was set, so the id is cleared
    // to keep the run from counting as issued.
    params.certId = 0;
    return carequest::kException;
}

// An error gives the error line, an issued certificate gives the success lines and the hint that
// the save is still to come. A pending case, with result 0 and certId 0, gets only the blank
// lines, as SendCreateCertRequest has already reported it.
void ReportRunOutcome(CTokenPersParams& p, int result)
{
    p.Report(kRunning, QString(), false, false);
    if (result != 0) {
        p.Report(kFailure, GetResString(p.texts->errors), true);
    } else if (p.certId > 0) {
        p.Report(kSuccess, GetResString(p.texts->succeeded), true);
        p.Report(kSuccess, QString(), false, false);
        p.Report(kSuccess, GetResString(p.texts->waitingForSave));
    }
    p.Report(kRunning, QString(), false, false);
}

// Call it after the issue: the numbers become text here, and a later change of caseId or certId
// does not reach the tags. The $(GUID) tag is not among them; ReplaceGuid handles that one for the
// single path.
void AddNameTags(CTokenPersParams& p, const vocabulary::IdReqInterface* builder)
{
    // Every value is cleaned when it goes into a path.
    p.nameTags.Add(QStringLiteral("$(CertPolicyName)"), p.policyName);
    p.nameTags.Add(QStringLiteral("$(CertPolicyID)"), QString::number(p.policyId));
    p.nameTags.Add(QStringLiteral("$(CaseID)"), QString::number(p.caseId));
    p.nameTags.Add(QStringLiteral("$(CertID)"), QString::number(p.certId));
    p.nameTags.Add(QStringLiteral("$(ClientID)"), QString::number(p.clientId));
    p.nameTags.Add(QStringLiteral("$(ClientDisplayName)"), p.clientName);
    // Without a builder its tags are simply missing. The subscriber's tags are added last.
    if (builder)
        builder->m_tags.ExportTo(p.nameTags);
    for (const auto& [tag, value] : p.subscriberTags)
        p.nameTags.Add(tag, value);
}

// Writes PEM, DER, both or neither. With nothing asked for, the result is true.
bool SaveP10Certificate(const P10RunOptions& options, const CTokenPersParams& params, const Cx509cert& cert,
                        const QString& folder, const QString& name, const QString& baseFolder)
{
    struct File {
        bool asked;
        // Refers to the strings in options, which outlive the loop; a temporary must not be put
        // here.
        const QString& ext;
        int format;
    };
    bool all = true;
    for (const File& f : {File{options.savePem, options.pemExt, KYP_FORMAT_PEM},
                          File{options.saveDer, options.derExt, KYP_FORMAT_DER}}) {
        // The write comes before "&& all", so the DER file is tried even when the PEM file failed.
        if (f.asked)
            all = WriteRunCertificate(params, folder, name, f.ext, baseFolder, DefaultNameFor::InvalidNameOrMissingFolder,
                                      [&](const QString& path) {
                      // WriteRunCertificate reads errno right after this callback, so nothing that
                      // could change it should follow the library call.
                      return x509cert_write_file(cert.GetHandle(), f.format, QFile::encodeName(path).constData());
                  }) && all;
    }
    return all;
}

// Tries the chosen name first and then, for certain errors, one default name in the base folder.
// The caller's write returns 0 or the library's code and may be called twice with different paths.
bool WriteRunCertificate(const CTokenPersParams& params, const QString& folder, const QString& name, const QString& ext,
                         const QString& baseFolder, DefaultNameFor retry,
                         const std::function<int(const QString& path)>& write)
{
    const RunTexts& texts = *params.texts;
    // The library's code and the system's error of one write (both 0 when
    // written); a file the operator keeps is not written over.
    const auto attempt = [&](const QString& path, RunFilePlace place) {
        // A path outside the allowed place is never opened. It is given EINVAL, so it counts below
        // as an invalid name and goes on to the default name.
        if (place == RunFilePlace::Outside)
            return std::pair{int(KYP_ERR_INVALID_ARG), EINVAL};
        // The library code is 0 because no write took place; EEXIST alone marks the failure. This
        // is why the first attempt is compared as a pair and not by its code only.
        if (place == RunFilePlace::Kept)
            return std::pair{0, EEXIST};
        // errno keeps its old value when nothing sets it, so it is cleared first. It is read only
        // after a failed write, as successful calls may change it too.
        errno = 0;
        const int code = write(path);
        return std::pair{code, code != 0 ? errno : 0};
    };
    const auto failed = [&](const QString& path, std::pair<int, int> error) {
        params.Report(kFailure, FormatRes(texts.certWriteFailed, QDir::toNativeSeparators(path),
                                          static_cast<unsigned>(error.first), error.second));
        QString text;
        // The second line appears only if the system error has a text.
        if (!SystemErrorText(text, error.second).isEmpty())
            params.Report(kFailure, text, false, false);
    };
    QString path;
    const RunFilePlace place = RunFilePath(params, folder, name + QLatin1Char('.') + ext, path);
    std::pair<int, int> error = attempt(path, place);
    if (error != std::pair{0, 0}) {
        failed(path, error);
        // The file the operator keeps is the run's file not saved.
        if (place == RunFilePlace::Kept)
            return false;
        const int why = error.second;
        // EINVAL and ENAMETOOLONG lead to the default name whatever retry says. ENOENT and ENOTDIR
        // do so only with InvalidNameOrMissingFolder, the choice SaveP10Certificate makes.
        const bool invalidName = why == EINVAL || why == ENAMETOOLONG;
        const bool missingFolder = why == ENOENT || why == ENOTDIR;
        if (!invalidName && !(missingFolder && retry == DefaultNameFor::InvalidNameOrMissingFolder))
            return true;
        params.Report(kRunning, GetResString(texts.defaultFile));
        // With certificate 12, case 34 and the extension pem this gives 12_34_$(GUID).pem in the
        // base folder, before the tag is filled in. The operator's own name plays no part, so
        // whatever made it invalid cannot come back.
        path = QStringLiteral("%1/%2_%3_$(GUID).%4").arg(baseFolder).arg(params.certId).arg(params.caseId).arg(ext);
        params.nameTags.ReplaceGuid(path);
        // Passed as Free because this path was not made by RunFilePath and has no place of its
        // own. The write is then always tried, so its code alone tells the result.
        error = attempt(path, RunFilePlace::Free);
        if (error.first != 0) {
            failed(path, error);
            return false;
        }
    }
    // path is the one that was really written, the chosen or the default one.
    params.Report(kSuccess, FormatRes(texts.certWritten, QDir::toNativeSeparators(path)));
    return true;
}

} // namespace issuance
