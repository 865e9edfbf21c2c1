// The bytes the gateway holds for requests and answers: the budget over all
// accounts and each account's share of it. A request or an answer holds
// its room (a Held) while it lives and gives it back when it goes. A
// polled answer its client does not collect gives way, after a grace time,
// to a call of an account that holds less, when the budget has no room
// for that call: else uncollected answers of two accounts could keep
// every other account busy for as long as their connections last. Which
// answers may give way: Reply::read_only; and only when what goes makes
// the call fit.
#pragma once

#include "gateway/gateway.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gateway {

class Budget;

// A request no larger does not wait for room (the login's, the sessions'
// and those on a user context not logged in are read no further).
inline constexpr uint32_t kSmallRequest = 64u << 10;

// What one request or answer holds of the budget and of its account's
// share; given back when it goes.
struct Held {
    Budget* budget = nullptr;
    std::string account;
    size_t in_share = 0, in_budget = 0;
    uint64_t order = 0; // a running call's room (Budget::NewCallRoom): the later the call started, the larger
    Held(Budget* b, std::string a) : budget(b), account(std::move(a)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held();
};
using Room = std::shared_ptr<Held>;

// A polled answer made and not collected yet, with its room. Once offered
// to the budget it may give way: its bytes go, its room is given back and
// the client that collects it gets the busy response instead.
struct Uncollected {
    explicit Uncollected(Budget& b) : budget(b) {}
    Uncollected(const Uncollected&) = delete;
    Uncollected& operator=(const Uncollected&) = delete;
    ~Uncollected();

    Budget& budget;
    std::string what; // its connection, function and operation, for the log
    std::vector<uint8_t> bytes, busy;
    Room room;
    // Under the budget's lock once offered:
    std::chrono::steady_clock::time_point since; // when it was offered
    bool gave_way = false;
};

class Budget {
public:
    // Over the config's request budget and account share, or over the two
    // bounds named (the running calls' memory).
    explicit Budget(const Config& config, size_t Config::*total = &Config::request_budget,
                    size_t Config::*share = &Config::account_share)
        : config_(config), total_(total), share_(share)
    {
    }

    // The room of a request of the function on a user context, announcing
    // length bytes: all it will hold, taken at once in its account's share
    // and in the budget before its body is read; it never holds part of its
    // room while it waits for the rest. The login and sessions take none:
    // they are answered at once and never refused for room; nor does a
    // request on a user context not logged in (account null), which is
    // refused for its user and makes nothing give way. A request beyond
    // kSmallRequest that finds no room waits for it holding nothing, in
    // line with the others waiting: they are served in the order they came
    // as room frees, one whose account's share has no room for it letting
    // the others' go by (its account's later ones wait behind it). It gives
    // up once none ahead of it has got its room for the budget's wait. A
    // smaller request does not wait, nor stand in line (while its account's
    // answers fill its share its calls are refused at once, and its
    // connection goes on to collect them), but it is counted all the same,
    // whether its function has a handler or not: else an account's queued
    // small calls would hold their bytes beyond its share. On true, *room
    // is the request's (null: it takes none); false when there is no room:
    // the request is refused as busy.
    bool Reserve(std::string_view function, const std::string* account, uint32_t length, Room* room);
    // Whether answers held, beyond what the call's request holds, fill its
    // account's share or the budget: the call is refused as busy, or not
    // started. A call whose request holds room never finds them full, as
    // what it holds fits: nothing gives way for this check.
    bool Full(const Held& request);
    // What the call's answer may take beside what the others hold, its
    // request's bytes counted as free, and the answers that would give way
    // to it: the least room left in its account's share and in the budget.
    size_t RoomFor(const Held& request);
    // The room of the call's answer of size bytes in place of its request's,
    // at once, when it fits beside what the others hold (answers not
    // collected giving way as for a request); null, the request's room given
    // back, when it does not: the call is answered busy. The answer of a
    // call that may have changed something (kept) is held whether it fits
    // or not: its client must never take a done write for a refusal. It is
    // no larger than what the call's counted memory made it in, and the
    // account's next calls wait until it is sent or collected.
    Room ForAnswer(Room request, size_t size, bool kept);

    // A polled call's answer, kept until it is collected: what names it in
    // the log, and the busy response its client gets once it gave way.
    std::shared_ptr<Uncollected> Keep(std::string what, std::vector<uint8_t> busy);
    // The answer is made, with its room, and its call's Reply::read_only:
    // from now on until it is collected it may give way as that says (one
    // that holds no room never does).
    void Offer(Uncollected& answer, std::vector<uint8_t> bytes, Room room, bool read_only);
    // What the connection sends for the answer: its bytes, or its busy
    // response once it gave way; from now on it no longer may.
    std::vector<uint8_t> Collect(Uncollected& answer);
    // The answer goes (its connection ended): it is no longer offered.
    void Forget(Uncollected& answer);

