/*
 * Obtains a key pair and its certificate, saves them, and prints the documents that go with them.
 * IssueKeyAndCertificate takes the pair from the session's device, from software or from the CA,
 * signs and sends the request, and fills a KeyCertResult. SaveKeyAndCertificate turns that into
 * separate files or one PKCS#12 file and hands back the password, which PrintPasswordEnvelope
 * needs. AddRunTags prepares the replacer that the printing and report functions apply to their
 * texts. Issuing returns 0 or an error code, saving and printing return a bool, and progress goes
 * through CTokenPersParams::Report.
 */
#include "issuance/KeyCertRun.h"
#include "RunLineStates.h"

#include "issuance/DlgPersInfoFrame.h"
#include "issuance/P10Run.h"

#include "core/CaRequest.h"
#include "core/Format.h"
#include "core/RegularFile.h"
#include "core/KeyArchive.h"
#include "core/KypDask.h"
#include "core/OwnerOnly.h"
#include "core/ResString.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "core/TextFile.h"
#include "gui/Printing.h"
#include "requests/DocKeyArchive.h"
#include "requests/WrappedKey.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/KypPtr.h"

#include "brixlink/brixapi.h"
#include "dask/dask.h"
#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/x509.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>

namespace issuance {

namespace {

using namespace Qt::Literals::StringLiterals;

// Returned when there is no usable pair. The next number, 9474, stands for a pair that could not
// be copied into the result, so it must stay free too.
constexpr int kNoKeyPair = 9473;
// In X.509 digitalSignature is bit 0 (1) and dataEncipherment is bit 3 (8), here counted from the
// lowest: 1 + 8 = 9.
constexpr uint32_t kKeyUsage = 9; // digitalSignature and dataEncipherment

using EvpKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

EvpKeyPtr PrivateKey(const Cpkey& key)
{
    return {NewPrivateKey(key), EVP_PKEY_free};
}

// Carries a certificate over to OpenSSL by way of its DER bytes. A missing handle, a failed write
// or bytes that OpenSSL cannot parse give null, so callers must test the result.
X509Ptr Certificate(const Cx509cert& cert)
{
    uint32_t length = 0;
    if (!cert.GetHandle())
        return {nullptr, X509_free};
    // Without a buffer this call is there for the length; a length still 0 counts as failure,
    // whatever the return code.
    x509cert_write_mem(cert.GetHandle(), KYP_FORMAT_DER, nullptr, &length);
    if (length == 0)
        return {nullptr, X509_free};
    QByteArray der(static_cast<qsizetype>(length), '\0');
    if (x509cert_write_mem(cert.GetHandle(), KYP_FORMAT_DER, reinterpret_cast<unsigned char*>(der.data()), &length) !=
        KYP_OK)
        return {nullptr, X509_free};
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return {d2i_X509(nullptr, &p, static_cast<long>(length)), X509_free};
}

// Sends the order to make the key and takes the CA's pair, decrypted with
// the operator's key, with its certificate into out.
int SendForCaKey(CTokenPersParams& p, CRovDoc& doc, const carequest::Bytes& sent, Cpkey& key, KeyCertResult& out)
{
    const CreateCertTexts texts{IDS_RUN_P10_REQUEST_NAME, IDS_RUN_CASE_REJECTED, IDS_RUN_CASE_PENDING,
                                IDS_RUN_CERT_ISSUED};
    int keyResult = 0;
    // The certificate is stored before TakeCaKey runs, because the key is compared with it.
    const int result = SendCreateCertRequest(p, doc, sent, texts, [&](Cdask_res& res) {
        out.cert.dask_res_get_cert(res);
        keyResult = TakeCaKey(doc, res, out.cert, key,
                              [&](const QString& text, bool withTime) { p.Report(kFailure, text, false, withTime); });
        if (keyResult != 0)
            return false;
        if (!key.CopyTo(out.key)) {
            p.Report(kFailure, GetResString(IDS_BATCH_KEY_FAILED));
            keyResult = kNoKeyPair + 1;
            return false;
        }
        return true;
    });
    // The callback can only answer true or false, so its reason is kept in keyResult and replaces
    // the general code. If sending fails with keyResult at 9474, 9474 is returned; if the callback
    // never ran, keyResult is 0 and result goes out unchanged.
    return result != 0 && keyResult != 0 ? keyResult : result;
}

// The order is pair, request fields, signature, sending, file names, and a non-zero code ends the
// run at that step. out may be partly filled by then, so it is complete only after 0.
int Issue(const KeyCertRunOptions& o, vocabulary::IdReqInterface& builder, CTokenPersParams& p, CRovDoc& doc,
          KeyCertResult& out)
{
    if (p.CheckAbort())
        return kRunAborted;
    // The CA makes the pair and sends it back enveloped for the operator.
    const bool caKey = o.keySource == kKeyGenCa;
    // A setting of 0 or less counts as not chosen: the algorithm becomes RSA and the length 2048.
    KeyGenParams gen = DeviceKeyGen(SessionKeyDevice(doc), builder.m_iKeyAlgorithm > 0 ? builder.m_iKeyAlgorithm : kKeyAlgRsa,
                                    builder.m_iKeyLength > 0 ? builder.m_iKeyLength : 2048, builder.m_strNamedCurve,
                                    p.GetReport());
    // DeviceKeyGen sets the place to kKeyGenHsm, so this has to override it before GenerateOnToken
    // reads gen.
    if (caKey)
        gen.place = kKeyGenCa;
    Cpkey key;
    // A session without a device (a login from files) makes the pair in
    // software: it goes into the files either way.
    const bool made = caKey || gen.pkcs11
                          ? key.GenerateOnToken(gen)
                          : key.GenerateInSoftware(gen.algorithm, gen.keyLength, 65537, gen.curveName, gen.report);
    if (!made)
        return kNoKeyPair;
    // The CA's private key arrives only with the reply, so a null evp is no error on that path.
    EvpKeyPtr evp = caKey ? EvpKeyPtr(nullptr, EVP_PKEY_free) : PrivateKey(key);
    if (!caKey && !evp) {
        p.Report(kFailure, GetResString(IDS_BATCH_KEY_FAILED));
        return kNoKeyPair;
    }
    p.Report(kRunning, GetResString(IDS_CERT_REQUEST_MAKING), true);

    vocabulary::DistnamePtr name;
    vocabulary::ExtensionsPtr list;
    if (const int rc = builder.BuildSubject(name, p.GetReport()); rc != 0)
        return rc;
    // All four steps add to the same list, and the first non-zero code ends the run before
    // anything is sent.
    for (auto build : {&vocabulary::IdReqInterface::BuildSubjectAltName, &vocabulary::IdReqInterface::BuildSubjectDirAttrs,
                       &vocabulary::IdReqInterface::BuildQcStatements, &vocabulary::IdReqInterface::AddDerExtensions})
        if (const int rc = (builder.*build)(list, p.GetReport()); rc != 0)
            return rc;
    // Copied before the request goes out, so a failed copy cannot leave an issued certificate
    // without its key. For a CA key SendForCaKey copies after the reply.
    if (!caKey && !key.CopyTo(out.key)) {
        p.Report(kFailure, GetResString(IDS_BATCH_KEY_FAILED));
        return kNoKeyPair + 1;
    }
    // The request links to these; they go after it.
    Cdistname subject;
    Cextensions extensions;
    *subject.GetHandleRef() = name.release();
    *extensions.GetHandleRef() = list.release();
    Cdask_req r;
    r.dask_req_new(DASK_REQ_CREATE_CERT);
    if (subject.IsSet())
        r.dask_req_set_subject(subject);
    r.dask_req_set_extensions(extensions);
    // The request carries either an order to make the pair or the public key of the pair made
    // above.
    if (caKey) {
        p.Report(kRunning, GetResString(IDS_REQUEST_CA_KEYS));
        AskForCaKey(r, doc);
    } else {
        r.dask_req_set_pubkey(key);
    }
    r.dask_req_set_client_id(p.clientId);
    r.dask_req_set_policy_id(o.policyId);
    const QByteArray keyFrom = builder.m_strKeyValidFrom.toLatin1(), keyTo = builder.m_strKeyValidTo.toLatin1();
    const QByteArray certFrom = builder.m_strCertValidFrom.toLatin1(), certTo = builder.m_strCertValidTo.toLatin1();
    // One filled end is enough to set the validity; the other then goes as an empty string.
    if (!keyFrom.isEmpty() || !keyTo.isEmpty())
        r.dask_req_set_key_validity_str(keyFrom.constData(), keyTo.constData());
    if (!certFrom.isEmpty() || !certTo.isEmpty())
        r.dask_req_set_cert_validity_str(certFrom.constData(), certTo.constData());
    r.dask_req_set_publish_accept(builder.m_bPublish ? 1 : 0);
    // The CA keeps its own pair: there is nothing here to archive.
    if (builder.m_bArchive && !caKey) {
        // The private key, enveloped for the CA's key-archive certificate.
        requests::DocKeyArchive archive(doc);
        // The envelope goes into r, so this must happen before SignRequest.
        if (const int rc = EnvelopePrivateKey(archive, p.GetReport(), r, gen.algorithm, key); rc != 0)
            return rc;
    }
    carequest::Bytes sent;
    // sent holds the signed request, so a field set in r after this line would not reach the CA.
    const int32_t signedRc = carequest::SignRequest(r, doc.GetOperatorCert(), doc.GetOperatorKey(), sent);
    if (signedRc != 0) {
        p.Report(kFailure, FormatRes(IDS_FUNCTION_FAILED, u"SignRequest"_s, signedRc));
        return signedRc;
    }
    // The last point where an abort still keeps the request from being sent.
    if (p.CheckAbort())
        return kRunAborted;
    const int result = caKey ? SendForCaKey(p, doc, sent, key, out)
                             : SendCreateCert(p, doc, sent, evp.get(), GetResString(IDS_BATCH_CERT_KEY_MISMATCH), out.cert);
    if (result != 0)
        return result;

    out.dirName = o.dirName;
    out.p12Name = o.p12Name;
    out.friendlyName = o.friendlyName;
    out.keyName = o.keyName;
    out.certName = o.certName;
    out.pubName = o.pubName;
    if (p.CheckAbort())
        return kRunAborted;
    // Names are resolved after the reply, once the tags are added. File names go through
    // ReplaceInPath; the friendly name is not a path and takes the plain Replace.
    AddNameTags(p, &builder);
    for (QString* text : {&out.dirName, &out.p12Name, &out.keyName, &out.certName, &out.pubName})
        p.nameTags.ReplaceInPath(*text);
    p.nameTags.Replace(out.friendlyName);
    if (p.CheckAbort())
        return kRunAborted;
    return 0;
}

// The pattern's file in the folder, "$(GUID)" made new; a name that leaves
// the folder or cannot be written falls back to the base folder, a file
// there that the operator keeps is not written at all (EEXIST).
struct FileWriter {
    // Only references are held, so the writer must not outlive the objects it was made from.
    const CTokenPersParams& p;
    const QString& folder;
    const QString& base;

