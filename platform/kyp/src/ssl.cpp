/*
 * Wraps OpenSSL's TLS client in small C handles that return library error codes. A context gathers
 * the protocol floor, trusted certificates, client certificate and key; ssl_new makes a connection
 * from it, and ssl_connect attaches the caller's socket and runs the handshake before ssl_read and
 * ssl_write carry data. Traffic passes through a custom BIO over that socket, which the caller
 * still has to close. OpenSSL's per-thread error queue is shared state, so calls that may fill it
 * are followed by a clear.
 */
#include "pki_internal.h"

#include "kyp/ssl.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <sys/socket.h>

using namespace kyp_pki;

struct ssl_ctx_st {
    SSL_CTX* ctx = nullptr;
};

struct ssl_st {
    SSL* ssl = nullptr;
};

namespace {

// The connection's socket BIO. It sends with MSG_NOSIGNAL: writing to a
// socket the peer has closed must give an error, not a SIGPIPE that ends the
// process, and this costs no extra system calls per read or write.
int SocketOf(BIO* b)
{
    // The BIO's data pointer holds the descriptor number itself, not an address, so there is no
    // block to free.
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(b)));
}

int SocketWrite(BIO* b, const char* data, int len)
{
    // A flag left from an earlier call would make a hard error here look like one worth retrying.
    BIO_clear_retry_flags(b);
    ssize_t n = ::send(SocketOf(b), data, static_cast<size_t>(len), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(b);
    return static_cast<int>(n);
}

int SocketRead(BIO* b, char* data, int len)
{
    BIO_clear_retry_flags(b);
    ssize_t n = ::recv(SocketOf(b), data, static_cast<size_t>(len), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(b);
    return static_cast<int>(n);
}

long SocketCtrl(BIO* b, int cmd, long, void*)
{
    switch (cmd) {
    // The handshake flushes its write BIO and stops on a result of 0 or less; nothing is buffered
    // here, so flushing succeeds at once.
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_C_GET_FD:
        return SocketOf(b);
    default:
        return 0;
    }
}

int SocketCreate(BIO* b)
{
    // The BIO stays unusable until NewSocketBio has stored a descriptor and sets init to 1.
    BIO_set_init(b, 0);
    return 1;
}

const BIO_METHOD* SocketMethod()
{
    // Built once, on first use, and kept for the life of the process, since each BIO_get_new_index
    // call uses up a type number. No destroy callback is set, which is why freeing a BIO leaves
    // its socket open.
    static const BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                     "kyp socket");
        if (m) {
            BIO_meth_set_write(m, SocketWrite);
            BIO_meth_set_read(m, SocketRead);
            BIO_meth_set_ctrl(m, SocketCtrl);
            BIO_meth_set_create(m, SocketCreate);
        }
        return m;
    }();
    return method;
}

// A socket BIO that leaves the socket open when it goes (the caller owns it).
BIO* NewSocketBio(int sock)
{
    const BIO_METHOD* method = SocketMethod();
    BIO* b = method ? BIO_new(method) : nullptr;
    if (b) {
        BIO_set_data(b, reinterpret_cast<void*>(static_cast<intptr_t>(sock)));
        BIO_set_init(b, 1);
    }
    return b;
}

// Maps an OpenSSL result to a library code; just 1 is success, so 0 and negative results both give
// KYP_ERR_TLS. The queue is cleared because SSL_get_error consults it, and a leftover entry would
// distort a later ssl_read.
int Tls(int ok)
{
    ERR_clear_error();
    return ok == 1 ? KYP_OK : KYP_ERR_TLS;
}

bool Valid(const ssl_ctx_t* ctx)
{
    return ctx && ctx->ctx;
}

} // namespace

extern "C" int ssl_ctx_new(ssl_ctx_t** ctx)
{
    return NewObject(ctx, [](ssl_ctx_st& c) -> int {
        c.ctx = SSL_CTX_new(TLS_client_method());
        if (!c.ctx || !SSL_CTX_set_min_proto_version(c.ctx, TLS1_2_VERSION)) {
            // NewObject deletes only the holder when init fails, so the context must be released
            // here; SSL_CTX_free accepts null.
            SSL_CTX_free(c.ctx);
            ERR_clear_error();
            return KYP_ERR_MEMORY;
        }
        SSL_CTX_set_verify(c.ctx, SSL_VERIFY_NONE, nullptr);
        // Lets a read on a blocking socket carry on past records without application data, such as
        // session tickets, instead of returning early.
        SSL_CTX_set_mode(c.ctx, SSL_MODE_AUTO_RETRY);
        return KYP_OK;
    });
}

extern "C" void ssl_ctx_free(ssl_ctx_t** ctx)
{
    FreeObject(ctx, [](ssl_ctx_st& c) { SSL_CTX_free(c.ctx); });
}

