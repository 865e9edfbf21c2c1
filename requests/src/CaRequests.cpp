/*
 * Builds, signs and sends the requests for certificates, CRLs and CAs, and reads what the server
 * answers. Each operation is a pair: the _Send function fills the fields through the Send
 * template, and the _Reply function gives the same KindId to Read, which checks the answer and
 * extracts the result. The KindId picks a row of kKinds with the request type, the remote call and
 * the texts. An Exchange carries the signed bytes, the raw reply and the server certificate from
 * one half to the other, so a reply must be read from the Exchange of its own request before that
 * is used again. Functions return 0 for success, and both templates turn exceptions into codes.
 */
#include "requests/CaRequests.h"

#include "core/KypCert.h"
#include "core/KypDask.h"
#include "core/KypHolders.h"
#include "core/KypP7.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StatusText.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/ext.h"
#include "kyp/oid.h"
#include "gui/WaitCursor.h"

#include <QApplication>
#include <QFile>

#include <optional>

using requests::Exchange;

namespace {

// ---- The kinds ---------------------------------------------------------------

using Remote = int (*)(brixapi_t*, uint32_t, uint32_t, const void*, int, void**, int*);

// Decides how Send finishes once the remote call has returned. Quiet kinds show no verdict, so
// their callers have to act on the returned code.
enum class Ending {
    Quiet,     // a single blank on the status bar
    Reporting, // accepted or rejected on the status bar; the failure text in a box
};

// One row of kKinds. The rows are initialised by position, so a new field belongs at the end with
// a default; inserted earlier, it would shift the values of existing rows.
struct Kind {
    // Not unique to a row: the X.509 and CVC forms of an operation share a type and a remote call
    // and differ only in their texts. A kind can therefore not be found from its type.
    int32_t type;
    Remote remote;
    Ending ending;
    uint32_t sending;      // before the call
    uint32_t failure;      // message box of a refused call; 0 none
    uint32_t name;         // completes the rejection text of the reply check
    // Passed to SetSubject by the functions that build a subject; 0 for the kinds that send none.
    uint32_t subject = 0;  // while the subject is built
    uint32_t analysis = 0; // after the call (quiet kinds)
    // Switched off only for kRecertifySub.
    bool waitCursor = true;
    bool verifyingText = true; // the reader shows "verifying the reply" first
};

// The values are positions in kKinds, so an entry must be added, moved or removed in both places
// at once.
enum KindId {
    kCrl,
    kRevocation,
    kCancelRevocation,
    kRenewCert,
    kCrlPublish,
    kCertPublish,
    kAllCertPublish,
    kAllCertRevocation,
    kRenewAccountCert,
    kRootCa,
    kCvcRootCa,
    kSubCaBegin,
    kCvcSubCaBegin,
    kSubCaEnd,
    kCvcSubCaEnd,
    kCaImport,
    kCvcCaImport,
    kCrossCertify,
    kRecertifyRoot,
    kRecertifySub,
    kCaRevocation,
    kCancelCaRevocation,
};

constexpr Ending Q = Ending::Quiet;
constexpr Ending R = Ending::Reporting;

// Indexed by KindId.
const Kind kKinds[] = {
    {DASK_REQ_CREATE_CRL, brix_CreateCrl, Q, IDS_SENDING_CRL_REQUEST, 0, IDS_CRL_REQUEST_NAME},
    {DASK_REQ_REVOKE_CERT, brix_RevokeCert, R, IDS_SENDING_REVOCATION, IDS_REVOCATION_FAILED, IDS_REVOCATION_NAME, 0,
     0, true, false},
    {DASK_REQ_CANCEL_REVOCATION_CERT, brix_CancelRevocationCert, R, IDS_SENDING_CANCEL_REVOCATION,
     IDS_CANCEL_REVOCATION_FAILED, IDS_CANCEL_REVOCATION_NAME},
    {DASK_REQ_RENEW_CERT, brix_RenewCert, R, IDS_SENDING_RENEWAL, IDS_RENEWAL_FAILED, IDS_RENEWAL_NAME},
    {DASK_REQ_PUBLISH_CRL, brix_PublishCrl, R, IDS_SENDING_CRL_PUBLISH, IDS_CRL_PUBLISH_FAILED, IDS_CRL_PUBLISH_NAME},
    {DASK_REQ_PUBLISH_CERT, brix_PublishCert, R, IDS_SENDING_CERT_PUBLISH, IDS_CERT_PUBLISH_FAILED,
     IDS_CERT_PUBLISH_NAME},
    {DASK_REQ_PUBLISH_ALL_CERTS, brix_PublishAllCerts, R, IDS_SENDING_ALL_CERT_PUBLISH, IDS_ALL_CERT_PUBLISH_FAILED,
     IDS_ALL_CERT_PUBLISH_NAME},
    {DASK_REQ_REVOKE_ALL_CERTS, brix_RevokeAllCerts, R, IDS_SENDING_ALL_CERT_REVOCATION,
     IDS_ALL_CERT_REVOCATION_FAILED, IDS_ALL_CERT_REVOCATION_NAME},
    {DASK_REQ_RENEW_ACCOUNT_CERT, brix_RenewAccountCert, R, IDS_SENDING_ACCOUNT_RENEWAL, IDS_ACCOUNT_RENEWAL_FAILED,
     IDS_ACCOUNT_RENEWAL_NAME},
    {DASK_REQ_CREATE_ROOT_CA_CERT, brix_CreateRootCACert, Q, IDS_SENDING_ROOT_CA, 0, IDS_ROOT_CA_NAME,
     IDS_ROOT_CA_SUBJECT, IDS_ROOT_CA_ANALYSIS},
    {DASK_REQ_CREATE_ROOT_CA_CERT, brix_CreateRootCACert, Q, IDS_SENDING_CVC_ROOT_CA, 0, IDS_CVC_ROOT_CA_NAME,
     IDS_CVC_ROOT_CA_SUBJECT, IDS_CVC_ROOT_CA_ANALYSIS},
    {DASK_REQ_CREATE_SUB_CA_REQ, brix_CreateSubCAReq, Q, IDS_SENDING_SUB_CA, 0, IDS_SUB_CA_NAME, IDS_SUB_CA_SUBJECT},
    {DASK_REQ_CREATE_SUB_CA_REQ, brix_CreateSubCAReq, Q, IDS_SENDING_CVC_SUB_CA, 0, IDS_CVC_SUB_CA_NAME,
     IDS_CVC_SUB_CA_SUBJECT},
    {DASK_REQ_CA_CERT_IMPORT, brix_CACertImport, R, IDS_SENDING_SUB_CA_IMPORT, IDS_SUB_CA_IMPORT_FAILED,
     IDS_SUB_CA_IMPORT_NAME},
    {DASK_REQ_CA_CERT_IMPORT, brix_CACertImport, R, IDS_SENDING_CVC_SUB_CA_IMPORT, IDS_SUB_CA_IMPORT_FAILED,
     IDS_CVC_SUB_CA_IMPORT_NAME},
    {DASK_REQ_CERT_IMPORT, brix_CertImport, R, IDS_SENDING_CA_IMPORT, IDS_CA_IMPORT_FAILED, IDS_CA_IMPORT_NAME},
    {DASK_REQ_CERT_IMPORT, brix_CertImport, R, IDS_SENDING_CVC_CA_IMPORT, IDS_CA_IMPORT_FAILED,
     IDS_CVC_CA_IMPORT_NAME},
    {DASK_REQ_CROSS_CERTIFY_CA, brix_CrossCertifyCAReq, Q, IDS_SENDING_CROSS_CERT, 0, IDS_CROSS_CERT_NAME,
     IDS_CROSS_CERT_SUBJECT, IDS_CROSS_CERT_ANALYSIS},
    {DASK_REQ_RECERTIFY_ROOT_CA, brix_CreateRootCACert, Q, IDS_SENDING_ROOT_RECERT, 0, IDS_ROOT_RECERT_NAME, 0,
     IDS_ROOT_RECERT_ANALYSIS},
    {DASK_REQ_RECERTIFY_SUB_CA, brix_RecertifySubCAReq, R, IDS_SENDING_SUB_RECERT, 0, IDS_SUB_RECERT_NAME, 0, 0,
     false},
    {DASK_REQ_REVOKE_CA_CERT, brix_RevokeCACert, R, IDS_SENDING_CA_REVOCATION, IDS_CA_REVOCATION_FAILED,
     IDS_CA_REVOCATION_NAME},
    {DASK_REQ_CANCEL_REVOCATION_CA_CERT, brix_CancelRevocationCACert, R, IDS_SENDING_CA_CANCEL_REVOCATION,
     IDS_CA_CANCEL_REVOCATION_FAILED, IDS_CA_CANCEL_REVOCATION_NAME},
};
// Compares counts only: the last id is 21, so 22 rows are required. A forgotten row stops the
// build, but two swapped rows would pass and send the wrong request type.
static_assert(std::size(kKinds) == kCancelCaRevocation + 1);

// certificateHold among the X.509 CRL reason codes, the one reason that takes a hold code.
constexpr int32_t kReasonHold = 6;
// Start of a sub-CA certificate's key validity, whatever the caller shows.
constexpr const char* kOpenStart = "00000000000000Z";

void Status(uint32_t id)
{
    SetStatusText(GetResString(id));
}

using gui::WaitCursor;

// ---- Sending and reading -------------------------------------------------------

// Builds the request of the kind (fill sets its fields and returns 0, or a
// library code that ends the sender before anything is sent), signs, sends
// and ends as the kind does.
template <class Fill>
int Send(CRovDoc& doc, KindId id, Exchange& ex, Fill&& fill, bool silent = false)
{
    const Kind& kind = kKinds[id];
    // An Exchange may be used again, so the old reply and request go first. If building fails
    // below, no earlier reply is left to be taken for the new one.
    ex.reply.Free();
    ex.sent.clear();
    // Only the address is kept, so the certificate must still exist when the reply is read. It is
    // set before anything can fail, and Read takes a null here to mean that nothing was sent.
    ex.server = &doc.GetSystemCert();
    // Optional so that it can be ended before a message box opens; on the other paths it ends with
    // the function.
    std::optional<WaitCursor> wait;
    if (kind.waitCursor)
        wait.emplace();
    int result = 0;
    // The library wrappers and the fill may throw. Such a failure ends here with no reply kept
    // and, even for reporting kinds, with no verdict and no box.
    try {
        Cdask_req request;
        request.dask_req_new(kind.type);
        if (const int rc = fill(request); rc != 0)
            return rc;
        // The signed bytes stay in ex.sent after the call because the reply is later checked
        // against exactly these bytes.
        if (const int rc = carequest::SignRequest(request, doc.GetOperatorCert(), doc.GetOperatorKey(), ex.sent))
            return rc;
        Status(kind.sending);
        const BrixHandles h = doc.GetHandles();
        int length = 0;
        result = kind.remote(h.connection, h.userContext, h.sessionContext, ex.sent.data(),
                             static_cast<int>(ex.sent.size()), ex.reply.GetDataRef(), &length);
        // The call reports the length apart from the buffer, and Read needs both. A refused call
        // leaves no reply behind.
        if (result == 0)
            ex.reply.SetSizeIfUnset(length);
        else
            ex.reply.Free();
    } catch (...) {
        ex.reply.Free();
        return carequest::kException;
    }
    // Success and refusal look the same on the status bar here; only the return value tells them
    // apart.
    if (kind.ending == Ending::Quiet) {
        if (kind.analysis)
            Status(kind.analysis);
        SetStatusText(QStringLiteral(" "));
        return result;
    }
    Status(result == 0 ? IDS_REQUEST_ACCEPTED : IDS_REQUEST_REJECTED);
    // Ends the wait cursor first, so that it does not stay over the modal box.
    wait.reset();
    // A box needs a refusal, a text in the row and a caller that did not ask for silence.
    // kRecertifySub reports but has no text, so its refusal shows on the status bar only.
    if (result != 0 && kind.failure && !silent)
        AfxMessageBox(kind.failure, MB_OK | MB_ICONERROR);
    return result;
}

// Checks the reply against the request of the kind and hands the response
// to take.
template <class Take>
int Read(KindId id, const Exchange& ex, bool& seen, QString& error, Take&& take)
{
    const Kind& kind = kKinds[id];
    // Reset before the first possible return, so an early failure cannot leave a value from an
    // earlier reply.
    seen = false;
    // Its destructor clears the status bar on every way out, the returns inside the try block and
    // the handlers included.
    struct Idle {
        ~Idle() { SetStatusText(QString()); }
    } idle;
    try {
        if (kind.verifyingText)
            Status(IDS_VERIFYING_REPLY);
        // Without a server certificate there was no Send on this Exchange, and the check would
        // have nothing to verify against.
        if (!ex.server)
            return carequest::kWrongReply;
        Cp7cinfo cinfo;
        Cdask_res res;
        // The check receives the expected type, the certificate and the bytes that were sent, so
        // an answer is judged against this very request and not on its own.
        const int rc = Request_CheckReply(ex.reply.GetBytes(), static_cast<uint32_t>(ex.reply.GetSize()), cinfo, res,
                                          kind.type, GetResString(kind.name), seen, error, {*ex.server, ex.sent});
        if (rc != 0)
            return rc;
        // Reached only after the check returned 0. On a failed check the caller's output values
        // stay as they were.
        take(res);
        return 0;
    } catch (const RovAPIException& e) {
        // An exception may carry the code 0, which callers would read as success, so that case
        // becomes kException.
        return e.GetResultCode() ? e.GetResultCode() : carequest::kException;
    } catch (...) {
        return carequest::kException;
    }
}

// For operations whose answer carries no result to extract: the return code of the check is the
// whole outcome.
int ReadNothing(KindId id, const Exchange& ex, bool& seen, QString& error)
{
    return Read(id, ex, seen, error, [](Cdask_res&) {});
}

int ReadCertId(KindId id, const Exchange& ex, int32_t& certId, bool& seen, QString& error)
{
    return Read(id, ex, seen, error, [&](Cdask_res& res) { certId = res.dask_res_get_cert_id(); });
}

// With certificate id 0 the certificate is not fetched, yet the function still returns 0. Callers
// must therefore test certId before they use cert.
int ReadNewCert(KindId id, const Exchange& ex, int32_t& certId, Cx509cert& cert, bool& seen, QString& error)
{
    return Read(id, ex, seen, error, [&](Cdask_res& res) {
        certId = res.dask_res_get_cert_id();
        if (certId != 0)
            cert.dask_res_get_cert(res);
    });
}

// For the kinds answered with a certificate request instead of a finished certificate.
int ReadP10(KindId id, const Exchange& ex, Cp10req& request, bool& seen, QString& error)
{
    return Read(id, ex, seen, error, [&](Cdask_res& res) { request.dask_res_get_cert_request(res); });
}

// ---- Fields --------------------------------------------------------------------

uint32_t Length(const char* text)
{
    // qstrlen gives 0 for a null pointer, which SetHash relies on.
    return static_cast<uint32_t>(qstrlen(text));
}

// Sets the field in every case: a null hash goes in as an empty text of length 0, whereas
// SetAuthCode and SetKeyId leave their fields out.
void SetHash(Cdask_req& r, const char* hash)
{
    r.dask_req_set_sha256(hash ? hash : "", Length(hash));
}

// Null and empty both mean that no code was given, and the field is left out.
void SetAuthCode(Cdask_req& r, const char* code)
{
    if (code && *code)
        r.dask_req_set_auth_code(code, Length(code));
}

// Only null leaves the field out; an empty text is still set, unlike in SetAuthCode.
void SetKeyId(Cdask_req& r, const char* keyId)
{
    if (keyId)
        r.dask_req_set_key_id(keyId, Length(keyId));
}

// Invalidity date and justification when given, the reason, and the hold
// code with a suspension only.
void SetRevocation(Cdask_req& r, const char* date, int32_t reason, const char* justification, int32_t holdCode)
{
    if (date)
        r.dask_req_set_revocation_date_str(date);
    r.dask_req_set_reason_code(reason);
    if (justification)
        r.dask_req_set_revocation_descr(justification, Length(justification));
    // With reason 6 the hold code goes into the request; with reason 1, for example, the caller's
    // holdCode is ignored.
    if (reason == kReasonHold)
        r.dask_req_set_hold_code(holdCode);
}

// The setter is a member pointer so that key and certificate validity share one conversion. The
// Latin-1 temporaries live until the end of the call expression, long enough for the setter to
// read them.
void SetValidity(void (Cdask_req::*set)(const char*, const char*), Cdask_req& r, const QString& from,
                 const QString& to)
{
    (r.*set)(from.toLatin1().constData(), to.toLatin1().constData());
}

// rdn_free wants the address of a pointer while unique_ptr hands over the pointer itself; the
// by-value parameter supplies something to take the address of.
struct RdnFree {
    void operator()(rdn_t* rdn) const { rdn_free(&rdn); }
};

// One RDN per attribute in array order, each slot cleared once its RDN owns
// the attribute; 0 or the library's code.
int AddRdns(Cdistname& name, std::vector<typeval_t*>& attributes)
{
    // Iterates by reference so that clearing a slot reaches the caller's vector. If adding the
    // second of three attributes fails, slot 0 is already null while slots 1 and 2 still belong to
    // the caller.
    for (typeval_t*& attribute : attributes) {
        rdn_t* raw = nullptr;
        if (const int rc = rdn_new(&raw); rc != KYP_OK)
            return rc;
        // Frees the RDN, with an attribute it may already own, if a later step fails before the
        // name has taken it.
        std::unique_ptr<rdn_t, RdnFree> rdn(raw);
        if (const int rc = rdn_add_attr(raw, attribute); rc != KYP_OK)
            return rc;
        // The caller frees what is left in the vector, so a slot kept here would be freed twice.
        attribute = nullptr;
        if (const int rc = distname_add_rdn(name.GetHandle(), raw); rc != KYP_OK)
            return rc;
        // The name owns the RDN from here on. Releasing it before distname_add_rdn succeeded would
        // leak it on failure.
        rdn.release();
    }
    return 0;
}

// The subject of the attributes, set on the request (left out without any).
int SetSubject(Cdask_req& r, uint32_t statusId, std::vector<typeval_t*>& attributes)
{
    Cdistname name;
    if (const int rc = distname_new(name.GetHandleRef()); rc != KYP_OK)
        return rc;
    Status(statusId);
    if (const int rc = AddRdns(name, attributes); rc != 0)
        return rc;
    // Set only when every attribute went in, so the request never carries part of a subject.
    r.dask_req_set_subject(name);
    return 0;
}

// The subject of a CV certificate: one common name of the holder text.
int SetCvSubject(Cdask_req& r, uint32_t statusId, const QString& holder)
{
    // Kept in a named variable because the pointer and the size passed below both refer to it.
    const QByteArray bytes = holder.toUtf8();
    typeval_t* value = nullptr;
    const int rc = typeval_new_str(&value, oid_lname_to_id("commonName"), 12, bytes.constData(),
                                   static_cast<int>(bytes.size()));
    if (rc != KYP_OK)
        return rc;
    std::vector<typeval_t*> attributes{value};
    const int set = SetSubject(r, statusId, attributes);
    // Frees through the slot and not through value: the slot is null once an RDN owns the
    // attribute, while value would still point at it. If SetSubject failed earlier, the slot still
    // holds the attribute and it is freed here.
    typeval_free(&attributes[0]);
    return set;
}

// The subject alternative names as an extension of the request; none
// without names.
int SetAltNames(Cdask_req& r, std::vector<gname_t*>& names)
{
    if (names.empty())
        return 0;
    Cgnames list;
    if (const int rc = gnames_new(list.GetHandleRef()); rc != KYP_OK)
        return rc;
    for (gname_t*& n : names) {
        if (const int rc = gnames_add_name(list.GetHandle(), n); rc != KYP_OK)
            return rc;
        // Same ownership rule as in AddRdns: the list now owns the name, and the caller keeps only
        // the slots that are not null.
        n = nullptr;
    }
    Cbuffer value;
    value.Create();
    // An extension carries its value in encoded form, so the complete list is written to a buffer
    // first and then wrapped.
    if (const int rc = gnames_write_buf(list.GetHandle(), value.GetHandle()); rc != KYP_OK)
        return rc;
    Cextension extension;
    if (const int rc = extension_new_id(extension.GetHandleRef(), KYP_OID_SUBJECT_ALT_NAME, 0, value.GetHandle());
        rc != KYP_OK)
        return rc;
    Cextensions extensions;
    if (const int rc = extensions_new(extensions.GetHandleRef()); rc != KYP_OK)
        return rc;
    extensions.AddExt(extension);
    r.dask_req_set_extensions(extensions);
    return 0;
}

// Chooses the holder text by the profile kind. For tr03110 the parts are joined without
// separators, so "DE", "TEST" and "00001" give "DETEST00001"; for cwa14890 the holder is taken as
// it is. The comparison is case-sensitive, and another kind gives an empty text.
QString CvHolder(const QString& kind, const QString& country, const QString& mnemonic, const QString& sequence,
                 const QString& holder)
{
    if (kind == QLatin1String("tr03110"))
        return country + mnemonic + sequence;
    if (kind == QLatin1String("cwa14890"))
        return holder;
    return {};
}

} // namespace

