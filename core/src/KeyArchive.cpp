/*
 * Prepares a private key for archiving and holds helpers for CSP keys and certificate encoding.
 * TokenPolicyNeedsKeyArchive tells whether a token policy asks for an archive. EnvelopePrivateKey
 * then fetches the KA certificate, checks it, encodes the key, encrypts it for that certificate
 * and puts the result into a request. Ownership moves inwards step by step: the envelope goes to
 * the content info, and the content info to the request.
 */
#include "core/KeyArchive.h"

#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypDask.h"
#include "core/KypKey.h"
#include "core/KypP7.h"
#include "core/ReportSink.h"
#include "core/ResString.h"

#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/mem.h"
#include "kyp/oid.h"
#include "resources/string_ids.h"

#include <QFile>

#include <openssl/crypto.h>

namespace {

constexpr int kKaCertificateMissing = 9535;
// What a signature gives when the provider's calls fail.
constexpr int kProviderCallFailed = -9499;

void Failure(IReportSink* report, const QString& text)
{
    // The report is optional; without one, the caller still learns of the failure from the return
    // value.
    if (report)
        report->AddLine(IReportSink::kFailure, text, false, false);
}

// The KA certificate chains to a CA certificate that the session trusts, is
// valid now and allows key encipherment (or restricts no usage).
bool KaCertificateUsable(IKeyArchiveSession& doc, const Cx509cert& certificate)
{
    x509store_t* store = nullptr;
    if (x509store_new(&store, 1) != KYP_OK)
        return false;
    // The result of each load is not looked at: a CA file that cannot be loaded adds no trust, and
    // the verification below decides.
    for (const QString& file : doc.GetTrustedCaFiles())
        x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, QFile::encodeName(file).constData());
    const bool trusted = x509store_verify_cert(store, certificate.GetHandle()) == KYP_OK;
    // Freed before the verdict is acted on, so that both outcomes release the store.
    x509store_free(&store);
    if (!trusted)
        return false;
    int usage = 0;
    const int result = x509cert_get_key_usage(certificate.GetHandle(), &usage);
    // A certificate without the key usage extension restricts nothing and passes. Any other error
    // in reading it counts as a refusal.
    return result == KYP_ERR_ABSENT || (result == KYP_OK && (usage & KYP_KU_KEY_ENCIPHERMENT));
}

// Private key bytes, wiped when they go.
struct SecretBytes : std::vector<unsigned char> {
    using std::vector<unsigned char>::vector;
    // The destructor body runs while the vector still holds its memory, and OPENSSL_cleanse is not
    // optimised away as a plain memset could be. Keep the size fixed once the bytes are written:
    // growing the vector would free the old block without wiping it.
    ~SecretBytes() { OPENSSL_cleanse(data(), size()); }
};

} // namespace

bool TokenPolicyNeedsKeyArchive(IKeyArchiveSession& doc, int32_t tokenPolicyId)
{
    // One entry that asks for archiving is enough. Entries without a certificate policy, or whose
    // policy cannot be read, are passed over, so they never cause an archive by themselves.
    for (uint32_t entry : doc.LoadTokenPolicyCertIds(tokenPolicyId)) {
        const std::optional<int32_t> policy = doc.FindCertPolicyOfEntry(entry);
        if (!policy)
            continue;
        int32_t value = 0;
        uint8_t archive = 0;
        if (doc.GetCertPolicyPublishAndArch(*policy, value, archive) == 0 && archive == 1)
            return true;
    }
    return false;
}

bool GetKaCertificate(IKeyArchiveSession& doc, Cx509cert& certificate)
{
    QByteArray der;
    if (doc.GetKaCertByVspaceID(der) != 0)
        return false;
    return certificate.NewMem(der.constData(), static_cast<uint32_t>(der.size()), KYP_FORMAT_DER);
}

