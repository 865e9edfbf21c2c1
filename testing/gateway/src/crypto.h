// Certificates, keys, signatures and TLS contexts of the gateway (OpenSSL).
#pragma once

#include "platform_base/unique.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gateway::crypto {

using Bytes = std::vector<uint8_t>;

template <auto Fn>
using Deleter = platform_base::FreeWith<Fn>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using SslCtxPtr = std::unique_ptr<SSL_CTX, Deleter<SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, Deleter<SSL_free>>;

// The last OpenSSL error as text (and the queue cleared).
std::string LastError();

// PEM or DER files.
CertPtr ReadCert(const std::string& path);
KeyPtr ReadKey(const std::string& path);

// SHA-256 of the DER encoding as upper-case hex pairs joined by colons.
std::string Fingerprint(X509* cert);

// SHA-1 of the client's random bytes followed by the challenge.
Bytes LoginDigest(const Bytes& random, const Bytes& challenge);
// PKCS#1 v1.5 RSA signature of a SHA-1 digest (DigestInfo with SHA-1).
bool Sign(EVP_PKEY* key, const Bytes& digest, Bytes* signature);
bool Verify(EVP_PKEY* key, const Bytes& digest, const Bytes& signature);

Bytes Random(size_t n);

// A server's TLS identity: TLS 1.2 or later, the certificate and key, and a
// demanded client certificate that chains to one of the CA files. A TLS 1.3
// client is asked for a second hello before the server's part of the
// handshake is computed.
struct Identity {
    SslCtxPtr ctx;
    KeyPtr key;
    std::string fingerprint;
};
bool LoadIdentity(const std::string& cert_file, const std::string& key_file, const std::vector<std::string>& ca_files,
                  Identity* identity, std::string* error);

} // namespace gateway::crypto