// ---- Certificates, CRLs and publication --------------------------------------

int ReqCrl_Send(CRovDoc& doc, int32_t policyId, int32_t delta, Exchange& ex)
{
    // The fill runs inside Send before it returns, so capturing the parameters by reference is
    // sound here and in the functions below.
    return Send(doc, kCrl, ex, [&](Cdask_req& r) {
        r.dask_req_set_policy_id(policyId);
        r.dask_req_set_delta_crl(delta);
        return 0;
    });
}

int ReqCrl_Reply(const Exchange& ex, int32_t& crlId, bool& seen, QString& error)
{
    return Read(kCrl, ex, seen, error, [&](Cdask_res& res) { crlId = res.dask_res_get_crl_id(); });
}

// The certificate is named by id and hash together. The authorisation code is optional, and the
// hold code matters only with the hold reason.
int ReqRevocation_Send(CRovDoc& doc, int32_t certId, const char* authCode, const char* certHash,
                       const char* invalidityDate, int32_t reason, const char* justification, int32_t holdCode,
                       Exchange& ex)
{
    return Send(doc, kRevocation, ex, [&](Cdask_req& r) {
        r.dask_req_set_cert_id(certId);
        SetAuthCode(r, authCode);
        SetHash(r, certHash);
        SetRevocation(r, invalidityDate, reason, justification, holdCode);
        return 0;
    });
}

