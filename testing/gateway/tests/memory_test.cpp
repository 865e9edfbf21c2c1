// What a handler allocates while it runs counts against its account's room.
#include "raw_client.h"

#include "gateway/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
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

// A handler allocating past its account's share of the running calls'
// memory, or past the whole, is answered busy whatever it returns, having
// held no more than its room, and the room it took is given back: the next
// call within it is served. A call's memory is its own, apart from the
// requests' and answers' budget.
TEST(Memory, AHandlerAllocatingPastItsAccountsRoomIsAnsweredBusy)
{
    constexpr size_t kShare = 8u << 20, kPiece = 64u << 10;
    const MemoryCase cases[] = {
        {"pieces within the share", Takes::kPieces, kShare / 2, 0},
        {"pieces at the share", Takes::kPieces, kShare - kPiece, 0},
        {"pieces past the share", Takes::kPieces, size_t{1} << 30, gateway::kBusy},
        {"one block within the share", Takes::kOneBlock, kShare / 2, 0},
        {"one block past the share", Takes::kOneBlock, size_t{1} << 30, gateway::kBusy},
        {"pieces past the share, the failure caught", Takes::kPiecesCaught, size_t{1} << 30, gateway::kBusy},
        {"one block within the share, past the whole", Takes::kOneBlock, kShare / 2, gateway::kBusy, kShare / 4},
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

// What handlers keep between calls is held in the budget: while it fills
// the budget a call is refused busy, once given back the call is served;
// it never passes the budget, and holds nothing once the gateway is gone.
TEST(Memory, RoomKeptBetweenCallsIsHeldInTheBudget)
{
    constexpr size_t kBudget = 4u << 20;
    gateway::Config config;
    config.request_budget = kBudget;
    config.budget_wait_ms = 0;
    auto gw = StartGateway(config);
    const std::shared_ptr<gateway::KeptRoom> kept = gw->KeepRoom("cache");
    EXPECT_FALSE(kept->Resize(kBudget + 1));
    ASSERT_TRUE(kept->Resize(kBudget));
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
