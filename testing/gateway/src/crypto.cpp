#include "crypto.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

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

// The groups a ClientHello's supported_groups extension names (16-bit
// numbers), or its key_share extension (each a 16-bit group, the 16-bit
// length of its key and the key), after the 16-bit length of them all.
std::vector<uint16_t> Groups(const unsigned char* data, size_t size, bool key_shares)
{
    std::vector<uint16_t> groups;
    const auto word = [data](size_t at) { return static_cast<size_t>(data[at] << 8 | data[at + 1]); };
    if (size < 2 || word(0) > size - 2)
        return groups;
    const size_t end = 2 + word(0);
    for (size_t at = 2; at + (key_shares ? 4 : 2) <= end; at += key_shares ? 4 + word(at + 2) : 2)
        groups.push_back(static_cast<uint16_t>(word(at)));
    return groups;
}

// The key exchange groups a hello retry may ask for, by their number in
// the protocol.
constexpr std::pair<uint16_t, const char*> kGroups[] = {
    {23, "P-256"}, {24, "P-384"}, {25, "P-521"}, {29, "X25519"}, {30, "X448"},
};

// Marks the connections asked for another hello.
const int kRetried = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);

// Before the gateway computes its part of a TLS 1.3 handshake (a key
// exchange and a signature), the client shows it is there: the first
// ClientHello is answered with a HelloRetryRequest for a group it offers
// and sent no key share of, which costs the gateway next to nothing, and
// the work is done for the second. Connections that send one ClientHello
// and nothing more cost a flood's victim little. A TLS 1.2 hello, or one
// with a key share of every group it offers, is served at once.
int AskForAnotherHello(SSL* ssl, int*, void*)
{
    const unsigned char* shares = nullptr;
    const unsigned char* offered = nullptr;
    size_t shares_size = 0, offered_size = 0;
    if (SSL_get_ex_data(ssl, kRetried) ||
        !SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_key_share, &shares, &shares_size) ||
        !SSL_client_hello_get0_ext(ssl, TLSEXT_TYPE_supported_groups, &offered, &offered_size))
        return SSL_CLIENT_HELLO_SUCCESS;
    const std::vector<uint16_t> shared = Groups(shares, shares_size, true);
    for (const uint16_t group : Groups(offered, offered_size, false)) {
        const auto known = std::find_if(std::begin(kGroups), std::end(kGroups),
                                        [group](const auto& g) { return g.first == group; });
        if (known == std::end(kGroups) || std::find(shared.begin(), shared.end(), group) != shared.end())
            continue;
        if (SSL_set1_groups_list(ssl, known->second) == 1)
            SSL_set_ex_data(ssl, kRetried, ssl);
        ERR_clear_error();
        break;
    }
    return SSL_CLIENT_HELLO_SUCCESS;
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
    SSL_CTX_set_client_hello_cb(ctx, &AskForAnotherHello, nullptr);
    identity->fingerprint = Fingerprint(cert.get());
    return true;
}

} // namespace gateway::crypto
