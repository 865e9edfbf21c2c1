#include "memory.h"

#include "impl.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

namespace gateway {

namespace {

// The count of the call running on this thread, if any. A plain pointer:
// every allocation of the process reads it.
thread_local CallMemory* t_call_memory = nullptr;
// Tests only: the counted allocation each call's count refuses (0: none).
std::atomic<size_t> g_fail_at{0};
// How many holds of what other accounts' calls need this thread has taken.
thread_local int t_holding_shared = 0;

void* Allocate(size_t size)
{
    // A block past the call's room is refused before it is mapped; what the
    // allocator rounds it up to is counted once it is made.
    CallMemory* m = t_call_memory;
    if (m && !m->Take(size, true))
        throw std::bad_alloc();
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) {
            if (const size_t usable = malloc_usable_size(p); m && usable > size && !m->Take(usable - size, true)) {
                std::free(p);
                m->Give(size);
                throw std::bad_alloc();
            }
            return p;
        }
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void Free(void* p) noexcept
{
    if (CallMemory* m = t_call_memory; m && p)
        m->Give(malloc_usable_size(p));
    std::free(p);
}

} // namespace

CallMemory::CallMemory(Budget& budget, const std::string& account)
    : budget_(budget), room_(budget.NewCallRoom(account)), outer_(t_call_memory), fail_at_(g_fail_at)
{
    t_call_memory = this;
}

CallMemory::~CallMemory()
{
    t_call_memory = outer_;
    room_.reset(); // freed beside this thread's count
}

bool CallMemory::Take(size_t bytes, bool may_wait) noexcept
{
    if (inside_)
        return true;
    if (++takes_ == fail_at_) {
        tripped_ = true; // refused as one past the room is
        return false;
    }
    if (tripped_) {
        // Past the room: only what unwinding needs.
        if (bytes > kSlack - past_trip_)
            return false;
        past_trip_ += bytes;
        return true;
    }
    if (used_ + bytes > granted_) {
        const size_t short_of = used_ + bytes - granted_;
        const size_t chunk = (short_of + kChunk - 1) / kChunk * kChunk;
        inside_ = true;
        auto growth = Budget::Growth::kGrown;
        try {
            if (budget_.Charge(*room_, chunk))
                granted_ += chunk;
            else if ((growth = budget_.GrowCall(*room_, short_of, may_wait && t_holding_shared == 0)) ==
                     Budget::Growth::kGrown)
                granted_ += short_of;
        } catch (...) {
            growth = Budget::Growth::kBusy; // the budget's own allocation, or its log, failed
        }
        inside_ = false;
        if (growth != Budget::Growth::kGrown) {
            tripped_ = true;
            too_large_ = growth == Budget::Growth::kTooLarge;
            held_back_ = growth == Budget::Growth::kHeldBack;
            return false;
        }
    }
    used_ += bytes;
    peak_ = std::max(peak_, used_);
    return true;
}

void CallMemory::Give(size_t bytes)
{
    if (inside_)
        return;
    used_ -= std::min(used_, bytes);
}

Reply WithCallMemory(Budget& budget, const std::string& account, const std::function<Reply()>& run,
                     const std::string& what, const std::function<void(const std::string&)>& log)
{
    bool tripped = false, too_large = false, held_back = false;
    size_t peak = 0;
    Reply r;
    {
        CallMemory memory(budget, account);
        try {
            r = run();
        } catch (const std::bad_alloc&) {
            // Thrown past the handler's own catch: answered below.
        }
        tripped = memory.Tripped() && !memory.AnswerKept();
        too_large = memory.TooLarge();
        held_back = memory.HeldBack();
        peak = memory.Peak();
        if (tripped)
            r = Reply{}; // what the handler made goes with the count
    }
    if (!tripped) {
        return r;
    }
    const uint32_t result = too_large ? kInvalidValue : kBusy;
    if (log)
        log(what + ": its memory passed " +
            (too_large   ? "its account's share by itself"
             : held_back ? "its account's room beside its other calls where it may not wait for them"
                         : "its account's room beside other calls") +
            " after " + std::to_string(peak) + " bytes: result " + std::to_string(result));
    return {result, {}};
}

class KeptRooms::Kept : public KeptRoom {
public:
    Kept(Budget& budget, const std::string& name) : budget_(&budget), room_(budget.NewRoom(name)) {}
    // Into room that is free only: no answer gives way to a cache.
    bool Resize(size_t bytes) override
    {
        std::lock_guard lock(mutex_);
        return budget_ && budget_->Resize(*room_, bytes, false);
    }
    void Detach()
    {
        std::lock_guard lock(mutex_);
        room_.reset();
        budget_ = nullptr;
    }

private:
    std::mutex mutex_;
    Budget* budget_;
    Room room_;
};

KeptRooms::~KeptRooms()
{
    for (auto& weak : rooms_)
        if (auto room = weak.lock())
            room->Detach();
}

std::shared_ptr<KeptRoom> KeptRooms::Add(Budget& budget, const std::string& name)
{
    auto room = std::make_shared<Kept>(budget, name);
    std::lock_guard lock(mutex_);
    std::erase_if(rooms_, [](const std::weak_ptr<Kept>& w) { return w.expired(); });
    rooms_.push_back(room);
    return room;
}

std::shared_ptr<KeptRoom> Gateway::KeepRoom(const std::string& name)
{
    return impl_->kept_rooms.Add(impl_->budget, name);
}

bool CallMemoryCounted() noexcept
{
    return t_call_memory != nullptr;
}

bool CallMemoryRefused()
{
    const CallMemory* m = t_call_memory;
    return m && m->Tripped();
}

void KeepCallAnswer()
{
    if (CallMemory* m = t_call_memory)
        m->KeepAnswer();
}

UncountedCallMemory::UncountedCallMemory() : paused_(std::exchange(t_call_memory, nullptr)) {}

UncountedCallMemory::~UncountedCallMemory()
{
    t_call_memory = static_cast<CallMemory*>(paused_);
}

void HoldingShared(bool begins)
{
    t_holding_shared += begins ? 1 : -1;
}

void FailCallMemoryAt(size_t n)
{
    g_fail_at = n;
}

bool TakeCallMemory(size_t bytes) noexcept
{
    CallMemory* m = t_call_memory;
    return !m || m->Take(bytes, false);
}

void GiveCallMemory(size_t bytes) noexcept
{
    if (CallMemory* m = t_call_memory)
        m->Give(bytes);
}

} // namespace gateway

// Every allocation of a program that links the gateway goes through these:
// counted only while a call's count is set on the thread. Both sides count
// what the allocator gave (its usable size), so a block's allocation and its
// freeing agree.
void* operator new(size_t size)
{
    return gateway::Allocate(size);
}

void* operator new[](size_t size)
{
    return gateway::Allocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return gateway::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try {
        return gateway::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept
{
    gateway::Free(p);
}

void operator delete[](void* p) noexcept
{
    gateway::Free(p);
}

void operator delete(void* p, size_t) noexcept
{
    gateway::Free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    gateway::Free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    gateway::Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    gateway::Free(p);
}
