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
// account in chunks (without waiting for room); what it frees counts down.
// The first bytes are the call's own: kCopies times what its request holds
// (its inputs and their copies on their way to the store: the text it
// makes of them, the record SQLite makes of that, the neighbouring keys
// SQLite reads whole to place it; bounded with the requests by the budget)
// and Config::call_memory_own more (a stored value read is held twice, in
// SQLite and in the answer). Beyond those, the account's share: a call
// whose memory grows with what is stored rather than with what it was sent
// is bounded all the same.
class CallMemory {
public:
    static constexpr size_t kChunk = 1u << 20;
    static constexpr size_t kSlack = 1u << 20;
    static constexpr size_t kCopies = 4;

    // own: the bytes its request holds; more: Config::call_memory_own.
    CallMemory(Budget& budget, const std::string& account, size_t own, size_t more);
    ~CallMemory();
    CallMemory(const CallMemory&) = delete;
    CallMemory& operator=(const CallMemory&) = delete;

    bool Take(size_t bytes);
    void Give(size_t bytes);
    bool Tripped() const { return tripped_; }
    size_t Peak() const { return peak_; }

private:
    Budget& budget_;
    Room room_;
    CallMemory* outer_;
    size_t used_ = 0, granted_ = 0, peak_ = 0, past_trip_ = 0;
    bool tripped_ = false;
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

// Runs the call's handler with its memory counted (own: what its request
// holds); a call that passed its
// account's room is answered busy (kBusy), what it took freed, and logged
// as what.
Reply WithCallMemory(Budget& budget, const std::string& account, size_t own, size_t more,
                     const std::function<Reply()>& run,
                     const std::string& what, const std::function<void(const std::string&)>& log);

} // namespace gateway