int ReqRevocation_Reply(const Exchange& ex, bool& seen, QString& error)
{
    return ReadNothing(kRevocation, ex, seen, error);
}

// Names the certificate as the revocation does, but carries no reason or date.
int ReqCancelRevocation_Send(CRovDoc& doc, int32_t certId, const char* authCode, const char* certHash, Exchange& ex)
{
    return Send(doc, kCancelRevocation, ex, [&](Cdask_req& r) {
        r.dask_req_set_cert_id(certId);
        SetAuthCode(r, authCode);
        SetHash(r, certHash);
        return 0;
    });
}

int ReqCancelRevocation_Reply(const Exchange& ex, bool& seen, QString& error)
{
    return ReadNothing(kCancelRevocation, ex, seen, error);
}

int ReqRenewSubscriberCertificate_Send(CRovDoc& doc, int32_t certId, const char* certHash, int32_t publish,
                                       Exchange& ex)
{
    return Send(doc, kRenewCert, ex, [&](Cdask_req& r) {
        r.dask_req_set_cert_id(certId);
        SetHash(r, certHash);
        r.dask_req_set_publish_accept(publish);
        return 0;
    });
}

// Returning 0 does not promise a certificate: cert is filled only when certId is not 0.
int ReqRenewSubscriberCertificate_Reply(const Exchange& ex, int32_t& certId, Cx509cert& cert, bool& seen,
                                        QString& error)
{
    return ReadNewCert(kRenewCert, ex, certId, cert, seen, error);
}