    // write(path) gives 0 or the system's error number.
    bool operator()(const QString& pattern, uint32_t done, uint32_t failed, const std::function<int(const QString&)>& write,
                    unsigned long code = 0) const
    {
        QString path;
        const RunFilePlace place = RunFilePath(p, folder, pattern, path);
        // A place that may not be written is turned into an error number, so refusals and failed
        // writes share the handling below.
        int error = place == RunFilePlace::Free ? write(path) : place == RunFilePlace::Kept ? EEXIST : EACCES;
        if (error == 0) {
            p.Report(kSuccess, FormatRes(done, QDir::toNativeSeparators(path)));
            return true;
        }
        p.Report(kFailure, FormatRes(failed, QDir::toNativeSeparators(path), static_cast<uint32_t>(code), error));
        p.Report(kFailure, QString::fromLocal8Bit(strerror(error)), false, false);
        // Only errors that another name or folder may cure earn a second try. A full disk (ENOSPC)
        // or a kept file (EEXIST) ends here.
        if (error != EACCES && error != ENOENT && error != ENAMETOOLONG && error != EINVAL)
            return false;
        p.Report(kRunning, GetResString(p.texts->defaultFile));
        // With certId 12 and caseId 7 the file is 12_7_ plus a new GUID in the base folder; the
        // refused pattern plays no part in it.
        path = u"%1/%2_%3_$(GUID)"_s.arg(base).arg(p.certId).arg(p.caseId);
        p.nameTags.ReplaceGuid(path);
        error = write(path);
        if (error == 0) {
            p.Report(kSuccess, FormatRes(done, QDir::toNativeSeparators(path)));
            return true;
        }
        p.Report(kFailure, FormatRes(failed, QDir::toNativeSeparators(path), static_cast<uint32_t>(code), error));
        p.Report(kFailure, QString::fromLocal8Bit(strerror(error)), false, false);
        return false;
    }
};

// The bytes OpenSSL writes to a memory stream; empty when it fails.
template <class Write>
void Encode(Write write, Secret& out)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // The OpenSSL writers used here return 1 on success; otherwise out stays as it was, which is
    // empty for a fresh Secret.
    if (bio && write(bio) == 1) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        out.bytes = QByteArray(data, static_cast<qsizetype>(n));
        // out has its own copy by now, so the stream's bytes are wiped before the stream is freed.
        OPENSSL_cleanse(data, static_cast<size_t>(n));
    }
    BIO_free(bio);
    ERR_clear_error();
}

