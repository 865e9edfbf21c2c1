// TLS client and TCP connections. TLS 1.2 is the lowest version used,
// whatever the options ask for.
#pragma once

#include "kyp/formats.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ssl_ctx_st ssl_ctx_t;
typedef struct ssl_st ssl_t;

// Option bits asking for old protocol versions; accepted and not honoured.
enum { KYP_SSL_OPT_SSL3 = 1, KYP_SSL_OPT_TLS1 = 2 };

int ssl_ctx_new(ssl_ctx_t** ctx);
void ssl_ctx_free(ssl_ctx_t** ctx);
// Non-zero: the server's certificate must chain to a trusted CA certificate.
int ssl_ctx_set_verify(ssl_ctx_t* ctx, int verify);
int ssl_ctx_set_options(ssl_ctx_t* ctx, int options);
// OpenSSL cipher list for TLS 1.2; null or empty keeps the default.
int ssl_ctx_set_cipher_list(ssl_ctx_t* ctx, const char* ciphers);
// Digest name (such as "SHA256") preferred for handshake signatures; null or
// empty keeps the default. KYP_ERR_UNSUPPORTED for an unknown digest.
int ssl_ctx_set_digest(ssl_ctx_t* ctx, const char* digest);
// Adds the certificates of a PEM or DER file to the trusted CA certificates.
int ssl_ctx_add_ca_file(ssl_ctx_t* ctx, int format, const char* path);
// Client identity: certificate and private key (a token-held RSA key signs
// on its token).
int ssl_ctx_use_cert(ssl_ctx_t* ctx, const x509cert_t* cert);
int ssl_ctx_use_cert_file(ssl_ctx_t* ctx, int format, const char* path);
int ssl_ctx_use_rsa_key(ssl_ctx_t* ctx, rsa_t* rsa);
int ssl_ctx_use_pkey(ssl_ctx_t* ctx, pkey_t* key);
int ssl_ctx_use_key_file(ssl_ctx_t* ctx, int format, const char* path);
// 0 when the private key belongs to the certificate, KYP_ERR_KEY_MISMATCH otherwise.
int ssl_ctx_check_key(ssl_ctx_t* ctx);

int ssl_new(ssl_t** ssl, ssl_ctx_t* ctx);
void ssl_free(ssl_t** ssl);
// Runs the client handshake over a connected socket (which stays the caller's).
int ssl_connect(ssl_t* ssl, int sock);
// The server's certificate; KYP_ERR_ABSENT when it presented none.
int ssl_get_peer_cert(ssl_t* ssl, x509cert_t** cert);
// Bytes read (at most len, more than 0), or a negative code: -KYP_ERR_CLOSED
// when the peer closed the connection, -KYP_ERR_TLS on a failure.
int ssl_read(ssl_t* ssl, void* buf, int len);
// Writes all len bytes: len, or a negative code.
int ssl_write(ssl_t* ssl, const void* buf, int len);
int ssl_shutdown(ssl_t* ssl);

// Connects to host:port within timeout seconds (0: the system's own limit).
// KYP_ERR_TIMEOUT when the time ran out, KYP_ERR_CONNECT otherwise.
int tcp_connect(const char* host, int port, int timeout, int* sock);
// Closes the socket and sets it to -1; accepts -1.
void tcp_close(int* sock);

#ifdef __cplusplus
}
#endif
