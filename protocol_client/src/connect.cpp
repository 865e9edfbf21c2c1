/*
 * Opens and closes the TLS connection and supplies the channel that the calls read and write
 * through. A connect gathers everything local first, in a fixed order: password or token check,
 * trusted certificates, TLS context, terminal identity. Only then does OpenChannel touch the
 * network, compare the server's certificate with the pinned one and read the greeting. The steps
 * return at the first error without cleaning up, because brixapi_connect calls CloseConnection for
 * all of them. The channel calls the same function when a read or write fails, so a broken stream
 * also ends the login and its sessions.
 */
#include "credentials.h"

#include "kyp/errors.h"
#include "kyp/mem.h"
#include "kyp/rand.h"

#include <openssl/crypto.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brix {

namespace {

constexpr uint32_t kPasswordRoom = 64;
constexpr uint32_t kPinExpired = 0xA3; // CKR_PIN_EXPIRED

// Asks the caller for the PKCS#12 password and keeps a copy in the record.
int AskPassword(brixapi_conf_t* conf)
{
    // Method 3 cannot work without the callback, so a missing one is a parameter error.
    if (!conf->p12_password_cb)
        return BRIXAPI_ERR_PARAM;
    char buf[kPasswordRoom] = {};
    uint32_t size = kPasswordRoom;
    int rc = conf->p12_password_cb(buf, &size, conf);
    if (rc == 0) {
        // The length the callback reports is capped at the buffer and cut at the first zero byte.
        // A reported 100 is searched only up to 64; a reported 8 with a zero after 6 characters
        // gives 6.
        const size_t len = strnlen(buf, std::min(size, kPasswordRoom));
        char* copy = static_cast<char*>(kyp_rel_new_mem(len + 1));
        if (copy) {
            std::memcpy(copy, buf, len);
            // The old password is freed only once the new copy exists, so a refused prompt or a
            // failed allocation leaves the record as it was.
            kyp_rel_free(conf->p12_password);
            conf->p12_password = copy;
        } else {
            rc = BRIXAPI_ERR_MEMORY;
        }
    }
    // OPENSSL_cleanse is used because a plain memset on a buffer that is not read again may be
    // optimised away. It runs after failures of the callback too.
    OPENSSL_cleanse(buf, sizeof buf);
    return rc;
}

// The trusted CA certificates and the pinned server certificate.
int LoadTrust(brixapi_t* api)
{
    const brixapi_conf_t* conf = api->conf;
    // CloseConnection keeps the store and the pinned certificate, so those of an earlier connect
    // are released here before new ones are loaded.
    x509store_free(&api->store);
    x509cert_free(&api->server_cert);
    int rc = x509store_new(&api->store, 1);
    if (rc == KYP_OK)
        rc = x509store_add_ca_cert_file(api->store, KYP_FORMAT_PEM, conf->ca_file);
    for (int i = 0; rc == KYP_OK && conf->ext_ca_files && i < conf->ext_ca_count; ++i) {
        rc = x509store_add_ca_cert_file(api->store, KYP_FORMAT_PEM, conf->ext_ca_files[i]);
        if (rc != KYP_OK)
            rc = x509store_add_ca_cert_file(api->store, KYP_FORMAT_DER, conf->ext_ca_files[i]);
    }
    if (rc == KYP_OK)
        rc = x509cert_new_file(&api->server_cert, KYP_FORMAT_PEM, conf->server_cert_file);
    // The pinned certificate itself must verify against the store, so a wrong or expired file ends
    // the connect before any network traffic.
    if (rc == KYP_OK)
        rc = x509store_verify_cert(api->store, api->server_cert);
    return rc == KYP_OK ? BRIXAPI_OK : Composite(rc);
}

int SetUpContext(brixapi_t* api)
{
    const brixapi_conf_t* conf = api->conf;
    if (ssl_ctx_new(&api->ssl_ctx) != KYP_OK)
        return BRIXAPI_ERR_MEMORY;
    ssl_ctx_set_verify(api->ssl_ctx, conf->server_verify);
    // The chain stops at the first setter that fails, and each of them ends in the same code,
    // BRIXAPI_ERR_SSL_CONFIG. The half-built context is freed by brixapi_connect.
    bool ok = ssl_ctx_set_options(api->ssl_ctx, conf->ssl_options) == KYP_OK &&
              ssl_ctx_set_cipher_list(api->ssl_ctx, conf->cipher_list) == KYP_OK &&
              ssl_ctx_set_digest(api->ssl_ctx, conf->digest) == KYP_OK &&
              ssl_ctx_add_ca_file(api->ssl_ctx, KYP_FORMAT_PEM, conf->ca_file) == KYP_OK;
    for (int i = 0; ok && conf->ext_ca_files && i < conf->ext_ca_count; ++i)
        ok = ssl_ctx_add_ca_file(api->ssl_ctx, KYP_FORMAT_PEM, conf->ext_ca_files[i]) == KYP_OK;
    return ok ? BRIXAPI_OK : BRIXAPI_ERR_SSL_CONFIG;
}

// Needs the store that LoadTrust fills, so LoadTrust has to run before UseTerminalIdentity.
int Verified(brixapi_t* api, const x509cert_t* cert)
{
    int rc = x509store_verify_cert(api->store, cert);
    return rc == KYP_OK ? BRIXAPI_OK : Composite(rc);
}

// The terminal's certificate and key as the TLS client identity.
int UseTerminalIdentity(brixapi_t* api)
{
    const brixapi_token_conf_t& term = api->conf->terminal;
    int rc;
    switch (Method(api)) {
    case BRIXAPI_LOGIN_PKCS11: {
        // The token keeps key and certificate under one name: the key's.
        Cert cert;
        if ((rc = x509cert_new(cert.out())) != KYP_OK ||
            (rc = pkcs11_get_cert(api->terminal_p11, term.key_id, -1, cert.get())) != KYP_OK)
            return Composite(rc);
        // The client's own certificate is checked before it is used, so a bad one gives a precise
        // local error instead of a failed handshake.
        if ((rc = Verified(api, cert.get())) != BRIXAPI_OK)
            return rc;
        if (ssl_ctx_use_cert(api->ssl_ctx, cert.get()) != KYP_OK)
            return BRIXAPI_ERR_SSL_CONFIG;
        Rsa rsa;
        rc = pkcs11_get_rsa_key(api->terminal_p11, term.key_id, -1, rsa.out());
        if (rc != KYP_OK) {
            // The token's own return code sits in the detail part of the library error. An expired
            // PIN gets a separate code so that the caller can tell it from other token failures.
            if (KYP_ERR_BASE(rc) == KYP_ERR_TOKEN && KYP_ERR_DETAIL(rc) == kPinExpired)
                return BRIXAPI_ERR_PIN_EXPIRED;
            // A refused PIN is told as the callers test it; a prompt's own
            // result (cancelled, another method) goes back unchanged.
            return rc == KYP_ERR_PIN_INCORRECT ? Composite(rc) : rc;
        }
        return ssl_ctx_use_rsa_key(api->ssl_ctx, rsa.get()) == KYP_OK ? BRIXAPI_OK : BRIXAPI_ERR_SSL_CONFIG;
    }
    case BRIXAPI_LOGIN_FILES: {
        if (ssl_ctx_use_cert_file(api->ssl_ctx, KYP_FORMAT_PEM, term.cert_id) != KYP_OK)
            return BRIXAPI_ERR_SSL_CONFIG;
        Cert cert;
        // The file is read a second time because the TLS context loaded it directly and the check
        // needs a certificate object.
        if ((rc = x509cert_new_file(cert.out(), KYP_FORMAT_PEM, term.cert_id)) != KYP_OK)
            return Composite(rc);
        if ((rc = Verified(api, cert.get())) != BRIXAPI_OK)
            return rc;
        return ssl_ctx_use_key_file(api->ssl_ctx, KYP_FORMAT_PEM, term.key_id) == KYP_OK ? BRIXAPI_OK
                                                                                         : BRIXAPI_ERR_SSL_CONFIG;
    }
    case BRIXAPI_LOGIN_PKCS12: {
        Cert cert;
        Key key;
        // Both reads use the password that AskPassword stored earlier in the same connect.
        if ((rc = ReadCert(api, Who::kTerminal, cert.out())) != KYP_OK ||
            (rc = ReadKey(api, Who::kTerminal, key.out())) != KYP_OK)
            return Composite(rc);
        if ((rc = Verified(api, cert.get())) != BRIXAPI_OK)
            return rc;
        if (ssl_ctx_use_cert(api->ssl_ctx, cert.get()) != KYP_OK || ssl_ctx_use_pkey(api->ssl_ctx, key.get()) != KYP_OK)
            return BRIXAPI_ERR_SSL_CONFIG;
        return BRIXAPI_OK;
    }
    // No identity is set for another method; ssl_ctx_check_key in Connect has the next word.
    default:
        return BRIXAPI_OK;
    }
}

// Every wait of the socket (handshake, greeting, reads and writes of the
// calls) ends after seconds: a silent server fails the step.
bool SetWaitLimit(int sock, int seconds)
{
    // The limit applies to each single wait, not to a whole exchange: with 30 seconds, a server
    // that sends a few bytes every 20 seconds does not run into it.
    const timeval limit{seconds, 0};
    return setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
           setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

// TCP, the handshake, the pinned certificate and the greeting.
int OpenChannel(brixapi_t* api)
{
    const brixapi_conf_t* conf = api->conf;
    if (ssl_new(&api->ssl, api->ssl_ctx) != KYP_OK)
        return BRIXAPI_ERR_MEMORY;
    const int timeout = TimeoutSeconds(conf);
    // The limit has to be on the socket before ssl_connect, otherwise a server that accepts the
    // connection and then stays silent would block the handshake.
    if (tcp_connect(conf->host, conf->port, timeout, &api->sock) != KYP_OK || !SetWaitLimit(api->sock, timeout))
        return BRIXAPI_ERR_CONNECT;
    Cert peer;
    if (ssl_connect(api->ssl, api->sock) != KYP_OK || ssl_get_peer_cert(api->ssl, peer.out()) != KYP_OK)
        return BRIXAPI_ERR_SSL_CONNECT;
    // This comparison does not depend on server_verify: even with chain checking off, only the
    // pinned certificate is accepted.
    if (int rc = x509cert_cmp(peer.get(), api->server_cert); rc != KYP_OK)
        return Composite(rc);
    // Set before the greeting is read. If the greeting fails or refuses the client,
    // CloseConnection in brixapi_connect sets it back to 0.
    api->connected = 1;
    TlsChannel ch(api);
    Greeting g;
    if (!ReadGreeting(ch, g))
        return BRIXAPI_ERR_SSL_READ;
    // Tested before the version and flags are stored, so a refusing server leaves those fields as
    // they were.
    if (g.flags & BRIXAPI_SERVER_REFUSED)
        return BRIXAPI_ERR_SERVER_VERSION;
    api->server_version = g.version;
    api->server_flags = g.flags;
    return BRIXAPI_OK;
}

int Connect(brixapi_t* api)
{
    brixapi_conf_t* conf = api->conf;
    if (rand_init(nullptr, 0, 0) != KYP_OK)
        return BRIXAPI_ERR_RANDOM;
    if (Method(api) == BRIXAPI_LOGIN_PKCS12) {
        if (int rc = AskPassword(conf); rc != BRIXAPI_OK)
            return rc;
    }
    if (Method(api) == BRIXAPI_LOGIN_PKCS11) {
        // The contexts are opened by brixapi_new_conf or brixapi_set_conf, not here; without both,
        // method 1 cannot go on.
        if (!api->account_p11 || !api->terminal_p11)
            return BRIXAPI_ERR_PARAM;
        // The login's random bytes come from the operator's token.
        unsigned char probe[16];
        // The bytes are thrown away. The read only shows now, before any connection is made,
        // whether the token can deliver random data.
        if (pkcs11_rand_bytes(api->account_p11, probe, sizeof probe) != KYP_OK)
            return BRIXAPI_ERR_RANDOM;
    }
    if (int rc = LoadTrust(api); rc != BRIXAPI_OK)
        return rc;
    if (int rc = SetUpContext(api); rc != BRIXAPI_OK)
        return rc;
    if (int rc = UseTerminalIdentity(api); rc != BRIXAPI_OK)
        return rc;
    // Confirms that the private key belongs to the certificate, which the separate loads above do
    // not show.
    if (ssl_ctx_check_key(api->ssl_ctx) != KYP_OK)
        return BRIXAPI_ERR_SSL_CONFIG;
    return OpenChannel(api);
}

} // namespace

// One TLS read may give less than asked for, so the pieces are added up: for 10 bytes, reads of 4
// and 6 move done to 4 and then 10. A result below len means that the stream failed and the
// connection is already closed, unless len was negative.
int TlsChannel::Read(void* buf, int len)
{
    auto* p = static_cast<unsigned char*>(buf);
    int done = 0;
    while (done < len) {
        const int n = ReadOnce(p + done, len - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

// Returns after one successful read, so fewer than len bytes is normal here; 0 is the failure.
int TlsChannel::ReadSome(void* buf, int len)
{
    return ReadOnce(buf, len);
}

int TlsChannel::ReadOnce(void* buf, int len)
{
    if (!api_->ssl || len <= 0)
        return 0;
    int n;
    do {
        // errno is cleared first because ssl_read need not set it: an old EINTR would otherwise
        // make a real failure look like a signal and repeat the loop. An expired wait limit gives
        // EAGAIN on the socket and so leaves the loop.
        errno = 0;
        n = ssl_read(api_->ssl, buf, len);
    } while (n < 0 && errno == EINTR); // a signal, not the time-out
    if (n <= 0) {
        // After a failed read the position in the message stream is unknown, so the connection is
        // given up instead of being reused.
        CloseConnection(api_);
        return 0;
    }
    // Acknowledge at once what came: a server that sends the acknowledgement
    // and the response in two writes with Nagle's algorithm on holds the
    // second until the first is acknowledged, and a delayed acknowledgement
    // would hold that for tens of milliseconds.
    const int one = 1;
    // Linux may leave this mode by itself, so it is set again after every successful read. The
    // result is ignored because a failure costs only time.
    setsockopt(api_->sock, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    return n;
}

bool TlsChannel::Write(const void* buf, int len)
{
    if (!api_->ssl)
        return false;
    int n;
    do {
        errno = 0;
        n = ssl_write(api_->ssl, buf, len);
    } while (n < 0 && errno == EINTR);
    // A partly written message cannot be taken back, and the server would read the next one as its
    // remainder, so anything but the full length closes the connection.
    if (n == len)
        return true;
    CloseConnection(api_);
    return false;
}

// Zero, negative and missing settings fall back to the default: 45 stays 45, while 0 and -5 give
// kDefaultTimeout.
int TimeoutSeconds(const brixapi_conf_t* conf)
{
    return conf && conf->timeout > 0 ? conf->timeout : kDefaultTimeout;
}

// Can run twice for one failure: Write closes, and send_failed in Exchange closes again. Each step
// must therefore accept an already closed state. The configuration, token contexts and
// certificates stay, so the object can connect again.
void CloseConnection(brixapi_t* api)
{
    ssl_free(&api->ssl);
    ssl_ctx_free(&api->ssl_ctx);
    tcp_close(&api->sock);
    api->connected = 0;
    // The user and session contexts belong to the connection that just ended, so they must not
    // pass CheckContexts on the next one.
    ClearSessions(api);
    api->user_ctx = 0;
}

} // namespace brix

using namespace brix;

extern "C" int brixapi_connect(brixapi_t* api)
{
    if (!api || !api->conf)
        return BRIXAPI_ERR_PARAM;
    // The flag tells only that no failure has been noticed so far; the server is not contacted to
    // find out.
    if (api->connected)
        return BRIXAPI_OK;
    // A connect that fails leaves nothing open and the object not connected.
    CloseConnection(api);
    const int rc = Connect(api);
    if (rc != BRIXAPI_OK)
        CloseConnection(api);
    return rc;
}

// Closes locally and runs no logout or session call first. An object that is not connected gives
// BRIXAPI_OK.
extern "C" int brixapi_close(brixapi_t* api)
{
    if (!api)
        return BRIXAPI_ERR_PARAM;
    if (api->connected)
        CloseConnection(api);
    return BRIXAPI_OK;
}

// Works on a bare TLS object: unlike TlsChannel::Read it neither retries after a signal nor closes
// the connection, so the caller has to act on a short count. Null pointers or a count of 0 or less
// give 0.
extern "C" int brixapi_ssl_read(ssl_t* ssl, void* buf, int count)
{
    if (!ssl || !buf || count <= 0)
        return 0;
    auto* p = static_cast<unsigned char*>(buf);
    int done = 0;
    while (done < count) {
        const int n = ssl_read(ssl, p + done, count - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}
