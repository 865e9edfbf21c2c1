// Object layouts and helpers shared by the certificate, key, PKCS#12,
// PKCS#11 and TLS parts of the library.
#pragma once

#include "kyp/errors.h"
#include "kyp/pkcs11.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"
#include "platform_base/unique.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct x509cert_st {
    X509* x = nullptr;
};

struct x509store_st {
    X509_STORE* store = nullptr;
};

// Software keys and token keys are both EVP_PKEYs; a token key's private
// operations are routed to its token (see TokenKeyOf).
struct rsa_st {
    EVP_PKEY* pkey = nullptr;
};

struct dsa_st {
    EVP_PKEY* pkey = nullptr;
};

struct ecc_st {
    EVP_PKEY* pkey = nullptr;
};

// A key object holds at most one part; its kind says which.
struct pkey_st {
    int kind = 0;
    rsa_t* rsa = nullptr; // KYP_KEY_RSA
    dsa_t* dsa = nullptr; // KYP_KEY_DSA
    ecc_t* ecc = nullptr; // KYP_KEY_EC
};

namespace kyp_pki {

template <auto Fn>
using Deleter = platform_base::FreeWith<Fn>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;

// x_new and x_free of the opaque objects: the handle's address, an empty
// handle after freeing, an empty handle accepted.
// init (T&) sets the new object up: 0, or a code after releasing what it made.
template <class T, class Init = int (*)(T&)>
int NewObject(T** out, Init init = [](T&) { return 0; })
{
    if (!out)
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    std::unique_ptr<T> made(new (std::nothrow) T);
    if (!made)
        return KYP_ERR_MEMORY;
    if (int rc = init(*made); rc != KYP_OK)
        return rc;
    *out = made.release();
    return KYP_OK;
}

template <class T, class Release>
void FreeObject(T** handle, Release release)
{
    if (!handle || !*handle)
        return;
    release(**handle);
    delete *handle;
    *handle = nullptr;
}

// Bytes that are wiped when released.
struct SecureBytes : std::vector<unsigned char> {
    using std::vector<unsigned char>::vector;
    SecureBytes() = default;
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;
    // Moving hands the block over; nothing is left to wipe behind.
    SecureBytes(SecureBytes&& other) noexcept : std::vector<unsigned char>(std::move(other)) {}
    SecureBytes& operator=(SecureBytes&& other) noexcept
    {
        Wipe();
        std::vector<unsigned char>::operator=(std::move(other));
        return *this;
    }
    ~SecureBytes();
    // Wipes the bytes and empties the vector.
    void Wipe();
};

const EVP_MD* DigestOf(int md);
// The OpenSSL cipher of a cipher code (KYP_CIPHER_*), null when unknown.
const EVP_CIPHER* CipherOf(int code);

// Encoders and decoders of one kind of OpenSSL object in DER and PEM.
template <class T>
struct Codec {
    T* (*d2i)(T**, const unsigned char**, long);
    int (*i2d)(const T*, unsigned char**);
    T* (*pem_read)(BIO*, T**, pem_password_cb*, void*);
    int (*pem_write)(BIO*, const T*);
    void (*release)(T*);
};
// The object in PEM (KYP_FORMAT_PEM) or DER (the other formats).
template <class T>
int EncodeAs(const Codec<T>& codec, const T* x, int format, SecureBytes& out);
// One object from PEM or DER bytes, whatever format was asked for; the
// bytes must hold nothing else. KYP_ERR_DECODE otherwise.
template <class T>
int DecodeAny(const Codec<T>& codec, const unsigned char* data, size_t len, T*& out);
// Writes the bytes through a temporary file; KYP_ERR_FILE_OPEN or
// KYP_ERR_FILE_WRITE on failure.
int WriteFileBytes(const char* path, const SecureBytes& bytes);
// The text that print (BIO*) writes, replacing the buffer's contents.
int PrintBio(buffer_t* buf, BIO* bio);
template <class Print>
int PrintTo(buffer_t* buf, Print print)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || print(bio.get()) <= 0) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    return PrintBio(buf, bio.get());
}
// Copies the bytes to out, whose room *len gives; with too little room (or
// no out) KYP_ERR_BUFFER_SMALL and *len the length needed.
int CopyOut(const SecureBytes& bytes, unsigned char* out, uint32_t* len);
// The EVP key of a key object's part, null when it holds none.
EVP_PKEY* EvpOf(const pkey_t* key);
// Curve numbers (KYP_CURVE_*) and OpenSSL curve NIDs; NID_undef and 0 when unknown.
int CurveNid(int curve);
int CurveOfNid(int nid);
// DER PKCS#8 of a private key, DER SubjectPublicKeyInfo of a public key.
int PrivateKeyDer(const EVP_PKEY* key, SecureBytes& out);
int PublicKeyDer(const EVP_PKEY* key, SecureBytes& out);
// The SHA-1 hash of the key's subjectPublicKey bits (RFC 5280 key identifier).
int KeyIdentifier(const EVP_PKEY* key, SecureBytes& out);
// Whole regular file of at most platform_base::kMaxInputFileBytes;
// KYP_ERR_FILE_OPEN (also for anything but a regular file),
// KYP_ERR_FILE_SIZE or KYP_ERR_FILE_READ.
int ReadFile(const char* path, SecureBytes& out);
// Every certificate of PEM text or one DER certificate.
int CertsFromBytes(const unsigned char* data, size_t len, std::vector<X509Ptr>& out);
int CertFromBytes(const unsigned char* data, size_t len, X509Ptr& out);
int CertsFromFile(const char* path, std::vector<X509Ptr>& out);
// Private key, or public key when the bytes hold none and allow_public is
// set; PEM or DER.
int KeyFromBytes(const unsigned char* data, size_t len, PkeyPtr& out, bool allow_public = true);
int KeyFromFile(const char* path, PkeyPtr& out);
// New rsa_t, dsa_t or ecc_t taking over an EVP_PKEY.
template <class Part>
int NewPart(PkeyPtr key, Part** out)
{
    return NewObject(out, [&](Part& p) {
        p.pkey = key.release();
        return 0;
    });
}
int NewRsa(PkeyPtr key, rsa_t** out);
int KindOf(const EVP_PKEY* key);
// New key object taking over an RSA, DSA or EC EVP_PKEY.
int NewPkey(PkeyPtr key, pkey_t** out);

