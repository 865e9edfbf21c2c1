// What a client can make the gateway hold: request sizes, kept inputs,
// idle connections and their number.
#include "raw_client.h"

#include "../src/owner.h"
#include "testpki/testkit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

using namespace raw;

namespace {

// The time a stranger's flood leaves its clients for their logins, and how
// many they must try within it: ten take a few seconds, but on two loaded
// cores a login beside a flood of 2,000 connections a second took 6 s, and
// under a sanitizer up to 11 s. The logins tried fail no more often than
// the row allows of its tries (one in ten: all of fewer than ten), and a
// machine slow enough to stretch them past the time fails the row with the
// count it tried, well before the test's time runs out.
constexpr std::chrono::seconds kFloodLogins{60};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kFloodLeastTries = 3;
#else
constexpr int kFloodLeastTries = 5;
#endif

// A plain TCP connection that sends nothing, from a loopback address;
// reads give up after 30 s.
class Tcp {
public:
    explicit Tcp(int port, const char* from = "127.0.0.1") : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, from, &addr.sin_addr);
        const bool bound = addr.sin_addr.s_addr == htonl(INADDR_LOOPBACK) ||
                           bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = bound && connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        const timeval limit{30, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~Tcp() { close(fd_); }
    Tcp(const Tcp&) = delete;
    Tcp& operator=(const Tcp&) = delete;
    bool connected() const { return connected_; }
    // The server closed the connection (rather than the wait running out).
    bool ClosedByServer()
    {
        char byte = 0;
        return recv(fd_, &byte, 1, 0) == 0;
    }
    // The server has closed the connection by now.
    bool Closed()
    {
        char byte = 0;
        return recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
    }
    // Sends the bytes one at a time, 50 ms apart; true when the server
    // closed the connection before they were all sent.
    bool ClosedWhileDripping(const Bytes& bytes)
    {
        for (uint8_t b : bytes) {
            char byte = 0;
            const ssize_t r = recv(fd_, &byte, 1, MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                send(fd_, &b, 1, MSG_NOSIGNAL) != 1)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool Send(const Bytes& bytes) { return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // Up to n bytes; fewer when the server closes or the wait runs out.
    Bytes Read(size_t n)
    {
        Bytes got(n);
        size_t have = 0;
        for (ssize_t r = 1; have < n && r > 0; have += r > 0 ? static_cast<size_t>(r) : 0)
            r = recv(fd_, got.data() + have, n - have, 0);
        got.resize(have);
        return got;
    }

private:
    int fd_;
    bool connected_ = false;
};

// The start of a handshake record of 512 bytes: sent a byte at a time
// (Tcp::ClosedWhileDripping), a handshake of ten seconds that only its
// time ends, as each byte keeps the socket's reads from timing out.
Bytes DrippedHandshake()
{
    Bytes hello = {0x16, 3, 1, 2, 0};
    hello.resize(hello.size() + 200);
    return hello;
}

// Connections that end before their handshake (probes that send nothing,
// clients that send no TLS) are logged a line each up to the interval's
// lines; the rest only as a count, so a stranger cannot flood the log.
// Each interval has its lines and its count anew: over two, every
// connection is logged or counted once.
TEST(Limits, ConnectionsEndedBeforeTheirHandshakeAreCountedBeyondTheIntervalsLines)
{
    struct Case {
        const char* what;
        int probes, garbage, lines, interval_ms;
        int logged;             // "closed before its handshake" or "handshake failed" lines (one interval)
        const char* summary;    // in the count line, or none
        bool two_intervals = false; // the connections come again once the first interval's count is logged
    };
    for (const Case& c : {Case{"at the bound", 3, 0, 3, 600'000, 3, nullptr},
                          Case{"beyond it", 8, 2, 3, 600'000, 3, "7 more than the 3 logged"},
                          Case{"a line each with no interval", 8, 2, 3, 0, 10, nullptr},
                          Case{"over two intervals", 8, 2, 3, 1000, 0, nullptr, true}}) {
        SCOPED_TRACE(c.what);
        std::mutex mutex;
        std::vector<std::string> lines;
        gateway::Config config;
        config.caps_log_interval_ms = c.interval_ms;
        config.handshake_lines_per_interval = c.lines;
        config.log = [&](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
        auto gw = StartGateway(config);
        const int each = c.probes + c.garbage;
        const auto come = [&] {
            for (int i = 0; i < each; ++i) {
                Tcp t(gw->Port());
                ASSERT_TRUE(t.connected());
                if (i >= c.probes) {
                    ASSERT_TRUE(t.Send(Bytes(16, 'x')));
                }
            }
        };
        const auto count = [&](const std::string& what) {
            return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != l.npos; });
        };
        const auto handshake_lines = [&] {
            return count(": closed before its handshake") + count(": TLS handshake failed");
        };
        come();
        long lines_first = 0;
        if (c.two_intervals) {
            ASSERT_TRUE(Eventually([&] {
                std::lock_guard lock(mutex);
                lines_first = handshake_lines();
                return count("ended before their handshake") > 0;
            }));
            come();
        }
        const int connections = c.two_intervals ? 2 * each : each;
        ASSERT_TRUE(Eventually([&] { return gw->Connections() == connections; }));
        gw->Stop();
        std::lock_guard lock(mutex);
        const long logged = handshake_lines();
        const auto ends = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(": closed"); });
        EXPECT_EQ(ends, logged) << "an end logged of a connection only counted";
        if (c.two_intervals) {
            long counted = 0;
            for (const std::string& l : lines)
                if (l.starts_with("connections ended before their handshake"))
                    counted += std::atol(l.c_str() + l.find(": ") + 2);
            EXPECT_GT(logged, lines_first) << "no line in the second interval";
            EXPECT_EQ(logged + counted, connections) << logged << " logged, " << counted << " counted";
            continue;
        }
        EXPECT_EQ(logged, c.logged);
        EXPECT_EQ(count("ended before their handshake"), c.summary ? 1 : 0);
        if (c.summary) {
            EXPECT_EQ(count(c.summary), 1);
        }
    }
}

struct CapsCountCase {
    const char* what;
    bool logged_in; // a client logged in holds the address's place: the new ones are closed at once
};

// Connections at the caps are logged as counts, one line an interval: those
// that gave way to new ones and the new ones closed at once. Each line
// counts its own interval: over two, every connection is counted once.
TEST(Limits, ConnectionsAtTheCapsAreCountedOnceOverIntervals)
{
    for (const auto& test : {CapsCountCase{"giving way", false}, CapsCountCase{"closed at once", true}}) {
        SCOPED_TRACE(test.what);
        std::mutex mutex;
        std::condition_variable logged;
        std::vector<std::string> counts;
        gateway::Config config;
        config.max_connections_per_address = 1;
        config.handshake_timeout_ms = 0; // only the caps close them
        config.caps_log_interval_ms = 100;
        config.log = [&](const std::string& line) {
            std::lock_guard lock(mutex);
            if (line.starts_with("connections at the caps"))
                counts.push_back(line);
            logged.notify_all();
        };
        auto gw = StartGateway(config);
        Client holder;
        holder.wait_limit = 30;
        ASSERT_TRUE(!test.logged_in || holder.Ready(gw->Port()));
        std::vector<std::unique_ptr<Tcp>> held;
        const auto come = [&](int n) {
            for (int i = 0; i < n; ++i) {
                held.push_back(std::make_unique<Tcp>(gw->Port()));
                ASSERT_TRUE(held.back()->connected());
            }
        };
        // Without a client, the first holds the place and gives way to the next.
        come(test.logged_in ? 3 : 4);
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(logged.wait_for(lock, std::chrono::seconds(30), [&] { return !counts.empty(); }));
        }
        come(2);
        // The closing ones come before the last count.
        ASSERT_TRUE(Eventually([&] {
            return std::count_if(held.begin(), held.end(), [](auto& t) { return t->Closed(); }) == 5;
        }));
        gw->Stop();
        std::lock_guard lock(mutex);
        long gave_way = 0, closed = 0;
        for (const std::string& line : counts) {
            gave_way += std::atol(line.c_str() + line.find(": ") + 2);
            closed += std::atol(line.c_str() + line.find(", ") + 2);
        }
        EXPECT_GE(counts.size(), 2u);
        EXPECT_EQ(gave_way, test.logged_in ? 0 : 5) << counts.back();
        EXPECT_EQ(closed, test.logged_in ? 5 : 0) << counts.back();
    }
}

// The header and function block of a request announcing length bytes in all.
Bytes Announcing(const std::string& name, uint32_t length, const Client& c)
{
    Bytes req = Encode({name, {}, 1, c.user, c.session});
    req.resize(23 + 6 + name.size());
    req[4] = 1;
    Bytes len;
    PutBE(len, length, 4);
    std::copy(len.begin(), len.end(), req.begin() + 7);
    return req;
}

const Bytes kRefused = {0, 0, 0, 0, 9, 0, 0, 0, 34};

struct BoundCase {
    const char* name;
    uint32_t length;
};

// The announced length is held against the function's bound before any of
// its body is read.
TEST(Limits, LengthBeyondTheFunctionsBoundIsRefusedBeforeItsBody)
{
    auto gw = StartGateway();
    gw->On("Fixed", gateway::Echo);
    gw->Expect({"Fixed", {gateway::Type::U8, gateway::Type::I32}, {gateway::Type::U8, gateway::Type::I32}});
    const BoundCase cases[] = {
        {"Fixed", 1u << 20},
        {"LoginUserEnd", 1u << 20},
        {"NoSuchFunction", 1u << 20},
    };
    for (const auto& test : cases) {
        Client c;
        c.wait_limit = 30;
        ASSERT_TRUE(c.Ready(gw->Port())) << test.name;
        ASSERT_TRUE(c.Write(Announcing(test.name, test.length, c))) << test.name;
        EXPECT_EQ(c.Read(9), kRefused) << test.name;
        EXPECT_TRUE(c.Read(1).empty()) << test.name;
    }
    // Before its login, a call of any function gets the login's bound.
    {
        Client c;
        c.wait_limit = 30;
        ASSERT_TRUE(c.Connect(gw->Port()));
        ASSERT_EQ(c.Greeting().size(), 12u);
        ASSERT_TRUE(c.Write(Announcing("Echo", 1u << 20, c)));
        EXPECT_EQ(c.Read(9), kRefused) << "Echo before the login";
        EXPECT_TRUE(c.Read(1).empty());
    }
    // After the logout likewise.
    {
        Client c;
        c.wait_limit = 30;
        ASSERT_TRUE(c.Ready(gw->Port()));
        ASSERT_EQ(c.Call("LogoutUser", {}, c.user, 0).result, 0u);
        ASSERT_TRUE(c.Write(Announcing("Echo", 1u << 20, c)));
        EXPECT_EQ(c.Read(9), kRefused) << "Echo after the logout";
    }
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    EXPECT_EQ(c.Call("Fixed", {U8(1), I32(2)}, c.user, c.session).outputs, (std::vector<Block>{U8(1), I32(2)}));
}

// Under an address-space limit far below the length they announce, four
// requests are read as they come and the gateway goes on serving; exits 0
// when it does.
[[noreturn]] void ServeUnderAnAddressLimit()
{
    gateway::Config config;
    config.max_packet = 1u << 30;
    config.request_budget = size_t{8} << 30; // room for them all: only their bytes are read
    auto gw = StartGateway(config);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
    const rlimit as{limit, limit};
    setrlimit(RLIMIT_AS, &as);
    for (int i = 0; i < 4; ++i) {
        Client c;
        if (!c.Ready(gw->Port()) || !c.Write(Announcing("Echo", (1u << 30) - 100, c)) || !c.Write(Bytes(1000, 0)))
            _exit(2);
    }
    Client c;
    const bool served =
        c.Ready(gw->Port()) && c.Call("Echo", {U8(7)}, c.user, c.session).outputs == std::vector<Block>{U8(7)};
    gw->Stop();
    _exit(served ? 0 : 3);
}

// Memory follows the bytes that come, not the length announced.
TEST(Limits, AnnouncedLengthReservesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ServeUnderAnAddressLimit(), testing::ExitedWithCode(0), "");
}

// A call refused for its contexts leaves nothing behind; what is kept of
// accepted calls is bounded.
TEST(Limits, RefusedCallsLeaveNothingAndKeptInputsAreBounded)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    const std::string big(2u << 20, 'x');
    EXPECT_EQ(c.Call("Echo", {Bin("x")}, 0, 0).result, 15u);
    EXPECT_EQ(c.Call("Echo", {Bin(big)}, c.user, 0).result, 17u);
    EXPECT_EQ(gw->Calls("Echo"), 0);
    EXPECT_TRUE(gw->LastInputs("Echo").empty());
    EXPECT_EQ(c.Call("Unknown", {Bin("x")}, c.user, c.session).result, 37u);
    EXPECT_EQ(gw->Calls("Unknown"), 0) << "names without a handler are not kept";

