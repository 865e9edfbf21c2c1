// The memory a call takes while its handler runs counts against its
// account's room in the gateway's budget, whatever takes it: C++ allocations
// on the handler's thread are counted by the gateway itself, and a store's
// own allocator (SQLite's memory methods) counts through these calls. When
// the room cannot grow the allocation fails and the call is answered busy
// (result 2), or kInvalidValue (41) when its memory alone passed its
// account's share, whatever its handler returned.
#pragma once

#include <cstddef>
#include <memory>

namespace gateway {

// Whether a call's memory is counted on this thread now (cheap: a thread's
// pointer); the calls below do nothing when it is not.
bool CallMemoryCounted() noexcept;
// Counts bytes just allocated on this thread against the running call's
// room, at once; false when they do not fit: the allocator frees them and
// fails. For a C library's allocator (SQLite's memory methods), which may
// hold that library's locks: it never waits for the account's other calls,
// and never throws.
bool TakeCallMemory(size_t bytes) noexcept;
// Counts bytes freed on this thread.
void GiveCallMemory(size_t bytes) noexcept;
// Whether the running call's count has refused an allocation: the call is
// answered busy whatever its handler returns, unless it keeps its answer.
bool CallMemoryRefused();
// The running call's answer is its real result even though its count has
// refused an allocation: what it changed stands (committed), and busy would
// tell its client that nothing did.
void KeepCallAnswer();

// While it lives, nothing this thread allocates is counted or refused: for
// the work that undoes a call whose memory was refused (a store's rollback),
// which must not fail for want of the room that call could not get.
class UncountedCallMemory {
public:
    UncountedCallMemory();
    ~UncountedCallMemory();
    UncountedCallMemory(const UncountedCallMemory&) = delete;
    UncountedCallMemory& operator=(const UncountedCallMemory&) = delete;

private:
    void* paused_;
};

// This thread begins (true) or ends (false) holding something other
// accounts' calls need, such as a store's lock, or running inside a C
// library's frames that may hold its locks; holds nest. While it holds one,
// a call's allocation that its account's other calls leave no room for is
// refused at once (busy) rather than waiting for their room: the wait
// would keep every other account waiting too.
void HoldingShared(bool begins);
// Holds one (HoldingShared) while it lives.
class SharedHeld {
public:
    SharedHeld() { HoldingShared(true); }
    ~SharedHeld() { HoldingShared(false); }
    SharedHeld(const SharedHeld&) = delete;
    SharedHeld& operator=(const SharedHeld&) = delete;
};

// Tests only: every call's count refuses its nth counted allocation (1: the
// first), as it refuses one past its room; 0: none.
void FailCallMemoryAt(size_t n);

// Bytes a handler's store keeps between calls (a cache), held in the
// gateway's budget under a name of their own (Gateway::KeepRoom).
class KeptRoom {
public:
    virtual ~KeptRoom() = default;
    // Holds bytes in place of what it held when they fit in the room that
    // is free (no answer left uncollected gives way to them); false, and
    // nothing changed, when they do not (or the gateway is gone).
    virtual bool Resize(size_t bytes) = 0;
};

} // namespace gateway