int ReqCrlPublish_Send(CRovDoc& doc, int32_t crlId, const char* crlHash, Exchange& ex)
{
    return Send(doc, kCrlPublish, ex, [&](Cdask_req& r) {
        r.dask_req_set_crl_id(crlId);
        SetHash(r, crlHash);
        return 0;
    });
}

int ReqCrlPublish_Reply(const Exchange& ex, bool& seen, QString& error)
{
    return ReadNothing(kCrlPublish, ex, seen, error);
}

// With silent set, only the message box of a refusal is dropped. The status bar still shows the
// verdict and the code is returned as usual.
int ReqCertPublish_Send(CRovDoc& doc, int32_t certId, const char* certHash, Exchange& ex, bool silent)
{
    return Send(
        doc, kCertPublish, ex,
        [&](Cdask_req& r) {
            r.dask_req_set_cert_id(certId);
            SetHash(r, certHash);
            return 0;
        },
        silent);
}

int ReqCertPublish_Reply(const Exchange& ex, bool& seen, QString& error)
{
    return ReadNothing(kCertPublish, ex, seen, error);
}

// Sends only the policy id; no certificate is listed in the request.
int ReqAllCertPublish_Send(CRovDoc& doc, int32_t policyId, Exchange& ex)
{
    return Send(doc, kAllCertPublish, ex, [&](Cdask_req& r) {
        r.dask_req_set_policy_id(policyId);
        return 0;
    });
}