    EXPECT_EQ(c.Call("Echo", {Bin(big)}, c.user, c.session).result, 0u);
    EXPECT_EQ(gw->Calls("Echo"), 1);
    EXPECT_TRUE(gw->LastInputs("Echo").empty()) << "too large to keep";
    EXPECT_EQ(c.Call("Echo", {Bin("small")}, c.user, c.session).result, 0u);
    EXPECT_EQ(gw->LastInputs("Echo"), (std::vector<gateway::Value>{gateway::Value::Binary("small")}));
}

// A connection that never finishes its handshake, or goes quiet after it,
// is closed.
TEST(Limits, SilentConnectionsAreClosed)
{
    gateway::Config config;
    config.handshake_timeout_ms = 200;
    auto gw = StartGateway(config);
    Tcp silent(gw->Port());
    ASSERT_TRUE(silent.connected());
    EXPECT_TRUE(silent.ClosedByServer());

    // A handshake's bytes that come one by one do not stretch its time.
    config.login_timeout_ms = 60'000;
    gw = StartGateway(config);
    Tcp dripping(gw->Port());
    EXPECT_TRUE(dripping.ClosedWhileDripping(DrippedHandshake()));

    config.handshake_timeout_ms = 30'000;
    config.idle_timeout_ms = 1000;
    gw = StartGateway(config);
    Client c;
    c.wait_limit = 30;
    ASSERT_TRUE(c.Ready(gw->Port()));
    EXPECT_TRUE(c.Read(1).empty());
    EXPECT_EQ(gw->Users(), 0) << "closed by the gateway";
}

// A client that closes before sending a byte (a port probe) is logged as
// such, not as a failed handshake; bytes that are no handshake still are.
TEST(Limits, AProbeThatSendsNothingIsNoFailedHandshake)
{
    std::mutex mutex;
    std::condition_variable logged;
    std::vector<std::string> lines;
    gateway::Config config;
    config.log = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
        logged.notify_all();
    };
    auto gw = StartGateway(config);
    const auto has = [&](const std::string& what) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != l.npos; });
    };
    {
        Tcp probe(gw->Port());
        ASSERT_TRUE(probe.connected());
    }
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(logged.wait_for(lock, std::chrono::seconds(30), [&] { return has("closed before its handshake"); }));
        EXPECT_FALSE(has("TLS handshake failed"));
    }
    {
        Tcp garbage(gw->Port());
        ASSERT_TRUE(garbage.connected());
        EXPECT_TRUE(garbage.ClosedWhileDripping(Bytes(64, 'x')));
    }
    std::unique_lock lock(mutex);
    EXPECT_TRUE(logged.wait_for(lock, std::chrono::seconds(30), [&] { return has("TLS handshake failed"); }));
}

// A connection is held to the login's time while no user is logged in on
// it: once a later connection that never logs in has been closed for it,
// the connection logged in still answers (also after another of its users
// logged out), and the one logged out is closed.
TEST(Limits, TheLoginTimeHoldsWhileNoUserIsLoggedIn)
{
    gateway::Config config;
    config.login_timeout_ms = 2000;
    auto gw = StartGateway(config);
    Client in, out, later;
    in.wait_limit = out.wait_limit = later.wait_limit = 30;
    ASSERT_TRUE(in.Ready(gw->Port()));
    const uint32_t second = in.Login(Pki().terminal_cert, Pki().terminal_key);
    ASSERT_NE(second, 0u);
    ASSERT_EQ(in.Call("LogoutUser", {}, second, 0).result, 0u);
    ASSERT_TRUE(out.Ready(gw->Port()));
    ASSERT_EQ(out.Call("LogoutUser", {}, out.user, 0).result, 0u);
    ASSERT_TRUE(later.Connect(gw->Port()));
    ASSERT_EQ(later.Greeting().size(), 12u);
    ASSERT_TRUE(later.Read(1).empty());

    EXPECT_EQ(in.Call("Echo", {U8(1)}, in.user, in.session).outputs, std::vector<Block>{U8(1)});
    out.Write(Encode({"LoginUserBegin", {}, out.NextOperation(), 0, 0}));
    EXPECT_TRUE(out.Read(9).empty()) << "the connection logged out is still open";
}

// Owners the gateway's seam gives connections by the client's port: those
// registered before their connect are one local user's, every other is
// another's.
class Owners {
public:
    // The client's socket is bound and its port registered.
    void Register(int fd)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
            return;
        std::lock_guard lock(mutex_);
        registered_.push_back(addr.sin_port);
    }
    std::function<std::string(int)> Seam()
    {
        return [this](int fd) {
            sockaddr_in addr{};
            socklen_t size = sizeof addr;
            getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &size);
            std::lock_guard lock(mutex_);
            const bool mine = std::find(registered_.begin(), registered_.end(), addr.sin_port) != registered_.end();
            return std::string(mine ? "uid 1001" : "uid 1002");
        };
    }

private:
    std::mutex mutex_;
    std::vector<in_port_t> registered_;
};

constexpr uid_t kNobody = 65534;

enum class Held { Silent, Operator, Terminal }; // sending nothing, or past their handshake with that certificate
enum class Cut { Any, OldestHeld, Silent };        // which gives way to the client
// Whose the held connections and the flood are: the client's local user's,
// or another's (the gateway told so through its seam, or by the kernel,
// the test running as root).
enum class Neighbour { None, Seam, Kernel };

struct HeldCase {
    const char* what;
    int held;          // connections that never log in
    Held kind;
    bool blocked;      // the operator may not log in now
    bool login_cert;   // their certificate is one that logs in
    int waiting_bound; // max_waiting_per_certificate
    Cut cut;
    int silent = 0;           // connections sending nothing opened after them
    int certificates = 1;     // terminals' certificates the held connections take in turn
    bool renewed = false;     // held by a program that connects anew once the login time closed them
    int flood_per_second = 0; // a stranger's connections sending nothing meanwhile
    int pause_ms = 0;         // before the client's login (a PIN typed)
    int tries = 1;            // clients, one after another
    int at_least = 1;         // of them logged in
    Neighbour neighbour = Neighbour::None; // another local user's: the held connections, each renewed as
                                           // soon as it is cut, and two floods of ClientHellos that stall,
                                           // 500 a second each, instead of the stranger's flood
};

