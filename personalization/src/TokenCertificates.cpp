/*
 * Gives one certificate entry of a token its key pair and certificate. The main routine selects
 * the slot, expands the templates for key identifier and label, has the key made by the card or
 * the CA, then builds a request, signs it as the operator and sends it. The decrypted reply yields
 * the certificate, which the storing routine writes to the card and labels. Order matters: the
 * slot is selected before any key is made, and the key must be on the card before its certificate.
 * Between the steps a stop request is polled, and progress goes to a report that may be absent.
 */
#include "personalization/TokenCertificates.h"

#include "personalization/PersReport.h"
#include "personalization/TokenPersParams.h"

#include "core/CaRequest.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypDask.h"
#include "core/KypHolders.h"
#include "core/KypKey.h"
#include "core/KypP7.h"
#include "core/RovException.h"
#include "core/RovOption.h"
#include "core/StrReplacer.h"
#include "kyp/mem.h"
#include "kyp/p10.h"
#include "kyp/p7.h"
#include "kyp/pkcs11.h"
#include "kyp/x509.h"
#include "morva/ua_codec.h"
#include "remote/BrixFunctions.h"
#include "requests/WrappedKey.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/TokenPolicy.h"
#include "vocabulary/IdReqInterface.h"

#include <openssl/crypto.h>

#include <QThread>

using namespace Qt::StringLiterals;
using vocabulary::IdReqInterface;