int ReqAllCertPublish_Reply(const Exchange& ex, bool& seen, QString& error)
{
    return ReadNothing(kAllCertPublish, ex, seen, error);
}

// One date, reason and justification apply to the whole batch. Too few hashes are refused before
// Send is entered, so nothing is signed and ex keeps its previous content.
int ReqAllCertRevocation_Send(CRovDoc& doc, const std::vector<int32_t>& certIds, const QStringList& hashes,
                              const char* invalidityDate, int32_t reason, const char* justification, int32_t holdCode,
                              Exchange& ex)
{
    // An id paired with another certificate's hash must never be signed.
    if (static_cast<size_t>(hashes.size()) < certIds.size())
        return KYP_ERR_INVALID_ARG;
    return Send(doc, kAllCertRevocation, ex, [&](Cdask_req& r) {
        // The ids drive the loop, and pairs are formed by position. Ids 7 and 9 with hashes a, b
        // and c give (7, a) and (9, b), and c is not used; with a alone the function has already
        // returned.
        for (size_t i = 0; i < certIds.size(); ++i) {
            Cdask_certid entry;
            entry.Set(certIds[i], hashes[static_cast<qsizetype>(i)].toLatin1().constData());
            r.dask_req_add_cert_id_obj(entry);
        }
        SetRevocation(r, invalidityDate, reason, justification, holdCode);
        return 0;
    });
}