extern "C" int ssl_ctx_set_verify(ssl_ctx_t* ctx, int verify)
{
    if (!Valid(ctx))
        return KYP_ERR_INVALID_ARG;
    // SSL_new copies the verify mode, so a change here does not reach connections that already
    // exist.
    SSL_CTX_set_verify(ctx->ctx, verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    return KYP_OK;
}

extern "C" int ssl_ctx_set_options(ssl_ctx_t* ctx, int)
{
    // SSL 3.0 and TLS 1.0 are never offered: the floor stays at TLS 1.2.
    return Valid(ctx) ? KYP_OK : KYP_ERR_INVALID_ARG;
}

extern "C" int ssl_ctx_set_cipher_list(ssl_ctx_t* ctx, const char* ciphers)
{
    if (!Valid(ctx))
        return KYP_ERR_INVALID_ARG;
    if (!ciphers || !*ciphers)
        return KYP_OK;
    // This list governs TLS 1.2 suites; OpenSSL configures those of TLS 1.3 separately.
    return Tls(SSL_CTX_set_cipher_list(ctx->ctx, ciphers));
}

extern "C" int ssl_ctx_set_digest(ssl_ctx_t* ctx, const char* digest)
{
    if (!Valid(ctx))
        return KYP_ERR_INVALID_ARG;
    if (!digest || !*digest)
        return KYP_OK;
    const EVP_MD* md = EVP_get_digestbyname(digest);
    if (!md)
        return KYP_ERR_UNSUPPORTED;
    // The named digest goes first; the usual strong ones stay behind it so
    // that a peer without it can still be served.
    const std::string chosen = OBJ_nid2sn(EVP_MD_get_type(md));
    std::string list;
    // Skips entries already listed, so the chosen digest keeps its place at the front. For SHA384
    // the list starts RSA-PSS+SHA384:RSA+SHA384:ECDSA+SHA384, then goes on with the SHA256 and
    // SHA512 entries.
    auto add = [&](const std::string& sigalg) {
        if (list.find(sigalg) != std::string::npos)
            return;
        if (!list.empty())
            list += ':';
        list += sigalg;
    };
    // TLS defines RSA-PSS signature schemes for these three hashes, so another digest gets no PSS
    // entry of its own.
    const bool pss = chosen == "SHA256" || chosen == "SHA384" || chosen == "SHA512";
    if (pss)
        add("RSA-PSS+" + chosen);
    for (const char* key : {"RSA+", "ECDSA+"})
        add(key + chosen);
    for (const char* md_name : {"SHA256", "SHA384", "SHA512"}) {
        add(std::string("RSA-PSS+") + md_name);
        add(std::string("RSA+") + md_name);
        add(std::string("ECDSA+") + md_name);
    }
    return SSL_CTX_set1_sigalgs_list(ctx->ctx, list.c_str()) == 1 ? (ERR_clear_error(), KYP_OK)
                                                                   : (ERR_clear_error(), KYP_ERR_UNSUPPORTED);
}

extern "C" int ssl_ctx_add_ca_file(ssl_ctx_t* ctx, int, const char* path)
{
    if (!Valid(ctx) || !path)
        return KYP_ERR_INVALID_ARG;
    std::vector<X509Ptr> certs;
    if (int rc = CertsFromFile(path, certs); rc != KYP_OK)
        return rc;
    X509_STORE* store = SSL_CTX_get_cert_store(ctx->ctx);
    for (auto& c : certs) {
        // The store takes its own reference, so the vector may free its certificates afterwards. A
        // duplicate is not an error; another failure stops the loop, with the earlier certificates
        // left in the store.
        if (!X509_STORE_add_cert(store, c.get()) &&
            ERR_GET_REASON(ERR_peek_last_error()) != X509_R_CERT_ALREADY_IN_HASH_TABLE) {
            ERR_clear_error();
            return KYP_ERR_TLS;
        }
        ERR_clear_error();
    }
    return KYP_OK;
}

extern "C" int ssl_ctx_use_cert(ssl_ctx_t* ctx, const x509cert_t* cert)
{
    if (!Valid(ctx) || !cert || !cert->x)
        return KYP_ERR_INVALID_ARG;
    return Tls(SSL_CTX_use_certificate(ctx->ctx, cert->x));
}

extern "C" int ssl_ctx_use_cert_file(ssl_ctx_t* ctx, int format, const char* path)
{
    x509cert_t* cert = nullptr;
    int rc = x509cert_new_file(&cert, format, path);
    if (rc == KYP_OK)
        rc = ssl_ctx_use_cert(ctx, cert);
    // Runs on failure too; after success the context keeps its own reference to the certificate.
    x509cert_free(&cert);
    return rc;
}

extern "C" int ssl_ctx_use_rsa_key(ssl_ctx_t* ctx, rsa_t* rsa)
{
    if (!Valid(ctx) || !rsa || !rsa->pkey)
        return KYP_ERR_INVALID_ARG;
    // OpenSSL refuses a key that does not belong to a certificate already set, which gives
    // KYP_ERR_TLS here.
    return Tls(SSL_CTX_use_PrivateKey(ctx->ctx, rsa->pkey));
}

extern "C" int ssl_ctx_use_pkey(ssl_ctx_t* ctx, pkey_t* key)
{
    if (!Valid(ctx) || !key)
        return KYP_ERR_INVALID_ARG;
    EVP_PKEY* evp = EvpOf(key);
    if (!evp)
        return KYP_ERR_INVALID_ARG;
    return Tls(SSL_CTX_use_PrivateKey(ctx->ctx, evp));
}

extern "C" int ssl_ctx_use_key_file(ssl_ctx_t* ctx, int, const char* path)
{
    if (!Valid(ctx) || !path)
        return KYP_ERR_INVALID_ARG;
    PkeyPtr key;
    if (int rc = KeyFromFile(path, key); rc != KYP_OK)
        return rc;
    return Tls(SSL_CTX_use_PrivateKey(ctx->ctx, key.get()));
}

extern "C" int ssl_ctx_check_key(ssl_ctx_t* ctx)
{
    if (!Valid(ctx))
        return KYP_ERR_INVALID_ARG;
    // Also fails when the certificate or the key has not been set, so KYP_ERR_KEY_MISMATCH covers
    // that case.
    int ok = SSL_CTX_check_private_key(ctx->ctx);
    ERR_clear_error();
    return ok == 1 ? KYP_OK : KYP_ERR_KEY_MISMATCH;
}

extern "C" int ssl_new(ssl_t** ssl, ssl_ctx_t* ctx)
{
    if (!Valid(ctx))
        return KYP_ERR_INVALID_ARG;
    return NewObject(ssl, [ctx](ssl_st& s) -> int {
        // The connection holds a reference to the SSL_CTX, so the caller may free its context
        // handle first.
        s.ssl = SSL_new(ctx->ctx);
        ERR_clear_error();
        return s.ssl ? KYP_OK : KYP_ERR_MEMORY;
    });
}

extern "C" void ssl_free(ssl_t** ssl)
{
    FreeObject(ssl, [](ssl_st& s) { SSL_free(s.ssl); });
}

extern "C" int ssl_connect(ssl_t* ssl, int sock)
{
    if (!ssl || !ssl->ssl || sock < 0)
        return KYP_ERR_INVALID_ARG;
    BIO* bio = NewSocketBio(sock);
    if (!bio)
        return KYP_ERR_MEMORY;
    // Passing one BIO for both directions hands over its single reference; SSL_free then releases
    // it.
    SSL_set_bio(ssl->ssl, bio, bio);
    return Tls(SSL_connect(ssl->ssl));
}

extern "C" int ssl_get_peer_cert(ssl_t* ssl, x509cert_t** cert)
{
    if (!ssl || !ssl->ssl || !cert)
        return KYP_ERR_INVALID_ARG;
    *cert = nullptr;
    // This call returns a reference of our own, which passes to the new handle or is freed if no
    // handle can be made.
    X509* peer = SSL_get1_peer_certificate(ssl->ssl);
    if (!peer)
        return KYP_ERR_ABSENT;
    if (int rc = x509cert_new(cert); rc != KYP_OK) {
        X509_free(peer);
        return rc;
    }
    (*cert)->x = peer;
    return KYP_OK;
}

// Returns the number of bytes read or a negated library code; 0 comes back only for a zero len, as
// a close by the peer gives -KYP_ERR_CLOSED.
extern "C" int ssl_read(ssl_t* ssl, void* buf, int len)
{
    if (!ssl || !ssl->ssl || !buf || len < 0)
        return -KYP_ERR_INVALID_ARG;
    if (len == 0)
        return 0;
    int n = SSL_read(ssl->ssl, buf, len);
    if (n > 0)
        return n;
    // Must come before the clear, because SSL_get_error looks at the error queue to classify the
    // result.
    int err = SSL_get_error(ssl->ssl, n);
    ERR_clear_error();
    return err == SSL_ERROR_ZERO_RETURN ? -KYP_ERR_CLOSED : -KYP_ERR_TLS;
}

extern "C" int ssl_write(ssl_t* ssl, const void* buf, int len)
{
    if (!ssl || !ssl->ssl || !buf || len < 0)
        return -KYP_ERR_INVALID_ARG;
    if (len == 0)
        return 0;
    int n = SSL_write(ssl->ssl, buf, len);
    ERR_clear_error();
    // Partial writes are not enabled on the context, so SSL_write succeeds only once all len bytes
    // are written.
    return n == len ? n : -KYP_ERR_TLS;
}

extern "C" int ssl_shutdown(ssl_t* ssl)
{
    if (!ssl || !ssl->ssl)
        return KYP_ERR_INVALID_ARG;
    int rc = SSL_shutdown(ssl->ssl);
    ERR_clear_error();
    // A result of 0 means our close notice was sent but the peer's has not arrived; that counts as
    // success, with no wait for the answer.
    return rc >= 0 ? KYP_OK : KYP_ERR_TLS;
}