// The template's bytes; one that cannot be read or has no line is reported
// with unreadable (or the reader's own message) and gives false.
bool ReadTemplate(const CTokenPersParams& p, const QString& path, const QString& unreadable, QByteArray& bytes)
{
    QString why;
    std::optional<QByteArray> read = ReadPrintTemplate(path, unreadable, why);
    if (!read) {
        p.Report(kFailure, why);
        return false;
    }
    bytes = std::move(*read);
    return true;
}

// Fills %d with the date, %t with the time and %i with the copy number: "label_%i.rtf" with copy 2
// gives "label_2.rtf". Both time marks use one clock reading, so they cannot fall on two sides of
// midnight.
QString Stamped(QString pattern, int copy)
{
    const QDateTime now = QDateTime::currentDateTime();
    pattern.replace(u"%d"_s, now.toString(u"yyyyMMdd"_s));
    pattern.replace(u"%t"_s, now.toString(u"hhmmss"_s));
    pattern.replace(u"%i"_s, QString::number(copy));
    return pattern;
}

} // namespace

// Writes the private key as DER and lets OpenSSL read it back. The caller owns the result and
// frees it with EVP_PKEY_free. Null means there was no handle, no private part that could be
// written, or bytes that OpenSSL rejects.
EVP_PKEY* NewPrivateKey(const Cpkey& key)
{
    const pkey_t* k = key.GetHandle();
    Secret der;
    uint32_t length = 0;
    const auto write = [&](auto writer, const auto* part) {
        // The first call has no buffer and must answer KYP_ERR_BUFFER_SMALL with the length; the
        // second one writes. A null part gives false, so the chain below goes on to the next
        // algorithm.
        if (!part || writer(part, nullptr, &length) != KYP_ERR_BUFFER_SMALL || length == 0)
            return false;
        der.bytes.resize(static_cast<qsizetype>(length));
        return writer(part, reinterpret_cast<unsigned char*>(der.bytes.data()), &length) == KYP_OK;
    };
    const bool written = k && (write(rsa_write_mem_priv, pkey_get_rsa(k)) || write(dsa_write_mem_priv, pkey_get_dsa(k)) ||
                               write(ecc_write_mem_priv, pkey_get_ecc(k)));
    if (!written)
        return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(der.bytes.constData());
    // OpenSSL finds the key type from the DER itself, so it does not matter here which writer
    // succeeded.
    EVP_PKEY* out = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(length));
    ERR_clear_error();
    return out;
}