int ReqAllCertRevocation_Reply(const Exchange& ex, bool& seen, QString& error)
{
    return ReadNothing(kAllCertRevocation, ex, seen, error);
}

int ReqRenewAccountCert_Send(CRovDoc& doc, int32_t accountId, Exchange& ex)
{
    return Send(doc, kRenewAccountCert, ex, [&](Cdask_req& r) {
        r.dask_req_set_account_id(accountId);
        return 0;
    });
}

// As with the subscriber renewal, certId must be tested before cert is used.
int ReqRenewAccountCert_Reply(const Exchange& ex, int32_t& certId, Cx509cert& cert, bool& seen, QString& error)
{
    return ReadNewCert(kRenewAccountCert, ex, certId, cert, seen, error);
}

// ---- CA certificates ----------------------------------------------------------

namespace {

// CA, HSM, key and key validity, as the root and import requests begin.
void SetCaKey(Cdask_req& r, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
              const QString& keyTo)
{
    // Shared by the X.509 and CVC forms of the root and import requests. The sub-CA requests set
    // their fields themselves, since their first step sends no validity and their second no HSM or
    // key id.
    r.dask_req_set_ca_id(caId);
    r.dask_req_set_hsm_id(hsmId);
    SetKeyId(r, keyId);
    SetValidity(&Cdask_req::dask_req_set_key_validity_str, r, keyFrom, keyTo);
}

// An X.509 certificate file, PEM or DER.
bool ReadX509(const char* path, Cx509cert& cert)
{
    // A null path counts as unreadable and is not passed on to NewFile.
    return path && cert.NewFile(path);
}

} // namespace

// Attributes move out of subject while the request is built, and their slots become null. The
// caller frees the remaining ones whatever the result, and needs new attributes for another
// attempt.
int ReqRootCa_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
                   const QString& keyTo, const QString& certFrom, const QString& certTo,
                   std::vector<typeval_t*>& subject, Exchange& ex)
{
    return Send(doc, kRootCa, ex, [&](Cdask_req& r) {
        SetCaKey(r, caId, hsmId, keyId, keyFrom, keyTo);
        SetValidity(&Cdask_req::dask_req_set_cert_validity_str, r, certFrom, certTo);
        return SetSubject(r, kKinds[kRootCa].subject, subject);
    });
}

int ReqRootCa_Reply(const Exchange& ex, int32_t& certId, bool& seen, QString& error)
{
    return ReadCertId(kRootCa, ex, certId, seen, error);
}

