/*
 * Relays one TLS connection at a time between a client and the gateway on a background thread, and
 * turns the captured bytes into requests and hex for the tests. The constructor listens first and
 * then starts the thread, whose loop accepts a client, opens its own connection upstream and
 * passes data both ways until a side ends. Decrypted client bytes of successive connections join
 * in one buffer, which a mutex guards because tests read it while the relay runs. The parsing
 * helpers work on a copy of that buffer.
 */
#include "TlsTap.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace {

using CtxPtr = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
using SslPtr = std::unique_ptr<SSL, decltype(&SSL_free)>;

// TLS 1.2 on both legs: no records after the handshake other than data, so
// a readable socket always carries data to relay.
CtxPtr MakeContext(bool server, const std::string& cert, const std::string& key)
{
    CtxPtr ctx(SSL_CTX_new(server ? TLS_server_method() : TLS_client_method()), SSL_CTX_free);
    if (!ctx || !SSL_CTX_set_max_proto_version(ctx.get(), TLS1_2_VERSION) ||
        SSL_CTX_use_certificate_chain_file(ctx.get(), cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx.get(), key.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("tap: TLS context");
    return ctx;
}

int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

// Moves what one side has to the other; false when a side is done.
bool Relay(SSL* from, SSL* to, Bytes* keep, std::mutex& mutex)
{
    uint8_t buf[4096];
    const int n = SSL_read(from, buf, sizeof buf);
    if (n <= 0)
        return false;
    // Only the client-to-gateway direction passes a buffer; for answers it is null and nothing is
    // kept. Bytes are stored before they are forwarded, so once the gateway has answered a
    // request, that request is already in the buffer.
    if (keep) {
        std::lock_guard lock(mutex);
        keep->insert(keep->end(), buf, buf + n);
    }
    return SSL_write(to, buf, n) == n;
}

} // namespace

TlsTap::TlsTap(const testpki::Pki& pki, int upstreamPort)
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0, so the system picks a free one, and getsockname reads it back for Port().
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 4) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("tap: listen");
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this, pki, upstreamPort] { Run(pki, upstreamPort); });
}

TlsTap::~TlsTap()
{
    // The order matters: the flag ends the relay loop, shutdown wakes a blocked accept, and the
    // descriptor is closed only after the join, when the thread no longer uses it.
    m_stop = true;
    shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    close(m_listen);
}

Bytes TlsTap::Sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

void TlsTap::Run(const testpki::Pki& pki, int upstreamPort)
{
    const CtxPtr serverCtx = MakeContext(true, pki.server_cert, pki.server_key);
    const CtxPtr clientCtx = MakeContext(false, pki.terminal_cert, pki.terminal_key);
    // The client's certificate is asked for, as the gateway does, and not checked here.
    SSL_CTX_set_verify(serverCtx.get(), SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
    while (!m_stop) {
        const int down = accept(m_listen, nullptr, nullptr);
        if (down < 0)
            return;
        const int up = Connect(upstreamPort);
        SslPtr client(SSL_new(serverCtx.get()), SSL_free), server(SSL_new(clientCtx.get()), SSL_free);
        SSL_set_fd(client.get(), down);
        SSL_set_fd(server.get(), up);
        if (up >= 0 && SSL_accept(client.get()) == 1 && SSL_connect(server.get()) == 1) {
            pollfd fds[2] = {{down, POLLIN, 0}, {up, POLLIN, 0}};
            bool open = true;
            while (open && !m_stop) {
                // A TLS record can exceed the 4096-byte buffer. After a first read of a 10000-byte
                // record, 5904 bytes wait inside OpenSSL where poll can't see them, so pending
                // data skips the poll. The 100 ms timeout lets the loop notice a stop.
                if (SSL_pending(client.get()) == 0 && SSL_pending(server.get()) == 0 && poll(fds, 2, 100) <= 0)
                    continue;
                if (SSL_pending(client.get()) > 0 || (fds[0].revents & (POLLIN | POLLHUP)))
                    open = Relay(client.get(), server.get(), &m_sent, m_mutex);
                if (open && (SSL_pending(server.get()) > 0 || (fds[1].revents & (POLLIN | POLLHUP))))
                    open = Relay(server.get(), client.get(), nullptr, m_mutex);
                // A pass that skips poll must not see old events, or it would block in SSL_read on
                // a side with nothing to send.
                fds[0].revents = fds[1].revents = 0;
            }
        }
        ERR_clear_error();
        close(down);
        if (up >= 0)
            close(up);
    }
}

std::vector<Bytes> SplitRequests(const Bytes& stream)
{
    std::vector<Bytes> requests;
    for (size_t at = 0; at + 23 <= stream.size();) {
        const size_t length = size_t{stream[at + 7]} << 24 | size_t{stream[at + 8]} << 16 |
                              size_t{stream[at + 9]} << 8 | stream[at + 10];
        // The big-endian length at bytes 7 to 10 counts the 23-byte header too. Requiring at least
        // 23 keeps the loop advancing, and an incomplete last request is left out.
        if (stream[at] != 15 || length < 23 || at + length > stream.size())
            break;
        requests.emplace_back(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + length));
        at += length;
    }
    return requests;
}

std::string RequestName(const Bytes& r)
{
    if (r.size() < 29)
        return {};
    // The name's length follows the header and two block bytes: for "RAList" it is 6, so the name
    // fills bytes 29 to 34.
    const size_t length = size_t{r[25]} << 24 | size_t{r[26]} << 16 | size_t{r[27]} << 8 | r[28];
    return r.size() < 29 + length ? std::string() : std::string(r.begin() + 29, r.begin() + 29 + static_cast<long>(length));
}

Bytes Hex(std::string_view text)
{
    Bytes out;
    // Holds the first digit of a pair, or -1 between pairs; a lone last digit yields no byte.
    int high = -1;
    for (char c : text) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

std::string ToHex(const Bytes& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
        s += ' ';
    }
    return s;
}
