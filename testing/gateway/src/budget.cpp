#include "budget.h"

#include <algorithm>
#include <utility>

namespace gateway {

// Answers that gave way under the lock: their bytes are freed, the waits
// for room woken and their lines logged once the lock is let go (declared
// before it).
class Budget::Gone {
public:
    explicit Gone(Budget& budget) : budget_(budget) {}
    Gone(const Gone&) = delete;
    Gone& operator=(const Gone&) = delete;
    ~Gone()
    {
        if (answers_.empty())
            return;
        budget_.wake_.notify_all();
        for (auto& [bytes, line] : answers_) {
            std::vector<uint8_t>().swap(bytes);
            if (budget_.config_.log)
                budget_.config_.log(line);
        }
    }
    void Add(std::vector<uint8_t> bytes, std::string line) { answers_.emplace_back(std::move(bytes), std::move(line)); }

private:
    Budget& budget_;
    std::vector<std::pair<std::vector<uint8_t>, std::string>> answers_;
};

Held::~Held()
{
    budget->Release(*this);
}

Uncollected::~Uncollected()
{
    budget.Forget(*this);
}

size_t Budget::Holds(const std::string& account, const Held* own) const
{
    auto it = account_held_.find(account);
    return (it == account_held_.end() ? 0 : it->second) - (own ? own->in_share : 0);
}

Budget::Clock::time_point Budget::GiveWay(const std::string& account, const Held* own, size_t most, Gone& gone)
{
    const size_t asking = Holds(account, own);
    const auto grace = std::chrono::milliseconds(std::max(config_.uncollected_grace_ms, 0));
    while (held_ > most) {
        const Clock::time_point now = Clock::now();
        Uncollected* first = nullptr;
        size_t first_holds = 0;
        auto next = Clock::time_point::max();
        for (Uncollected* a : offered_) {
            const size_t holds = Holds(a->room->account, nullptr);
            if (a->room->account == account || holds <= asking)
                continue;
            if (now - a->since < grace) {
                next = std::min(next, a->since + grace);
                continue;
            }
            if (!first || holds > first_holds ||
                (holds == first_holds && a->room->in_budget > first->room->in_budget)) {
                first = a;
                first_holds = holds;
            }
        }
        if (!first)
            return next;
        Held& room = *first->room;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - first->since);
        gone.Add(std::move(first->bytes),
                 first->what + ": its answer of " + std::to_string(room.in_budget) + " bytes of " + room.account +
                     ", not collected in " + std::to_string(waited.count()) + " ms, gives way to a call of " +
                     account + ": busy");
        held_ -= room.in_budget;
        if (auto it = account_held_.find(room.account); (it->second -= room.in_share) == 0)
            account_held_.erase(it);
        room.in_share = room.in_budget = 0;
        first->gave_way = true;
        offered_.erase(first);
    }
    return Clock::time_point::max();
}

bool Budget::Grow(Held& room, size_t share, size_t budget, bool wait)
{
    if (share > config_.account_share || budget > config_.request_budget)
        return false;
    Gone gone(*this);
    std::unique_lock lock(mutex_);
    const auto until = Clock::now() + std::chrono::milliseconds(wait ? std::max(config_.budget_wait_ms, 0) : 0);
    const size_t most = config_.request_budget - budget;
    for (;;) {
        if (stopping_)
            return false;
        // Only the account's own hold its share: none of them gives way.
        auto next = Clock::time_point::max();
        if (share == 0 || config_.account_share - std::min(Holds(room.account, nullptr), config_.account_share) >= share) {
            if (budget > 0 && held_ > most)
                next = GiveWay(room.account, &room, most, gone);
            if (budget == 0 || held_ <= most)
                break;
        }
        if (Clock::now() >= until)
            return false;
        wake_.wait_until(lock, std::min(until, next));
    }
    account_held_[room.account] += share;
    held_ += budget;
    room.in_share += share;
    room.in_budget += budget;
    return true;
}

bool Budget::Resize(Held& room, size_t bytes)
{
    Gone gone(*this);
    {
        std::lock_guard lock(mutex_);
        const size_t others = Holds(room.account, &room);
        if (bytes > config_.account_share || others > config_.account_share - bytes ||
            bytes > config_.request_budget)
            return false;
        const size_t most = config_.request_budget - bytes + room.in_budget;
        if (held_ > most)
            GiveWay(room.account, &room, most, gone);
        const size_t others_budget = held_ - room.in_budget;
        if (others_budget > config_.request_budget - bytes)
            return false;
        if (others + bytes > 0)
            account_held_[room.account] = others + bytes;
        else
            account_held_.erase(room.account);
        held_ = others_budget + bytes;
        room.in_share = room.in_budget = bytes;
    }
    wake_.notify_all();
    return true;
}

void Budget::Release(Held& room)
{
    {
        std::lock_guard lock(mutex_);
        held_ -= room.in_budget;
        auto it = account_held_.find(room.account);
        if (it != account_held_.end() && (it->second -= room.in_share) == 0)
            account_held_.erase(it);
    }
    wake_.notify_all();
}

bool Budget::Full(const std::string& account, const Held* own)
{
    std::lock_guard lock(mutex_);
    return Holds(account, own) >= config_.account_share ||
           held_ - (own ? own->in_budget : 0) >= config_.request_budget;
}

void Budget::Offer(Uncollected& answer)
{
    {
        std::lock_guard lock(mutex_);
        if (!answer.room || answer.room->in_budget == 0)
            return;
        answer.since = Clock::now();
        offered_.insert(&answer);
    }
    wake_.notify_all(); // a wait for room may end once its grace does
}

std::vector<uint8_t> Budget::Collect(Uncollected& answer)
{
    std::lock_guard lock(mutex_);
    offered_.erase(&answer);
    return answer.gave_way ? std::move(answer.busy) : std::move(answer.bytes);
}

void Budget::Forget(Uncollected& answer)
{
    std::lock_guard lock(mutex_);
    offered_.erase(&answer);
}

size_t Budget::RoomFor(const std::string& account, const Held* own)
{
    std::lock_guard lock(mutex_);
    const size_t held = Holds(account, own);
    size_t all = held_ - (own ? own->in_budget : 0);
    // Answers that would give way to the call's answer count as free: a
    // budget full of them must not make every later answer too small.
    const auto grace = std::chrono::milliseconds(std::max(config_.uncollected_grace_ms, 0));
    const Clock::time_point now = Clock::now();
    for (const Uncollected* a : offered_)
        if (a->room->account != account && Holds(a->room->account, nullptr) > held && now - a->since >= grace)
            all -= std::min(all, a->room->in_budget);
    return std::min(config_.account_share - std::min(held, config_.account_share),
                    config_.request_budget - std::min(all, config_.request_budget));
}

void Budget::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void Budget::Restart()
{
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

} // namespace gateway
