#include "pki_support.h"

#include "kyp/ssl.h"

#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace pkitest;

namespace {

// openssl s_server on a free loopback port, asking for a client
// certificate of the test CA and answering "GET /" with a status page.
class Server {
public:
    Server(const std::string& cert, const std::string& key, const std::vector<std::string>& extra)
        : port_(testpki::FreePort())
    {
        std::vector<std::string> argv = {"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_),
                                         "-cert", cert, "-key", key, "-CAfile", Pki().ca_cert, "-Verify", "1",
                                         "-www", "-naccept", "1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        child_ = std::make_unique<testpki::Child>(argv);
        ready_ = child_->WaitFor("ACCEPT");
    }
    int port() const { return port_; }
    bool ready() const { return ready_; }
    std::string output() const { return child_->output(); }

private:
    int port_;
    std::unique_ptr<testpki::Child> child_;
    bool ready_ = false;
};

struct Session {
    ssl_ctx_t* ctx = nullptr;
    ssl_t* ssl = nullptr;
    int sock = -1;
    ~Session()
    {
        ssl_free(&ssl);
        ssl_ctx_free(&ctx);
        tcp_close(&sock);
    }
};

// The client side of the connection as the protocol library sets it up:
// trusted CA, client identity, key check, TCP connect, handshake.
int Connect(Session& s, int port, const Credential& cred, int verify = 1)
{
    int rc = ssl_ctx_new(&s.ctx);
    if (rc == KYP_OK)
        rc = ssl_ctx_set_verify(s.ctx, verify);
    if (rc == KYP_OK)
        rc = ssl_ctx_add_ca_file(s.ctx, KYP_FORMAT_PEM, Pki().ca_cert.c_str());
    if (rc == KYP_OK)
        rc = ssl_ctx_use_cert(s.ctx, cred.cert());
    if (rc == KYP_OK)
        rc = ssl_ctx_use_pkey(s.ctx, cred.key());
    if (rc == KYP_OK)
        rc = ssl_ctx_check_key(s.ctx);
    if (rc == KYP_OK)
        rc = ssl_new(&s.ssl, s.ctx);
    if (rc == KYP_OK)
        rc = tcp_connect("127.0.0.1", port, 10, &s.sock);
    return rc == KYP_OK ? ssl_connect(s.ssl, s.sock) : rc;
}

std::string Exchange(ssl_t* ssl, const std::string& request)
{
    EXPECT_EQ(ssl_write(ssl, request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
    std::string reply;
    char buf[4096];
    for (int n; (n = ssl_read(ssl, buf, sizeof buf)) > 0;)
        reply.append(buf, static_cast<size_t>(n));
    return reply;
}

struct TlsCase {
    Source source;
    const char* version; // s_server option
};

class TlsClient : public ::testing::TestWithParam<TlsCase> {};

INSTANTIATE_TEST_SUITE_P(All, TlsClient,
                         ::testing::Values(TlsCase{Source::Token, "-tls1_2"}, TlsCase{Source::Token, "-tls1_3"},
                                           TlsCase{Source::File, "-tls1_2"}, TlsCase{Source::File, "-tls1_3"},
                                           TlsCase{Source::Pkcs12, "-tls1_3"}),
                         [](const auto& info) {
                             return std::string(Name(info.param.source)) + (info.param.version + 1);
                         });

// The terminal's identity, wherever its key lives, satisfies a server that
// demands a client certificate, and the server presents the pinned one.
TEST_P(TlsClient, ConnectsWithTheTerminalIdentity)
{
    const auto& p = Pki();
    Server server(p.server_cert, p.server_key, {GetParam().version});
    ASSERT_TRUE(server.ready()) << server.output();
    Credential terminal(GetParam().source, true);
    ASSERT_EQ(terminal.result(), KYP_OK);
    Session s;
    ASSERT_EQ(Connect(s, server.port(), terminal), KYP_OK) << server.output();

    x509cert_t *peer = nullptr, *pinned = nullptr;
    ASSERT_EQ(ssl_get_peer_cert(s.ssl, &peer), KYP_OK);
    ASSERT_EQ(x509cert_new_file(&pinned, KYP_FORMAT_PEM, p.server_cert.c_str()), KYP_OK);
    EXPECT_EQ(x509cert_cmp(peer, pinned), KYP_OK);
    x509cert_free(&peer);
    x509cert_free(&pinned);

    const std::string reply = Exchange(s.ssl, "GET / HTTP/1.0\r\n\r\n");
    EXPECT_NE(reply.find("200 ok"), std::string::npos) << reply;
    EXPECT_NE(reply.find("Tarnel Test Terminal"), std::string::npos) << "the server saw no client certificate";
    const std::string protocol = GetParam().version[6] == '2' ? "TLSv1.2" : "TLSv1.3";
    EXPECT_NE(reply.find(protocol), std::string::npos);
}

// Writing after the server has gone gives an error; it must not raise
// SIGPIPE, whose default action would end the whole process.
TEST(Tls, WritingToAClosedPeerFailsWithoutSignal)
{
    ASSERT_EQ(signal(SIGPIPE, SIG_DFL), SIG_DFL);
    const auto& p = Pki();
    auto server = std::make_unique<Server>(p.server_cert, p.server_key, std::vector<std::string>{"-tls1_2"});
    ASSERT_TRUE(server->ready()) << server->output();
    Credential terminal(Source::File, true);
    Session s;
    ASSERT_EQ(Connect(s, server->port(), terminal), KYP_OK) << server->output();
    server.reset(); // the server process ends and its socket closes
    int last = 0;
    for (int i = 0; i < 20 && last >= 0; ++i)
        last = ssl_write(s.ssl, "more", 4);
    EXPECT_EQ(last, -KYP_ERR_TLS);
}

// A server with a certificate of another CA fails the handshake when the
// server is verified, and is caught by the comparison with the pinned
// certificate when it is not.
TEST(Tls, AnotherServerIsDetected)
{
    const auto& p = Pki();
    Credential terminal(Source::File, true);
    ASSERT_EQ(terminal.result(), KYP_OK);
    {
        Server server(p.other_server_cert, p.other_server_key, {});
        ASSERT_TRUE(server.ready());
        Session s;
        EXPECT_EQ(Connect(s, server.port(), terminal, 1), KYP_ERR_TLS);
    }
    Server server(p.other_server_cert, p.other_server_key, {});
    ASSERT_TRUE(server.ready());
    Session s;
    ASSERT_EQ(Connect(s, server.port(), terminal, 0), KYP_OK);
    x509cert_t *peer = nullptr, *pinned = nullptr;
    ASSERT_EQ(ssl_get_peer_cert(s.ssl, &peer), KYP_OK);
    ASSERT_EQ(x509cert_new_file(&pinned, KYP_FORMAT_PEM, p.server_cert.c_str()), KYP_OK);
    EXPECT_EQ(x509cert_cmp(peer, pinned), KYP_ERR_CERT_DIFFERS);
    x509cert_free(&peer);
    x509cert_free(&pinned);
}

// Asking for SSL 3 or TLS 1.0 does not lower the floor: a TLS 1.1 server is refused.
TEST(Tls, NeverBelowTls12)
{
    const auto& p = Pki();
    Server server(p.server_cert, p.server_key, {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"});
    if (!server.ready())
        GTEST_SKIP() << "this openssl cannot serve TLS 1.1: " << server.output();
    Credential terminal(Source::File, true);
    Session s;
    ASSERT_EQ(ssl_ctx_new(&s.ctx), KYP_OK);
    EXPECT_EQ(ssl_ctx_set_options(s.ctx, KYP_SSL_OPT_SSL3 | KYP_SSL_OPT_TLS1), KYP_OK);
    ASSERT_EQ(ssl_ctx_use_cert(s.ctx, terminal.cert()), KYP_OK);
    ASSERT_EQ(ssl_ctx_use_pkey(s.ctx, terminal.key()), KYP_OK);
    ASSERT_EQ(ssl_new(&s.ssl, s.ctx), KYP_OK);
    ASSERT_EQ(tcp_connect("127.0.0.1", server.port(), 10, &s.sock), KYP_OK);
    EXPECT_EQ(ssl_connect(s.ssl, s.sock), KYP_ERR_TLS);
}

TEST(Tls, ContextSettings)
{
    const auto& p = Pki();
    Session s;
    ASSERT_EQ(ssl_ctx_new(&s.ctx), KYP_OK);
    EXPECT_EQ(ssl_ctx_set_cipher_list(s.ctx, nullptr), KYP_OK);
    EXPECT_EQ(ssl_ctx_set_cipher_list(s.ctx, "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256"), KYP_OK);
    EXPECT_EQ(ssl_ctx_set_cipher_list(s.ctx, "NO-SUCH-CIPHER"), KYP_ERR_TLS);
    for (const char* digest : {"", "SHA256", "sha384", "SHA1"})
        EXPECT_EQ(ssl_ctx_set_digest(s.ctx, digest), KYP_OK) << digest;
    EXPECT_EQ(ssl_ctx_set_digest(s.ctx, "NOSUCHDIGEST"), KYP_ERR_UNSUPPORTED);
    EXPECT_EQ(ssl_ctx_add_ca_file(s.ctx, KYP_FORMAT_DER, p.ca_cert_der.c_str()), KYP_OK);
    EXPECT_EQ(ssl_ctx_add_ca_file(s.ctx, KYP_FORMAT_PEM, p.terminal_key.c_str()), KYP_ERR_DECODE);
    // A key that does not belong to the certificate.
    EXPECT_EQ(ssl_ctx_use_cert_file(s.ctx, KYP_FORMAT_PEM, p.terminal_cert.c_str()), KYP_OK);
    EXPECT_EQ(ssl_ctx_use_key_file(s.ctx, KYP_FORMAT_PEM, p.operator_key.c_str()), KYP_ERR_TLS);
    EXPECT_EQ(ssl_ctx_use_key_file(s.ctx, KYP_FORMAT_DER, p.terminal_key_der.c_str()), KYP_OK);
    EXPECT_EQ(ssl_ctx_check_key(s.ctx), KYP_OK);
}

TEST(Tcp, ConnectFailures)
{
    int sock = 5;
    EXPECT_EQ(tcp_connect("127.0.0.1", testpki::FreePort(), 5, &sock), KYP_ERR_CONNECT);
    EXPECT_EQ(sock, -1);
    EXPECT_EQ(tcp_connect("no-such-host.invalid", 4502, 5, &sock), KYP_ERR_CONNECT);
    EXPECT_EQ(tcp_connect("", 4502, 5, &sock), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(tcp_connect("127.0.0.1", 0, 5, &sock), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(tcp_connect("127.0.0.1", 65536, 5, &sock), KYP_ERR_INVALID_ARG);
    tcp_close(&sock); // -1 is accepted
}

// A server that takes no more connections: its listen queue is full, so
// further connection requests go unanswered until the time-out.
TEST(Tcp, ConnectTimesOut)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int port = ntohs(addr.sin_port);
    std::vector<int> held;
    int rc = KYP_OK;
    for (int i = 0; i < 8 && rc == KYP_OK; ++i) {
        int sock = -1;
        rc = tcp_connect("127.0.0.1", port, 1, &sock);
        if (rc == KYP_OK)
            held.push_back(sock);
    }
    EXPECT_EQ(rc, KYP_ERR_TIMEOUT);
    for (int& s : held)
        tcp_close(&s);
    close(listener);
}

} // namespace