// Connections with no user logged in give way to those that log in: while
// they hold every place of the address, a client still logs in, and is cut
// only for connections newer than its own. Past their handshake they hold
// places only for a certificate that may log in (or a terminal's), its
// newest up to its bound; those that hold none give way first, then those
// in their handshake, then the one that has waited longest for a login.
TEST(Limits, ConnectionsWithNoLoginGiveWayToClientsThatLogIn)
{
    const int cap = gateway::Config{}.max_connections_per_address;
    const int bound = gateway::Config{}.max_waiting_per_certificate;
    const HeldCase cases[] = {
        {"sending nothing", cap, Held::Silent, false, true, bound, Cut::Any},
        {"sending nothing, beyond the caps", 300, Held::Silent, false, true, bound, Cut::Any},
        {"past their handshake, their account blocked", cap - 1, Held::Operator, true, true, cap, Cut::OldestHeld,
         1},
        {"past their handshake, a certificate that does not log in", cap - 1, Held::Operator, false, false, cap,
         Cut::OldestHeld, 1},
        {"past their handshake, beyond their certificate's bound", cap - 1, Held::Operator, false, true, cap - 2,
         Cut::OldestHeld, 1},
        {"past their handshake, at their certificate's bound", cap - 1, Held::Operator, false, true, cap - 1,
         Cut::Silent, 1},
        {"past their handshake, a terminal's that does not log in, at its bound", cap - 1, Held::Terminal, false,
         false, cap - 1, Cut::Silent, 1},
        {"past their handshake, every place of the address held", cap, Held::Operator, false, true, cap,
         Cut::OldestHeld},
        {"past their handshake, eight terminals each at its bound", cap, Held::Terminal, false, false, bound,
         Cut::OldestHeld, 0, cap / bound},
        {"the client's terminal at its bound, renewed, and a stranger's flood", bound, Held::Terminal, false, false,
         bound, Cut::Any, 0, 1, true, 200, 0, 10, 9},
        {"the client's terminal at its bound, renewed, and a stranger's flood, a PIN typed for 2 s", bound,
         Held::Terminal, false, false, bound, Cut::Any, 0, 1, true, 200, 2000, 10, 9},
        {"the terminal at its bound by another local user, renewed, and his floods of hellos", bound,
         Held::Terminal, false, false, bound, Cut::Any, 0, 1, true, 0, 0, 10, 9, Neighbour::Seam},
        {"the terminal at its bound by another local user, renewed, and his floods of hellos, a PIN typed for 2 s",
         bound, Held::Terminal, false, false, bound, Cut::Any, 0, 1, true, 0, 2000, 10, 9, Neighbour::Seam},
        {"the terminal at its bound by another local user as the kernel tells, renewed, and his floods of "
         "hellos, a PIN typed for 2 s",
         bound, Held::Terminal, false, false, bound, Cut::Any, 0, 1, true, 0, 2000, 10, 9, Neighbour::Kernel},
    };
    const std::string op = FingerprintOf(Pki().operator_cert);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.neighbour == Neighbour::Kernel && geteuid() != 0) {
            std::cout << test.what << ": skipped, the test does not run as root" << std::endl;
            continue;
        }
        const bool terminal = test.kind == Held::Terminal;
        // Terminals' certificates of their own beside the test PKI's.
        testpki::Scratch scratch;
        std::vector<std::pair<std::string, std::string>> held_by{
            terminal ? std::pair{Pki().terminal_cert, Pki().terminal_key}
                     : std::pair{Pki().operator_cert, Pki().operator_key}};
        for (int i = 1; i < test.certificates; ++i) {
            std::string error;
            held_by.emplace_back(scratch("terminal" + std::to_string(i) + ".pem"),
                                 scratch("terminal" + std::to_string(i) + "-key.pem"));
            ASSERT_TRUE(testpki::IssueCertificate(Pki(), "Tarnel Terminal " + std::to_string(i), 7000 + i, false,
                                                  held_by.back().first, held_by.back().second, &error))
                << error;
        }
        // The client logs in with the other certificate, with the
        // terminal's in its TLS as the program does.
        const std::string& login_cert = terminal ? Pki().operator_cert : Pki().terminal_cert;
        const std::string& login_key = terminal ? Pki().operator_key : Pki().terminal_key;
        gateway::Config config = gateway::ConfigFor(Pki());
        config.handshake_timeout_ms = 0; // only the caps close them, or
        config.login_timeout_ms = test.renewed ? 30'000 : 0; // the login time those renewed
        config.max_waiting_per_certificate = test.waiting_bound;
        for (size_t i = 1; i < held_by.size(); ++i)
            config.terminal_certs.push_back(held_by[i].first);
        if (test.blocked)
            config.admit = [&](const std::string& fingerprint) { return fingerprint != op; };
        if (!test.login_cert)
            config.operator_certs = {login_cert};
        Owners owners;
        if (test.neighbour == Neighbour::Seam)
            config.owner = owners.Seam();
        auto gw = StartGateway(config);
        std::vector<std::unique_ptr<Tcp>> silent;
        std::vector<std::unique_ptr<Client>> waiting;
        std::unique_ptr<Holder> holder;
        if (test.renewed) {
            holder = std::make_unique<Holder>(gw->Port(), test.held, held_by[0].first, held_by[0].second,
                                              test.neighbour != Neighbour::None);
            ASSERT_TRUE(Eventually([&] { return holder->Connected() >= test.held; }));
        }
        for (int i = 0; i < test.held && !test.renewed; ++i) {
            if (test.kind == Held::Silent) {
                silent.push_back(std::make_unique<Tcp>(gw->Port()));
                continue;
            }
            const auto& [cert, key] = held_by[static_cast<size_t>(i) % held_by.size()];
            waiting.push_back(std::make_unique<Client>());
            waiting.back()->wait_limit = 30;
            ASSERT_TRUE(waiting.back()->Connect(gw->Port(), true, cert, key) &&
                        waiting.back()->Greeting().size() == 12);
        }
        for (int i = 0; i < test.silent; ++i)
            silent.push_back(std::make_unique<Tcp>(gw->Port()));
        std::vector<std::unique_ptr<Flood>> floods;
        if (test.flood_per_second)
            floods.push_back(std::make_unique<Flood>(gw->Port(), FloodRate(test.flood_per_second), 1'000'000,
                                                     std::chrono::seconds(600)));
        for (int i = 0; i < 2 && test.neighbour != Neighbour::None; ++i)
            floods.push_back(std::make_unique<Flood>(gw->Port(), FloodRate(500), 1'200'000,
                                                     std::chrono::seconds(600), ClientHello()));
        for (const auto& flood : floods)
            ASSERT_TRUE(Eventually([&] { return flood->Opened() >= cap; })) << "the flood did not start";
        const int reconnected_before = holder ? holder->Connected() : 0;
        int logged_in = 0, tried = 0;
        const auto start = std::chrono::steady_clock::now();
        for (; tried < test.tries && std::chrono::steady_clock::now() - start < kFloodLogins; ++tried) {
            Client c;
            c.wait_limit = 30;
            if (test.neighbour == Neighbour::Seam)
                c.before_connect = [&owners](int fd) { owners.Register(fd); };
            if (test.neighbour == Neighbour::Kernel)
                c.socket_uid = static_cast<int>(kNobody);
            if (!c.Connect(gw->Port()) || c.Greeting().size() != 12)
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(test.pause_ms));
            c.user = c.Login(login_cert, login_key);
            c.session = c.user ? c.OpenSession(c.user) : 0;
            logged_in += c.session && c.Call("Echo", {U8(1)}, c.user, c.session).outputs == std::vector<Block>{U8(1)};
        }
        const bool flooding = std::none_of(floods.begin(), floods.end(), [](const auto& f) { return f->Ended(); });
        if (test.neighbour != Neighbour::None) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::cout << test.what << ": " << logged_in << " of " << tried << " logins in " << seconds
                      << " s, the holders reconnecting " << holder->Connected() - reconnected_before
                      << " times, the floods opening " << floods[0]->Opened() + floods[1]->Opened()
                      << " connections" << std::endl;
        }
        floods.clear();
        holder.reset();
        EXPECT_GE(tried, std::min(test.tries, kFloodLeastTries))
            << "logins tried within " << kFloodLogins.count() << " s";
        EXPECT_GE(logged_in, tried - tried * (test.tries - test.at_least) / test.tries) << "of " << tried;
        EXPECT_TRUE(flooding) << "the flood ended before the clients";
        if (test.cut == Cut::Any)
            continue;
        const auto open = [](Client& w) {
            char byte = 0;
            return recv(SSL_get_fd(w.ssl()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
        };
        const bool oldest = test.cut == Cut::OldestHeld;
        EXPECT_TRUE(Eventually([&] { return oldest ? waiting.front()->Closed() : silent.front()->Closed(); }))
            << (oldest ? "the oldest held" : "the one sending nothing") << " did not give way";
        for (size_t i = oldest ? 1 : 0; i < waiting.size(); ++i)
            EXPECT_TRUE(open(*waiting[i])) << "connection " << i << " of " << waiting.size() << " gave way";
        if (oldest && !silent.empty()) {
            EXPECT_FALSE(silent.front()->Closed()) << "the one sending nothing gave way";
        }
    }
}

// The handshake's time ends with the handshake: a user who takes longer
// to sign the login (typing a PIN) is not cut off. The pause lasts until a
// later connection, whose handshake's time began after the client's, has
// been closed at its end.
TEST(Limits, TheHandshakeTimeEndsWithTheHandshake)
{
    gateway::Config config;
    config.handshake_timeout_ms = 1000;
    auto gw = StartGateway(config);
    Client c;
    c.wait_limit = 30;
    ASSERT_TRUE(c.Connect(gw->Port()));
    ASSERT_EQ(c.Greeting().size(), 12u);
    const Response begin = c.Call("LoginUserBegin", {}, 0, 0);
    ASSERT_EQ(begin.outputs.size(), 2u);
    {
        Tcp later(gw->Port());
        ASSERT_TRUE(later.connected());
        ASSERT_TRUE(later.ClosedWhileDripping(DrippedHandshake()));
    }
    const Bytes random(128, 0x5A);
    const Response end =
        c.Call("LoginUserEnd",
               {Str(FingerprintOf(Pki().operator_cert)), Bin(random),
                Bin(SignDigest(Pki().operator_key, LoginDigest(random, begin.outputs[1].value)))},
               0, 0);
    ASSERT_FALSE(end.raw.empty()) << "cut off at the handshake's time";
    EXPECT_EQ(end.result, 0u);
    ASSERT_NE(end.user, 0u);
    EXPECT_NE(c.OpenSession(end.user), 0u);
}

// A connection whose thread cannot start is closed, and the gateway goes on
// serving once threads start again; exits 0 when it does.
[[noreturn]] void ServeAfterAThreadCouldNotStart()
{
    auto gw = StartGateway();
    // No thread starts while the limit is one (root is held to it only
    // under another real user).
    rlimit threads{};
    getrlimit(RLIMIT_NPROC, &threads);
    const bool root = geteuid() == 0;
    const rlimit one{1, threads.rlim_max};
    if ((root && setresuid(65534, 65534, 0) != 0) || setrlimit(RLIMIT_NPROC, &one) != 0)
        _exit(2);
    bool closed = false;
    {
        Tcp refused(gw->Port());
        closed = refused.connected() && refused.ClosedByServer();
    }
    if (setrlimit(RLIMIT_NPROC, &threads) != 0 || (root && setresuid(0, 0, 0) != 0))
        _exit(3);
    Client c;
    const bool served =
        c.Ready(gw->Port()) && c.Call("Echo", {U8(7)}, c.user, c.session).outputs == std::vector<Block>{U8(7)};
    gw->Stop();
    _exit(!closed ? 4 : served ? 0 : 5);
}