// A key on a token; null for software keys.
struct TokenKey;
TokenKey* TokenKeyOf(const EVP_PKEY* key);
// Private-key operation on the token. raw: no padding (the input is a full
// modulus-sized block); otherwise PKCS#1 v1.5. 0 or a library code.
int TokenPrivate(TokenKey* key, bool decrypt, bool raw, const unsigned char* in, size_t in_len,
                 unsigned char* out, size_t* out_len);

template <class T>
int EncodeAs(const Codec<T>& codec, const T* x, int format, SecureBytes& out)
{
    if (format == KYP_FORMAT_PEM) {
        BioPtr bio(BIO_new(BIO_s_mem()));
        if (!bio || !codec.pem_write(bio.get(), x)) {
            ERR_clear_error();
            return KYP_ERR_ENCODE;
        }
        char* p = nullptr;
        const long n = BIO_get_mem_data(bio.get(), &p);
        out.assign(p, p + n);
        return KYP_OK;
    }
    const int n = codec.i2d(x, nullptr);
    if (n <= 0) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    out.assign(static_cast<size_t>(n), 0);
    unsigned char* p = out.data();
    codec.i2d(x, &p);
    return KYP_OK;
}

bool LooksPem(const unsigned char* data, size_t len);

template <class T>
int DecodeAny(const Codec<T>& codec, const unsigned char* data, size_t len, T*& out)
{
    out = nullptr;
    if (!data || len == 0 || len > 0x7FFFFFFF)
        return KYP_ERR_DECODE;
    if (LooksPem(data, len)) {
        BioPtr bio(BIO_new_mem_buf(data, static_cast<int>(len)));
        out = bio ? codec.pem_read(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    } else {
        const unsigned char* p = data;
        out = codec.d2i(nullptr, &p, static_cast<long>(len));
        if (out && p != data + len) {
            codec.release(out);
            out = nullptr;
        }
    }
    ERR_clear_error();
    return out ? KYP_OK : KYP_ERR_DECODE;
}

// A new holder object (x_new_mem) whose field takes the object read from
// PEM or DER bytes.
template <class Holder, class T>
int NewFromBytes(Holder** out, T* Holder::*field, const Codec<T>& codec, const void* data, uint32_t len)
{
    if (!out || !data)
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    T* x = nullptr;
    if (int rc = DecodeAny(codec, static_cast<const unsigned char*>(data), len, x); rc != KYP_OK)
        return rc;
    int rc = NewObject(out, [&](Holder& h) {
        h.*field = x;
        x = nullptr;
        return 0;
    });
    if (x)
        codec.release(x);
    return rc;
}

// The same from a file (x_new_file).
template <class Holder, class T>
int NewFromFile(Holder** out, T* Holder::*field, const Codec<T>& codec, const char* path)
{
    if (!out || !path)
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    SecureBytes bytes;
    if (int rc = ReadFile(path, bytes); rc != KYP_OK)
        return rc;
    return NewFromBytes(out, field, codec, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The object in DER or PEM into a buffer (x_write_buf) or a file
// (x_write_file, when buf is null).
template <class T>
int WriteEncoded(const Codec<T>& codec, const T* x, int format, buffer_t* buf, const char* path)
{
    if (!x || (!buf && !path))
        return KYP_ERR_INVALID_ARG;
    if (format != KYP_FORMAT_DER && format != KYP_FORMAT_PEM)
        return KYP_ERR_UNSUPPORTED;
    SecureBytes bytes;
    if (int rc = EncodeAs(codec, x, format, bytes); rc != KYP_OK)
        return rc;
    return buf ? buffer_set(buf, bytes.data(), bytes.size()) : WriteFileBytes(path, bytes);
}

} // namespace kyp_pki
