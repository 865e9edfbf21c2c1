// The count of what a call's handler allocates on its thread, behind the
// global operator new and delete (memory.cpp) and gateway/memory.h.
#pragma once

#include "budget.h"
#include "gateway/memory.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gateway {

// While it lives, what its thread allocates grows the room of the call's
// account in the running calls' memory (Config::call_memory_budget and
// call_memory_share) in chunks, waiting for room only where
// Budget::GrowCall does and the allocation may wait; what it frees counts
// down. When the room cannot grow, the allocation fails.
class CallMemory {
public:
    static constexpr size_t kChunk = 1u << 20;
    static constexpr size_t kSlack = 1u << 20;

    // budget: the running calls' memory.
    CallMemory(Budget& budget, const std::string& account);
    ~CallMemory();
    CallMemory(const CallMemory&) = delete;
    CallMemory& operator=(const CallMemory&) = delete;

    // Counts bytes allocated; false when they do not fit (the allocation
    // fails). It waits for its account's room only when may_wait and this
    // thread holds nothing other accounts' calls need (HoldingShared).
    // Never throws: a failure of the budget's own is a refusal.
    bool Take(size_t bytes, bool may_wait) noexcept;
    void Give(size_t bytes);
    bool Tripped() const { return tripped_; }
    // The room would have passed its account's share or the whole by itself.
    bool TooLarge() const { return too_large_; }
    // It was refused where it could not wait for its account's other calls.
    bool HeldBack() const { return held_back_; }
    // The call's answer is its real result though its count refused an
    // allocation (KeepCallAnswer).
    void KeepAnswer() { kept_ = true; }
    bool AnswerKept() const { return kept_; }
    size_t Peak() const { return peak_; }

private:
    Budget& budget_;
    Room room_;
    CallMemory* outer_;
    size_t used_ = 0, granted_ = 0, peak_ = 0, past_trip_ = 0;
    bool tripped_ = false, too_large_ = false, held_back_ = false;
    bool kept_ = false;
    size_t takes_ = 0, fail_at_; // tests only: FailCallMemoryAt
    bool inside_ = false; // counting: what the budget allocates is not the call's
};

// The rooms Gateway::KeepRoom gave: each holds nothing once they go.
class KeptRooms {
public:
    KeptRooms() = default;
    KeptRooms(const KeptRooms&) = delete;
    KeptRooms& operator=(const KeptRooms&) = delete;
    ~KeptRooms();
    std::shared_ptr<KeptRoom> Add(Budget& budget, const std::string& name);

private:
    class Kept;
    std::mutex mutex_;
    std::vector<std::weak_ptr<Kept>> rooms_;
};

// Runs the call's handler with its memory counted in budget (the running
// calls' memory). A call whose room could not grow is answered, what it
// took freed, and logged as what: kInvalidValue when its memory alone
// passed its account's share or the whole (it would never be served),
// else kBusy (other calls' memory stood in its way).
Reply WithCallMemory(Budget& budget, const std::string& account, const std::function<Reply()>& run,
                     const std::string& what, const std::function<void(const std::string&)>& log);

} // namespace gateway
