// Round trip of a small remote call through the library to the test gateway
// on loopback, beside a plain TLS echo of the same bytes on the same
// machine; prints how much the protocol adds. Calls run blocking and
// polling, against a gateway that sends the acknowledgement and the
// response in one write and against one that sends them in two with
// Nagle's algorithm on. A polled call is three exchanges (request, ping
// asking whether it is ready, ping fetching it): it is set beside an echo
// of three messages of those sizes.
#include "brixlink/brixapi.h"

#include "gateway/gateway.h"
#include "kyp/errors.h"
#include "kyp/mem.h"
#include "kyp/ssl.h"
#include "testpki/testpki.h"

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The request of Echo with one int32: header, function block, one block.
constexpr int kRequestSize = 23 + 6 + 4 + 6 + 4;
constexpr int kPingSize = 12;
constexpr int kAckSize = 9;

const testpki::Pki& Pki()
{
    return testpki::Shared();
}

// A TLS server on loopback that sends back whatever it reads, for one
// client. Split: Nagle's algorithm on, and the first 9 bytes of each answer
// in a write of their own, as the two-write gateway sends its answers.
class TlsEcho {
public:
    explicit TlsEcho(bool split) : split_(split)
    {
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(ctx_, Pki().server_cert.c_str());
        SSL_CTX_use_PrivateKey_file(ctx_, Pki().server_key.c_str(), SSL_FILETYPE_PEM);
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listen_, 1);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TlsEcho()
    {
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
        SSL_CTX_free(ctx_);
    }
    TlsEcho(const TlsEcho&) = delete;
    TlsEcho& operator=(const TlsEcho&) = delete;
    int port() const { return port_; }

private:
    void Serve()
    {
        const int fd = accept(listen_, nullptr, nullptr);
        if (fd < 0)
            return;
        int one = 1;
        if (!split_)
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            char buf[4096];
            int n;
            while ((n = SSL_read(ssl, buf, sizeof buf)) > 0) {
                const int first = split_ && n > kAckSize ? kAckSize : n;
                if (SSL_write(ssl, buf, first) != first || (first < n && SSL_write(ssl, buf + first, n - first) != n - first))
                    break;
            }
        }
        SSL_free(ssl);
        close(fd);
    }

    bool split_;
    SSL_CTX* ctx_ = nullptr;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Echoes of one message (a blocking call's request) or three (a polled
// call's request and two pings), from a server that answers in one write or
// (split 1) in two with Nagle on. The client acknowledges every read at once,
// as the library does.
void TlsEchoRoundTrip(benchmark::State& state)
{
    const std::vector<int> sizes = state.range(0) == 1 ? std::vector<int>{kRequestSize}
                                                       : std::vector<int>{kRequestSize, kPingSize, kPingSize};
    TlsEcho server(state.range(1) != 0);
    ssl_ctx_t* ctx = nullptr;
    ssl_t* ssl = nullptr;
    int sock = -1;
    if (ssl_ctx_new(&ctx) != KYP_OK || ssl_new(&ssl, ctx) != KYP_OK ||
        tcp_connect("127.0.0.1", server.port(), 10, &sock) != KYP_OK || ssl_connect(ssl, sock) != KYP_OK) {
        state.SkipWithError("cannot connect to the echo server");
        return;
    }
    unsigned char out[kRequestSize] = {15}, in[kRequestSize];
    bool ok = true;
    for (auto _ : state) {
        for (int size : sizes) {
            ssl_write(ssl, out, size);
            for (int got = 0; ok && got < size;) {
                const int n = ssl_read(ssl, in + got, size - got);
                const int one = 1;
                setsockopt(sock, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
                ok = n > 0;
                got += ok ? n : 0;
            }
        }
        if (!ok) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    ssl_free(&ssl);
    ssl_ctx_free(&ctx);
    tcp_close(&sock);
}

// Arguments: polling (0 or 1), split writes with Nagle on (0 or 1).
void RemoteCallRoundTrip(benchmark::State& state)
{
    const bool polling = state.range(0) != 0;
    gateway::Config config = gateway::ConfigFor(Pki());
    config.polled_at_once = true; // an echo is ready by the first ping, as a server's would be
    gateway::Gateway gw(config);
    gw.On("Echo", gateway::Echo);
    if (!gw.Start()) {
        state.SkipWithError("gateway did not start");
        return;
    }
    if (state.range(1))
        gw.Inject(gateway::Fault::SplitWrites);
    brixapi_conf_t* conf = nullptr;
    brixapi_conf_new(&conf);
    conf->host = kyp_rel_strdup("127.0.0.1");
    conf->port = gw.Port();
    conf->timeout = 10;
    conf->ca_file = kyp_rel_strdup(Pki().ca_cert.c_str());
    conf->server_cert_file = kyp_rel_strdup(Pki().server_cert.c_str());
    conf->server_verify = 1;
    conf->login_method = conf->login_method_used = BRIXAPI_LOGIN_FILES;
    conf->account.key_id = kyp_rel_strdup(Pki().operator_key.c_str());
    conf->account.cert_id = kyp_rel_strdup(Pki().operator_cert.c_str());
    conf->terminal.key_id = kyp_rel_strdup(Pki().terminal_key.c_str());
    conf->terminal.cert_id = kyp_rel_strdup(Pki().terminal_cert.c_str());
    conf->mode = polling ? BRIXAPI_MODE_POLLING : BRIXAPI_MODE_BLOCKING;
    brixapi_t* api = nullptr;
    uint32_t user = 0, sess = 0;
    if (brixapi_new_conf(&api, conf, 0) != BRIXAPI_OK || brixapi_connect(api) != BRIXAPI_OK ||
        brixapi_login_user(api, &user) != BRIXAPI_OK || brixapi_open_session(api, user, polling ? 1 : 0, &sess) != BRIXAPI_OK) {
        state.SkipWithError("cannot log in to the gateway");
    } else {
        int32_t i = 0;
        for (auto _ : state) {
            int result = -1;
            int32_t echoed = 0;
            if (brixapi_run_functionW(api, user, sess, 1, 1, u"Echo", &result, BRIX_TYPE_INT32, ++i, BRIX_TYPE_END,
                                      BRIX_TYPE_INT32, &echoed, BRIX_TYPE_END) != BRIXAPI_OK ||
                echoed != i) {
                state.SkipWithError("call failed");
                break;
            }
        }
        brixapi_close_session(api, user, sess);
        brixapi_logout_user(api, user);
    }
    brixapi_close(api);
    brixapi_free(&api);
    brixapi_conf_free(&conf);
}

BENCHMARK(TlsEchoRoundTrip)
    ->ArgNames({"messages", "split"})
    ->ArgsProduct({{1, 3}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9);
BENCHMARK(RemoteCallRoundTrip)
    ->ArgNames({"polling", "split"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9);

// Console output, and the real time per iteration of each benchmark kept.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The median of repeated runs when there is one, else the last run.
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)))
                times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Each call beside the echo of the same number of messages from a server
    // that answers in one write; and what two writes cost a bare echo.
    void PrintRatios() const
    {
        auto time = [this](const std::string& name) {
            const auto it = times_.find(name);
            return it == times_.end() ? 0.0 : it->second;
        };
        for (int polling : {0, 1}) {
            const std::string echo = std::string("TlsEchoRoundTrip/messages:") + (polling ? "3" : "1") + "/split:";
            const double plain = time(echo + "0");
            for (int split : {0, 1}) {
                const double call = time("RemoteCallRoundTrip/polling:" + std::to_string(polling) +
                                         "/split:" + std::to_string(split));
                if (call > 0 && plain > 0)
                    std::printf("%s, %s: remote call / TLS echo round trip: %.2f (goal: under 1.30)\n",
                                polling ? "polling" : "blocking",
                                split ? "acknowledgement and response in two writes, Nagle on" : "one write",
                                call / plain);
            }
            if (const double split_echo = time(echo + "1"); split_echo > 0 && plain > 0)
                std::printf("(a bare echo answering in two writes, Nagle on: %.2f of the one-write echo)\n",
                            split_echo / plain);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    // Repetitions of the two run interleaved, so a busy moment of the machine
    // weighs on both; a flag given on the command line wins.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
