#include "pki_internal.h"

#include "kyp/ssl.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <csignal>
#include <ctime>
#include <new>
#include <pthread.h>

using namespace kyp_pki;

struct ssl_ctx_st {
    SSL_CTX* ctx = nullptr;
};

struct ssl_st {
    SSL* ssl = nullptr;
};

namespace {

// Writing to a socket the peer has closed raises SIGPIPE, which would end
// the process; the signal is held back for this thread while OpenSSL
// writes, and a SIGPIPE raised meanwhile is taken off again.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeGuard()
    {
        if (!was_pending_) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                timespec zero{};
                sigtimedwait(&pipe_, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool was_pending_ = false;
};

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
            SSL_CTX_free(c.ctx);
            ERR_clear_error();
            return KYP_ERR_MEMORY;
        }
        SSL_CTX_set_verify(c.ctx, SSL_VERIFY_NONE, nullptr);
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
    auto add = [&](const std::string& sigalg) {
        if (list.find(sigalg) != std::string::npos)
            return;
        if (!list.empty())
            list += ':';
        list += sigalg;
    };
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
    x509cert_free(&cert);
    return rc;
}

extern "C" int ssl_ctx_use_rsa_key(ssl_ctx_t* ctx, rsa_t* rsa)
{
    if (!Valid(ctx) || !rsa || !rsa->pkey)
        return KYP_ERR_INVALID_ARG;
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
    int ok = SSL_CTX_check_private_key(ctx->ctx);
    ERR_clear_error();
    return ok == 1 ? KYP_OK : KYP_ERR_KEY_MISMATCH;
}

extern "C" int ssl_new(ssl_t** ssl, ssl_ctx_t* ctx)
{
    if (!Valid(ctx))
        return KYP_ERR_INVALID_ARG;
    return NewObject(ssl, [ctx](ssl_st& s) -> int {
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
    SigpipeGuard guard;
    if (!SSL_set_fd(ssl->ssl, sock))
        return Tls(0);
    return Tls(SSL_connect(ssl->ssl));
}

extern "C" int ssl_get_peer_cert(ssl_t* ssl, x509cert_t** cert)
{
    if (!ssl || !ssl->ssl || !cert)
        return KYP_ERR_INVALID_ARG;
    *cert = nullptr;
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

extern "C" int ssl_read(ssl_t* ssl, void* buf, int len)
{
    if (!ssl || !ssl->ssl || !buf || len < 0)
        return -KYP_ERR_INVALID_ARG;
    if (len == 0)
        return 0;
    SigpipeGuard guard;
    int n = SSL_read(ssl->ssl, buf, len);
    if (n > 0)
        return n;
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
    SigpipeGuard guard;
    int n = SSL_write(ssl->ssl, buf, len);
    ERR_clear_error();
    return n == len ? n : -KYP_ERR_TLS;
}

extern "C" int ssl_shutdown(ssl_t* ssl)
{
    if (!ssl || !ssl->ssl)
        return KYP_ERR_INVALID_ARG;
    SigpipeGuard guard;
    int rc = SSL_shutdown(ssl->ssl);
    ERR_clear_error();
    return rc >= 0 ? KYP_OK : KYP_ERR_TLS;
}