// Differs from the X.509 root only in its subject, a single common name. profileKind decides
// whether it comes from country, mnemonic and sequence or from holder, and the other arguments are
// then ignored.
int ReqCVCRootCa_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
                      const QString& keyTo, const QString& certFrom, const QString& certTo, const QString& country,
                      const QString& mnemonic, const QString& sequence, const QString& holder,
                      const QString& profileKind, Exchange& ex)
{
    return Send(doc, kCvcRootCa, ex, [&](Cdask_req& r) {
        SetCaKey(r, caId, hsmId, keyId, keyFrom, keyTo);
        SetValidity(&Cdask_req::dask_req_set_cert_validity_str, r, certFrom, certTo);
        return SetCvSubject(r, kKinds[kCvcRootCa].subject, CvHolder(profileKind, country, mnemonic, sequence, holder));
    });
}

int ReqCVCRootCa_Reply(const Exchange& ex, int32_t& certId, bool& seen, QString& error)
{
    return ReadCertId(kCvcRootCa, ex, certId, seen, error);
}

// First half of creating a sub-CA: the reply brings a certificate request, and ReqSubCaEnd_Send
// later delivers the issued certificate. Ownership of subject and altNames moves slot by slot, as
// for the root.
int ReqSubCaBegin_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, int32_t hashAlgorithm,
                       std::vector<typeval_t*>& subject, std::vector<gname_t*>& altNames, Exchange& ex)
{
    return Send(doc, kSubCaBegin, ex, [&](Cdask_req& r) {
        r.dask_req_set_oid_id(hashAlgorithm);
        r.dask_req_set_ca_id(caId);
        r.dask_req_set_hsm_id(hsmId);
        SetKeyId(r, keyId);
        // The subject goes first; if it fails, altNames has not been touched and belongs entirely
        // to the caller.
        if (const int rc = SetSubject(r, kKinds[kSubCaBegin].subject, subject); rc != 0)
            return rc;
        return SetAltNames(r, altNames);
    });
}

int ReqSubCaBegin_Reply(const Exchange& ex, Cp10req& request, bool& seen, QString& error)
{
    return ReadP10(kSubCaBegin, ex, request, seen, error);
}

// The three parts are joined in the given order with no regard to a profile kind, so the caller
// must pass parts that already make up the intended holder text.
int ReqCVCSubCaBegin_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, int32_t hashAlgorithm,
                          const QString& first, const QString& second, const QString& third, Exchange& ex)
{
    return Send(doc, kCvcSubCaBegin, ex, [&](Cdask_req& r) {
        r.dask_req_set_oid_id(hashAlgorithm);
        r.dask_req_set_ca_id(caId);
        r.dask_req_set_hsm_id(hsmId);
        SetKeyId(r, keyId);
        return SetCvSubject(r, kKinds[kCvcSubCaBegin].subject, first + second + third);
    });
}

int ReqCVCSubCaBegin_Reply(const Exchange& ex, CVCreq& request, bool& seen, QString& error)
{
    return Read(kCvcSubCaBegin, ex, seen, error, [&](Cdask_res& res) { request.dask_res_get_cvc_request(res); });
}

// The file is read before Send, so an unreadable one gives its own code with nothing sent, no text
// on the status bar and ex unchanged.
int ReqSubCaEnd_Send(CRovDoc& doc, int32_t caId, const QString& keyTo, const char* certPath, Exchange& ex)
{
    Cx509cert cert;
    if (!ReadX509(certPath, cert))
        return requests::kUnreadableCertFile;
    return Send(doc, kSubCaEnd, ex, [&](Cdask_req& r) {
        r.dask_req_set_ca_id(caId);
        // Only the end of the validity comes from the caller; the start is the fixed kOpenStart.
        r.dask_req_set_key_validity_str(kOpenStart, keyTo.toLatin1().constData());
        r.dask_req_set_cert(cert);
        return 0;
    });
}

int ReqSubCaEnd_Reply(const Exchange& ex, int32_t& certId, bool& seen, QString& error)
{
    return ReadCertId(kSubCaEnd, ex, certId, seen, error);
}

// Unlike the X.509 form, the file is loaded inside the fill. An exception there comes back as
// kException, and by then ex has lost its previous content.
int ReqCVCSubCaEnd_Send(CRovDoc& doc, int32_t caId, const QString& keyTo, const char* certPath, Exchange& ex)
{
    return Send(doc, kCvcSubCaEnd, ex, [&](Cdask_req& r) {
        CVCert cert;
        cert.cvcert_new_file(certPath);
        r.dask_req_set_ca_id(caId);
        r.dask_req_set_key_validity_str(kOpenStart, keyTo.toLatin1().constData());
        r.dask_req_set_cvc_cert(cert);
        return 0;
    });
}

int ReqCVCSubCaEnd_Reply(const Exchange& ex, int32_t& certId, bool& seen, QString& error)
{
    return ReadCertId(kCvcSubCaEnd, ex, certId, seen, error);
}

// Brings in an existing certificate together with the HSM and key it belongs to. The file is read
// first, with the same early return as in ReqSubCaEnd_Send.
int ReqCaImport_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
                     const QString& keyTo, const char* certPath, Exchange& ex)
{
    Cx509cert cert;
    if (!ReadX509(certPath, cert))
        return requests::kUnreadableCertFile;
    return Send(doc, kCaImport, ex, [&](Cdask_req& r) {
        SetCaKey(r, caId, hsmId, keyId, keyFrom, keyTo);
        r.dask_req_set_cert(cert);
        return 0;
    });
}

