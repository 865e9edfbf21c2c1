// What a handler allocates while it runs counts against its account's room.
#include "raw_client.h"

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
};

// A handler allocating past its account's share is answered busy whatever
// it returns, having held no more than the share and the call's own first
// MiB, and the room it took is given back: the next call within the share
// is served.
TEST(Memory, AHandlerAllocatingPastItsAccountsRoomIsAnsweredBusy)
{
    constexpr size_t kShare = 8u << 20, kPiece = 64u << 10, kOwn = 1u << 20;
    const MemoryCase cases[] = {
        {"pieces within the share", Takes::kPieces, kShare / 2, 0},
        {"pieces past the share", Takes::kPieces, size_t{1} << 30, gateway::kBusy},
        {"one block within the share", Takes::kOneBlock, kShare / 2, 0},
        {"one block past the share", Takes::kOneBlock, size_t{1} << 30, gateway::kBusy},
        {"pieces past the share, the failure caught", Takes::kPiecesCaught, size_t{1} << 30, gateway::kBusy},
    };
    for (const auto& test : cases) {
        gateway::Config config;
        config.account_share = kShare;
        config.request_budget = 4 * kShare;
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
        EXPECT_LE(held.load(), kShare + kOwn) << test.what << ": bytes held";
        EXPECT_EQ(c.Call("Take", {I64(kShare / 2)}, c.user, c.session).result, 0u)
            << test.what << ": the room taken was not given back";
    }
}

} // namespace
