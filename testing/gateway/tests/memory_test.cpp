// What a handler allocates while it runs counts against its account's room.
#include "raw_client.h"

#include "gateway/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace raw;

namespace {

enum class Takes {
    kPieces,      // blocks of 64 KiB until it has its bytes, as rows read one by one
    kOneBlock,    // one block of its bytes
    kPiecesCaught // pieces, the handler catching the failure and answering 0
};

struct MemoryCase {
    const char* what;
    Takes takes;
    size_t bytes;
    uint32_t result;
    size_t budget = 32u << 20; // the running calls' memory over all accounts
};

// A handler allocating by itself past its account's share of the running
// calls' memory, or past the whole, can never be served: it is refused at
// once as a value not valid here (41) whatever it returns, having held no
// more than its room, and the room it took is given back: the next call
// within it is served. A call's memory is its own, apart from the
// requests' and answers' budget.
TEST(Memory, AHandlerAllocatingPastItsAccountsShareByItselfIsRefused)
{
    constexpr size_t kShare = 8u << 20, kPiece = 64u << 10;
    const MemoryCase cases[] = {
        {"pieces within the share", Takes::kPieces, kShare / 2, 0},
        {"pieces at the share", Takes::kPieces, kShare - kPiece, 0},
        {"pieces past the share", Takes::kPieces, size_t{1} << 30, gateway::kInvalidValue},
        {"one block within the share", Takes::kOneBlock, kShare / 2, 0},
        {"one block past the share", Takes::kOneBlock, size_t{1} << 30, gateway::kInvalidValue},
        {"one block past the share, within the whole", Takes::kOneBlock, kShare + kShare / 2, gateway::kInvalidValue},
        {"pieces past the share, the failure caught", Takes::kPiecesCaught, size_t{1} << 30, gateway::kInvalidValue},
        {"one block within the share, past the whole", Takes::kOneBlock, kShare / 2, gateway::kInvalidValue,
         kShare / 4},
    };
    for (const auto& test : cases) {
        gateway::Config config;
        config.account_share = kShare / 4; // the requests' and answers': not the call's
        config.request_budget = kShare / 2;
        config.call_memory_share = kShare;
        config.call_memory_budget = test.budget;
        auto gw = StartGateway(config);
        std::atomic<size_t> held{0};
        gw->On("Take", [&](const gateway::Call& call) {
            const auto bytes = static_cast<size_t>(call.inputs.at(0).Number());
            held = 0;
            if (test.takes == Takes::kOneBlock) {
                std::vector<uint8_t> block(bytes, 1);
                held = block.size();
                return gateway::Reply{0, {}};
            }
            std::vector<std::unique_ptr<uint8_t[]>> pieces;
            pieces.reserve(bytes / kPiece + 1);
            try {
                while (held < bytes) {
                    pieces.push_back(std::make_unique<uint8_t[]>(kPiece)); // zeroed: touched
                    held += kPiece;
                }
            } catch (const std::bad_alloc&) {
                if (test.takes != Takes::kPiecesCaught)
                    throw;
            }
            return gateway::Reply{0, {}};
        });
        Client c;
        c.wait_limit = 60;
        ASSERT_TRUE(c.Ready(gw->Port())) << test.what;
        EXPECT_EQ(c.Call("Take", {I64(static_cast<int64_t>(test.bytes))}, c.user, c.session).result, test.result)
            << test.what;
        EXPECT_LE(held.load(), kShare) << test.what << ": bytes held";
        if (test.budget >= kShare) {
            EXPECT_EQ(c.Call("Take", {I64(kShare / 2)}, c.user, c.session).result, 0u)
                << test.what << ": the room taken was not given back";
        }
    }
}

// Calls that each take a block, wait at their gate, then take more,
// holding what other accounts' calls need throughout when asked to. Each
// runs on a connection of its own, of the test's account or of another.
struct Calls {
    static constexpr size_t kMiB = 1u << 20;
    static constexpr uint32_t kNoAnswer = 0xFFFFFFFF;
    static constexpr int kCalls = 4;
    LogWatch log;
    std::unique_ptr<gateway::Gateway> gw;
    std::shared_ptr<Gate> gates[kCalls];
    std::atomic<bool> ended[kCalls] = {}; // its handler is done
    Client clients[kCalls];
    std::thread threads[kCalls];
    uint32_t results[kCalls] = {99, 99, 99, 99};