// The two settings belong together: the flag asks the CA to make the pair, and the operator's
// certificate is the one its private key is enveloped for.
void AskForCaKey(Cdask_req& request, CRovDoc& doc)
{
    request.dask_req_set_wrapping_cert(const_cast<Cx509cert&>(doc.GetOperatorCert()));
    request.dask_req_set_gen_key(1);
}

int TakeCaKey(CRovDoc& doc, Cdask_res& res, const Cx509cert& cert, Cpkey& key, const ReplyFailure& failed)
{
    // x509 must live through the call, as X509_get0_pubkey lends a pointer into it. An unreadable
    // certificate passes null, which the other overload treats as a mismatch.
    const X509Ptr x509 = Certificate(cert);
    return TakeCaKey(doc, res, x509 ? X509_get0_pubkey(x509.get()) : nullptr, key, failed);
}

// Unwraps the CA's private key and accepts it only if it belongs to certKey. Returns 0,
// kCaKeyAbsent, the unwrapping error, or kWrongReply for a mismatch. key may already be filled
// when kWrongReply comes back, so use it only after 0.
int TakeCaKey(CRovDoc& doc, Cdask_res& res, const EVP_PKEY* certKey, Cpkey& key, const ReplyFailure& failed)
{
    const int taken = requests::TakeWrappedKey(doc, [&](const QString& text) { failed(text, true); }, res, key);
    if (taken == requests::kWrappedKeyAbsent) {
        // A certificate without its key is of no use here.
        failed(FormatRes(IDS_WRAPPED_KEY_WRONG, requests::kWrappedKeyAbsent), true);
        return kCaKeyAbsent;
    }
    if (taken != 0) {
        failed(FormatRes(IDS_FUNCTION_FAILED, u"p7env_decrypt_data"_s, taken), false);
        return taken;
    }
    const EvpKeyPtr evp = PrivateKey(key);
    // EVP_PKEY_eq gives 1 for equal keys, 0 for different ones and negative values when they
    // cannot be compared, hence the test against 1.
    if (!evp || !certKey || EVP_PKEY_eq(certKey, evp.get()) != 1) {
        ERR_clear_error();
        failed(FormatRes(IDS_RUN_REPLY_NOT_MATCHING, GetResString(IDS_BATCH_CERT_KEY_MISMATCH)), true);
        return carequest::kWrongReply;
    }
    return 0;
}