TEST(Limits, AThreadThatCannotStartEndsOnlyItsConnection)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ServeAfterAThreadCouldNotStart(), testing::ExitedWithCode(0), "");
}

// A connection whose user may no longer log in is closed, and while it ends
// its places are free for another: the address's, and the account's for
// the same user logging in again at once, admitted anew.
TEST(Limits, ConnectionsOfUsersNoLongerAdmittedEndAndFreeTheirPlace)
{
    struct Case {
        const char* what;
        bool account; // the account's place; else the address's
    };
    for (const Case& test : {Case{"the address's place", false}, Case{"the account's place", true}}) {
        std::atomic<bool> admitted{true};
        const std::string op = FingerprintOf(Pki().operator_cert);
        gateway::Config config;
        (test.account ? config.max_logins_per_account : config.max_connections_per_address) = 1;
        config.admit = [&](const std::string& fingerprint) { return admitted || fingerprint != op; };
        auto gw = StartGateway(config);
        const GateOpener held = HoldAtGate(*gw, "Hold");
        Gate& gate = *held.gate;
        Client a;
        a.wait_limit = 30;
        ASSERT_TRUE(a.Ready(gw->Port())) << test.what;
        ASSERT_TRUE(a.Write(Encode({"Hold", {}, a.NextOperation(), a.user, a.session}))) << test.what;
        ASSERT_TRUE(gate.Reached(1)) << test.what;
        admitted = false;
        gw->EndRefusedLogins();
        admitted = test.account;

        Client b;
        b.wait_limit = 30;
        const std::string& cert = test.account ? Pki().operator_cert : Pki().terminal_cert;
        const std::string& key = test.account ? Pki().operator_key : Pki().terminal_key;
        EXPECT_TRUE(b.Connect(gw->Port()) && b.Greeting().size() == 12 && b.Login(cert, key) != 0)
            << test.what << ": the place of the connection ending was not free (result " << b.end.result << ")";
        gate.Open();
        EXPECT_TRUE(a.Read(9).empty()) << test.what << ": the connection of the refused user is still open";
    }
}

struct CapCase {
    const char* what;
    int total, per_address;
    bool first_logs_in; // before the third comes; else it never does
};

