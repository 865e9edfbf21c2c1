// The bytes the gateway holds for requests and answers: the budget over all
// accounts and each account's share of it. A request or an answer holds
// its room (a Held) while it lives and gives it back when it goes.
#pragma once

#include "gateway/gateway.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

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

class Budget {
public:
    explicit Budget(const Config& config) : config_(config) {}

    // An empty room of the account's.
    Room NewRoom(std::string account) { return std::make_shared<Held>(this, std::move(account)); }

    // Adds share bytes to what the room holds of its account's share and
    // budget bytes of the budget, waiting for room up to the budget's wait
    // (not at all unless wait); false when none frees in time, or once the
    // gateway stops.
    bool Grow(Held& room, size_t share, size_t budget, bool wait = true);
    // Makes the room hold bytes of its account's share and of the budget in
    // place of what it held, at once, when they fit beside what the others
    // hold; false, and nothing changed, when they do not.
    bool Resize(Held& room, size_t bytes);
    void Release(Held& room);
    // Whether what is held, beyond what own holds, fills the account's
    // share or the budget.
    bool Full(const std::string& account, const Held* own);

    // Ends every wait for room: the gateway stops.
    void Stop();
    void Restart();

private:
    const Config& config_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    size_t held_ = 0;
    std::map<std::string, size_t, std::less<>> account_held_;
};

} // namespace gateway
