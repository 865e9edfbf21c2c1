// What a client can make the gateway hold: request sizes, kept inputs,
// idle connections and their number.
#include "raw_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

using namespace raw;

namespace {

// A plain TCP connection that sends nothing; reads give up after 30 s.
class Tcp {
public:
    explicit Tcp(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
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

private:
    int fd_;
    bool connected_ = false;
};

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

    config.handshake_timeout_ms = 30'000;
    config.idle_timeout_ms = 1000;
    gw = StartGateway(config);
    Client c;
    c.wait_limit = 30;
    ASSERT_TRUE(c.Ready(gw->Port()));
    EXPECT_TRUE(c.Read(1).empty());
    EXPECT_EQ(gw->Users(), 0) << "closed by the gateway";
}

struct CapCase {
    const char* what;
    int total, per_address;
};

// One connection past a cap is closed at once; the listening socket goes on
// answering, and a place that frees is taken again.
TEST(Limits, ConnectionsPastTheCapsAreClosed)
{
    const CapCase cases[] = {{"in all", 2, 64}, {"per address", 64, 2}};
    for (const auto& test : cases) {
        gateway::Config config;
        config.max_connections = test.total;
        config.max_connections_per_address = test.per_address;
        auto gw = StartGateway(config);
        auto first = std::make_unique<Tcp>(gw->Port());
        Tcp second(gw->Port());
        Tcp third(gw->Port());
        ASSERT_TRUE(third.connected()) << test.what;
        EXPECT_TRUE(third.ClosedByServer()) << test.what;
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

} // namespace
