#include "crypto.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace gateway::crypto {

namespace {

using FilePtr = std::unique_ptr<FILE, Deleter<fclose>>;

// Reads a PEM object from the file, or else a DER one.
template <class T, class Pem, class Der>
T* ReadEither(const std::string& path, Pem pem, Der der)
{
    FilePtr f(fopen(path.c_str(), "rb"));
    if (!f)
        return nullptr;
    T* obj = pem(f.get(), nullptr, nullptr, nullptr);
    if (!obj) {
        rewind(f.get());
        obj = der(f.get(), nullptr);
    }
    ERR_clear_error();
    return obj;
}

using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;

// A signing or verifying context for PKCS#1 v1.5 over a SHA-1 digest.
PkeyCtxPtr Sha1Context(EVP_PKEY* key, int (*init)(EVP_PKEY_CTX*))
{
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx || init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) <= 0)
        return nullptr;
    return ctx;
}

} // namespace

std::string LastError()
{
    char reason[256] = "unknown error";
    if (unsigned long e = ERR_get_error())
        ERR_error_string_n(e, reason, sizeof reason);
    ERR_clear_error();
    return reason;
}

CertPtr ReadCert(const std::string& path)
{
    return CertPtr(ReadEither<X509>(path, PEM_read_X509, d2i_X509_fp));
}

KeyPtr ReadKey(const std::string& path)
{
    return KeyPtr(ReadEither<EVP_PKEY>(path, PEM_read_PrivateKey, d2i_PrivateKey_fp));
}

std::string Fingerprint(X509* cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!X509_digest(cert, EVP_sha256(), md, &len))
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < len; ++i) {
        if (i)
            text += ':';
        text += kHex[md[i] >> 4];
        text += kHex[md[i] & 15];
    }
    return text;
}

Bytes LoginDigest(const Bytes& random, const Bytes& challenge)
{
    Bytes data(random);
    data.insert(data.end(), challenge.begin(), challenge.end());
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    if (!EVP_Digest(data.data(), data.size(), digest.data(), &len, EVP_sha1(), nullptr))
        return {};
    digest.resize(len);
    return digest;
}

bool Sign(EVP_PKEY* key, const Bytes& digest, Bytes* signature)
{
    PkeyCtxPtr ctx = Sha1Context(key, EVP_PKEY_sign_init);
    size_t len = 0;
    if (!ctx || EVP_PKEY_sign(ctx.get(), nullptr, &len, digest.data(), digest.size()) <= 0)
        return false;
    signature->resize(len);
    if (EVP_PKEY_sign(ctx.get(), signature->data(), &len, digest.data(), digest.size()) <= 0)
        return false;
    signature->resize(len);
    return true;
}

bool Verify(EVP_PKEY* key, const Bytes& digest, const Bytes& signature)
{
    PkeyCtxPtr ctx = Sha1Context(key, EVP_PKEY_verify_init);
    const bool ok = ctx && EVP_PKEY_verify(ctx.get(), signature.data(), signature.size(), digest.data(),
                                           digest.size()) == 1;
    ERR_clear_error();
    return ok;
}

Bytes Random(size_t n)
{
    Bytes out(n);
    if (n && RAND_bytes(out.data(), static_cast<int>(n)) != 1)
        out.clear();
    return out;
}

bool LoadIdentity(const std::string& cert_file, const std::string& key_file, const std::vector<std::string>& ca_files,
                  Identity* identity, std::string* error)
{
    auto fail = [&](const std::string& what) {
        *error = what + ": " + LastError();
        return false;
    };
    CertPtr cert = ReadCert(cert_file);
    if (!cert)
        return fail("cannot read the certificate " + cert_file);
    identity->key = ReadKey(key_file);
    if (!identity->key)
        return fail("cannot read the key " + key_file);
    identity->ctx.reset(SSL_CTX_new(TLS_server_method()));
    SSL_CTX* ctx = identity->ctx.get();
    if (!ctx || !SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) || !SSL_CTX_set_num_tickets(ctx, 0))
        return fail("cannot make the TLS context");
    if (!SSL_CTX_use_certificate(ctx, cert.get()) || !SSL_CTX_use_PrivateKey(ctx, identity->key.get()) ||
        !SSL_CTX_check_private_key(ctx))
        return fail("the key does not fit the certificate " + cert_file);
    for (const std::string& ca_file : ca_files)
        if (!SSL_CTX_load_verify_locations(ctx, ca_file.c_str(), nullptr))
            return fail("cannot read the CA file " + ca_file);
    // OpenSSL caches a certificate's extensions on first use; doing it here,
    // before connections verify against the CA certificates side by side,
    // keeps that lazy write out of concurrent handshakes.
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(SSL_CTX_get_cert_store(ctx));
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
        if (X509* ca = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
            X509_check_purpose(ca, -1, 0);
    if (STACK_OF(X509_NAME)* names = sk_X509_NAME_new_null()) {
        for (const std::string& ca_file : ca_files)
            SSL_add_file_cert_subjects_to_stack(names, ca_file.c_str());
        SSL_CTX_set_client_CA_list(ctx, names);
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    identity->fingerprint = Fingerprint(cert.get());
    return true;
}

} // namespace gateway::crypto