int ReqCaImport_Reply(const Exchange& ex, int32_t& certId, bool& seen, QString& error)
{
    return ReadCertId(kCaImport, ex, certId, seen, error);
}

// Loads the file inside the fill, so an exception is reported as in ReqCVCSubCaEnd_Send and not as
// an unreadable file.
int ReqCVCaImport_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
                       const QString& keyTo, const char* certPath, Exchange& ex)
{
    return Send(doc, kCvcCaImport, ex, [&](Cdask_req& r) {
        CVCert cert;
        cert.cvcert_new_file(certPath);
        SetCaKey(r, caId, hsmId, keyId, keyFrom, keyTo);
        r.dask_req_set_cvc_cert(cert);
        return 0;
    });
}

int ReqCVCaImport_Reply(const Exchange& ex, int32_t& certId, bool& seen, QString& error)
{
    return ReadCertId(kCvcCaImport, ex, certId, seen, error);
}

// Names an existing certificate by id and hash and gives it a subject and a profile for the new
// request. The attributes in subject change owner as in ReqRootCa_Send.
int ReqCrossCertifyCa_Send(CRovDoc& doc, int32_t certId, const char* certHash, int32_t profileId,
                           int32_t hashAlgorithm, std::vector<typeval_t*>& subject, Exchange& ex)
{
    return Send(doc, kCrossCertify, ex, [&](Cdask_req& r) {
        r.dask_req_set_oid_id(hashAlgorithm);
        r.dask_req_set_cert_id(certId);
        SetHash(r, certHash);
        r.dask_req_set_profile_id(profileId);
        return SetSubject(r, kKinds[kCrossCertify].subject, subject);
    });
}

// The result is a certificate request, not a certificate id.
int ReqCrossCertifyCa_Reply(const Exchange& ex, Cp10req& request, bool& seen, QString& error)
{
    return ReadP10(kCrossCertify, ex, request, seen, error);
}

// Uses the same remote call as a new root but its own request type. No subject, CA or key is sent;
// the certificate named by id and hash stands in for them, and only the two validity periods are
// new.
int ReqRecertifyRootCa_Send(CRovDoc& doc, int32_t certId, const char* certHash, const QString& keyFrom,
                            const QString& keyTo, const QString& certFrom, const QString& certTo, Exchange& ex)
{
    return Send(doc, kRecertifyRoot, ex, [&](Cdask_req& r) {
        r.dask_req_set_cert_id(certId);
        SetHash(r, certHash);
        SetValidity(&Cdask_req::dask_req_set_key_validity_str, r, keyFrom, keyTo);
        SetValidity(&Cdask_req::dask_req_set_cert_validity_str, r, certFrom, certTo);
        return 0;
    });
}

int ReqRecertifyRootCa_Reply(const Exchange& ex, int32_t& certId, bool& seen, QString& error)
{
    return ReadCertId(kRecertifyRoot, ex, certId, seen, error);
}

// A refusal shows on the status bar without a box, because the row has no failure text. A caller
// that wants to say more must use the returned code.
int ReqRecertifySubCa_Send(CRovDoc& doc, int32_t certId, const char* certHash, int32_t hashAlgorithm, Exchange& ex)
{
    return Send(doc, kRecertifySub, ex, [&](Cdask_req& r) {
        r.dask_req_set_oid_id(hashAlgorithm);
        r.dask_req_set_cert_id(certId);
        SetHash(r, certHash);
        return 0;
    });
}

int ReqRecertifySubCa_Reply(const Exchange& ex, Cp10req& request, bool& seen, QString& error)
{
    return ReadP10(kRecertifySub, ex, request, seen, error);
}

// Follows the subscriber revocation, with the same rules for date, reason and hold code, but takes
// no authorisation code.
int ReqCaRevocation_Send(CRovDoc& doc, int32_t certId, const char* certHash, const char* invalidityDate,
                         int32_t reason, const char* justification, int32_t holdCode, Exchange& ex)
{
    return Send(doc, kCaRevocation, ex, [&](Cdask_req& r) {
        r.dask_req_set_cert_id(certId);
        SetHash(r, certHash);
        SetRevocation(r, invalidityDate, reason, justification, holdCode);
        return 0;
    });
}

int ReqCaRevocation_Reply(const Exchange& ex, bool& seen, QString& error)
{
    return ReadNothing(kCaRevocation, ex, seen, error);
}

// Takes no authorisation code either; id and hash are all that is sent.
int ReqCancelCaRevocation_Send(CRovDoc& doc, int32_t certId, const char* certHash, Exchange& ex)
{
    return Send(doc, kCancelCaRevocation, ex, [&](Cdask_req& r) {
        r.dask_req_set_cert_id(certId);
        SetHash(r, certHash);
        return 0;
    });
}

int ReqCancelCaRevocation_Reply(const Exchange& ex, bool& seen, QString& error)
{
    return ReadNothing(kCancelCaRevocation, ex, seen, error);
}