// Turns an exception from Issue into a report line and kException. certId is then set to 0, so no
// certificate number is left from a run that broke off.
int IssueKeyAndCertificate(const KeyCertRunOptions& options, vocabulary::IdReqInterface& builder,
                           CTokenPersParams& params, CRovDoc& doc, KeyCertResult& result)
{
    try {
        return Issue(options, builder, params, doc, result);
    } catch (const std::exception& e) {
        params.Report(kFailure, FormatRes(IDS_RUN_EXCEPTION, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        params.Report(kFailure, FormatRes(IDS_RUN_EXCEPTION, u"?"_s));
    }
    params.certId = 0;
    return carequest::kException;
}

// password is an output: it is cleared first and filled only on the PKCS#12 path. False can still
// leave some files written, because the separate files are tried one after another.
bool SaveKeyAndCertificate(const KeyCertRunOptions& o, const CTokenPersParams& p, const KeyCertResult& result,
                           const QString& folder, const QString& baseFolder, const std::function<bool(QString&)>& typed,
                           Secret& password)
{
    const EvpKeyPtr key = PrivateKey(result.key);
    const X509Ptr cert = Certificate(result.cert);
    if (!key || !cert) {
        p.Report(kFailure, GetResString(IDS_BATCH_CERT_KEY_MISMATCH));
        return false;
    }
    const FileWriter file{p, folder, baseFolder};
    password.bytes.clear();
    // Non-zero selects separate files; 0 selects the single PKCS#12 file further down.
    if (o.p12File != 0) {
        p.Report(kRunning, GetResString(IDS_BATCH_FILES_SAVING));
        Secret keyPem, certBytes, pubPem;
        // No cipher is passed, so the PEM key needs no password and password stays empty on this
        // path.
        Encode([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); },
               keyPem);
        // A certFormat of 1 gives DER, another value PEM.
        Encode([&](BIO* b) { return o.certFormat == 1 ? i2d_X509_bio(b, cert.get()) : PEM_write_bio_X509(b, cert.get()); },
               certBytes);
        Encode([&](BIO* b) { return PEM_write_bio_PUBKEY(b, key.get()); }, pubPem);
        // The inner lambda refers to the bytes, so they must live until file has run. Empty bytes
        // mean that Encode failed; EINVAL then keeps an empty file from being written.
        const auto writer = [](const Secret& bytes) {
            return [&bytes](const QString& path) {
                return bytes.bytes.isEmpty() ? EINVAL : WriteOwnerOnly(path, bytes.bytes, ExistingFile::Replace);
            };
        };
        bool ok = file(result.keyName, IDS_BATCH_KEY_SAVED, IDS_BATCH_KEY_NOT_SAVED, writer(keyPem));
        // The call stands left of && so that it runs even when the key was not saved.
        ok = file(result.certName, IDS_BATCH_CERT_SAVED, IDS_BATCH_CERT_NOT_SAVED, writer(certBytes)) && ok;
        if (o.writePublicKey)
            ok = file(result.pubName, IDS_BATCH_PUBKEY_SAVED, IDS_BATCH_PUBKEY_NOT_SAVED, writer(pubPem)) && ok;
        if (o.copyTrusted) {
            // Names and paths are matched by index, and value(i) gives an empty name if the list
            // of names is shorter. Only the last part of a path is kept, so of two paths with the
            // same file name the later copy replaces the earlier.
            for (qsizetype i = 0; i < o.trustedPaths.size(); ++i) {
                p.Report(kRunning, FormatRes(IDS_BATCH_TRUSTED_ADDING, o.trustedNames.value(i), o.trustedPaths[i]));
                const QString target = QDir(folder).filePath(QFileInfo(o.trustedPaths[i]).fileName());
                QFile::remove(target);
                if (!QFile::copy(o.trustedPaths[i], target)) {
                    p.Report(kFailure, FormatRes(IDS_BATCH_CERT_NOT_SAVED, target, 0u, 0));
                    ok = false;
                } else {
                    p.Report(kSuccess, FormatRes(IDS_BATCH_CERT_SAVED, target));
                }
            }
        }
        return ok;
    }

    p.Report(kRunning, GetResString(IDS_BATCH_P12_SAVING), false, false);
    // Mode 1 asks through typed, mode 2 generates, and another value leaves the password empty. If
    // typed is missing or returns false, the save ends before a file is made.
    if (o.passwordMode == 1) {
        QString text;
        if (!typed || !typed(text)) {
            p.Report(kFailure, GetResString(IDS_KEYCERT_PASSWORD_NOT_GIVEN));
            return false;
        }
        password.bytes = text.toUtf8();
        // QString stores two bytes per unit, so 10 units mean 20 bytes to wipe. It must come after
        // toUtf8 has made its copy.
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * 2);
    } else if (o.passwordMode == 2) {
        password.bytes = GeneratedPassword(o.passwordType, o.passwordLength).toUtf8();
        p.Report(kRunning, GetResString(IDS_BATCH_P12_PASSWORD));
    }
    QString friendly = result.friendlyName;
    p.nameTags.ReplaceGuid(friendly);
    const ChainPtr chain(o.addCerts ? ReadTrustedChain(o.trustedNames, o.trustedPaths,
                                                       [&](int state, const QString& name, const QString& path) {
                                                           // A state other than kRunning is used as an index: 1
                                                           // picks the unreadable text and 2 the added one. A
                                                           // further state would need its own entry.
                                                           const uint32_t texts[] = {0, IDS_BATCH_TRUSTED_UNREADABLE,
                                                                                     IDS_BATCH_TRUSTED_ADDED};
                                                           p.Report(state, state == kRunning
                                                                               ? FormatRes(IDS_BATCH_TRUSTED_ADDING, name, path)
                                                                               : GetResString(texts[state]));
                                                       })
                                    : nullptr);
    unsigned long code = 0;
    return file(result.p12Name, IDS_BATCH_P12_SAVED, IDS_BATCH_P12_NOT_SAVED, [&](const QString& path) {
        return WritePkcs12(path, password.bytes, friendly, key.get(), cert.get(), chain.get(), code,
                           ExistingFile::Replace);
    });
}