// With every place held by clients logged in, one connection more is
// closed at once; one that has waited for a login longer than the new one
// gives way to it instead. The listening socket goes on answering, and a
// place that frees is taken again.
TEST(Limits, ConnectionsPastTheCapsAreClosed)
{
    const CapCase cases[] = {
        {"in all", 2, 64, true},
        {"per address", 64, 2, true},
        {"per address, the first not logged in", 64, 2, false},
    };
    for (const auto& test : cases) {
        gateway::Config config;
        config.max_connections = test.total;
        config.max_connections_per_address = test.per_address;
        config.handshake_timeout_ms = 0; // only the caps close the connection past them
        auto gw = StartGateway(config);
        auto first = std::make_unique<Client>();
        first->wait_limit = 30;
        Client second;
        ASSERT_TRUE(first->Connect(gw->Port()) && first->Greeting().size() == 12) << test.what;
        ASSERT_TRUE(!test.first_logs_in || first->Login() != 0) << test.what;
        ASSERT_TRUE(second.Ready(gw->Port())) << test.what;
        Tcp third(gw->Port());
        ASSERT_TRUE(third.connected()) << test.what;
        if (test.first_logs_in) {
            EXPECT_TRUE(third.ClosedByServer()) << test.what;
        } else {
            EXPECT_TRUE(Eventually([&] { return first->Closed(); })) << test.what << ": the first did not give way";
            EXPECT_FALSE(third.Closed()) << test.what;
        }
        first.reset();
        bool served = false;
        for (int i = 0; i < 100 && !served; ++i) {
            Client c;
            served = c.Ready(gw->Port());
            if (!served)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(served) << test.what;
    }
}

// Waits (up to 60 s) until n of the connections, the other one too, have
// been closed by the server; whether they have.
bool ClosedCount(std::vector<std::unique_ptr<Tcp>>& held, Tcp& other, size_t n)
{
    for (int i = 0; i < 6000; ++i) {
        if (static_cast<size_t>(std::count_if(held.begin(), held.end(), [](auto& t) { return t->Closed(); })) +
                other.Closed() >=
            n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// When an address's places are full, of its connections still in their
// handshake the one stalled longest waiting for its client's bytes gives
// way to a new one: those that send nothing go oldest first, never another
// address's.
TEST(Limits, ConnectionsInTheirHandshakeGiveWayStalledLongestFirst)
{
    gateway::Config config;
    config.handshake_timeout_ms = 0; // only the caps close them
    config.owner = [](int) { return std::string(); }; // none found: each address counts as its own
    const int cap = config.max_connections_per_address;
    auto gw = StartGateway(config);
    Tcp elsewhere(gw->Port(), "127.0.0.2");
    ASSERT_TRUE(elsewhere.connected());
    std::vector<std::unique_ptr<Tcp>> held;
    for (int i = 0; i < 4 * cap; ++i) {
        held.push_back(std::make_unique<Tcp>(gw->Port()));
        ASSERT_TRUE(held.back()->connected());
    }
    ASSERT_TRUE(ClosedCount(held, elsewhere, held.size() - cap));
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i]->Closed(), i < held.size() - cap) << "connection " << i << " of " << held.size();
    EXPECT_FALSE(elsewhere.Closed()) << "another address's connection gave way";
}

struct OwnerCase {
    const char* what;
    int uid; // the clients' sockets are made under it; -1: the test's own user
};

// A local client's connections count as those of the user who owns its
// socket, as the kernel tells it: at a cap of one connection, the client's
// next one is refused as its owner's, while another local user's client
// from the same address still gets a place of its own.
TEST(Limits, ALocalClientsConnectionsCountAsTheUserWhoOwnsItsSocket)
{
    const OwnerCase cases[] = {{"the test's own user", -1}, {"another local user", static_cast<int>(kNobody)}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.uid >= 0 && geteuid() != 0) {
            std::cout << test.what << ": skipped, the test does not run as root" << std::endl;
            continue;
        }
        LogWatch watch;
        gateway::Config config;
        config.max_connections_per_address = 1;
        config.caps_log_interval_ms = 0; // a line for each
        config.log = watch.Sink();
        auto gw = StartGateway(config);
        Client first, second, own;
        first.wait_limit = second.wait_limit = own.wait_limit = 30;
        first.socket_uid = second.socket_uid = test.uid;
        ASSERT_TRUE(first.Ready(gw->Port()));
        EXPECT_FALSE(second.Connect(gw->Port()) && second.Greeting().size() == 12);
        const auto uid = test.uid >= 0 ? static_cast<uid_t>(test.uid) : geteuid();
        EXPECT_TRUE(watch.Wait("connection from 127.0.0.1 (uid " + std::to_string(uid) + ") refused"));
        if (test.uid >= 0) {
            EXPECT_TRUE(own.Ready(gw->Port())) << "the test's own client got no place";
        }
    }
}

// A client that closed before it was looked up has no owner: its end is
// then a time-wait entry in FIN_WAIT2, which the kernel reports as uid 0,
// and its connection would count as root's.
TEST(Limits, AClientThatClosedBeforeItsLookUpHasNoOwner)
{
    struct Fd {
        int fd;
        ~Fd()
        {
            if (fd >= 0)
                close(fd);
        }
    };
    const Fd listener{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    ASSERT_TRUE(bind(listener.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listener.fd, 1) == 0 &&
                getsockname(listener.fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0);
    auto client = std::make_unique<Tcp>(ntohs(addr.sin_port));
    ASSERT_TRUE(client->connected());
    const Fd accepted{accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC)};
    ASSERT_GE(accepted.fd, 0);
    EXPECT_EQ(gateway::LocalOwner(accepted.fd, 5000), "uid " + std::to_string(geteuid()));
    client.reset();
    char byte = 0;
    ASSERT_EQ(recv(accepted.fd, &byte, 1, 0), 0) << "the client's end did not close";
    EXPECT_TRUE(Eventually([&] { return gateway::LocalOwner(accepted.fd, 5000).empty(); }))
        << gateway::LocalOwner(accepted.fd, 5000);
}

// A handshake that progresses goes after every stalled one, however long
// it has been open: a client whose handshake the gateway works on (asking
// whether its certificate may log in) stays while a later connection that
// sends nothing gives way.
TEST(Limits, AHandshakeThatProgressesGivesWayAfterStalledOnes)
{
    const auto ask = std::make_shared<Gate>();
    gateway::Config config;
    config.handshake_timeout_ms = 0; // only the caps close them
    config.max_connections_per_address = 2;
    config.admit = [ask](const std::string&) {
        ask->Pass();
        return true;
    };
    auto gw = StartGateway(config);
    const GateOpener answer{ask}; // before the gateway stops
    Client client;
    client.wait_limit = 30;
    ASSERT_TRUE(client.Connect(gw->Port(), true, Pki().operator_cert, Pki().operator_key));
    ASSERT_TRUE(ask->Reached(1));
    Tcp stalled(gw->Port());
    ASSERT_TRUE(stalled.connected());
    Tcp next(gw->Port());
    ASSERT_TRUE(next.connected());
    EXPECT_TRUE(Eventually([&] { return stalled.Closed(); })) << "the stalled one did not give way";
    ask->Open();
    EXPECT_EQ(client.Greeting().size(), 12u) << "the client gave way";
    EXPECT_FALSE(next.Closed());
}

// A client the gateway has sent its part of the handshake to goes after
// every stalled connection it has not, even ones that came later: on a busy
// machine a client's reply may take longer than a stranger's flood leaves
// a place to a connection.
TEST(Limits, AClientSentTheGatewaysPartGivesWayAfterConnectionsNotSentIt)
{
    gateway::Config config;
    config.handshake_timeout_ms = 0; // only the caps close them
    config.max_connections_per_address = 3;
    auto gw = StartGateway(config);
    Client client;
    client.wait_limit = 30;
    client.pause_at_certificate = true;
    ASSERT_FALSE(client.Connect(gw->Port())); // the gateway's part came; the client's reply waits
    ASSERT_EQ(SSL_get_error(client.ssl(), -1), SSL_ERROR_WANT_X509_LOOKUP);
    // A hello the gateway answers with a retry, unanswered; and nothing.
    Tcp retried(gw->Port());
    ASSERT_TRUE(retried.connected());
    ASSERT_TRUE(retried.Send(ClientHello()));
    ASSERT_EQ(retried.Read(5).size(), 5u);
    Tcp silent(gw->Port());
    ASSERT_TRUE(silent.connected());
    Tcp next(gw->Port());
    ASSERT_TRUE(next.connected());
    Tcp last(gw->Port());
    ASSERT_TRUE(last.connected());
    // Two of the three before the last have given way (the retried one, until
    // the gateway waits for its next hello, is worked on and may stay).
    EXPECT_TRUE(Eventually([&] { return retried.Closed() + silent.Closed() + next.Closed() == 2; }))
        << "the connections the gateway had not sent its part to did not give way";
    EXPECT_TRUE(client.Resume()) << "the client gave way";
    EXPECT_EQ(client.Greeting().size(), 12u) << "the client gave way";
    EXPECT_FALSE(last.Closed());
}

// A hello the gateway answered with a retry, and then nothing, is a
// connection the gateway has not sent its part to: it gives way before a
// client whose reply to that part is due, and before a connection that
// stalled after it.
TEST(Limits, AHelloRetriedAndStalledGivesWayBeforeAClientSentTheGatewaysPart)
{
    gateway::Config config;
    config.handshake_timeout_ms = 0; // only the caps close them
    config.max_connections_per_address = 3;
    auto gw = StartGateway(config);
    Tcp retried(gw->Port());
    ASSERT_TRUE(retried.connected());
    ASSERT_TRUE(retried.Send(ClientHello()));
    ASSERT_EQ(retried.Read(5).size(), 5u);
    // Meanwhile the gateway waits for the retried one's next hello.
    Client client;
    client.wait_limit = 30;
    client.pause_at_certificate = true;
    ASSERT_FALSE(client.Connect(gw->Port()));
    ASSERT_EQ(SSL_get_error(client.ssl(), -1), SSL_ERROR_WANT_X509_LOOKUP);
    Tcp silent(gw->Port());
    ASSERT_TRUE(silent.connected());
    Tcp next(gw->Port());
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(Eventually([&] { return retried.Closed() || silent.Closed() || client.Closed(); }));
    EXPECT_TRUE(retried.Closed()) << "the retried hello did not give way";
    EXPECT_FALSE(silent.Closed()) << "a connection that stalled later gave way";
    EXPECT_TRUE(client.Resume()) << "the client gave way";
}

struct OriginCase {
    const char* what;
    int waiting_bound; // max_waiting_per_certificate
    bool terminal;     // the certificate is a terminal's (else one that neither logs in nor holds a place)
};

// Connections past their handshake with no place give way only for a new
// connection of their own origin when its cap is the full one: another
// local user's, however long it has waited, stays.
TEST(Limits, ConnectionsPastTheirHandshakeGiveWayOnlyForTheirOrigin)
{
    const OriginCase cases[] = {
        {"a certificate that holds no place", 8, false},
        {"a terminal's certificate past its bound", 0, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Owners owners;
        gateway::Config config = gateway::ConfigFor(Pki());
        config.handshake_timeout_ms = 0; // only the caps close them
        config.max_connections_per_address = 2;
        config.max_waiting_per_certificate = test.waiting_bound;
        config.owner = owners.Seam();
        if (!test.terminal) {
            config.operator_certs = {Pki().operator_cert};
            config.terminal_certs.clear();
        }
        auto gw = StartGateway(config);
        Client other, first, second;
        other.wait_limit = first.wait_limit = second.wait_limit = 30;
        other.before_connect = [&owners](int fd) { owners.Register(fd); };
        ASSERT_TRUE(other.Connect(gw->Port()) && other.Greeting().size() == 12);
        ASSERT_TRUE(first.Connect(gw->Port()) && first.Greeting().size() == 12);
        ASSERT_TRUE(second.Connect(gw->Port()) && second.Greeting().size() == 12);
        Tcp next(gw->Port());
        ASSERT_TRUE(next.connected());
        ASSERT_TRUE(Eventually([&] { return first.Closed() || other.Closed(); })) << "none gave way";
        EXPECT_TRUE(first.Closed()) << "the origin's oldest did not give way";
        EXPECT_FALSE(other.Closed()) << "another origin's connection gave way";
    }
}

struct HelloCase {
    const char* what;
    Bytes hello;
    bool retry; // the gateway asks for another hello before its part of the handshake
};

// A TLS 1.3 ClientHello is answered with a HelloRetryRequest for a group
// it offers and sent no key share of: the gateway computes its part of the
// handshake (its key exchange and signature) only for a client that
// answers, not for connections that send one hello and stall. A hello with
// a key share of every group it offers, or of TLS 1.2, is served at once.
TEST(Limits, TheGatewayComputesItsPartOfAHandshakeForAClientThatAnswersItsRetry)
{
    // The random bytes that make a ServerHello a HelloRetryRequest.
    const Bytes kRetry = {0xCF, 0x21, 0xAD, 0x74, 0xE5, 0x9A, 0x61, 0x11, 0xBE, 0x1D, 0x8C,
                          0x02, 0x1E, 0x65, 0xB8, 0x91, 0xC2, 0xA2, 0x11, 0x16, 0x7A, 0xBB,
                          0x8C, 0x5E, 0x07, 0x9E, 0x09, 0xE2, 0xC8, 0xA8, 0x33, 0x9C};
    const HelloCase cases[] = {
        {"TLS 1.3, a key share of one group of those offered", ClientHello(), true},
        {"TLS 1.3, a key share of the one group offered", ClientHello(0, "X25519"), false},
        {"TLS 1.2", ClientHello(TLS1_2_VERSION), false},
    };
    auto gw = StartGateway();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_FALSE(test.hello.empty());
        Tcp t(gw->Port());
        ASSERT_TRUE(t.connected());
        ASSERT_TRUE(t.Send(test.hello));
        // A handshake record, a ServerHello, its version and random.
        const Bytes reply = t.Read(5 + 4 + 2 + 32);
        ASSERT_EQ(reply.size(), 43u);
        EXPECT_EQ(reply[0], 22);
        EXPECT_EQ(reply[5], 2);
        EXPECT_EQ(Bytes(reply.begin() + 11, reply.end()) == kRetry, test.retry);
    }
    // A client answers the retry and logs in.
    Client c;
    c.wait_limit = 30;
    EXPECT_TRUE(c.Ready(gw->Port()));
}

struct BacklogCase {
    const char* what;
    int backlog;  // listen_backlog; 0: the default
    int connects; // made while the gateway accepts none
    int complete; // of them, those the kernel completes meanwhile
};

// Connections the gateway has not accepted yet wait in the listen queue up
// to its backlog; beyond it the kernel drops a client's SYN, and its
// connect waits a second or more to send it again. The default holds a
// flood's burst.
TEST(Limits, ConnectionsWaitForTheirAcceptUpToTheListenBacklog)
{
    const BacklogCase cases[] = {
        {"a backlog of 4", 4, 16, 5}, // the kernel holds one more than the backlog
        {"the default", 0, 512, 512},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The accept loop is held while it logs the first connection it
        // closes at the caps.
        const auto hold = std::make_shared<Gate>();
        std::atomic<bool> held{false};
        gateway::Config config;
        if (test.backlog)
            config.listen_backlog = test.backlog;
        config.max_connections_per_address = 1;
        config.caps_log_interval_ms = 0; // a line for each, by the accept loop
        config.log = [hold, &held](const std::string& line) {
            if (line.find("refused: too many connections") != line.npos && !held.exchange(true))
                hold->Pass();
        };
        auto gw = StartGateway(config);
        const GateOpener release{hold}; // before the gateway stops
        struct Connects {
            std::vector<pollfd> fds;
            ~Connects()
            {
                for (const pollfd& p : fds)
                    close(p.fd);
            }
        } connects;
        Client first;
        first.wait_limit = 30;
        ASSERT_TRUE(first.Ready(gw->Port()));
        Tcp refused(gw->Port());
        ASSERT_TRUE(refused.connected());
        ASSERT_TRUE(hold->Reached(1));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(gw->Port()));
        for (int i = 0; i < test.connects; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            connects.fds.push_back({fd, POLLOUT, 0});
            ASSERT_TRUE(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EINPROGRESS);
        }
        const auto complete = [&connects] {
            poll(connects.fds.data(), connects.fds.size(), 0);
            return std::count_if(connects.fds.begin(), connects.fds.end(), [](const pollfd& p) {
                int error = 0;
                socklen_t size = sizeof error;
                return (p.revents & POLLOUT) && getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                       error == 0;
            });
        };
        EXPECT_TRUE(Eventually([&] { return complete() >= test.complete; })) << complete() << " complete";
        EXPECT_EQ(complete(), test.complete);
    }
}

struct AccountCase {
    const char* what;
    bool one_account; // the operator's and the terminal's certificates log in to one account
};

// One account holds at most its bound of connections logged in: one more
// login is refused with its reason on a connection that stays open, where
// another account logs in; more logins on a connection it holds take no
// place, and a logout frees one.
TEST(Limits, AnAccountHoldsItsBoundOfConnectionsLoggedIn)
{
    const AccountCase cases[] = {{"one certificate", false}, {"two certificates", true}};
    for (const auto& test : cases) {
        gateway::Config config;
        config.max_logins_per_account = 2;
        if (test.one_account)
            config.account = [](const std::string&) { return std::string("one"); };
        auto gw = StartGateway(config);
        Client a, b, c;
        a.wait_limit = b.wait_limit = c.wait_limit = 30;
        ASSERT_TRUE(a.Ready(gw->Port())) << test.what;
        ASSERT_TRUE(b.Connect(gw->Port()) && b.Greeting().size() == 12) << test.what;
        const std::string& b_cert = test.one_account ? Pki().terminal_cert : Pki().operator_cert;
        const std::string& b_key = test.one_account ? Pki().terminal_key : Pki().operator_key;
        ASSERT_NE(b.Login(b_cert, b_key), 0u) << test.what << ": at the bound";
        ASSERT_TRUE(c.Connect(gw->Port()) && c.Greeting().size() == 12) << test.what;
        EXPECT_EQ(c.Login(), 0u) << test.what;
        EXPECT_EQ(c.end.result, 10u) << test.what;
        EXPECT_EQ(c.Login(Pki().terminal_cert, Pki().terminal_key) != 0, !test.one_account)
            << test.what << ": another account";
        const uint32_t again = a.Login(b_cert, b_key);
        EXPECT_NE(again, 0u) << test.what << ": a connection it holds";
        ASSERT_EQ(a.Call("LogoutUser", {}, a.user, 0).result, 0u) << test.what;
        ASSERT_EQ(a.Call("LogoutUser", {}, again, 0).result, 0u) << test.what;
        EXPECT_NE(c.Login(), 0u) << test.what << ": the place of the logout";
    }
}

// A user logged out leaves no login on its connection: the connection is
// not ended when that user may no longer log in.
TEST(Limits, ALogoutLeavesNoLoginOnItsConnection)
{
    std::atomic<bool> admitted{true};
    const std::string op = FingerprintOf(Pki().operator_cert);
    gateway::Config config;
    config.admit = [&](const std::string& fingerprint) { return admitted || fingerprint != op; };
    auto gw = StartGateway(config);
    Client c;
    c.wait_limit = 30;
    ASSERT_TRUE(c.Ready(gw->Port()));
    const uint32_t other = c.Login(Pki().terminal_cert, Pki().terminal_key);
    const uint32_t session = other ? c.OpenSession(other) : 0;
    ASSERT_NE(session, 0u);
    ASSERT_EQ(c.Call("LogoutUser", {}, c.user, 0).result, 0u);
    admitted = false;
    gw->EndRefusedLogins();
    EXPECT_EQ(c.Call("Echo", {U8(1)}, other, session).outputs, std::vector<Block>{U8(1)});
}

struct FailedLoginCase {
    const char* what;
    bool signed_by_victim; // the login's signature is good (its account is blocked meanwhile)
};

// A login that fails takes no place of the account it names: a stranger's
// login naming the operator's fingerprint, refused for its signature or
// for the account's block, leaves the operator his bound of one.
TEST(Limits, AFailedLoginHoldsNoPlaceOfTheAccountItNames)
{
    const FailedLoginCase cases[] = {{"a signature of another key", false}, {"the account blocked", true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        std::atomic<bool> blocked{test.signed_by_victim};
        gateway::Config config;
        config.max_logins_per_account = 1;
        config.admit = [&blocked](const std::string&) { return !blocked; };
        auto gw = StartGateway(config);
        Client stranger, victim;
        stranger.wait_limit = victim.wait_limit = 30;
        ASSERT_TRUE(stranger.Connect(gw->Port()) && stranger.Greeting().size() == 12);
        EXPECT_EQ(stranger.Login(Pki().operator_cert, test.signed_by_victim ? Pki().operator_key : Pki().terminal_key),
                  0u);
        EXPECT_EQ(stranger.end.result, 51u);
        blocked = false;
        EXPECT_TRUE(victim.Ready(gw->Port())) << "result " << victim.end.result;
    }
}

// A logout restarts its connection's wait for a login: the connection
// logged out is the newest of its certificate's and holds its one place,
// and the one that waited since before gives way to a new connection.
TEST(Limits, ALogoutRestartsTheConnectionsWaitForALogin)
{
    gateway::Config config;
    config.handshake_timeout_ms = 0; // only the caps close them
    config.max_connections_per_address = 2;
    config.max_waiting_per_certificate = 1;
    auto gw = StartGateway(config);
    Client out, waiting;
    out.wait_limit = waiting.wait_limit = 30;
    ASSERT_TRUE(out.Ready(gw->Port()));
    ASSERT_TRUE(waiting.Connect(gw->Port()) && waiting.Greeting().size() == 12);
    ASSERT_EQ(out.Call("LogoutUser", {}, out.user, 0).result, 0u);
    Tcp next(gw->Port());
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(Eventually([&] { return waiting.Closed() || out.Closed(); })) << "none gave way";
    EXPECT_TRUE(waiting.Closed()) << "the one waiting since before did not give way";
    EXPECT_FALSE(out.Closed()) << "the connection logged out gave way";
}

// Logins of one account racing on many connections pass its bound no more
// than one at a time does: of 16 at once, 2 get in, round after round.
TEST(Limits, LoginsOfOneAccountRacingOnManyConnectionsStayWithinItsBound)
{
    constexpr int kBound = 2, kRacing = 16, kRounds = 10;
    gateway::Config config;
    config.max_logins_per_account = kBound;
    auto gw = StartGateway(config);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<Client>> clients;
        std::vector<Request> ends;
        for (int i = 0; i < kRacing; ++i) {
            clients.push_back(std::make_unique<Client>());
            Client& c = *clients.back();
            c.wait_limit = 30;
            ASSERT_TRUE(c.Connect(gw->Port()) && c.Greeting().size() == 12);
            const Response begin = c.Call("LoginUserBegin", {}, 0, 0);
            ASSERT_EQ(begin.outputs.size(), 2u);
            const Bytes random(128, static_cast<uint8_t>(i));
            ends.push_back({"LoginUserEnd",
                            {Str(FingerprintOf(Pki().operator_cert)), Bin(random),
                             Bin(SignDigest(Pki().operator_key, LoginDigest(random, begin.outputs[1].value)))},
                            c.NextOperation()});
        }
        std::atomic<int> ready{0}, in{0}, refused{0};
        std::vector<std::thread> racing;
        for (int i = 0; i < kRacing; ++i)
            racing.emplace_back([&, i] {
                for (++ready; ready < kRacing;)
                    std::this_thread::yield();
                const Response end = clients[static_cast<size_t>(i)]->Call(ends[static_cast<size_t>(i)]);
                in += end.result == 0;
                refused += end.result == 10;
            });
        for (auto& t : racing)
            t.join();
        ASSERT_EQ(in, kBound) << "round " << round << ", " << refused << " refused";
        ASSERT_EQ(refused, kRacing - kBound) << "round " << round;
    }
}

struct FloodCase {
    const char* what;
    Bytes first; // what each connection of the flood sends, and then nothing more
};

// During a flood of about 2,000 connections a second from one local process
// that never finish their handshake, whatever they send first (a
// ClientHello too, each of which would cost the gateway its part of a
// handshake), a client from the same address that takes its time to sign
// its login logs in at least 9 times in 10 (or all of the fewer tries a
// slow machine leaves time for), and the connections that gave
// way are logged as counts, not a line each. The flood lasts until the
// clients are done, which must be within a time, and still stops by itself.
TEST(Limits, ClientsLogInDuringAFloodOfConnections)
{
    const FloodCase cases[] = {
        {"sending nothing", {}},
        {"sending one byte", {0x16}},
        {"sending a ClientHello", ClientHello()},
    };
    ASSERT_FALSE(cases[2].first.empty());
    for (const auto& test : cases) {
        std::atomic<int> lines{0}, each{0};
        std::mutex mutex;
        std::vector<std::string> counts;
        gateway::Config config;
        config.caps_log_interval_ms = 1000;
        config.log = [&](const std::string& line) {
            ++lines;
            each += line.find("gives way") != line.npos;
            std::lock_guard lock(mutex);
            if (line.starts_with("connections at the caps"))
                counts.push_back(line);
        };
        auto gw = StartGateway(config);
        Flood flood(gw->Port(), FloodRate(2000), 1'200'000, std::chrono::seconds(600), test.first);
        for (int i = 0; i < 6000 && flood.Opened() < 2 * config.max_connections_per_address; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(flood.Opened(), 2 * config.max_connections_per_address) << test.what << ": the flood did not start";
        const int lines_before = lines, opened_before = flood.Opened();
        const auto start = std::chrono::steady_clock::now();
        int logged_in = 0, tried = 0;
        for (; tried < 10 && std::chrono::steady_clock::now() - start < kFloodLogins; ++tried) {
            Client c;
            c.wait_limit = 30;
            if (!c.Connect(gw->Port()) || c.Greeting().size() != 12)
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // a key on a token signs slowly
            c.user = c.Login();
            logged_in += c.user && c.OpenSession(c.user);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int opened = flood.Opened() - opened_before;
        const int lines_during = lines - lines_before;
        const bool flooding = !flood.Ended();
        flood.Stop();
        gw->Stop();
        std::cout << test.what << ": " << logged_in << " of " << tried << " logins in " << seconds << " s while "
                  << opened << " connections came (" << opened / seconds << " a second); " << lines_during
                  << " lines meanwhile" << std::endl;
        for (const std::string& line : counts)
            std::cout << line << std::endl;
        EXPECT_TRUE(flooding) << test.what << ": the flood ended before the clients";
        EXPECT_GE(tried, kFloodLeastTries) << test.what << ": logins tried within " << kFloodLogins.count() << " s";
        EXPECT_GE(logged_in, tried - tried / 10) << test.what;
        EXPECT_EQ(each, 0) << test.what << ": a line for each connection that gave way";
#if !defined(__SANITIZE_THREAD__)
        // Under ThreadSanitizer the gateway accepts more slowly than the
        // flood closes its connections: the caps are not reached.
        EXPECT_FALSE(counts.empty()) << test.what;
#endif
    }
}

// The terminal's certificate logs in as an account of its own.
bool ReadyAsAnotherAccount(Client& c, int port, uint8_t flag = 0)
{
    return c.Ready(port, flag, Pki().terminal_cert, Pki().terminal_key);
}

// Sends a request of length bytes; its acknowledgement.
Bytes SendSized(Client& c, const std::string& name, size_t length)
{
    EXPECT_TRUE(c.Write(Sized(name, length, c.NextOperation(), c.user, c.session)));
    return c.Read(9);
}

// A request takes the room of the length it announces before its body is
// read: lengths announced by one account and never sent hold it only for
// their body's time. Their connections are then closed, and another
// account's request waiting for room meanwhile is served, rather than after
// the budget's wait.
TEST(Limits, LengthsAnnouncedAndNeverSentHoldRoomOnlyForTheirBodysTime)
{
    LogWatch log;
    gateway::Config config;
    config.max_packet = config.request_budget = config.account_share = 4u << 20;
    config.budget_wait_ms = 600'000; // past the client's wait
    config.body_timeout_ms = 2'000;
    config.body_min_rate = 0;
    config.log = log.Sink();
    auto gw = StartGateway(config);
    Client announcing[2];
    for (Client& a : announcing) {
        ASSERT_TRUE(a.Ready(gw->Port()));
        ASSERT_TRUE(a.Write(Announcing("Echo", 2u << 20, a)));
    }
    ASSERT_TRUE(log.Wait("Echo of 2097152 bytes: its body is read", 2));
    Client other;
    other.wait_limit = 60;
    ASSERT_TRUE(ReadyAsAnotherAccount(other, gw->Port()));
    EXPECT_EQ(SendSized(other, "Echo", 1u << 20), AckAccepted());
    EXPECT_EQ(other.ReadResponse().result, 0u);
    EXPECT_TRUE(log.Wait("its request body too slow", 2));
}

// A request held and one waiting for room behind it, in a budget that
// holds a request of 2 MiB beside one of 1 MiB (and the answers not
// collected): Form sends the holder's polled request of 2 MiB, held at the
// gate "Hold", and ahead's, of another account, of 2 MiB for the gate
// "HoldToo", which waits for room; behind, of the holder's account, is
// logged in to send after them.
struct RoomLine {
    static constexpr size_t kMiB = 1u << 20;

    explicit RoomLine(std::chrono::milliseconds budget_wait)
        : gw(StartGateway([&] {
              gateway::Config config;
              config.request_budget = 3 * kMiB + (64u << 10);
              config.budget_wait_ms = static_cast<int>(budget_wait.count());
              config.log = log.Sink();
              return config;
          }()))
    {
    }
    void Form()
    {
        holder.wait_limit = ahead.wait_limit = behind.wait_limit = 30;
        ASSERT_TRUE(holder.Ready(gw->Port(), 1) && ReadyAsAnotherAccount(ahead, gw->Port()) &&
                    behind.Ready(gw->Port()));
        ASSERT_EQ(SendSized(holder, "Hold", 2 * kMiB), AckAccepted()); // polled: acknowledged once queued
        ASSERT_TRUE(first.gate->Reached(1));
        sending_ahead = std::jthread([this] { ahead_ack = SendSized(ahead, "HoldToo", 2 * kMiB); });
        ASSERT_TRUE(log.Wait("waits for room"));
    }
    // Ahead's result, once its request is accepted and answered.
    uint32_t AheadAnswered()
    {
        sending_ahead.join();
        EXPECT_EQ(ahead_ack, AckAccepted());
        return ahead.ReadResponse().result;
    }

    LogWatch log;
    std::unique_ptr<gateway::Gateway> gw;
    const GateOpener first = HoldAtGate(*gw, "Hold"), second = HoldAtGate(*gw, "HoldToo");
    Client holder, ahead, behind;
    Bytes ahead_ack;
    std::jthread sending_ahead;
};

// Requests waiting for room are served in the order they came: a smaller
// request that would fit now waits behind an earlier larger one, of
// another account, and is served once the room it needs beside that one
// frees.
TEST(Limits, RequestsWaitingForRoomAreServedInTheOrderTheyCame)
{
    RoomLine line(std::chrono::minutes(10)); // past the clients' wait
    ASSERT_NO_FATAL_FAILURE(line.Form());
    Bytes smaller_ack;
    std::atomic<bool> smaller_answered{false};
    std::jthread sending_smaller([&] {
        smaller_ack = SendSized(line.behind, "Echo", RoomLine::kMiB);
        smaller_answered = true;
    });
    EXPECT_TRUE(line.log.Wait("waits for room", 2)) << "the smaller request went before the larger";
    // Were it put before the larger once it waits, it would be answered at once.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(smaller_answered) << "the smaller request went before the larger";
    line.first.gate->Open();
    ASSERT_TRUE(line.second.gate->Reached(1)) << "the larger request was not served";
    sending_smaller.join();
    EXPECT_EQ(smaller_ack, AckAccepted());
    EXPECT_EQ(line.behind.ReadResponse().result, 0u) << "the smaller request was not served beside the larger";
    line.second.gate->Open();
    EXPECT_EQ(line.AheadAnswered(), 0u);
}

// A request in line waits anew each time one ahead of it is served: behind
// a request that waited most of the budget's wait for its room, it is
// served as that one gives its room back, past its own first wait.
TEST(Limits, ARequestInLineWaitsAnewWhileTheLineMoves)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kWait = std::chrono::seconds(8);
    RoomLine line(kWait);
    ASSERT_NO_FATAL_FAILURE(line.Form());
    Bytes behind_ack;
    std::jthread sending_behind([&] { behind_ack = SendSized(line.behind, "Echo", 2 * RoomLine::kMiB); });
    ASSERT_TRUE(line.log.Wait("waits for room", 2));
    const Clock::time_point waits = Clock::now();
    // The one ahead is served at 0.6 of the wait, and gives its room back at
    // 1.3: past the first wait of the one behind, within its second.
    std::this_thread::sleep_until(waits + kWait * 6 / 10);
    line.first.gate->Open();
    ASSERT_TRUE(line.second.gate->Reached(1));
    std::this_thread::sleep_until(waits + kWait * 13 / 10);
    line.second.gate->Open();
    EXPECT_EQ(line.AheadAnswered(), 0u);
    sending_behind.join();
    EXPECT_EQ(behind_ack, AckAccepted()) << "its wait ran out while the line moved";
    EXPECT_EQ(line.behind.ReadResponse().result, 0u);
}

struct HoldCase {
    const char* what;
    size_t limit;      // the room: the share or the budget, whichever is smaller
    size_t asked;      // requests asked while a call holds all the room but half of that
    size_t share, budget;
    bool one_account;  // the terminal's certificate logs in to the operator's account
    bool other_served; // the terminal's request while the held one runs
    const char* function = "Echo"; // of the requests asked
};

// A polled call holds its request's room until its handler is done: within
// the account's share (its other requests wait their turn, another
// account's are served) and the budget (no one's fit). A request beyond
// the room is refused as busy, its body read: the connection goes on. Small
// requests take room as large ones do, and so do those of a function with
// no handler.
TEST(Limits, ARunningCallHoldsItsRoomInTheShareAndTheBudget)
{
    constexpr size_t kLimit = 1u << 20, kLarge = 100u << 10, kSmallLimit = 60u << 10, kSmall = 40u << 10;
    const HoldCase cases[] = {
        {"the account's share", kLimit, kLarge, kLimit, 8 * kLimit, false, true},
        {"the share of an account two certificates log in to", kLimit, kLarge, kLimit, 8 * kLimit, true, false},
        {"the budget", kLimit, kLarge, 64 * kLimit, kLimit, false, false},
        {"small requests, the account's share", kSmallLimit, kSmall, kSmallLimit, 8 * kSmallLimit, false, true},
        {"small requests, the budget", kSmallLimit, kSmall, 64 * kSmallLimit, kSmallLimit, false, false},
        {"requests of a function with no handler, the account's share", kSmallLimit, kSmall, kSmallLimit,
         8 * kSmallLimit, false, true, "NoSuchFunction"},
        {"requests of a function with no handler, the budget", kSmallLimit, kSmall, 64 * kSmallLimit, kSmallLimit,
         false, false, "NoSuchFunction"},
    };
    for (const auto& test : cases) {
        gateway::Config config;
        config.account_share = test.share;
        config.request_budget = test.budget;
        config.budget_wait_ms = 0;
        if (test.one_account)
            config.account = [](const std::string&) { return std::string("one"); };
        auto gw = StartGateway(config);
        const GateOpener held = HoldAtGate(*gw, "Hold");
        Client holder, same, other;
        holder.wait_limit = same.wait_limit = other.wait_limit = 30;
        ASSERT_TRUE(holder.Ready(gw->Port(), 1) && same.Ready(gw->Port()) && ReadyAsAnotherAccount(other, gw->Port()));
        EXPECT_EQ(SendSized(same, "Echo", test.limit + 1), AckBusy()) << test.what;
        EXPECT_EQ(SendSized(same, "Echo", test.limit), AckAccepted()) << test.what << ": the busy request's body was not read";
        EXPECT_EQ(same.ReadResponse().result, 0u) << test.what;
        // The answer's room is given back once its write returns, which may
        // be after the client has it: until then the holder is refused.
        EXPECT_TRUE(Eventually([&] { return SendSized(holder, "Hold", test.limit - test.asked / 2) == AckAccepted(); }))
            << test.what;
        ASSERT_TRUE(held.gate->Reached(1)) << test.what;

        EXPECT_EQ(SendSized(same, test.function, test.asked), AckBusy()) << test.what;
        EXPECT_EQ(SendSized(other, test.function, test.asked), test.other_served ? AckAccepted() : AckBusy())
            << test.what;
    }
}

enum class Body {
    kNever,           // no body at all
    kRestLater,       // the first half at once, the rest a second later
    kOnceRoomFrees,   // the header at once; the account's share is held past the body's time, and the
                      // body comes half its time after the room frees
    kAnotherCallLater // at once; another call past the body's time
};

struct BodyCase {
    const char* what;
    size_t length;
    Body body;
};

// A body comes within its own time, stretched by each byte that comes at
// the least rate and not counting its wait for room: one that does not
// come closes the connection. The time ends with its request.
TEST(Limits, ABodyComesInItsOwnTime)
{
    const BodyCase cases[] = {
        {"large, never sent", 200u << 10, Body::kNever},
        {"small, never sent", 1u << 10, Body::kNever},
        {"half sent, the rest later", 200u << 10, Body::kRestLater},
        {"sent once room frees", 200u << 10, Body::kOnceRoomFrees},
        {"another call later", 1u << 10, Body::kAnotherCallLater},
    };
    for (const auto& test : cases) {
        LogWatch log;
        gateway::Config config;
        config.body_timeout_ms = test.body == Body::kOnceRoomFrees ? 1000 : 500;
        config.body_min_rate = 1u << 10;
        config.account_share = test.length + (1u << 10); // one such request, and a small answer
        config.log = log.Sink();
        auto gw = StartGateway(config);
        const GateOpener held = HoldAtGate(*gw, "Hold");
        Client c, holder;
        c.wait_limit = holder.wait_limit = 30;
        ASSERT_TRUE(c.Ready(gw->Port())) << test.what;
        if (test.body == Body::kOnceRoomFrees) {
            ASSERT_TRUE(holder.Ready(gw->Port(), 1)) << test.what;
            EXPECT_EQ(SendSized(holder, "Hold", test.length), AckAccepted()) << test.what;
            ASSERT_TRUE(held.gate->Reached(1)) << test.what;
        }
        const Bytes request = Sized("Echo", test.length, c.NextOperation(), c.user, c.session);
        const size_t half = test.body == Body::kRestLater         ? request.size() / 2
                            : test.body == Body::kAnotherCallLater ? request.size()
                                                                   : Announcing("Echo", 0, c).size();
        ASSERT_TRUE(c.Write(Bytes(request.begin(), request.begin() + static_cast<long>(half)))) << test.what;
        if (test.body == Body::kNever) {
            EXPECT_TRUE(log.Wait("its request body too slow")) << test.what;
            EXPECT_TRUE(Eventually([&] { return gw->Users() == 0; })) << test.what;
            continue;
        }
        if (test.body == Body::kAnotherCallLater) {
            EXPECT_EQ(c.Read(9), AckAccepted()) << test.what;
            EXPECT_EQ(c.ReadResponse().result, 0u) << test.what;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1000, 3 * config.body_timeout_ms / 2)));
        if (test.body == Body::kAnotherCallLater) {
            EXPECT_EQ(c.Call("Echo", {U8(1)}, c.user, c.session).outputs, std::vector<Block>{U8(1)}) << test.what;
            continue;
        }
        if (test.body == Body::kOnceRoomFrees) {
            held.gate->Open();
            ASSERT_TRUE(log.Wait("Echo of " + std::to_string(test.length) + " bytes: its body is read")) << test.what;
            std::this_thread::sleep_for(std::chrono::milliseconds(config.body_timeout_ms / 2));
        }
        ASSERT_TRUE(c.Write(Bytes(request.begin() + static_cast<long>(half), request.end()))) << test.what;
        EXPECT_EQ(c.Read(9), AckAccepted()) << test.what;
        EXPECT_EQ(c.ReadResponse().result, 0u) << test.what;
    }
}