namespace personalization {

namespace {

// A full run counts six steps: key pair, request, sending, reply, outcome and storing. Exits that
// end early with an error add what is left, so the progress bar stays in line. A refusal by the
// server comes after three steps and adds 3, for example.
constexpr int kStepsPerCall = 6;

// Lets the code below report without testing for a null report each time. Text lines are written
// whether or not stepProgress is set; that flag governs the counting alone.
struct Reporter {
    IPersReport* report;
    bool stepProgress;
    void Line(int state, const QString& text, bool step = false, bool time = false) const
    {
        if (!report)
            return;
        report->AddLine(state, text, false, time);
        if (step && stepProgress)
            report->StepProgress(true, 1);
    }
    // Catches up several steps at once when a run ends early. Zero or negative counts are ignored.
    void Steps(int count) const
    {
        if (report && stepProgress && count > 0)
            report->StepProgress(true, count);
    }
};

// The bytes 0x0A 0xFF become "0AFF": two upper-case digits per byte, without separators.
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The validity bounds of the report line: year, month, day, hour, minute, second.
QString Bounds(uint32_t id, const QDateTime& fromDate, const QDateTime& fromTime, const QDateTime& toDate,
               const QDateTime& toTime)
{
    // Date and time come from separate values. The time part of the date arguments and the date
    // part of the time arguments are ignored.
    const QDate a = fromDate.date(), b = toDate.date();
    const QTime s = fromTime.time(), e = toTime.time();
    return FormatRes(id, a.year(), a.month(), a.day(), s.hour(), s.minute(), s.second(), b.year(), b.month(), b.day(),
                     e.hour(), e.minute(), e.second());
}

// The RFC 5280 hash of an RSA public key; empty when it has none.
QByteArray RsaHash(rsa_t* rsa)
{
    // A null key and a failed hash both give the empty array, which the caller must treat as "no
    // hash" and not as a value to compare.
    CKypChar hash;
    uint32_t length = 0;
    if (!rsa || !RsaPublicKeyHash(rsa, hash, length) || !hash.Get())
        return {};
    return QByteArray(hash.Get(), int(length));
}

} // namespace

// The label and identifier templates are copied unexpanded. Their tags are replaced later, when
// the subscriber and the request data are at hand.
TokenCertEntry TokenCertEntryOf(const CTokenCert& cert)
{
    TokenCertEntry e;
    e.number = cert.GetId();
    e.handle = cert.GetHandleId();
    e.keyUsage = uint32_t(cert.GetKeyUsage());
    e.keySource = cert.GetKeyGenKind();
    e.pkcs10 = cert.NeedsProofOfPossession();
    e.labelTemplate = cert.GetPkcs11Label();
    e.idTemplate = cert.GetPkcs11Id();
    e.cspType = cert.GetCspKeyType();
    e.cspContainer = cert.GetCspContainer();
    return e;
}

// Needs both forms of the text: value has its tags replaced, templ is as configured. The two
// markers are looked for in the expanded value, but the "BIN:" prefix counts only in the template.
// A subscriber name that happens to begin with "BIN:" therefore stays plain text.
KeyValue KeyValueOf(const QString& value, const QString& templ)
{
    KeyValue v;
    if (value == u"$(hash)"_s) {
        v.kind = KeyValue::kHash;
        return v;
    }
    if (value == u"$(empty)"_s) {
        v.kind = KeyValue::kEmpty;
        return v;
    }
    if (templ.startsWith(u"BIN:"_s)) {
        const LabelValue bin = ParseLabel(templ);
        // ParseLabel decides whether the prefixed text really is binary. A failed parse is passed
        // on in the failed field, and the caller reports it.
        v.kind = bin.binary ? KeyValue::kBinary : KeyValue::kText;
        v.bytes = bin.bytes;
        v.shown = bin.hex;
        v.failed = bin.failed;
        return v;
    }
    v.bytes = value.toUtf8();
    v.shown = value;
    return v;
}

// Expects the slot to be selected already and the key to be on the card under in.keyId. Returns 0
// when all went well or the label failures were ignored by option, otherwise the first failure in
// the order certificate, key label, certificate label. Labels are attempted even if writing the
// certificate failed.
int StoreCertificateOnCard(const CardCertificate& in, const Cx509cert& cert)
{
    // Used when the caller passes no options. Being static, it is built once and shared by later
    // calls.
    static const CRovOption defaults;
    const CRovOption& options = in.options ? *in.options : defaults;
    const Reporter r{in.report, in.step};
    r.Line(IReportSink::kProgress,
           FormatRes(IDS_CERT_PUT_ON_TOKEN, in.handle, in.relativeSlot,
                     in.isDefault ? GetResString(IDS_CERT_DEFAULT) : QString()),
           true, true);
    const void* id = in.keyId.constData();
    const int idLength = int(in.keyId.size());

    // A certificate of another key would leave the card's key unusable.
    if (in.keyAlgorithm == 1) {
        // The card's public key is read by its identifier and compared with the certificate's
        // through their hashes. This must come before the write below, so that a mismatch leaves
        // the card as it was.
        Crsa tokenKey;
        const int rc = pkcs11_get_rsa_key(in.module, id, idLength, tokenKey.GetHandleRef());
        Crsa certKey;
        certKey.Create();
        const bool readable = rc == 0 && x509cert_get_rsa_pubkey(cert.GetHandle(), certKey.GetHandle()) == 0;
        const QByteArray a = readable ? RsaHash(tokenKey.GetHandle()) : QByteArray();
        // The test for an empty hash is needed because two unreadable keys would both give an
        // empty array and so compare as equal.
        if (a.isEmpty() || a != RsaHash(certKey.GetHandle())) {
            r.Line(IReportSink::kFailure, GetResString(IDS_CERT_NOT_OF_KEY));
            r.Line(IReportSink::kFailure, FormatRes(IDS_CERT_NOT_PUT, kCertNotOfKey));
            return kCertNotOfKey;
        }
    }

    // The result is kept while the labels are set, and no later success overwrites a failure found
    // here.
    int result = pkcs11_put_cert_ext(in.module, id, idLength, 0, cert.GetHandle(), in.isDefault ? 1 : 0);
    if (result != 0)
        r.Line(IReportSink::kFailure, FormatRes(IDS_CERT_NOT_PUT, result));
    else
        r.Line(IReportSink::kSuccess, GetResString(IDS_CERT_ON_TOKEN));

    // With "$(hash)" the label is built from the key identifier: bytes 0x1A 0x2B give the label
    // "1A2B". An empty label gives no bytes, and other kinds use the bytes prepared by KeyValueOf.
    const QByteArray label = in.label.kind == KeyValue::kEmpty ? QByteArray() : in.label.bytes;
    const QString shownLabel = in.label.kind == KeyValue::kHash ? Hex(in.keyId) : in.label.shown;
    const bool byId = in.label.kind == KeyValue::kHash;
    // "$(hash)" labels the objects with their identifier's hexadecimal digits.
    const QByteArray labelBytes = byId ? Hex(in.keyId).toLatin1() : label;

    // Calls at most twice. The second attempt needs the matching option and a first failure, and
    // follows half a second in which the calling thread is blocked. The code of the last attempt
    // is returned.
    auto retried = [](bool repeat, const auto& call) {
        int rc = call();
        if (rc != 0 && repeat) {
            QThread::msleep(500);
            rc = call();
        }
        return rc;
    };
    // Private key label.
    int keyResult = 0;
    // An empty label leaves the private key's label untouched, whereas the certificate label
    // further down is still set, to an empty string.
    if (in.label.kind == KeyValue::kEmpty) {
        r.Line(IReportSink::kProgress, GetResString(IDS_KEY_LABEL_EMPTY));
    } else {
        r.Line(IReportSink::kProgress, FormatRes(byId ? IDS_KEY_LABEL_BY_ID : IDS_KEY_LABEL, shownLabel));
        // Algorithm 2 takes the DSA setter and 3 the ECC setter; other values fall to the RSA one.
        // A new algorithm needs its own branch here.
        auto setter = in.keyAlgorithm == 2 ? pkcs11_set_dsa_key_label
                      : in.keyAlgorithm == 3 ? pkcs11_set_ecc_key_label
                                             : pkcs11_set_rsa_key_label;
        keyResult = retried(options.GetPersonalizationRepeatKeyLabelOper(),
                            [&] { return setter(in.module, id, idLength, labelBytes.constData()); });
        if (keyResult != 0) {
            r.Line(IReportSink::kFailure, FormatRes(IDS_KEY_LABEL_NOT_SET, keyResult));
            // Ignoring a failure clears the code so that it cannot fail the call, but the failure
            // line stays in the report, followed by the note that it was ignored.
            if (options.GetPersonalizationIgnoreKeyLabelError()) {
                keyResult = 0;
                r.Line(IReportSink::kSuccess, GetResString(IDS_FAILURE_IGNORED));
            }
        } else {
            r.Line(IReportSink::kSuccess, GetResString(IDS_KEY_LABEL_SET));
        }
    }
    // A failed certificate write outranks a failed key label in the returned code.
    if (result == 0)
        result = keyResult;

    // Certificate label.
    r.Line(IReportSink::kProgress, FormatRes(byId ? IDS_CERT_LABEL_BY_ID : IDS_CERT_LABEL, shownLabel));
    // Runs whatever the earlier steps returned, with its own pair of options for repeating and
    // ignoring.
    int certResult = retried(options.GetPersonalizationRepeatCertLabelOper(),
                             [&] { return pkcs11_set_cert_label(in.module, id, idLength, labelBytes.constData()); });
    if (certResult != 0) {
        r.Line(IReportSink::kFailure, FormatRes(IDS_CERT_LABEL_NOT_SET, certResult));
        if (options.GetPersonalizationIgnoreCertLabelError()) {
            certResult = 0;
            r.Line(IReportSink::kSuccess, GetResString(IDS_FAILURE_IGNORED));
        }
    } else {
        r.Line(IReportSink::kSuccess, GetResString(IDS_CERT_LABEL_SET));
    }
    return result != 0 ? result : certResult;
}

// Consumes the request: a flag of 1 is reported and set back to 0, so the next poll returns false.
// The caller must act on the first true. Other flag values are left as they are.
bool TakeAbortRequest(std::atomic<uint8_t>& flag, IPersReport* report)
{
    if (flag.load() != 1)
        return false;
    if (report)
        report->AddLine(IReportSink::kSuccess, GetResString(IDS_PERS_TOKEN_ABORTED), false, true);
    flag = 0;
    return true;
}

int DecryptWrappedKey(CRovDoc& doc, IPersReport* report, const QByteArray& sent, const QByteArray& reply,
                      Cx509cert& cert, Cpkey& key, int& certId, int& requestId)
{
    // Adapts the report to the callback that the shared decryption routine expects. Without a
    // report, the failure texts are dropped.
    const auto failed = [report](const QString& text) {
        if (report)
            report->AddLine(IReportSink::kFailure, text, false, true);
    };
    return requests::DecryptWrappedKey(doc, failed, sent, reply, cert, key, certId, requestId);
}

// A return of 0 does not by itself mean that a certificate was stored. If out.certId is below 1,
// the request is waiting for acceptance. The caller has to look at both.
int PersonalizeTokenCertificates(const TokenCertJob& job, TokenCertResult& out)
{
    // Set before anything can fail, so that -1 tells the caller that no reply was evaluated.
    out.requestId = -1;
    out.certId = -1;
    const Reporter r{job.report, job.stepProgress};
    IdReqInterface* b = job.builder;
    if (!b || (!job.modelIsPkcs11 && !job.modelIsCsp)) {
        r.Steps(kStepsPerCall);
        return kNotPossible;
    }
    out.entryNumber = job.entry.number;
    // Stands in when the job brings no flag. Nothing sets it to 1, so polling it never stops a
    // run.
    static std::atomic<uint8_t> noAbort{0};
    std::atomic<uint8_t>& abort = job.abort ? *job.abort : noAbort;
    // A stop function, when given, replaces the flag altogether; the flag is then neither read nor
    // reset here.
    auto aborted = [&] { return job.stop ? job.stop() : TakeAbortRequest(abort, job.report); };

    if (job.modelIsCsp) {
        // This system has no CryptoAPI key containers.
        r.Line(IReportSink::kProgress, GetResString(IDS_CSP_KEY_PAIR), true, true);
        r.Line(IReportSink::kFailure, GetResString(IDS_CERT_NOT_ON_TOKEN));
        r.Steps(kStepsPerCall - 2);
        return kNotPossible;
    }
    const int relative = b->m_iSlot;
    const int handle = b->m_iCertIndex;
    // The library wants the absolute slot, while most report lines show the relative one. With
    // m_iReader 4 and m_iSlot 1, slot 5 is selected and the login line says 1.
    const int absolute = b->m_iReader + relative;
    r.Line(IReportSink::kProgress, FormatRes(IDS_SLOT_LOGIN, relative), false, true);
    // Keys are made only in the slot the entry is bound to.
    if (const int rc = pkcs11_set_slot(job.module, absolute); rc != 0) {
        r.Line(IReportSink::kFailure, FormatRes(IDS_PERS_SET_SLOT_FAILED, absolute, rc));
        r.Steps(kStepsPerCall);
        return rc;
    }
    r.Line(IReportSink::kProgress, FormatRes(IDS_KEY_PAIR_ON_SLOT, handle, relative), true, true);

    try {
        if (aborted())
            return kAbortedByOperator;
        // Copies are expanded because the original templates are needed again below, to recognise
        // "BIN:" and to pass on the identifier rule.
        QString idText = job.entry.idTemplate, labelText = job.entry.labelTemplate;
        {
            CStrReplacer tags;
            b->SetCommonTags(&tags);
            tags.Add(u"$(ClientID)"_s, QString::number(job.subscriberId));
            // An empty name adds no tag, so the text keeps "$(ClientDisplayName)" for the
            // subscriber's own replacer, which runs second on the result of the first. For
            // subscriber 17, "ID$(ClientID)" becomes "ID17" in the first pass.
            if (!job.subscriberName.isEmpty())
                tags.Add(u"$(ClientDisplayName)"_s, job.subscriberName);
            for (QString* t : {&idText, &labelText}) {
                tags.Replace(*t);
                if (job.subscriberTags)
                    job.subscriberTags->Replace(*t);
            }
        }
        if (aborted())
            return kAbortedByOperator;

        const KeyValue keyId = KeyValueOf(idText, job.entry.idTemplate);
        const KeyValue label = KeyValueOf(labelText, job.entry.labelTemplate);
        // Both tables are indexed by the kind of the value, so their order must match the KeyValue
        // enumeration, and a new kind needs an entry in each.
        static constexpr uint32_t kIdLines[] = {IDS_KEY_ID_HASH, IDS_KEY_ID_EMPTY, IDS_KEY_ID_BINARY, IDS_KEY_ID_TEXT};
        static constexpr uint32_t kLabelLines[] = {IDS_LABEL_HASH, IDS_LABEL_EMPTY, IDS_LABEL_BINARY, IDS_LABEL_TEXT};
        r.Line(keyId.failed ? IReportSink::kFailure : IReportSink::kProgress,
               FormatRes(keyId.failed ? IDS_KEY_ID_BINARY_FAILED : kIdLines[keyId.kind], keyId.shown));
        r.Line(label.failed || keyId.failed ? IReportSink::kFailure : IReportSink::kProgress,
               FormatRes(label.failed ? IDS_LABEL_BINARY_FAILED : kLabelLines[label.kind], label.shown));
        if (aborted())
            return kAbortedByOperator;

        // The key pair.
        Cpkey key;
        CKypChar idOut;
        uint32_t idOutLength = 0;
        // Only binary and text values name an identifier in advance. For the hash and empty kinds
        // a null pointer of length 0 is passed, and the identifier is taken from idOut after
        // generation.
        const bool givenId = keyId.kind == KeyValue::kBinary || keyId.kind == KeyValue::kText;
        KeyGenParams params;
        params.reportMode = 1;
        params.keyUsage = job.entry.keyUsage;
        // Source 3 means that the CA makes the key, and this choice runs through the rest of the
        // function: it shapes the request, receives the key from the reply and puts it on the
        // card. Other sources have their key on the card after the call below.
        params.place = job.entry.keySource == 3 ? kKeyGenCa : kKeyGenOperatorCard;
        params.algorithm = b->m_iKeyAlgorithm;
        params.pkcs11 = job.module;
        // A plain pointer into keyId.bytes, which must stay alive and unchanged until
        // GenerateOnToken has returned.
        params.keyId = givenId ? reinterpret_cast<const unsigned char*>(keyId.bytes.constData()) : nullptr;
        params.keyIdLength = givenId ? int(keyId.bytes.size()) : 0;
        // The archive flag is passed on only for keys that the CA does not make; for source 3 it
        // is always 0.
        params.archived = b->m_bArchive && job.entry.keySource != 3 ? 1 : 0;
        params.keyLength = b->m_iKeyLength;
        params.curveName = b->m_strNamedCurve;
        params.idRule = job.entry.idTemplate;
        params.idOut = &idOut;
        params.idOutLength = &idOutLength;
        params.report = job.report;
        if (!key.GenerateOnToken(params)) {
            r.Steps(kStepsPerCall - 1);
            return kNotPossible;
        }
        // The identifier reported by generation wins over the configured one. It is the one under
        // which the certificate and labels are stored later, so it has to match the key on the
        // card.
        QByteArray cardKeyId = idOut.Get() ? QByteArray(idOut.Get(), int(idOutLength)) : keyId.bytes;
        if (aborted())
            return kAbortedByOperator;

        // The request.
        r.Line(IReportSink::kProgress, GetResString(IDS_CERT_REQUEST_MAKING), true, true);
        r.Line(IReportSink::kProgress,
               Bounds(IDS_CERT_VALIDITY_LINE, b->m_certFromDate, b->m_certFromTime, b->m_certToDate, b->m_certToTime));
        r.Line(IReportSink::kProgress,
               Bounds(IDS_KEY_VALIDITY_LINE, b->m_keyFromDate, b->m_keyFromTime, b->m_keyToDate, b->m_keyToTime));
        vocabulary::DistnamePtr subjectPtr;
        vocabulary::ExtensionsPtr extensionsPtr;
        // The four builders run as a chain: the first failure skips the rest, and its code is
        // returned. The last three add to the same set of extensions.
        int rc = b->BuildSubject(subjectPtr, job.report);
        if (rc == 0)
            rc = b->BuildSubjectAltName(extensionsPtr, job.report);
        if (rc == 0)
            rc = b->BuildSubjectDirAttrs(extensionsPtr, job.report);
        if (rc == 0)
            rc = b->BuildQcStatements(extensionsPtr, job.report);
        if (rc != 0) {
            r.Steps(4);
            return rc;
        }
        if (const int der = b->AddDerExtensions(extensionsPtr, job.report); der != 0)
            return der;
        // release() hands the subject from the smart pointer to the wrapper, so that it has one
        // owner at a time. The extensions below are passed on in the same way.
        Cdistname subject;
        *subject.GetHandleRef() = subjectPtr.release();
        Cextensions extensions;
        *extensions.GetHandleRef() = extensionsPtr.release();

        Cdask_req request;
        request.dask_req_new(DASK_REQ_CREATE_CERT);
        Cp10req p10;
        if (job.entry.keySource == 3) {
            r.Line(IReportSink::kProgress, GetResString(IDS_REQUEST_CA_KEYS));
            // This request carries no public key, since none exists yet. It asks the CA to
            // generate one and names the operator's certificate for wrapping the private key on
            // its way back.
            request.dask_req_set_subject(subject);
            request.dask_req_set_extensions(extensions);
            Cx509cert& wrapping = const_cast<Cx509cert&>(job.document->GetOperatorCert());
            request.dask_req_set_wrapping_cert(wrapping);
            request.dask_req_set_gen_key(1);
        } else if (job.entry.pkcs10) {
            r.Line(IReportSink::kProgress, GetResString(IDS_REQUEST_PKCS10));
            p10req_t* req = nullptr;
            // The wrapper gets the handle before the result is tested, so that each later exit
            // leaves it with an owner. The steps after this run only while prc is 0.
            int prc = p10req_new(&req);
            *p10.GetHandleRef() = req;
            // Version 0 is how PKCS#10 encodes its version 1.
            if (prc == 0)
                prc = p10req_set_version(req, 0);
            if (prc == 0 && subject.GetLength() > 0)
                prc = p10req_set_subject_obj(req, subject.GetHandle());
            // The public key has to be in place before signing, because the signature covers it.
            if (prc == 0)
                prc = p10req_set_pubkey(req, key.GetHandle());
            // The proof of possession is signed with SHA-256 by the card's key.
            if (prc == 0)
                prc = p10req_sign(req, KYP_MD_SHA256, key.GetHandle());
            // Checking the fresh signature here catches a faulty card operation before anything is
            // sent to the server.
            if (prc == 0)
                prc = p10req_verify(req, key.GetHandle());
            if (prc != 0) {
                r.Line(IReportSink::kFailure, FormatRes(IDS_FUNCTION_FAILED, u"p10req_sign"_s, prc));
                r.Steps(4);
                return prc;
            }
            // The subject is inside the PKCS#10 request and is not set a second time. The
            // extensions travel beside it, in the outer request.
            request.dask_req_set_cert_request(p10);
            request.dask_req_set_extensions(extensions);
        } else {
            r.Line(IReportSink::kProgress, GetResString(IDS_REQUEST_PUBLIC_KEY));
            request.dask_req_set_subject(subject);
            request.dask_req_set_extensions(extensions);
            request.dask_req_set_pubkey(key);
        }
        request.dask_req_set_policy_id(b->m_iPolicyId);
        request.dask_req_set_client_id(job.subscriberId);
        // Kept in named variables so that the pointers handed over below stay valid during the
        // calls. A validity period is set only if both of its ends are present.
        const QByteArray kf = b->m_strKeyValidFrom.toLatin1(), kt = b->m_strKeyValidTo.toLatin1();
        const QByteArray cf = b->m_strCertValidFrom.toLatin1(), ct = b->m_strCertValidTo.toLatin1();
        if (!kf.isEmpty() && !kt.isEmpty())
            request.dask_req_set_key_validity_str(kf.constData(), kt.constData());
        if (!cf.isEmpty() && !ct.isEmpty())
            request.dask_req_set_cert_validity_str(cf.constData(), ct.constData());
        request.dask_req_set_publish_accept(b->m_bPublish ? 1 : 0);

        carequest::Bytes signedBytes;
        // Everything the server should act on must be set before this point, as the signature is
        // made over the finished request with the operator's key.
        if (const int src = carequest::SignRequest(request, job.document->GetOperatorCert(),
                                                   job.document->GetOperatorKey(), signedBytes);
            src != 0) {
            r.Line(IReportSink::kFailure, FormatRes(IDS_FUNCTION_FAILED, u"p7signed"_s, src));
            r.Steps(4);
            return src;
        }
        if (aborted())
            return kAbortedByOperator;

        // Sent.
        r.Line(IReportSink::kProgress, GetResString(IDS_CERT_REQUEST_SENDING), true, true);
        const BrixHandles h = job.document->GetHandles();
        CDynBuff reply;
        int replyLength = 0;
        rc = brix_CreateCert(h.connection, h.userContext, h.sessionContext, 1, signedBytes.data(),
                             int(signedBytes.size()), reply.GetDataRef(), &replyLength, nullptr);
        if (rc != 0) {
            // Code 54 gets the line about missing rights, other codes the general rejection. The
            // code itself is returned unchanged in both cases.
            r.Line(IReportSink::kFailure, GetResString(rc == 54 ? IDS_CERT_REQUEST_NO_RIGHTS : IDS_RUN_REQUEST_REJECTED_LINE));
            r.Steps(3);
            return rc;
        }
        // The server call fills the buffer through a raw pointer, so the buffer has to be told its
        // length before GetSize is used to copy the reply.
        reply.SetSizeIfUnset(replyLength);
        r.Line(IReportSink::kSuccess, GetResString(IDS_RUN_REQUEST_ACCEPTED_LINE));
        if (aborted())
            return kAbortedByOperator;

        // The reply.
        r.Line(IReportSink::kProgress, GetResString(IDS_CERT_REPLY_CHECKING), true, true);
        Cx509cert cert;
        Cpkey caKey;
        // An empty key object for the private key that the reply brings. For the other sources,
        // the key already made on the card is passed to the decryption instead.
        if (job.entry.keySource == 3)
            caKey.Create();
        int certId = 0, requestId = 0;
        const QByteArray sentBytes(reinterpret_cast<const char*>(signedBytes.data()), qsizetype(signedBytes.size()));
        const QByteArray replyBytes(reinterpret_cast<const char*>(reply.GetBytes()), qsizetype(reply.GetSize()));
        int result = DecryptWrappedKey(*job.document, job.report, sentBytes, replyBytes, cert,
                                       job.entry.keySource == 3 ? caKey : key, certId, requestId);
        // Copied before the stop poll and the error test, so that the caller learns the request
        // number even if the run is stopped or the request was refused.
        out.requestId = requestId;
        out.certId = certId;
        if (aborted())
            return kAbortedByOperator;
        // Each of the three outcomes counts one step, which makes five so far. The sixth is added
        // by the exit below or by the first line of StoreCertificateOnCard.
        if (result != 0) {
            r.Line(IReportSink::kFailure, FormatRes(IDS_BATCH_CASE_REFUSED, requestId));
            r.Steps(1);
        } else if (certId < 1) {
            r.Line(IReportSink::kProgress, FormatRes(IDS_CERT_REQUEST_WAITING, requestId));
            r.Line(IReportSink::kSuccess, GetResString(IDS_CERT_NEEDS_ACCEPTANCE), true, true);
        } else {
            r.Line(IReportSink::kSuccess, FormatRes(IDS_CERT_ISSUED, certId, requestId));
            r.Steps(1);
        }
        if (aborted())
            return kAbortedByOperator;

        // A key the CA made goes to the card before its certificate.
        if (result == 0 && job.entry.keySource == 3) {
            // With no configured identifier, the card identifier becomes the hash of the public
            // key the CA made. If that cannot be computed, the key is not put on the card.
            if (!givenId) {
                CKypChar hash;
                uint32_t length = 0;
                if (!caKey.PublicKeyHash(hash, length) || !hash.Get())
                    result = kKeyIdNotDerivable;
                else
                    cardKeyId = QByteArray(hash.Get(), int(length));
            }
            if (result == 0) {
                r.Line(IReportSink::kSuccess,
                       job.entry.idTemplate == u"$(hash)"_s
                           ? FormatRes(IDS_KEYS_GENERATED_HASH, u"RSA"_s, u"0x"_s + Hex(cardKeyId))
                           : FormatRes(IDS_KEYS_GENERATED, u"RSA"_s),
                       false, true);
                // A key that did not reach the card fails the certificate.
                if (!caKey.PutOnToken(job.entry.keyUsage, job.module, cardKeyId.constData(), int(cardKeyId.size()),
                                      job.report))
                    result = kNotPossible;
            }
        }
        // Nothing is left to store after an error, for a waiting request or without a certificate.
        // For a waiting request the result is still 0 here.
        if (result != 0 || certId < 1 || !cert.GetHandle()) {
            r.Steps(1);
            return result;
        }
        if (aborted())
            return kAbortedByOperator;

        // The identifier and label settled above are handed on with the certificate, so that it is
        // stored under the same identifier as its key.
        CardCertificate store;
        store.module = job.module;
        store.keyAlgorithm = b->m_iKeyAlgorithm;
        store.keyId = cardKeyId;
        store.label = label;
        store.isDefault = job.defaultCertificate;
        store.handle = handle;
        store.relativeSlot = relative;
        store.step = job.stepProgress;
        store.options = job.options;
        store.report = job.report;
        return StoreCertificateOnCard(store, cert);
    } catch (const RovAPIException& e) {
        r.Line(IReportSink::kFailure, FormatRes(IDS_FUNCTION_CODE_ERROR, e.GetFunctionName(), e.GetResultCode()), false,
               true);
        // An exception with code 0 is turned into kNotPossible, as a plain 0 would look like
        // success to the caller.
        return e.GetResultCode() ? e.GetResultCode() : kNotPossible;
    }
}

} // namespace personalization
