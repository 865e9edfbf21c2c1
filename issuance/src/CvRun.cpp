/*
 * Obtains a CV certificate from the CA and writes it to files. The three issuing functions differ
 * in where the key comes from: the input file, a key object of the caller, or a pair made by the
 * CA. They meet in Guarded, which turns exceptions into a result code, and Issue, which gets the
 * key, builds and signs the request, sends it and checks the key in the reply. Abort is asked
 * about between these steps, before the request is sent.
 */
#include "issuance/CvRun.h"
#include "RequestKeys.h"
#include "RunLineStates.h"

#include "issuance/DlgPersInfoFrame.h"
#include "issuance/KeyCertRun.h"

#include "core/CaRequest.h"
#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypDask.h"
#include "core/KypKey.h"
#include "core/ResString.h"
#include "core/StrReplacer.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/KypPtr.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/pkey.h"
#include "pexo/pexo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace issuance {

namespace {

// The library's free function takes the address of the pointer, so unique_ptr needs this adapter.
struct KeyFree {
    void operator()(pkey_t* k) const { pkey_free(&k); }
};
using KeyPtr = std::unique_ptr<pkey_t, KeyFree>;
using EvpPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// A key object of the key's public part alone.
KeyPtr PublicCopy(const pkey_t* key)
{
    // The public part is written to a buffer and parsed back as DER, so the copy has no private
    // part even when the source holds one. A null key or a failure at one of the steps gives null.
    std::unique_ptr<buffer_t, void (*)(buffer_t*)> buf(buffer_new(), [](buffer_t* b) { buffer_free(&b); });
    pkey_t* copy = nullptr;
    if (!key || !buf || pkey_write_pubkey_buf(key, buf.get()) != 0 ||
        pkey_new_mem(&copy, KYP_FORMAT_DER, buffer_data(buf.get()), buffer_size(buf.get())) != 0)
        return nullptr;
    return KeyPtr(copy);
}

// The public key of the input by its source kind; *code the last library
// result (-1 when nothing was read).
KeyPtr ReadPublicKey(const P10RunOptions& o, int* code)
{
    const QByteArray path = QFile::encodeName(o.inputPath);
    pkey_t* raw = nullptr;
    *code = kNoKey;
    switch (o.sourceKind) {
    case 1: {
        // The code of the second call replaces that of the first, so *code names the step that
        // failed. The key is taken out before the request is freed.
        cvreq_t* req = nullptr;
        *code = cvreq_new_file(&req, path.constData());
        if (*code == 0)
            *code = cvreq_get_key(req, &raw);
        cvreq_free(&req);
        break;
    }
    case 2:
        // The file does not say what it holds, so the types are tried in turn, PEM before DER for
        // each: RSA PEM, RSA DER, DSA PEM and so on. The first success ends the search; if all six
        // fail, *code is that of the last, EC in DER.
        for (int kind : {KYP_KEY_RSA, KYP_KEY_DSA, KYP_KEY_EC}) {
            for (int format : {KYP_FORMAT_PEM, KYP_FORMAT_DER}) {
                *code = pkey_read_file(&raw, kind, format, path.constData());
                if (*code == 0)
                    return KeyPtr(raw);
                // Whatever a failed attempt left behind is released before raw is used again.
                pkey_free(&raw);
            }
        }
        break;
    case 3: {
        cvcert_t* cert = nullptr;
        *code = cvcert_new_file(&cert, path.constData());
        if (*code == 0)
            *code = cvcert_get_key(cert, &raw);
        cvcert_free(&cert);
        break;
    }
    default: break;
    }
    if (*code != 0) {
        pkey_free(&raw);
        return nullptr;
    }
    return KeyPtr(raw);
}

// The CV certificate's public key as OpenSSL's; null when it has none.
EvpPtr CertKey(const CVCert& cert)
{
    // A certificate without a handle is treated like one whose key cannot be read: both give null,
    // which CarriesKey counts as no match.
    pkey_t* raw = nullptr;
    if (!cert.GetHandle() || cvcert_get_key(cert.GetHandle(), &raw) != 0) {
        pkey_free(&raw);
        return {nullptr, EVP_PKEY_free};
    }
    // Owns the library's key until AsEvp has made the OpenSSL one, then frees it on return.
    const KeyPtr held(raw);
    return AsEvp(held.get());
}

// Whether the CV certificate carries the key.
bool CarriesKey(const CVCert& cert, const EVP_PKEY* key)
{
    // EVP_PKEY_eq gives 1 for equal keys, but 0 or a negative value for different or incomparable
    // ones, hence the exact comparison with 1.
    const EvpPtr evp = CertKey(cert);
    return key && evp && EVP_PKEY_eq(evp.get(), key) == 1;
}

// caPair: the CA makes the key pair, which comes back into it.
int Issue(bool fromRequest, const pkey_t* givenKey, Cpkey* caPair, const P10RunOptions& o,
          vocabulary::IdReqInterface* builder, CTokenPersParams& p, CRovDoc& doc, CVCert& cert)
{
    if (p.CheckAbort())
        return kRunAborted;
    // request holds a parsed input request, publicKey is what a newly built request will carry,
    // and requestKey is the OpenSSL form kept for checking the reply. With a CA-made pair all
    // three stay empty.
    CVCreq request;
    KeyPtr publicKey;
    EvpPtr requestKey(nullptr, EVP_PKEY_free);
    if (givenKey) {
        publicKey = PublicCopy(givenKey);
        requestKey = AsEvp(givenKey);
        if (!publicKey || !requestKey) {
            p.Report(kFailure, FormatRes(IDS_CV_KEY_NOT_READ, uint32_t(kNoKey)));
            return kNoKey;
        }
    } else if (caPair) {
        // Nothing to read: the CA makes the key.
    } else if (fromRequest) {
        p.Report(kRunning, GetResString(IDS_CV_READING_REQUEST));
        if (p.CheckAbort())
            return kRunAborted;
        const int rc = cvreq_new_file(request.GetHandleRef(), QFile::encodeName(o.inputPath).constData());
        pkey_t* raw = nullptr;
        // The request must both parse and yield its key. If parsing failed, its own code is
        // reported and returned; if the key alone is lacking, kNoKey stands in for it.
        if (rc != 0 || cvreq_get_key(request.GetHandle(), &raw) != 0) {
            pkey_free(&raw);
            p.Report(kFailure, FormatRes(IDS_CV_REQUEST_NOT_READ, uint32_t(rc != 0 ? rc : kNoKey)));
            return rc != 0 ? rc : kNoKey;
        }
        const KeyPtr key(raw);
        requestKey = AsEvp(key.get());
    } else {
        p.Report(kRunning, GetResString(IDS_CV_READING_PUBKEY));
        if (p.CheckAbort())
            return kRunAborted;
        int code = kNoKey;
        publicKey = ReadPublicKey(o, &code);
        // For a request file a real library error is reported as an unreadable request and its
        // code returned. Other failures fall through to the test below and end as kNoKey.
        if (o.sourceKind == 1 && code != 0 && code != kNoKey) {
            p.Report(kFailure, FormatRes(IDS_CV_REQUEST_NOT_READ, uint32_t(code)));
            return code;
        }
        requestKey = AsEvp(publicKey.get());
        if (!requestKey) {
            // A key that was read but could not be converted is reported as kNoKey, since code is
            // 0 then; otherwise the line shows the library's code.
            p.Report(kFailure, FormatRes(IDS_CV_KEY_NOT_READ, uint32_t(publicKey ? kNoKey : code)));
            return kNoKey;
        }
    }
    // Catches an input request whose key was read but has no OpenSSL form. Without that key the
    // certificate in the reply could not be compared.
    if (!requestKey && !caPair) {
        p.Report(kFailure, FormatRes(IDS_CV_KEY_NOT_READ, uint32_t(kNoKey)));
        return kNoKey;
    }
    if (p.CheckAbort())
        return kRunAborted;

    // The request links to these; they go after it.
    Cpkey key;
    Cdistname subject;
    Cextensions extensions;
    // Locals are destroyed in reverse order, so r goes first, before the key, subject and
    // extensions it refers to. Declaring it above them would turn that round.
    Cdask_req r;
    r.dask_req_new(DASK_REQ_CREATE_CERT);
    // An input request is passed on as it stands, and the builder's subject and extensions are not
    // used. In the other cases the request is put together here from a key and the builder's data.
    if (fromRequest && !givenKey && !caPair) {
        r.dask_req_set_cvc_request(request);
    } else {
        if (caPair) {
            p.Report(kRunning, GetResString(IDS_REQUEST_CA_KEYS));
            AskForCaKey(r, doc);
        } else {
            *key.GetHandleRef() = publicKey.release();
            // key has taken over the handle released by publicKey, so it stays alive as long as r
            // uses it.
            r.dask_req_set_pubkey(key);
        }
        if (builder) {
            vocabulary::DistnamePtr name;
            vocabulary::ExtensionsPtr list;
            if (const int rc = builder->BuildSubject(name, p.GetReport()); rc != 0)
                return rc;
            if (p.CheckAbort())
                return kRunAborted;
            if (const int rc = BuildRunExtensions(*builder, list, p.GetReport(), IDS_RUN_SDA_NOT_ADDED, false); rc != 0)
                return rc;
            *subject.GetHandleRef() = name.release();
            *extensions.GetHandleRef() = list.release();
            // An empty subject is left out of the request, except for profile kind 2, where it is
            // set even when empty.
            if (subject.IsSet() || builder->m_iProfileKind == 2)
                r.dask_req_set_subject(subject);
            r.dask_req_set_extensions(extensions);
        }
    }
    if (p.CheckAbort())
        return kRunAborted;
    carequest::Bytes sent;
    if (const int rc = SignCreateCert(r, o, p, doc, sent))
        return rc;

    if (p.CheckAbort())
        return kRunAborted;
    const CreateCertTexts texts{.requestName = IDS_CV_REQUEST_NAME,
                                .caseRejected = IDS_CV_CASE_REJECTED,
                                .casePending = IDS_CV_CASE_PENDING,
                                .certIssued = IDS_CV_CERT_ISSUED,
                                .refused = IDS_CV_REJECTED,
                                .sending = IDS_CV_SENDING,
                                .requestFailed = IDS_CV_REQUEST_FAILED,
                                .requestDone = IDS_CV_REQUEST_DONE,
                                .noCertPending = IDS_CV_NO_CERT_PENDING,
                                .reading = IDS_CV_READING_REPLY,
                                .wrongType = IDS_CV_WRONG_P7_TYPE,
                                .taking = IDS_CV_TAKING_CERT,
                                .wrongTypeLine = IDS_CV_WRONG_P7_TYPE_LINE};
    // Kept outside the callback, which can answer only yes or no, so that the exact code of
    // TakeCaKey is still there afterwards.
    int keyResult = 0;
    // cert is filled before its key is compared, so a certificate found in it does not prove that
    // the keys matched; the result code has to be checked.
    const int result = SendCreateCertRequest(p, doc, sent, texts, [&](Cdask_res& res) {
        cert.dask_res_get_cvc_cert(res);
        if (caPair) {
            const EvpPtr certKey = CertKey(cert);
            keyResult = TakeCaKey(doc, res, certKey.get(), *caPair, [&](const QString& text, bool withTime) {
                p.Report(kFailure, text, false, withTime);
            });
            return keyResult == 0;
        }
        // The certificate must carry the key that was sent.
        if (CarriesKey(cert, requestKey.get()))
            return true;
        p.Report(kFailure, FormatRes(IDS_RUN_REPLY_NOT_MATCHING, o.inputPath));
        return false;
    });
    // The key error is the more exact of the two: with 7 from TakeCaKey and another non-zero
    // result from sending, 7 is returned. A result of 0 is returned unchanged.
    return result != 0 && keyResult != 0 ? keyResult : result;
}

int Guarded(bool fromRequest, const pkey_t* givenKey, Cpkey* caPair, const P10RunOptions& o,
            vocabulary::IdReqInterface* builder, CTokenPersParams& p, CRovDoc& doc, CVCert& cert)
{
    try {
        return Issue(fromRequest, givenKey, caPair, o, builder, p, doc, cert);
    } catch (const std::exception& e) {
        p.Report(kFailure, FormatRes(IDS_RUN_EXCEPTION, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        p.Report(kFailure, FormatRes(IDS_RUN_EXCEPTION, QStringLiteral("?")));
    }
    // Drops a certificate number that may have been set before the exception, so the failed run
    // does not keep it.
    p.certId = 0;
    return carequest::kException;
}

} // namespace

int IssueCVCertificate(bool fromRequest, const P10RunOptions& options, vocabulary::IdReqInterface* builder,
                       CTokenPersParams& params, CRovDoc& doc, CVCert& cert)
{
    return Guarded(fromRequest, nullptr, nullptr, options, builder, params, doc, cert);
}

int IssueCVCertificateForKey(const pkey_t* publicKey, const P10RunOptions& options,
                             vocabulary::IdReqInterface* builder, CTokenPersParams& params, CRovDoc& doc,
                             CVCert& cert)
{
    // Tested here because a null key passed to Guarded would select the branch that reads the
    // input file.
    if (!publicKey) {
        params.Report(kFailure, FormatRes(IDS_CV_KEY_NOT_READ, uint32_t(kNoKey)));
        return kNoKey;
    }
    return Guarded(false, publicKey, nullptr, options, builder, params, doc, cert);
}

int IssueCVCertificateWithCaKey(Cpkey& key, const P10RunOptions& options, vocabulary::IdReqInterface* builder,
                                CTokenPersParams& params, CRovDoc& doc, CVCert& cert)
{
    return Guarded(false, nullptr, &key, options, builder, params, doc, cert);
}

bool SaveCVCertificate(const P10RunOptions& options, const CTokenPersParams& params, const CVCert& cert,
                       const QString& folder, const QString& name, const QString& baseFolder)
{
    bool all = true;
    for (const auto& [asked, ext] : {std::pair{options.savePem, options.pemExt}, std::pair{options.saveDer, options.derExt}}) {
        if (!asked)
            continue;
        // The writer stands to the left of && so that it runs even after an earlier failure: if
        // PEM fails, DER is still attempted and the result is false. With neither format asked
        // for, the result is true.
        all = WriteRunCertificate(params, folder, name, ext, baseFolder, DefaultNameFor::InvalidName,
                                  [&](const QString& path) {
                  // A missing certificate is answered with an error code, without calling the
                  // library on a null handle.
                  return cert.GetHandle() ? cvcert_write_file(cert.GetHandle(), QFile::encodeName(path).constData())
                                          : int(KYP_ERR_INVALID_ARG);
              }) && all;
    }
    return all;
}

} // namespace issuance