// The filled text goes to PrintPrivately from memory; this function writes no file of its own.
bool PrintPasswordEnvelope(const KeyRunPrints& o, const CTokenPersParams& p, const CStrReplacer& tags,
                           const Secret& password)
{
    p.Report(kRunning, QString(), false, false);
    p.Report(kRunning, GetResString(IDS_KEYCERT_ENVELOPE_TEMPLATE));
    p.Report(kRunning, FormatRes(IDS_KEYCERT_ENVELOPE_PRINT, QFileInfo(o.envelopeTemplate).fileName()));
    QByteArray templ;
    if (!ReadTemplate(p, o.envelopeTemplate, FormatRes(IDS_KEYCERT_TEMPLATE_UNREADABLE, o.envelopeTemplate), templ))
        return false;
    Secret text;
    {
        QString filled = QString::fromUtf8(templ);
        // The password has its own replacer and goes in first: AddRunTags gives $(PIN) an empty
        // value, so applying tags earlier would remove the mark.
        CStrReplacer pin;
        pin.Add(u"$(PIN)"_s, QString::fromUtf8(password.bytes));
        pin.Replace(filled);
        tags.Replace(filled);
        p.nameTags.Replace(filled);
        text.bytes = filled.toUtf8();
        // Wiped once text.bytes holds the UTF-8 form; again two bytes for each unit.
        OPENSSL_cleanse(filled.data(), static_cast<size_t>(filled.size()) * 2);
    }
    p.Report(kRunning, FormatRes(IDS_KEYCERT_PRINTING, o.envelopePrint.program));
    QString failure;
    if (PrintPrivately(o.envelopePrint, text.bytes, &failure))
        return true;
    p.Report(kFailure, failure);
    p.Report(kFailure, GetResString(IDS_KEYCERT_ENVELOPE_NOT_PRINTED));
    return false;
}