struct UnreadCase {
    const char* what;
    int answer_timeout_ms; // 0: the client closes instead
    bool polled;           // the answer is left uncollected rather than unread
};

// An answer the client does not read (or collect) holds its bytes in its
// account's share: the account's other calls are refused as busy until it
// goes, with its connection, when the client closes or the answer's time
// runs out; the account still logs in and opens sessions meanwhile.
TEST(Limits, AnAnswerNotReadIsHeldUntilItsConnectionEnds)
{
    const UnreadCase cases[] = {
        {"the client closes", 0, false},
        {"its time runs out", 1000, false},
        {"polled, the client closes", 0, true},
    };
    for (const auto& test : cases) {
        gateway::Config config;
        config.account_share = 32u << 20;
        config.answer_timeout_ms = test.answer_timeout_ms;
        auto gw = StartGateway(config);
        gw->On("Big", AnswerOfLength);
        auto unread = std::make_unique<Client>();
        Client same;
        unread->wait_limit = same.wait_limit = 30;
        ASSERT_TRUE(unread->Ready(gw->Port(), test.polled) && same.Ready(gw->Port())) << test.what;
        const uint32_t op = unread->NextOperation();
        ASSERT_TRUE(unread->Write(Encode({"Big", {I32(32 << 20)}, op, unread->user, unread->session})));
        EXPECT_EQ(unread->Read(9), AckAccepted()) << test.what;
        // The other calls start once the answer is held (ready, or its first
        // bytes come): an answer of the whole share is kept only while
        // nothing else of the account is held.
        if (test.polled)
            EXPECT_TRUE(Eventually([&] {
                return unread->Write(EncodePing(op, unread->session, 0)) &&
                       unread->Read(9) == Bytes{255, 0, 0, 0, 9, 0, 0, 0, 1};
            })) << test.what;
        else
            EXPECT_EQ(unread->Read(23).size(), 23u) << test.what;
        const auto echo = [&] {
            if (!same.Write(Encode({"Echo", {U8(1)}, same.NextOperation(), same.user, same.session})))
                return Bytes{};
            const Bytes ack = same.Read(9);
            if (ack == AckAccepted())
                same.ReadResponse();
            return ack;
        };
        EXPECT_TRUE(Eventually([&] { return echo() == AckBusy(); })) << test.what << ": the answer held nothing";
        // The login and sessions take no room: the account still logs in.
        {
            Client again;
            again.wait_limit = 30;
            EXPECT_TRUE(again.Ready(gw->Port())) << test.what << ": the login of an account whose share is full";
        }
        EXPECT_EQ(same.Call("CloseSession", {}, same.user, same.session).result, 0u) << test.what;
        same.session = same.OpenSession(same.user);
        EXPECT_NE(same.session, 0u) << test.what;
        if (test.answer_timeout_ms == 0)
            unread.reset();
        EXPECT_TRUE(Eventually([&] { return gw->Users() == 1; })) << test.what << ": the connection stayed";
        // An answer still being made goes when it is done.
        EXPECT_TRUE(Eventually([&] { return echo() == AckAccepted(); })) << test.what << ": the answer stayed";
    }
}

