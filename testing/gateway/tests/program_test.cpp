// The gateway as a program on a loopback port.
#include "raw_client.h"

#include "testpki/process.h"

#include <gtest/gtest.h>
#include "tarnel_paths.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace raw;

namespace {

TEST(Program, ServesOnTheGivenPortWithInjectedFaults)
{
    const int port = testpki::FreePort();
    testpki::Child gw({TARNEL_GATEWAY_PROGRAM, "--pki", Pki().dir, "--port", std::to_string(port), "--fault",
                       "flag-0x40", "--fault", "wrong-output-type@Echo"});
    ASSERT_TRUE(gw.WaitFor("listening on 127.0.0.1:" + std::to_string(port))) << gw.output();

    Client first;
    ASSERT_TRUE(first.Connect(port));
    EXPECT_EQ(first.Greeting(), (Bytes{0, 5, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0}));

    Client c;
    ASSERT_TRUE(c.Ready(port));
    EXPECT_EQ(c.Call("Echo", {U16(9)}, c.user, c.session).outputs, (std::vector<Block>{{1, {0, 9}}}));
    EXPECT_EQ(c.Call("Echo", {U16(9)}, c.user, c.session).outputs, (std::vector<Block>{U16(9)}));
}

// Eight requests of 60 MB at once are each answered, and the gateway stays
// under 400 MB: the request bytes it holds at once share one budget. They
// take their room one after another, each served as the one before it
// gives its room back, however long the line takes.
TEST(Program, LargeRequestsAtOnceShareOneBudget)
{
    const int port = testpki::FreePort();
    testpki::Child gw({TARNEL_GATEWAY_PROGRAM, "--pki", Pki().dir, "--port", std::to_string(port), "--quiet"});
    ASSERT_TRUE(gw.WaitFor("listening on 127.0.0.1:" + std::to_string(port))) << gw.output();
    constexpr size_t kSize = 60u << 20;
    const Bytes big(kSize, 'x');
    std::atomic<int> answered{0}, busy{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&] {
            Client c;
            c.wait_limit = 300;
            if (!c.Ready(port))
                return;
            // The request's header and blocks, then its value of kSize bytes.
            Bytes head = Encode({"Echo", {Bin("")}, c.NextOperation(), c.user, c.session});
            const auto put = [&head](size_t at, uint64_t v) {
                for (size_t k = 0; k < 4; ++k)
                    head[at + k] = static_cast<uint8_t>(v >> (8 * (3 - k)));
            };
            put(7, head.size() + kSize);
            put(head.size() - 4, kSize);
            if (!c.Write(head) || !c.Write(big))
                return;
            const Bytes ack = c.Read(9);
            busy += ack == AckBusy();
            if (ack != AckAccepted())
                return;
            const Bytes header = c.Read(23);
            if (header.size() != 23)
                return;
            size_t left = GetBE(header, 7, 4) - 23, got = 0;
            uint64_t result = 1;
            while (left > 0) {
                const Bytes part = c.Read(std::min<size_t>(left, 1u << 20));
                if (part.empty())
                    return;
                result = got == 0 ? GetBE(part, 6, 4) : result;
                got += part.size();
                left -= part.size();
            }
            answered += result == 0 && got == 10 + 6 + kSize;
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(answered, 8) << busy << " busy";
    const long peak_kb = ProcStatus(std::to_string(gw.pid()), "VmHWM");
    EXPECT_GT(peak_kb, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's allocator keeps freed memory in its quarantine.
    EXPECT_LT(peak_kb, 400 << 10) << "kB at the peak";
#endif
}

// A request of 60 MB is held about once on its way to its handler: its
// body becomes its large value rather than being copied into it.
TEST(Program, ALargeRequestIsHeldOnce)
{
    constexpr size_t kSize = 60u << 20;
    const int port = testpki::FreePort();
    testpki::Child gw({TARNEL_GATEWAY_PROGRAM, "--pki", Pki().dir, "--port", std::to_string(port), "--quiet"});
    ASSERT_TRUE(gw.WaitFor("listening on 127.0.0.1:" + std::to_string(port))) << gw.output();
    Client c;
    c.wait_limit = 300;
    ASSERT_TRUE(c.Ready(port));
    EXPECT_EQ(c.Call("Length", {I32(100), Bin(std::string(kSize, 'x'))}, c.user, c.session).result, 0u);
    const long peak_kb = ProcStatus(std::to_string(gw.pid()), "VmHWM");
    RecordProperty("peak_kb", static_cast<int>(peak_kb));
    EXPECT_GT(peak_kb, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Sanitizers' allocators and shadow memory keep memory of their own.
    EXPECT_LT(peak_kb, static_cast<long>(kSize * 3 / 2 / 1024)) << "kB at the peak";
#endif
}

// One account presses every limit at once, and a stranger floods the port,
// while another account logs in, sends a 1 MB request and collects its
// polled answer, each within a few seconds; the gateway stays within its
// budget.
TEST(Program, AnotherAccountIsServedWhileOneAccountAndAStrangerPressTheLimits)
{
    const int port = testpki::FreePort();
    testpki::Child gw({TARNEL_GATEWAY_PROGRAM, "--pki", Pki().dir, "--port", std::to_string(port), "--quiet"});
    ASSERT_TRUE(gw.WaitFor("listening on 127.0.0.1:" + std::to_string(port))) << gw.output();
    using Clock = std::chrono::steady_clock;
    // The stranger: about 2,000 TCP connections a second (fewer under a
    // sanitizer) that never start their handshake, until the end however
    // slowly the test goes (under ThreadSanitizer on two loaded cores it
    // takes ten minutes), or half an hour. (Stalled ClientHellos, which cost
    // the server its part of each handshake, press the flood test's clients.)
    Flood stranger(port, FloodRate(2000), 3'600'000, std::chrono::seconds(1800));
    // Connections past their handshake with the terminal's certificate, as
    // every user's program presents it, that never log in, made anew once
    // the login time has closed them.
    Holder idle(port, 64, Pki().terminal_cert, Pki().terminal_key);
    // The low account (the operator): a connection logged in with a session
    // (none, when tries for a minute could not make one: a login beside the
    // stranger on two loaded cores took up to 11 s).
    std::vector<std::unique_ptr<Client>> low;
    const auto join = [&](uint8_t flag) -> Client* {
        for (const auto begun = Clock::now(); Clock::now() - begun < std::chrono::seconds(60);) {
            low.push_back(std::make_unique<Client>());
            low.back()->wait_limit = 20;
            if (low.back()->Ready(port, flag))
                return low.back().get();
            low.pop_back();
        }
        return nullptr;
    };
    // Calls queued on connections that then close.
    for (int round = 0; round < 4; ++round) {
        Client* c = join(1);
        ASSERT_NE(c, nullptr) << "the low account could not connect";
        for (int i = 0; i < 64; ++i)
            c->Write(Sized("Echo", 60u << 10, c->NextOperation(), c->user, c->session));
        low.pop_back();
    }
    // Small calls with large answers, sent one after another without
    // waiting, on one connection: eight answers of 40 MiB, polled and never
    // collected (a document of the account's exported again and again).
    int large_accepted = 0;
    {
        Client* c = join(1);
        ASSERT_NE(c, nullptr) << "the low account could not connect";
        Bytes calls;
        for (int i = 0; i < 8; ++i) {
            const Bytes call = Encode({"Length", {I32(40 << 20)}, c->NextOperation(), c->user, c->session});
            calls.insert(calls.end(), call.begin(), call.end());
        }
        ASSERT_TRUE(c->Write(calls));
        for (int i = 0; i < 8; ++i)
            large_accepted += c->Read(9) == AckAccepted();
    }
    // Two requests announcing 48 MiB each, and no body: the whole budget
    // when the length announced is what is held.
    for (int k = 0; k < 2; ++k) {
        Client* c = join(0);
        ASSERT_NE(c, nullptr) << "the low account could not connect";
        Bytes head = Sized("Echo", 48u << 20, c->NextOperation(), c->user, c->session);
        head.resize(23 + 6 + 4 + 6);
        ASSERT_TRUE(c->Write(head));
    }
    // An answer of 8 MiB not read.
    Client* unread = join(0);
    ASSERT_NE(unread, nullptr) << "the low account could not connect";
    ASSERT_TRUE(unread->Write(Sized("Echo", 8u << 20, unread->NextOperation(), unread->user, unread->session)));
    // Polled answers of 1 MiB left uncollected until they are refused.
    int uncollected = 0;
    for (int k = 0; k < 2; ++k) {
        Client* c = join(1);
        ASSERT_NE(c, nullptr) << "the low account could not connect";
        for (int i = 0; i < 64; ++i) {
            if (!c->Write(Sized("Echo", 1u << 20, c->NextOperation(), c->user, c->session)) ||
                c->Read(9) != AckAccepted())
                break;
            ++uncollected;
        }
    }
    // Logins beyond the account's places: those that still find one are
    // kept, until one is refused (a try the flood or the caps end early is
    // made again).
    bool login_refused = false;
    int login_tries = 0;
    while (!login_refused && login_tries < 24) {
        ++login_tries;
        auto c = std::make_unique<Client>();
        c->wait_limit = 30;
        login_refused = c->Connect(port) && c->Greeting().size() == 12 && c->Login() == 0 &&
                        c->end.result == gateway::kTooManyConnections;
        low.push_back(std::move(c));
    }

    // Another account (the terminal).
    const auto start = Clock::now();
    Client other;
    other.wait_limit = 60;
    bool in = false;
    for (int i = 0; i < 10 && !in; ++i)
        in = other.Ready(port, 1, Pki().terminal_cert, Pki().terminal_key);
    const auto logged_in = Clock::now();
    ASSERT_TRUE(in);
    const uint32_t op = other.NextOperation();
    ASSERT_TRUE(other.Write(Sized("Echo", 1u << 20, op, other.user, other.session)));
    ASSERT_EQ(other.Read(9), AckAccepted());
    ASSERT_TRUE(Eventually([&] {
        return other.Write(EncodePing(op, other.session, 0)) && other.Read(9) == Bytes{255, 0, 0, 0, 9, 0, 0, 0, 1};
    }));
    ASSERT_TRUE(other.Write(EncodePing(op, other.session, 1)));
    const Response answer = other.ReadResponse();
    const auto answered = Clock::now();
    EXPECT_EQ(answer.result, 0u);
    EXPECT_EQ(answer.outputs.size(), 1u);
    const bool flooding = !stranger.Ended();
    stranger.Stop();

    const long peak_kb = ProcStatus(std::to_string(gw.pid()), "VmHWM");
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    RecordProperty("login_ms", static_cast<int>(ms(logged_in - start)));
    RecordProperty("answer_ms", static_cast<int>(ms(answered - logged_in)));
    RecordProperty("peak_kb", static_cast<int>(peak_kb));
    RecordProperty("uncollected", uncollected);
    RecordProperty("login_tries", login_tries);
    RecordProperty("stranger_connections", stranger.Opened());
    RecordProperty("stranger_per_second", static_cast<int>(stranger.Opened() / stranger.Seconds()));
    RecordProperty("idle_connected", idle.Connected());
    RecordProperty("large_accepted", large_accepted);
    EXPECT_TRUE(flooding) << "the stranger ended before the other account was served";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr long kFewMs = 60'000; // a sanitizer slows every step several times
#else
    constexpr long kFewMs = 15'000; // a connect whose SYN the full listen queue dropped is sent again after 1, 3 and 7 s
#endif
    EXPECT_LT(ms(logged_in - start), kFewMs) << "ms to the other account's login";
    EXPECT_LT(ms(answered - logged_in), kFewMs) << "ms to the other account's answer";
    EXPECT_TRUE(login_refused) << login_tries << " logins of the low account, none refused";
    EXPECT_GT(peak_kb, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The budget of 96 MiB, the account's two calls at once each with its
    // answer of 40 MiB and that answer's response, the threads and the
    // libraries, and what the allocator keeps on a loaded machine (up to
    // 341 MB seen with three copies on two cores; a sanitizer's shadow
    // memory comes on top).
    EXPECT_LT(peak_kb, 448 << 10) << "kB at the peak";
#endif
}

TEST(Program, RefusesBadArguments)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--port"}, {"--port", "x"}, {"--fault", "no-such-fault"}, {"--what", "1"},
          {"--pki", "/nonexistent", "--port", "0"}}) {
        std::vector<std::string> argv{TARNEL_GATEWAY_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string err;
        EXPECT_NE(testpki::Run(argv, nullptr, &err), 0) << args[0];
        EXPECT_NE(err.find("tarnel-gateway:"), std::string::npos) << err;
    }
}

} // namespace