    // An empty room of the account's, for bytes that are no request's nor
    // answer's: what a store keeps between calls (gateway/memory.h).
    Room NewRoom(std::string account) { return std::make_shared<Held>(this, std::move(account)); }
    // An empty room of a call of the account that starts now, for what its
    // handler allocates (GrowCall).
    Room NewCallRoom(std::string account);
    enum class Growth {
        kGrown,
        kTooLarge, // the call's room alone would pass its account's share or the budget: it never fits
        kBusy,     // other calls' rooms leave too little, and no wait ended with room
        kHeldBack, // its account's other calls leave too little, and it may not wait for them
    };
    // Adds bytes to what the running call's room holds of its account's
    // share and of the budget. When they do not fit only because of the
    // account's other calls, the call waits for room up to the budget's
    // wait, the later call for the earlier: a call that finds an earlier
    // call of its account waiting gives up, whether it waits already or
    // not (else two calls could each wait for the other's room); calls of
    // other accounts waiting do not stand in its way. When other accounts'
    // calls leave too little it does not wait (busy); nor when it may not
    // wait (held back): it holds what other accounts' calls need
    // (HoldingShared), or runs inside a C library's frames, which may hold
    // that library's locks (SQLite's memory methods). Nothing is logged
    // unless it waits.
    Growth GrowCall(Held& room, size_t bytes, bool may_wait = true);
    // Adds bytes to what the room holds of its account's share and of the
    // budget at once, when they fit beside what the others hold (answers not
    // collected giving way as for a request); false, and nothing changed, when
    // they do not.
    bool Charge(Held& room, size_t bytes) { return Grow(room, bytes, bytes, false); }
    // Makes the room hold bytes of its account's share and of the budget in
    // place of what it held, at once, when they fit beside what the others
    // hold (answers not collected giving way as for a request, when they may);
    // false, and nothing changed, when they do not.
    bool Resize(Held& room, size_t bytes, bool answers_give_way);
    // Makes the room hold bytes in place of what it held, whatever the others hold.
    void Hold(Held& room, size_t bytes);

    // Ends every wait for room: the gateway stops.
    void Stop();
    void Restart();

private:
    using Clock = std::chrono::steady_clock;
    class Gone;

    // Makes the room hold bytes in place of what it held; the caller holds
    // the mutex and has checked they fit where they must. Whether it holds
    // less than before: the waits for room look again.
    bool Place(Held& room, size_t bytes);

    // Adds share bytes to what the room holds of its account's share and
    // budget bytes of the budget, at once or (wait) waiting for room in
    // line as Reserve says; false when it gives up, or once the gateway
    // stops. Finding the budget full, it first has answers not collected
    // give way, as below, when that makes the bytes fit.
    bool Grow(Held& room, size_t share, size_t budget, bool wait);
    void Release(Held& room);
    friend struct Held;
    // The first time a wait for room begins (*logged false), logs the line
    // with the lock let go meanwhile and returns true: the caller looks at
    // the room again before it waits.
    bool FirstWait(std::unique_lock<std::mutex>& lock, bool* logged, const std::string& line);

    // Under the lock: what the account holds beside own.
    size_t Holds(const std::string& account, const Held* own) const;
    // Under the lock: the answers that would give way to a call of the
    // account (own its room) for the budget to hold at most most, in their
    // order: answers offered at least the grace time ago, of accounts
    // holding more than the asking account holds beside own, while the
    // budget would hold more than most: those of the account holding the
    // most first, the largest first; an account's answers stop going once
    // it would hold no more than the asking one. *next: the time the next
    // answer's grace ends that could give way then (max when none).
    std::vector<Uncollected*> Going(const std::string& account, const Held* own, size_t most,
                                    Clock::time_point* next) const;
    // Under the lock: those answers give way, unless their going would not
    // bring the budget to most (then none does). Returns Clock's max when
    // some went; else the time from Going.
    Clock::time_point GiveWay(const std::string& account, const Held* own, size_t most, Gone& gone);

    size_t Total() const { return config_.*total_; }
    size_t Share() const { return config_.*share_; }

    const Config& config_;
    size_t Config::*const total_;
    size_t Config::*const share_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    size_t held_ = 0;
    std::map<std::string, size_t, std::less<>> account_held_;
    std::set<Uncollected*> offered_; // answers that may give way
    // Requests waiting for room, in the order they came; ahead_served is
    // set when one ahead of it got its room.
    struct InLine {
        const Held* room;
        size_t share;
        bool ahead_served = false;
    };
    std::list<InLine> line_;
    // Under the lock: whether a request waiting ahead of place (all of them
    // when it stands in none) goes first: one of its account's, or one whose
    // account's share has room for it (it waits for the budget).
    bool Behind(const std::list<InLine>::iterator* place, const std::string& account) const;
    bool ShareFits(const std::string& account, size_t share) const
    {
        return share == 0 || Share() - std::min(Holds(account, nullptr), Share()) >= share;
    }
    uint64_t calls_ = 0;              // call rooms made
    std::set<Held*> calls_waiting_;   // call rooms waiting for their account's room
};

} // namespace gateway