// A blocking answer that would pass its account's share beside another
// one not read yet is answered busy; another account is served.
TEST(Limits, ABlockingAnswerBesideOneNotReadStaysWithinTheShare)
{
    constexpr int32_t kAnswer = 12 << 20; // more than the sockets' buffers take
    LogWatch log;
    gateway::Config config;
    config.account_share = 2 * kAnswer - 1;
    config.log = log.Sink();
    auto gw = StartGateway(config);
    gw->On("Big", AnswerOfLength);
    Client unread, next, other;
    unread.wait_limit = next.wait_limit = other.wait_limit = 30;
    ASSERT_TRUE(unread.Ready(gw->Port()) && next.Ready(gw->Port()) && ReadyAsAnotherAccount(other, gw->Port()));
    const uint32_t op = unread.NextOperation();
    ASSERT_TRUE(unread.Write(Encode({"Big", {I32(kAnswer)}, op, unread.user, unread.session})));
    ASSERT_TRUE(log.Wait("Big op " + std::to_string(op) + " result 0"));
    const Response r = next.Call("Big", {I32(kAnswer)}, next.user, next.session);
    EXPECT_EQ(r.result, 2u) << r.raw.size() << " bytes answered";
    EXPECT_EQ(SendSized(other, "Echo", 1u << 20), AckAccepted());
    EXPECT_EQ(other.ReadResponse().result, 0u);
}

