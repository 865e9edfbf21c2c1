// OpenSSL objects owned by unique pointers, and the kyp key pair and
// certificate as OpenSSL objects, for the PKCS#12 files of accounts.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

class Cpkey;
class Cx509cert;

namespace administration {

template <class T, void (*Free)(T*)>
struct OpenSslDeleter {
    void operator()(T* p) const { Free(p); }
};
using EvpKeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;
using P12Ptr = std::unique_ptr<PKCS12, OpenSslDeleter<PKCS12, PKCS12_free>>;

// The private key (its copy in memory wiped) and the certificate; either
// stays null when it cannot be converted.
void ToOpenSsl(const Cpkey& key, const Cx509cert& cert, EvpKeyPtr& pkey, X509Ptr& x509);

} // namespace administration