// Gathers values from the run, the session, the subscriber and, if given, the builder. The run's
// end is read here, so it must be set before the call.
void AddRunTags(CStrReplacer& tags, const CTokenPersParams& p, const vocabulary::IdReqInterface* builder)
{
    const QDateTime now = QDateTime::currentDateTime();
    tags.Add(u"$(Tab)"_s, u"\t"_s);
    // The empty value makes the mark vanish from documents that are not the password envelope.
    tags.Add(u"$(PIN)"_s, QString());
    tags.Add(u"$(CURRENT_DATA)"_s, now.toString(u"yyyy-MM-dd"_s));
    tags.Add(u"$(PRINT_DATA_DMR)"_s, now.toString(u"dd.MM.yyyy"_s));
    tags.Add(u"$(PRINT_TIME_HMS)"_s, now.toString(u"hh:mm:ss"_s));
    // The two CV kinds share the wording of their plain counterparts; a kind not named here gets
    // the key and certificate text.
    const int kind = p.GetRunKind();
    tags.Add(u"$(OperType)"_s, GetResString(kind == kRunP10Request || kind == kRunCvRequest ? IDS_RUN_OPER_P10
                                            : kind == kRunPublicKey || kind == kRunCvPublicKey
                                                ? IDS_RUN_OPER_PUBKEY
                                                : IDS_KEYCERT_OPER_TYPE));
    tags.Add(u"$(DATA_START)"_s, p.GetStart().toString(u"yyyy-MM-dd"_s));
    tags.Add(u"$(TIME_START)"_s, p.GetStart().toString(u"hh:mm:ss"_s));
    tags.Add(u"$(DATA_END)"_s, p.GetEnd().toString(u"yyyy-MM-dd"_s));
    tags.Add(u"$(TIME_END)"_s, p.GetEnd().toString(u"hh:mm:ss"_s));
    tags.Add(u"$(TIMESPAN)"_s, CDlgPersInfoFrame::FormatTimespan(p.GetStart().secsTo(p.GetEnd())));
    CSmartTag session;
    session.SetRtfEscape(false);
    if (CRovDoc* doc = p.GetDoc())
        doc->SetSmartTags(session);
    session.ExportTo(tags);
    for (const auto& [tag, value] : p.subscriberTags)
        tags.Add(tag, value);
    if (builder)
        builder->m_tags.ExportTo(tags);
}

// Adds one line per call and keeps the earlier ones. Nothing is written unless the switch is on
// and a folder is set, and a file that cannot be opened is passed over without a message.
void WriteManualReportLine(const KeyRunPrints& o, const CTokenPersParams& p, const CStrReplacer& tags)
{
    if (!o.manualReport || o.reportsFolder.isEmpty())
        return;
    QString line = o.reportFormat;
    tags.Replace(line);
    p.nameTags.Replace(line);
    QFile report(QDir(o.reportsFolder).filePath(u"RaportManualny.txt"_s));
    if (OpenOwnerOnly(report, QIODevice::Append))
        report.write((line + u'\n').toUtf8());
}