struct RoomCase {
    const char* what;
    size_t budget;
    size_t held;    // an answer of the account left uncollected (0: none)
    size_t request; // the call's own request (0: a small one)
    size_t room;
    bool others = false; // the answer held is another account's, and may give way at once
};

// A handler is told the room its call's answer may take: what its account
// may still hold of its share and of the budget, beside what the call
// holds itself.
TEST(Limits, AHandlerIsToldTheRoomItsAnswerMayTake)
{
    constexpr size_t kShare = 1u << 20, kHeld = 300'000, kRequest = 200'000;
    const RoomCase cases[] = {
        {"nothing held", 4 * kShare, 0, 0, kShare},
        {"the budget the smaller", kShare / 2, 0, 0, kShare / 2},
        {"an answer held", 4 * kShare, kHeld, 0, kShare - kHeld},
        {"its own request", 4 * kShare, 0, kRequest, kShare},
        {"its own request and an answer held", 4 * kShare, kHeld, kRequest, kShare - kHeld},
        {"another account's answer that may give way", kShare + kHeld, kShare - 100, 0, kShare, true},
        {"another account's answer, the budget the smaller", kShare / 2 + kHeld, kShare / 2, 0, kShare / 2 + kHeld,
         true},
    };
    for (const auto& test : cases) {
        gateway::Config config;
        config.account_share = kShare;
        config.request_budget = test.budget;
        config.uncollected_grace_ms = 0;
        auto gw = StartGateway(config);
        gw->On("Big", AnswerOfLength);
        gw->On("Room", [](const gateway::Call& call) {
            return gateway::Reply{0, {gateway::Value::I64(static_cast<int64_t>(call.answer_room))}};
        });
        Client polled, c;
        polled.wait_limit = c.wait_limit = 30;
        const std::string holder = test.others ? Pki().terminal_cert : std::string(),
                          holder_key = test.others ? Pki().terminal_key : std::string();
        ASSERT_TRUE(polled.Ready(gw->Port(), 1, holder, holder_key) && c.Ready(gw->Port())) << test.what;
        if (test.held) {
            const uint32_t op = polled.NextOperation();
            ASSERT_TRUE(polled.Write(
                Encode({"Big", {I32(static_cast<int32_t>(test.held))}, op, polled.user, polled.session})));
            ASSERT_EQ(polled.Read(9), AckAccepted()) << test.what;
            ASSERT_TRUE(Eventually([&] {
                return polled.Write(EncodePing(op, polled.session, 0)) &&
                       polled.Read(9) == Bytes{255, 0, 0, 0, 9, 0, 0, 0, 1};
            })) << test.what;
        }
        std::vector<Block> inputs;
        if (test.request)
            inputs.push_back(Bin(std::string(test.request, 'x')));
        const Response r = c.Call("Room", inputs, c.user, c.session);
        ASSERT_EQ(r.result, 0u) << test.what;
        ASSERT_EQ(r.outputs.size(), 1u) << test.what;
        EXPECT_EQ(GetBE(r.outputs[0].value, 0, 8), test.room) << test.what;
    }
}

} // namespace