// Returns 0 on success and a nonzero code otherwise. The certificate is checked before any key
// bytes are written out, and the request is touched only in the last step, so earlier failures
// leave it as it was.
int EnvelopePrivateKey(IKeyArchiveSession& doc, IReportSink* report, Cdask_req& request, int32_t algorithm,
                       Cpkey& key)
{
    Cx509cert ka;
    if (!GetKaCertificate(doc, ka)) {
        Failure(report, GetResString(IDS_KA_CERT_NOT_FETCHED));
        return kKaCertificateMissing;
    }
    if (!KaCertificateUsable(doc, ka)) {
        Failure(report, GetResString(IDS_KA_CERT_NOT_TRUSTED));
        return KYP_ERR_CERT_VERIFY;
    }

    const pkey_t* k = key.GetHandle();
    const char16_t* name = nullptr;
    int size = 0;
    switch (algorithm) {
    case kKeyAlgRsa: name = u"RSA", size = rsa_size(pkey_get_rsa(k)); break;
    case kKeyAlgDsa: name = u"DSA", size = dsa_size(pkey_get_dsa(k)); break;
    case kKeyAlgEcdsa: name = u"ECDSA", size = ecc_size(pkey_get_ecc(k)); break;
    default: return kKaCertificateMissing;
    }
    // The encoding of a private key holds several numbers and is longer than the key size itself,
    // so ten times that size is reserved: a size of 256 gives 2560 bytes. The length goes in as
    // this capacity and comes back as the number of bytes written, and only those are encrypted.
    SecretBytes bytes(static_cast<size_t>(size) * 10);
    uint32_t length = static_cast<uint32_t>(bytes.size());
    int result = KYP_ERR_UNSUPPORTED;
    switch (algorithm) {
    case kKeyAlgRsa: result = rsa_write_mem_priv(pkey_get_rsa(k), bytes.data(), &length); break;
    case kKeyAlgDsa: result = dsa_write_mem_priv(pkey_get_dsa(k), bytes.data(), &length); break;
    case kKeyAlgEcdsa: result = ecc_write_mem_priv(pkey_get_ecc(k), bytes.data(), &length); break;
    }
    if (result != KYP_OK) {
        Failure(report, FormatRes(IDS_KEY_NOT_WRITTEN, name, result));
        return result;
    }

    Cp7env envelope;
    envelope.Create();
    result = p7env_encrypt_data(envelope.GetHandle(), ka.GetHandle(), KYP_CIPHER_AES256_CBC, bytes.data(), length);
    if (result != KYP_OK) {
        Failure(report, FormatRes(IDS_KEY_ENVELOPE_NOT_WRITTEN, result, KYP_CIPHER_AES256_CBC));
        return result;
    }

    Cp7cinfo info;
    result = p7cinfo_new(info.GetHandleRef(), KYP_OID_DATA);
    if (result == KYP_OK)
        result = p7cinfo_set_content(info.GetHandle(), KYP_OID_ENVELOPED_DATA, envelope.GetHandle());
    if (result != KYP_OK) {
        Failure(report, FormatRes(IDS_P7_DATA_NOT_SET, result));
        return result;
    }
    // The content info now owns the envelope. Without this call both holders would free it; made
    // before the success check, it would leave the envelope without an owner on failure. The same
    // holds for the content info and the request below.
    envelope.Detach();

    result = dask_req_set_content_info(request.GetHandle(), info.GetHandle());
    if (result != KYP_OK) {
        Failure(report, FormatRes(IDS_ARCHIVE_ENVELOPE_NOT_SET, result));
        return result;
    }
    info.Detach();
    return 0;
}

QString CspKeySpecName(int32_t keySpec)
{
    switch (keySpec) {
    case kAtKeyExchange: return QStringLiteral("AT_KEYEXCHANGE");
    case kAtSignature: return QStringLiteral("AT_SIGNATURE");
    default: return {};
    }
}

bool GenerateCspKeyPair(const QString&, const QString&, const QString&, int32_t, int32_t, rsa_t**, const char*)
{
    return false;
}

bool SetCspKeyCertificate(const QString&, const QString&, const QString&, int32_t, const x509cert_t* certificate)
{
    std::vector<unsigned char> der;
    CertificateDer(certificate, der);
    return false;
}

int ReleaseCspKey(CspKeyRecord* record)
{
    // Errors here and in SignWithCspKey are negated library codes, unlike the positive ones from
    // CertificateDer, so callers must compare with the right sign.
    if (!record)
        return -KYP_ERR_INVALID_ARG;
    kyp_rel_free(record);
    return 0;
}

int SignWithCspKey(rsa_t* rsa, int md, const unsigned char* digest, uint32_t digestLength, unsigned char* signature,
                   uint32_t* signatureLength)
{
    // Ties each digest to its length in bytes. SHA-256 with 20 bytes is refused as an invalid
    // argument, while a digest not listed is reported as unsupported.
    static constexpr struct {
        int md;
        uint32_t length;
    } kDigests[] = {{KYP_MD_MD5, 16}, {KYP_MD_SHA1, 20}, {KYP_MD_SHA256, 32}, {KYP_MD_SHA384, 48}, {KYP_MD_SHA512, 64}};
    if (!rsa || !digest || !signature || !signatureLength)
        return -KYP_ERR_INVALID_ARG;
    for (const auto& d : kDigests)
        if (d.md == md)
            return d.length == digestLength ? kProviderCallFailed : -KYP_ERR_INVALID_ARG;
    return -KYP_ERR_UNSUPPORTED;
}

int CertificateDer(const x509cert_t* certificate, std::vector<unsigned char>& der)
{
    der.clear();
    uint32_t length = 0;
    // Called without a buffer, the library is expected to answer that the buffer is too small and
    // to give the length needed.
    int result = x509cert_write_mem(certificate, KYP_FORMAT_DER, nullptr, &length);
    if (result != KYP_ERR_BUFFER_SMALL)
        return result == KYP_OK ? KYP_ERR_ENCODE : result;
    der.resize(length);
    result = x509cert_write_mem(certificate, KYP_FORMAT_DER, der.data(), &length);
    // Cut to the bytes really written, or emptied on failure so that no half-written encoding is
    // left.
    der.resize(result == KYP_OK ? length : 0);
    return result;
}