    Calls(size_t share, size_t whole, int wait_ms = 600'000) // past the clients' wait: no call's wait runs out
    {
        for (auto& gate : gates)
            gate = std::make_shared<Gate>();
        gateway::Config config;
        config.call_memory_share = share * kMiB;
        config.call_memory_budget = whole * kMiB;
        config.budget_wait_ms = wait_ms;
        config.log = log.Sink();
        gw = StartGateway(config);
        gw->On("Take", [this](const gateway::Call& call) {
            const auto which = call.inputs.at(2).Number();
            const struct Holding {
                bool shared;
                std::atomic<bool>& ended;
                Holding(bool s, std::atomic<bool>& e) : shared(s), ended(e)
                {
                    if (shared)
                        gateway::HoldingShared(true);
                }
                ~Holding()
                {
                    if (shared)
                        gateway::HoldingShared(false);
                    ended = true;
                }
            } holding(call.inputs.at(3).Number() != 0, ended[which]);
            std::vector<uint8_t> block(static_cast<size_t>(call.inputs.at(0).Number()), 1);
            gates[which]->Pass();
            std::vector<uint8_t> more(static_cast<size_t>(call.inputs.at(1).Number()), 1);
            return gateway::Reply{};
        });
    }
    ~Calls()
    {
        for (auto& gate : gates)
            gate->Open();
        for (auto& t : threads)
            if (t.joinable())
                t.join();
    }
    // Starts the call's take of block MiB, then more MiB once its gate opens.
    bool Start(int which, bool other_account, size_t block, size_t more, bool shared = false)
    {
        Client& c = clients[which];
        c.wait_limit = 90;
        if (!(other_account ? c.Ready(gw->Port(), 0, Pki().terminal_cert, Pki().terminal_key) : c.Ready(gw->Port())))
            return false;
        threads[which] = std::thread([this, which, block, more, shared, &c] {
            // The call's result; kNoAnswer when none came (the gateway stopped).
            const Bytes request = Encode({"Take",
                                          {I64(static_cast<int64_t>(block * kMiB)),
                                           I64(static_cast<int64_t>(more * kMiB)), I64(which), I64(shared)},
                                          c.NextOperation(), c.user, c.session});
            results[which] = kNoAnswer;
            if (!c.Write(request) || c.Read(9) != AckAccepted())
                return;
            const Response r = c.ReadResponse();
            if (r.complete)
                results[which] = r.result;
        });
        return true;
    }
    uint32_t Result(int which)
    {
        threads[which].join();
        return results[which];
    }
};

// When an account's own calls together would pass its share, the later one
// waits for room until the earlier ends, and both are served, also when
// the whole holds no more than the account's calls: beside other accounts'
// calls alone it fits. An earlier call that needs room while a later one
// waits has the later one give up (busy), else each would wait for the
// other; a call of another account waiting does not make it give up. A
// later call that holds what other accounts need (a store's lock) does not
// wait. Calls of two accounts each within its share run side by side while
// the whole holds them; a call that other accounts' calls leave too little
// is busy at once. A call's memory is its account's, whichever connection
// it comes on.
TEST(Memory, AnAccountsLaterCallWaitsForTheRoomOfItsEarlierOnes)
{
    for (const size_t whole : {32, 8}) {
        SCOPED_TRACE("the later call waits for the earlier, the whole " + std::to_string(whole) + " MiB");
        Calls calls(8, whole);
        ASSERT_TRUE(calls.Start(0, false, 5, 0));
        ASSERT_TRUE(calls.gates[0]->Reached(1));
        ASSERT_TRUE(calls.Start(1, false, 5, 0));
        EXPECT_TRUE(calls.log.Wait("waits for its account's room")) << "the second took its room beside the first";
        calls.gates[0]->Open();
        EXPECT_EQ(calls.Result(0), 0u);
        ASSERT_TRUE(calls.gates[1]->Reached(1));
        calls.gates[1]->Open();
        EXPECT_EQ(calls.Result(1), 0u);
    }
    {
        SCOPED_TRACE("the earlier call needs room while the later waits");
        Calls calls(8, 32);
        ASSERT_TRUE(calls.Start(0, false, 3, 3));
        ASSERT_TRUE(calls.gates[0]->Reached(1));
        ASSERT_TRUE(calls.Start(1, false, 3, 3));
        ASSERT_TRUE(calls.gates[1]->Reached(1));
        calls.gates[1]->Open();
        EXPECT_TRUE(calls.log.Wait("waits for its account's room"));
        calls.gates[0]->Open();
        EXPECT_EQ(calls.Result(0), 0u);
        EXPECT_EQ(calls.Result(1), gateway::kBusy);
    }
    {
        SCOPED_TRACE("another account's later call waits while the first account's waits");
        Calls calls(8, 32);
        ASSERT_TRUE(calls.Start(0, false, 5, 0));
        ASSERT_TRUE(calls.gates[0]->Reached(1));
        ASSERT_TRUE(calls.Start(1, false, 5, 0));
        ASSERT_TRUE(calls.log.Wait("waits for its account's room"));
        ASSERT_TRUE(calls.Start(2, true, 5, 0));
        ASSERT_TRUE(calls.gates[2]->Reached(1));
        ASSERT_TRUE(calls.Start(3, true, 5, 0));
        EXPECT_TRUE(calls.log.Wait("waits for its account's room", 2)) << "it gave up for the other account's wait";
        for (const int which : {0, 2}) {
            calls.gates[which]->Open();
            EXPECT_EQ(calls.Result(which), 0u);
        }
        for (const int which : {1, 3}) {
            ASSERT_TRUE(calls.gates[which]->Reached(1));
            calls.gates[which]->Open();
            EXPECT_EQ(calls.Result(which), 0u);
        }
    }
    {
        SCOPED_TRACE("two accounts' calls within the whole, each within its share");
        Calls calls(8, 12);
        ASSERT_TRUE(calls.Start(0, false, 5, 0));
        ASSERT_TRUE(calls.gates[0]->Reached(1));
        ASSERT_TRUE(calls.Start(1, true, 5, 0));
        ASSERT_TRUE(calls.gates[1]->Reached(1)) << "the second did not get its room beside the first";
        calls.gates[1]->Open();
        EXPECT_EQ(calls.Result(1), 0u);
        calls.gates[0]->Open();
        EXPECT_EQ(calls.Result(0), 0u);
    }
    // The later call is refused at once, the earlier one served.
    struct Refused {
        const char* what;
        size_t share, whole, first;
        bool other_account;
        size_t second;
        bool shared;
    };
    for (const Refused& test : {
             Refused{"the later call holds what other accounts need", 8, 32, 5, false, 5, true},
             Refused{"another account's call fills the whole", 8, 12, 7, true, 6, false},
         }) {
        SCOPED_TRACE(test.what);
        Calls calls(test.share, test.whole);
        ASSERT_TRUE(calls.Start(0, false, test.first, 0));
        ASSERT_TRUE(calls.gates[0]->Reached(1));
        ASSERT_TRUE(calls.Start(1, test.other_account, test.second, 0, test.shared));
        EXPECT_EQ(calls.Result(1), gateway::kBusy) << "it waited for room";
        calls.gates[0]->Open();
        EXPECT_EQ(calls.Result(0), 0u);
    }
}

// A stop ends a call's wait for its account's room at once: the call is
// refused and its handler ends, though the call it waits for still runs
// (the stop waits for that one). Its wait (a minute) is longer than the
// row's.
TEST(Memory, AStopEndsAWaitForTheAccountsRoomAtOnce)
{
    Calls calls(8, 32, 60'000);
    ASSERT_TRUE(calls.Start(0, false, 5, 0));
    ASSERT_TRUE(calls.gates[0]->Reached(1));
    ASSERT_TRUE(calls.Start(1, false, 5, 0));
    ASSERT_TRUE(calls.log.Wait("waits for its account's room"));
    std::thread stop([&] { calls.gw->Stop(); });
    EXPECT_TRUE(Eventually([&] { return calls.ended[1].load(); })) << "the wait went on after the stop";
    EXPECT_FALSE(calls.ended[0]);
    for (auto& gate : calls.gates)
        gate->Open();
    stop.join();
}

// What handlers keep between calls is held in the budget: while it fills
// the budget a call is refused busy, once given back the call is served;
// it never passes the budget, grows only into room that is free (an
// answer left uncollected past its grace does not give way to it), and
// holds nothing once the gateway is gone.
TEST(Memory, RoomKeptBetweenCallsIsHeldInTheBudget)
{
    constexpr size_t kBudget = 4u << 20, kAnswer = 3u << 20;
    gateway::Config config;
    config.request_budget = kBudget;
    config.budget_wait_ms = 0;
    config.uncollected_grace_ms = 0;
    auto gw = StartGateway(config);
    gw->On("Big", AnswerOfLength);
    const std::shared_ptr<gateway::KeptRoom> kept = gw->KeepRoom("cache");
    EXPECT_FALSE(kept->Resize(kBudget + 1));
    {
        Client holder;
        holder.wait_limit = 30;
        ASSERT_TRUE(holder.Ready(gw->Port(), 1));
        const uint32_t op = holder.NextOperation();
        ASSERT_TRUE(holder.Write(Encode({"Big", {I32(static_cast<int32_t>(kAnswer))}, op, holder.user, holder.session})));
        ASSERT_EQ(holder.Read(9), AckAccepted());
        ASSERT_TRUE(Eventually([&] {
            return holder.Write(EncodePing(op, holder.session, 0)) && holder.Read(9) == Bytes{255, 0, 0, 0, 9, 0, 0, 0, 1};
        }));
        EXPECT_FALSE(kept->Resize(kBudget - kAnswer + 1)) << "the answer gave way";
        EXPECT_TRUE(kept->Resize(kBudget - kAnswer - (64u << 10)));
        ASSERT_TRUE(holder.Write(EncodePing(op, holder.session, 1)));
        EXPECT_EQ(holder.ReadResponse().raw.size(), kAnswer);
    }
    ASSERT_TRUE(Eventually([&] { return kept->Resize(kBudget); })) << "the answer's room was not given back";
    {
        Client c;
        c.wait_limit = 30;
        ASSERT_TRUE(c.Ready(gw->Port()));
        ASSERT_TRUE(c.Write(Encode({"Echo", {Bin("x")}, c.NextOperation(), c.user, c.session})));
        EXPECT_EQ(c.Read(9), AckBusy());
        ASSERT_TRUE(kept->Resize(0));
        EXPECT_EQ(c.Call("Echo", {Bin("x")}, c.user, c.session).result, 0u);
    }
    gw.reset();
    EXPECT_FALSE(kept->Resize(1));
}

} // namespace
