// Polled calls and calls from many connections at once.
#include "raw_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace raw;

namespace {

const Bytes kNotReady = {255, 0, 0, 0, 9, 0, 0, 0, 0};
const Bytes kReady = {255, 0, 0, 0, 9, 0, 0, 0, 1};

Bytes Ask(Client& c, uint32_t op, uint32_t session)
{
    EXPECT_TRUE(c.Write(EncodePing(op, session, 0)));
    return c.Read(9);
}

// Sends the request and reads its acknowledgement; the operation number.
uint32_t Send(Client& c, const std::string& name, std::vector<Block> inputs)
{
    Request r{name, std::move(inputs), c.NextOperation(), c.user, c.session};
    EXPECT_TRUE(c.Write(Encode(r)));
    EXPECT_EQ(c.Read(9), AckAccepted());
    return r.operation;
}

Response Fetch(Client& c, uint32_t op)
{
    EXPECT_TRUE(c.Write(EncodePing(op, c.session, 1)));
    return c.ReadResponse();
}

TEST(Polling, ResultIsNotReadyUntilItIs)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    gw->Inject(gateway::Fault::DelayedResult, "Echo", 500);
    const uint32_t op = Send(c, "Echo", {I32(5)});
    EXPECT_EQ(Ask(c, op, c.session), kNotReady);
    int polls = 1;
    for (Bytes answer; (answer = Ask(c, op, c.session)) != kReady && polls < 10000; ++polls) {
        ASSERT_EQ(answer, kNotReady);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(polls, 10000);
    const Response r = Fetch(c, op);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.operation, op);
    EXPECT_EQ(r.outputs, (std::vector<Block>{I32(5)}));
}

// Several calls wait at once; each response is the one its ping names.
TEST(Polling, InterleavedCallsGetTheirOwnResponses)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    std::vector<std::pair<uint32_t, int32_t>> calls;
    for (int32_t v = 1; v <= 5; ++v)
        calls.emplace_back(Send(c, "Echo", {I32(v)}), v);
    EXPECT_EQ(Ask(c, 9999, c.session), kNotReady) << "an operation that is not pending";
    EXPECT_EQ(Ask(c, calls[0].first, c.session ^ 1), kNotReady) << "another session's operation";
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        while (Ask(c, it->first, c.session) != kReady)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Response r = Fetch(c, it->first);
        EXPECT_EQ(r.operation, it->first);
        EXPECT_EQ(r.outputs, (std::vector<Block>{I32(it->second)}));
    }
    // The exchanges of the login and sessions stay blocking.
    EXPECT_EQ(c.Call("CloseSession", {}, c.user, c.session).result, 0u);
}

TEST(Polling, FetchingAnOperationThatIsNotPendingClosesTheConnection)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    ASSERT_TRUE(c.Write(EncodePing(77, c.session, 1)));
    EXPECT_TRUE(c.Read(1).empty());
}

// A connection leaves a bounded number of answers uncollected, and the
// calls run on a few workers: calls beyond are refused as busy, the threads
// stay few, and another client is served meanwhile.
TEST(Polling, UncollectedAnswersAreBoundedAndRunOnFewThreads)
{
    auto gw = StartGateway();
    const GateOpener held = HoldAtGate(*gw, "Hold");
    Gate& gate = *held.gate;
    Client c;
    c.wait_limit = 30;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    const Bytes busy = {0, 0, 0, 0, 9, 0, 0, 0, 2};
    int accepted = 0, refused = 0;
    uint32_t first = 0;
    for (int i = 0; i < 6000; ++i) {
        const uint32_t op = c.NextOperation();
        first = first ? first : op;
        ASSERT_TRUE(c.Write(Encode({"Hold", {}, op, c.user, c.session})));
        const Bytes ack = c.Read(9);
        accepted += ack == AckAccepted();
        refused += ack == busy;
    }
    EXPECT_EQ(accepted, 64);
    EXPECT_EQ(refused, 6000 - 64);
    EXPECT_LT(ProcStatus("self", "Threads"), 100);

    Client other;
    ASSERT_TRUE(other.Ready(gw->Port()));
    EXPECT_EQ(other.Call("Echo", {U8(3)}, other.user, other.session).outputs, std::vector<Block>{U8(3)});
    gate.Open();
    EXPECT_EQ(Fetch(c, first).result, 0u);
}

// Connections are served side by side; every call gets its own answer.
TEST(Concurrency, FourConnectionsCallingAtOnce)
{
    auto gw = StartGateway();
    constexpr int kThreads = 4, kCalls = 50;
    int wrong[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Client c;
            if (!c.Ready(gw->Port(), static_cast<uint8_t>(t % 2))) {
                wrong[t] = kCalls;
                return;
            }
            for (int i = 0; i < kCalls; ++i) {
                const std::vector<Block> in = {I32(t), Str(std::to_string(i))};
                Response r;
                if (t % 2) {
                    const uint32_t op = Send(c, "Echo", in);
                    while (Ask(c, op, c.session) != kReady)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    r = Fetch(c, op);
                } else {
                    r = c.Call("Echo", in, c.user, c.session);
                }
                wrong[t] += r.outputs != in;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(gw->Calls("Echo"), kThreads * kCalls);
}

} // namespace