// Fills the template once, then names, writes and prints each copy. True means that no copy failed
// to be written or printed, which also holds when none was asked for; a failed storing is reported
// but does not make it false.
bool PrintDocument(const DocumentPrint& d, const CTokenPersParams& p, const CStrReplacer& tags, DocumentRecord* record)
{
    if (!d.asked)
        return true;
    const QString name = QFileInfo(d.templatePath).fileName();
    const RunTexts& texts = *p.texts;
    p.Report(kRunning, QString(), false, false);
    p.Report(kRunning, GetResString(texts.labelTemplate));
    p.Report(kRunning, FormatRes(texts.labelPrint, name));
    p.Report(kRunning, FormatRes(texts.docTemplate, name));
    QByteArray templ;
    if (!ReadTemplate(p, d.templatePath, FormatRes(texts.templateUnreadable, d.templatePath), templ))
        return false;
    QString filled = QString::fromUtf8(templ);
    tags.Replace(filled);
    p.nameTags.Replace(filled);
    CTextFile text;
    text.SetText(filled);
    const bool label = d.kind == kDocLabel;
    const QString idTag = label ? u"$(LabelID)"_s : u"$(DocID)"_s;
    bool all = true;
    for (int copy = 1; copy <= d.copies; ++copy) {
        if (d.copies > 1)
            p.Report(kRunning, FormatRes(texts.copy, copy));
        text.ExpandCopies(copy, d.copies);
        // Starts from the pattern again for each copy, so %i or $(GUID) can give each its own
        // name. Copies that end up with the same name overwrite one file.
        QString fileName = Stamped(d.filePattern, copy);
        p.nameTags.ReplaceInPath(fileName);
        p.nameTags.ReplaceGuid(fileName);
        const QString path = QDir(d.outputFolder).filePath(fileName);
        // The first copy is stored once, before its id is in the text.
        if (copy == 1 && d.keep && record && !record->stored) {
            // Set before the attempt, so a failed storing is not repeated by a later call with the
            // same record.
            record->stored = true;
            p.Report(kRunning, GetResString(texts.docStoring));
            CRovDoc* doc = p.GetDoc();
            // The 4 is the format that DocumentCommands.cpp treats as RTF, and the 0 after it is
            // the card id. Without a session document -1 leads to the failure message.
            const int rc = doc ? CreateDocRecord(*doc, doc->GetVSpaceID(), doc->GetRaID(), p.clientId, d.kind, 4, 0,
                                                 text.GetText().toUtf8(), record->id)
                               : -1;
            if (rc == 0)
                p.Report(kSuccess, FormatRes(label ? texts.labelStored : texts.docStored, record->id));
            else
                p.Report(kFailure,
                         FormatRes(label ? texts.labelNotStored : texts.docNotStored, static_cast<unsigned>(rc)));
        }
        // 0 means no record or a failed storing: the id mark is then not replaced, and
        // IncrementDocCounter does nothing. Later copies read the same record and so carry the
        // same id.
        const int id = record ? record->id : 0;
        if (id != 0)
            text.ReplaceInLines(idTag, QString::number(id));
        p.Report(kRunning, FormatRes(texts.docWriting, QDir::toNativeSeparators(path)));
        QFile out(path);
        // The name is built from tag values, so a path outside the output folder is refused before
        // it is opened. A failed copy does not stop the next ones.
        if (!CDlgPersInfoFrame::IsInside(d.outputFolder, path) || !OpenOwnerOnly(out, QIODevice::Truncate) ||
            out.write(text.GetText().toUtf8()) < 0) {
            p.Report(kFailure, FormatRes(texts.docNotWritten, QDir::toNativeSeparators(path)));
            all = false;
            continue;
        }
        // Closing flushes the text to disk before the print program reads the file.
        out.close();
        // These arguments are for the report line; RunPrint gets the settings and the path itself.
        const QStringList args = gui::FillPrintArguments(d.print.arguments, d.print.printerName, path);
        p.Report(kRunning, FormatRes(texts.printing, (QStringList{d.print.program} + args).join(u' ')));
        if (const QString failure = RunPrint(d.print, path); !failure.isEmpty()) {
            p.Report(kFailure, failure);
            all = false;
            continue;
        }
        // Counted once per copy, and only after its printing succeeded.
        if (CRovDoc* doc = p.GetDoc())
            IncrementDocCounter(*doc, id, p.GetReport());
    }
    return all;
}

// Null unless the login used PKCS#11, which makes Issue choose software. The pointer is on loan
// from the session's connection, so callers do not free it.
pkcs11_t* SessionKeyDevice(CRovDoc& doc)
{
    const brixapi_conf_t* conf = doc.GetConf();
    if (!conf || conf->login_method_used != BRIXAPI_LOGIN_PKCS11)
        return nullptr;
    const brixapi_t* api = doc.GetConnection();
    return api ? api->account_p11 : nullptr;
}

// Gives Issue and NewKeyPairOnDevice the same settings. A null device is accepted here; Issue
// tests gen.pkcs11 afterwards.
KeyGenParams DeviceKeyGen(pkcs11_t* device, int32_t algorithm, int32_t length, const QString& curve,
                          IReportSink* report)
{
    KeyGenParams gen;
    gen.reportMode = 1;
    gen.keyUsage = kKeyUsage;
    gen.place = kKeyGenHsm;
    gen.algorithm = algorithm;
    gen.pkcs11 = device;
    // The key leaves the device: it goes into the files.
    gen.archived = 1;
    gen.keyLength = length;
    gen.curveName = curve;
    gen.idRule = u"$(hash)"_s;
    gen.report = report;
    return gen;
}

// The caller owns the key and frees it with EVP_PKEY_free; null means that generation or
// conversion failed. Unlike Issue, this has no software path.
EVP_PKEY* NewKeyPairOnDevice(pkcs11_t* device, int32_t algorithm, int32_t length, const QString& curve,
                             IReportSink* report)
{
    Cpkey key;
    if (!key.GenerateOnToken(DeviceKeyGen(device, algorithm, length, curve, report)))
        return nullptr;
    return PrivateKey(key).release();
}

} // namespace issuance
