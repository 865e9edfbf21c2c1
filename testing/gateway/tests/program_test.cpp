// The gateway as a program on a loopback port.
#include "raw_client.h"

#include "testpki/process.h"

#include <gtest/gtest.h>
#include "tarnel_paths.h"

#include <atomic>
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
// under 400 MB: the request bytes it holds at once share one budget.
TEST(Program, LargeRequestsAtOnceShareOneBudget)
{
    const int port = testpki::FreePort();
    testpki::Child gw({TARNEL_GATEWAY_PROGRAM, "--pki", Pki().dir, "--port", std::to_string(port), "--quiet"});
    ASSERT_TRUE(gw.WaitFor("listening on 127.0.0.1:" + std::to_string(port))) << gw.output();
    constexpr size_t kSize = 60u << 20;
    const Bytes big(kSize, 'x');
    std::atomic<int> answered{0};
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
            if (!c.Write(head) || !c.Write(big) || c.Read(9) != AckAccepted())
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
    EXPECT_EQ(answered, 8);
    const long peak_kb = ProcStatus(std::to_string(gw.pid()), "VmHWM");
    EXPECT_GT(peak_kb, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's allocator keeps freed memory in its quarantine.
    EXPECT_LT(peak_kb, 400 << 10) << "kB at the peak";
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
