// The bytes the gateway holds for requests and answers: the budget over all
// accounts and each account's share of it. A request or an answer holds
// its room (a Held) while it lives and gives it back when it goes. A
// polled answer its client does not collect gives way, after a grace time,
// to a call of an account that holds less, when the budget has no room
// for that call: else uncollected answers of two accounts could keep
// every other account busy for as long as their connections last.
#pragma once

#include "gateway/gateway.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace gateway {

class Budget;

// What one request or answer holds of the budget and of its account's
// share; given back when it goes.
struct Held {
    Budget* budget = nullptr;
    std::string account;
    size_t in_share = 0, in_budget = 0;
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
    explicit Budget(const Config& config) : config_(config) {}

    // An empty room of the account's.
    Room NewRoom(std::string account) { return std::make_shared<Held>(this, std::move(account)); }

    // Adds share bytes to what the room holds of its account's share and
    // budget bytes of the budget, waiting for room up to the budget's wait
    // (not at all unless wait); false when none frees in time, or once the
    // gateway stops. Finding the budget full, it first has answers not
    // collected give way, as below, until the bytes fit.
    bool Grow(Held& room, size_t share, size_t budget, bool wait = true);
    // Makes the room hold bytes of its account's share and of the budget in
    // place of what it held, at once, when they fit beside what the others
    // hold (answers not collected giving way as for Grow); false, and
    // nothing changed, when they do not.
    bool Resize(Held& room, size_t bytes);
    void Release(Held& room);
    // Whether what is held, beyond what own holds, fills the account's
    // share or the budget. A call that holds its request's room never finds
    // them full, as what it holds fits: nothing gives way for this check.
    bool Full(const std::string& account, const Held* own);
    // What the account may still hold beside what the others hold, own's
    // bytes counted as free, and the answers that would give way to it: the
    // least room left in its share and in the budget.
    size_t RoomFor(const std::string& account, const Held* own);

    // The answer, made with its room, may give way from now on until it is
    // collected (one that holds no room never does).
    void Offer(Uncollected& answer);
    // What the connection sends for the answer: its bytes, or its busy
    // response once it gave way; from now on it no longer may.
    std::vector<uint8_t> Collect(Uncollected& answer);
    // The answer goes (its connection ended): it is no longer offered.
    void Forget(Uncollected& answer);

    // Ends every wait for room: the gateway stops.
    void Stop();
    void Restart();

private:
    using Clock = std::chrono::steady_clock;
    class Gone;

    // Under the lock: what the account holds beside own.
    size_t Holds(const std::string& account, const Held* own) const;
    // Under the lock: while the budget holds more than most, answers
    // offered at least the grace time ago of the account holding the most
    // (more than the asking account holds beside own) give way, the
    // largest first; those of an account holding no more never do. When the
    // budget still holds more than most: the time the next answer's grace
    // ends that could give way then (Clock's max when none).
    Clock::time_point GiveWay(const std::string& account, const Held* own, size_t most, Gone& gone);

    const Config& config_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    size_t held_ = 0;
    std::map<std::string, size_t, std::less<>> account_held_;
    std::set<Uncollected*> offered_; // answers that may give way
};

} // namespace gateway
