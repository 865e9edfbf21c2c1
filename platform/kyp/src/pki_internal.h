// Object layouts and helpers shared by the certificate, key, PKCS#12,
// PKCS#11 and TLS parts of the library.
#pragma once

#include "kyp/errors.h"
#include "kyp/pkcs11.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <openssl/evp.h>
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

struct pkey_st {
    int kind = 0;
    rsa_t* rsa = nullptr;     // KYP_KEY_RSA
    EVP_PKEY* other = nullptr; // DSA and EC keys
};

namespace kyp_pki {

template <auto Fn>
struct Deleter {
    template <class T>
    void operator()(T* p) const { Fn(p); }
};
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
    ~SecureBytes();
    // Wipes the bytes and empties the vector.
    void Wipe();
};

const EVP_MD* DigestOf(int md);
// Whole file; KYP_ERR_FILE_OPEN or KYP_ERR_FILE_READ.
int ReadFile(const char* path, SecureBytes& out);
// Every certificate of PEM text or one DER certificate.
int CertsFromBytes(const unsigned char* data, size_t len, std::vector<X509Ptr>& out);
int CertFromBytes(const unsigned char* data, size_t len, X509Ptr& out);
int CertsFromFile(const char* path, std::vector<X509Ptr>& out);
// Private key, or public key when the bytes hold none; PEM or DER.
int KeyFromBytes(const unsigned char* data, size_t len, PkeyPtr& out);
int KeyFromFile(const char* path, PkeyPtr& out);
// New rsa_t taking over an RSA EVP_PKEY.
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

} // namespace kyp_pki
