/*
 * Reads certificates and keys from PEM or DER bytes, and offers C functions to load, write, print,
 * compare and inspect a certificate. File loaders read the whole file into a SecureBytes buffer
 * and pass it to the matching byte parser, which tells PEM from DER by content. A parsed
 * certificate is then moved into an x509cert_t, which owns it until it is freed. The writers run
 * the other way: they share one encoding step and differ in where the bytes go.
 */
#include "asn1_internal.h"

#include "kyp/errors.h"
#include "kyp/md.h"
#include "platform_base/files.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>
#include <new>

namespace kyp_pki {

SecureBytes::~SecureBytes()
{
    Wipe();
}

void SecureBytes::Wipe()
{
    // A plain memset before the memory is released could be optimised away; OPENSSL_cleanse is
    // not. It must come before clear, which sets the size to zero.
    if (!empty())
        OPENSSL_cleanse(data(), size());
    clear();
}

const EVP_MD* DigestOf(int md)
{
    return md_evp(md);
}

bool LooksPem(const unsigned char* data, size_t len)
{
    static constexpr char kMark[] = "-----BEGIN ";
    const size_t mark = sizeof(kMark) - 1;
    // The mark may stand anywhere, because PEM text can have other lines ahead of it. The mark is
    // 11 characters long, so shorter data never enters the loop and no comparison runs past the
    // end.
    for (size_t i = 0; i + mark <= len; ++i)
        if (std::memcmp(data + i, kMark, mark) == 0)
            return true;
    return false;
}

int WriteFileBytes(const char* path, const SecureBytes& bytes)
{
    switch (platform_base::WriteFileAtomic(path, bytes.data(), bytes.size())) {
    case platform_base::FileResult::Ok: return KYP_OK;
    case platform_base::FileResult::OpenFailed: return KYP_ERR_FILE_OPEN;
    default: return KYP_ERR_FILE_WRITE;
    }
}

int PrintBio(buffer_t* buf, BIO* bio)
{
    char* text = nullptr;
    // The text pointer leads into the BIO's own memory, so the BIO must live until buffer_set is
    // done.
    const long n = BIO_get_mem_data(bio, &text);
    return buffer_set(buf, text, static_cast<size_t>(n));
}

namespace {

// The BIO reads the caller's memory in place, so the data must outlive it. The length is narrowed
// to int, which is why the parsers refuse more than 0x7FFFFFFF bytes beforehand.
BioPtr MemBio(const unsigned char* data, size_t len)
{
    return BioPtr(BIO_new_mem_buf(data, static_cast<int>(len)));
}

} // namespace

// Adds the certificate to the list, owned; false, the list emptied and the
// certificate freed, when the list cannot grow (nothing unwinds out of the
// C functions that read certificates).
static bool KeepCert(std::vector<X509Ptr>& out, X509* x)
{
    // Owned before the list is touched: if push_back throws, this pointer still holds the
    // certificate and frees it.
    X509Ptr owned(x);
    try {
        out.push_back(std::move(owned));
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

// Gives all the certificates or none: every failure leaves the list empty. Empty input counts as
// undecodable even with a null pointer, since the length is tested first.
int CertsFromBytes(const unsigned char* data, size_t len, std::vector<X509Ptr>& out)
{
    out.clear();
    if (len == 0)
        return KYP_ERR_DECODE;
    if (!data || len > 0x7FFFFFFF)
        return KYP_ERR_INVALID_ARG;
    if (LooksPem(data, len)) {
        BioPtr bio = MemBio(data, len);
        if (!bio)
            return KYP_ERR_MEMORY;
        // The _AUX reader takes the trusted form ("TRUSTED CERTIFICATE") too.
        while (X509* x = PEM_read_bio_X509_AUX(bio.get(), nullptr, nullptr, nullptr))
            if (!KeepCert(out, x))
                return KYP_ERR_MEMORY;
        // The loop ends on the first block that is not a certificate; a
        // damaged block must not pass as the end of the text.
        unsigned long err = ERR_peek_last_error();
        // Running out of text shows up as an error too, namely that no further start line was
        // found. That one alone is the normal end.
        bool clean_end = ERR_GET_LIB(err) == ERR_LIB_PEM && ERR_GET_REASON(err) == PEM_R_NO_START_LINE;
        ERR_clear_error();
        if (out.empty() || !clean_end) {
            out.clear();
            return KYP_ERR_DECODE;
        }
        return KYP_OK;
    }
    const unsigned char* p = data;
    const unsigned char* end = data + len;
    // DER certificates may follow one another directly, and d2i_X509 moves p past the one it read.
    // With two of 800 and 900 bytes, p goes to 800 and then 1700, the end. Stray bytes after the
    // last fail the whole input.
    while (p < end) {
        X509* x = d2i_X509(nullptr, &p, static_cast<long>(end - p));
        if (!x) {
            ERR_clear_error();
            out.clear();
            return KYP_ERR_DECODE;
        }
        if (!KeepCert(out, x))
            return KYP_ERR_MEMORY;
    }
    return KYP_OK;
}

int CertFromBytes(const unsigned char* data, size_t len, X509Ptr& out)
{
    // PEM text gives its first certificate, whatever follows (as openssl x509 reads it).
    if (data && len > 0 && len <= 0x7FFFFFFF && LooksPem(data, len)) {
        BioPtr bio = MemBio(data, len);
        if (!bio)
            return KYP_ERR_MEMORY;
        out.reset(PEM_read_bio_X509_AUX(bio.get(), nullptr, nullptr, nullptr));
        ERR_clear_error();
        return out ? KYP_OK : KYP_ERR_DECODE;
    }
    std::vector<X509Ptr> certs;
    // Reached by DER, and by empty, null or oversized input, which CertsFromBytes refuses with the
    // proper code.
    int rc = CertsFromBytes(data, len, certs);
    if (rc != KYP_OK)
        return rc;
    // Unlike PEM text, DER data must hold exactly one certificate.
    if (certs.size() != 1)
        return KYP_ERR_DECODE;
    out = std::move(certs.front());
    return KYP_OK;
}

int CertsFromFile(const char* path, std::vector<X509Ptr>& out)
{
    SecureBytes bytes;
    int rc = ReadFile(path, bytes);
    return rc != KYP_OK ? rc : CertsFromBytes(bytes.data(), bytes.size(), out);
}

// Tries a private key first and a public one only if the caller allows it. The caller's key is
// replaced only on success.
int KeyFromBytes(const unsigned char* data, size_t len, PkeyPtr& out, bool allow_public)
{
    if (len == 0)
        return KYP_ERR_DECODE;
    if (!data || len > 0x7FFFFFFF)
        return KYP_ERR_INVALID_ARG;
    EVP_PKEY* key = nullptr;
    // An empty password callback: encrypted keys are refused, never prompted for.
    auto no_password = [](char*, int, int, void*) -> int { return -1; };
    if (LooksPem(data, len)) {
        BioPtr bio = MemBio(data, len);
        key = PEM_read_bio_PrivateKey(bio.get(), nullptr, no_password, nullptr);
        if (!key && allow_public) {
            // The first attempt has used up its BIO, so the second starts from a new one.
            bio = MemBio(data, len);
            key = PEM_read_bio_PUBKEY(bio.get(), nullptr, no_password, nullptr);
        }
    } else {
        const unsigned char* p = data;
        key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(len));
        // The key must fill the input exactly; bytes left over mean that the data is something
        // else.
        if (key && p != data + len) {
            EVP_PKEY_free(key);
            key = nullptr;
        }
        if (!key && allow_public) {
            // The first attempt may have moved p, so reading starts again from the beginning.
            p = data;
            key = d2i_PUBKEY(nullptr, &p, static_cast<long>(len));
            if (key && p != data + len) {
                EVP_PKEY_free(key);
                key = nullptr;
            }
        }
    }
    // A refused private key leaves errors behind even when the public key was then read, so the
    // queue is cleared on both outcomes.
    ERR_clear_error();
    if (!key)
        return KYP_ERR_DECODE;
    out.reset(key);
    return KYP_OK;
}

int KeyFromFile(const char* path, PkeyPtr& out)
{
    SecureBytes bytes;
    int rc = ReadFile(path, bytes);
    return rc != KYP_OK ? rc : KeyFromBytes(bytes.data(), bytes.size(), out);
}

} // namespace kyp_pki

using namespace kyp_pki;

namespace {

// The writers here are the plain ones, while the readers above accept trust settings with a
// certificate. Such settings are therefore not written out again.
const Codec<X509> kCertCodec = {d2i_X509, i2d_X509, PEM_read_bio_X509, PEM_write_bio_X509, X509_free};

int Encode(const X509* x, int format, SecureBytes& out)
{
    if (format != KYP_FORMAT_DER && format != KYP_FORMAT_ANY && format != KYP_FORMAT_PEM)
        return KYP_ERR_UNSUPPORTED;
    return EncodeAs(kCertCodec, x, format, out);
}

int StoreNewCert(x509cert_t** cert, X509Ptr x)
{
    // The certificate arrives by value, so if no object can be made it is freed on return.
    if (int rc = NewObject(cert); rc != KYP_OK)
        return rc;
    (*cert)->x = x.release();
    return KYP_OK;
}

} // namespace

extern "C" int x509cert_new(x509cert_t** cert)
{
    return NewObject(cert);
}

// The format argument is ignored, as the content decides. The result is set to null before
// parsing, so a certificate that cannot be read leaves no stale pointer with the caller.
extern "C" int x509cert_new_mem(x509cert_t** cert, int, const void* data, uint32_t len)
{
    if (!cert || (!data && len))
        return KYP_ERR_INVALID_ARG;
    *cert = nullptr;
    X509Ptr x;
    int rc = CertFromBytes(static_cast<const unsigned char*>(data), len, x);
    return rc != KYP_OK ? rc : StoreNewCert(cert, std::move(x));
}

extern "C" int x509cert_new_file(x509cert_t** cert, int format, const char* path)
{
    if (!cert || !path)
        return KYP_ERR_INVALID_ARG;
    *cert = nullptr;
    SecureBytes bytes;
    int rc = ReadFile(path, bytes);
    if (rc != KYP_OK)
        return rc;
    return x509cert_new_mem(cert, format, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

extern "C" void x509cert_free(x509cert_t** cert)
{
    FreeObject(cert, [](x509cert_st& c) { X509_free(c.x); });
}

extern "C" int x509cert_write_buf(const x509cert_t* cert, int format, buffer_t* buf)
{
    if (!cert || !cert->x || !buf)
        return KYP_ERR_INVALID_ARG;
    SecureBytes bytes;
    int rc = Encode(cert->x, format, bytes);
    return rc != KYP_OK ? rc : buffer_set(buf, bytes.data(), bytes.size());
}

extern "C" int x509cert_write_file(const x509cert_t* cert, int format, const char* path)
{
    if (!cert || !cert->x || !path)
        return KYP_ERR_INVALID_ARG;
    SecureBytes bytes;
    int rc = Encode(cert->x, format, bytes);
    return rc != KYP_OK ? rc : WriteFileBytes(path, bytes);
}

extern "C" int x509cert_write_mem(const x509cert_t* cert, int format, unsigned char* out, uint32_t* len)
{
    if (!cert || !cert->x || !len)
        return KYP_ERR_INVALID_ARG;
    SecureBytes bytes;
    int rc = Encode(cert->x, format, bytes);
    return rc != KYP_OK ? rc : CopyOut(bytes, out, len);
}

namespace {

int TimeOf(const ASN1_TIME* t, asn1_str_t** out)
{
    if (!out)
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    if (!t)
        return KYP_ERR_ABSENT;
    kyp_asn1::TypePtr value(ASN1_TYPE_new());
    // The time belongs to the certificate, so it is copied and the result can outlive it.
    ASN1_STRING* copy = value ? ASN1_STRING_dup(t) : nullptr;
    if (!copy)
        return kyp_asn1::Fail(KYP_ERR_MEMORY);
    // Takes over the copy, which must not be freed separately. The type is taken from the string
    // itself, because a certificate may carry either UTCTime or GeneralizedTime.
    ASN1_TYPE_set(value.get(), ASN1_STRING_type(copy), copy);
    return NewObject(out, [&](asn1_str_st& s) {
        s.value = value.release();
        return KYP_OK;
    });
}

} // namespace

extern "C" int x509cert_get_not_before(const x509cert_t* cert, asn1_str_t** time)
{
    return cert && cert->x ? TimeOf(X509_get0_notBefore(cert->x), time) : KYP_ERR_INVALID_ARG;
}

extern "C" int x509cert_get_not_after(const x509cert_t* cert, asn1_str_t** time)
{
    return cert && cert->x ? TimeOf(X509_get0_notAfter(cert->x), time) : KYP_ERR_INVALID_ARG;
}

extern "C" int x509cert_print_buf(const x509cert_t* cert, buffer_t* buf, int)
{
    if (!cert || !cert->x || !buf)
        return KYP_ERR_INVALID_ARG;
    // With the ESC_MSB flag taken out, letters beyond ASCII are printed as they are instead of as
    // escapes.
    return PrintTo(buf, [&](BIO* bio) { return X509_print_ex(bio, cert->x, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB, 0); });
}

extern "C" int x509cert_get_fingerprint(const x509cert_t* cert, int md, char* out, uint32_t size)
{
    if (!cert || !cert->x || !out)
        return KYP_ERR_INVALID_ARG;
    const EVP_MD* type = DigestOf(md);
    if (!type)
        return KYP_ERR_UNSUPPORTED;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!X509_digest(cert->x, type, digest, &n) || n == 0) {
        ERR_clear_error();
        return KYP_ERR_DIGEST;
    }
    // Each byte takes two digits, with a colon between bytes and a terminator at the end: 2n + (n
    // - 1) + 1 = 3n. A 20-byte digest needs 60 characters.
    if (size < 3 * n)
        return KYP_ERR_BUFFER_SMALL;
    static constexpr char kHex[] = "0123456789ABCDEF";
    char* p = out;
    for (unsigned int i = 0; i < n; ++i) {
        if (i)
            *p++ = ':';
        *p++ = kHex[digest[i] >> 4];
        *p++ = kHex[digest[i] & 15];
    }
    *p = 0;
    return KYP_OK;
}

extern "C" int x509cert_cmp(const x509cert_t* a, const x509cert_t* b)
{
    if (!a || !b || !a->x || !b->x)
        return KYP_ERR_INVALID_ARG;
    // Any nonzero result counts as different, whichever way the two would sort.
    return X509_cmp(a->x, b->x) == 0 ? KYP_OK : KYP_ERR_CERT_DIFFERS;
}

extern "C" int x509cert_get_pubkey(const x509cert_t* cert, pkey_t** key)
{
    if (!cert || !cert->x || !key)
        return KYP_ERR_INVALID_ARG;
    *key = nullptr;
    EVP_PKEY* pub = X509_get0_pubkey(cert->x);
    if (!pub) {
        ERR_clear_error();
        return KYP_ERR_DECODE;
    }
    // The certificate only lends its key. The extra reference belongs to the new key object, which
    // can then outlive the certificate.
    EVP_PKEY_up_ref(pub);
    return NewPkey(PkeyPtr(pub), key);
}

// Errors come back negated here, unlike in the neighbouring functions, so callers must not compare
// them with the plain codes.
extern "C" int x509cert_get_rsa_pubkey(const x509cert_t* cert, rsa_t* rsa)
{
    if (!cert || !cert->x || !rsa)
        return -KYP_ERR_INVALID_ARG;
    EVP_PKEY* pub = X509_get0_pubkey(cert->x);
    if (!pub || KindOf(pub) != KYP_KEY_RSA) {
        ERR_clear_error();
        return -KYP_ERR_UNSUPPORTED;
    }
    EVP_PKEY_up_ref(pub);
    // The caller's structure owns its key, so the old one is released as the new one goes in. A
    // certificate without an RSA key was turned away earlier and leaves the structure untouched.
    EVP_PKEY_free(rsa->pkey);
    rsa->pkey = pub;
    return KYP_OK;
}

extern "C" int x509cert_get_key_usage(const x509cert_t* cert, int* usage)
{
    if (!cert || !cert->x || !usage)
        return KYP_ERR_INVALID_ARG;
    *usage = 0;
    // Also decodes the extensions; a malformed one marks the certificate invalid.
    const uint32_t flags = X509_get_extension_flags(cert->x);
    if (flags & EXFLAG_INVALID)
        return KYP_ERR_DECODE;
    // OpenSSL reports every usage bit as set when the extension is missing, so absence must be
    // caught before the bits are read.
    if (!(flags & EXFLAG_KUSAGE))
        return KYP_ERR_ABSENT;
    static constexpr struct {
        uint32_t openssl;
        int kyp;
    } kUsages[] = {
        {KU_DIGITAL_SIGNATURE, KYP_KU_DIGITAL_SIGNATURE}, {KU_NON_REPUDIATION, KYP_KU_NON_REPUDIATION},
        {KU_KEY_ENCIPHERMENT, KYP_KU_KEY_ENCIPHERMENT},   {KU_DATA_ENCIPHERMENT, KYP_KU_DATA_ENCIPHERMENT},
        {KU_KEY_AGREEMENT, KYP_KU_KEY_AGREEMENT},         {KU_KEY_CERT_SIGN, KYP_KU_KEY_CERT_SIGN},
        {KU_CRL_SIGN, KYP_KU_CRL_SIGN},                   {KU_ENCIPHER_ONLY, KYP_KU_ENCIPHER_ONLY},
        {KU_DECIPHER_ONLY, KYP_KU_DECIPHER_ONLY},
    };
    const uint32_t bits = X509_get_key_usage(cert->x);
    // Translated bit by bit, so the two sets of constants need not share values. A certificate
    // with only the certificate-signing and CRL-signing bits yields just those two KYP flags.
    for (const auto& u : kUsages)
        if (bits & u.openssl)
            *usage |= u.kyp;
    return KYP_OK;
}
