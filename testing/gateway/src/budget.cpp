#include "budget.h"

#include <algorithm>
#include <chrono>

namespace gateway {

Held::~Held()
{
    budget->Release(*this);
}

bool Budget::Grow(Held& room, size_t share, size_t budget, bool wait)
{
    std::unique_lock lock(mutex_);
    const auto fits = [&] {
        auto it = account_held_.find(room.account);
        const size_t account = it == account_held_.end() ? 0 : it->second;
        return (share == 0 || config_.account_share - std::min(account, config_.account_share) >= share) &&
               (budget == 0 || config_.request_budget - std::min(held_, config_.request_budget) >= budget);
    };
    if (share > config_.account_share || budget > config_.request_budget ||
        !wake_.wait_for(lock, std::chrono::milliseconds(wait ? std::max(config_.budget_wait_ms, 0) : 0),
                        [&] { return stopping_ || fits(); }) ||
        stopping_)
        return false;
    account_held_[room.account] += share;
    held_ += budget;
    room.in_share += share;
    room.in_budget += budget;
    return true;
}

bool Budget::Resize(Held& room, size_t bytes)
{
    {
        std::lock_guard lock(mutex_);
        auto it = account_held_.find(room.account);
        const size_t others = (it == account_held_.end() ? 0 : it->second) - room.in_share;
        const size_t others_budget = held_ - room.in_budget;
        if (bytes > config_.account_share || others > config_.account_share - bytes ||
            bytes > config_.request_budget || others_budget > config_.request_budget - bytes)
            return false;
        if (others + bytes > 0)
            account_held_[room.account] = others + bytes;
        else if (it != account_held_.end())
            account_held_.erase(it);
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
    auto it = account_held_.find(account);
    const size_t held = (it == account_held_.end() ? 0 : it->second) - (own ? own->in_share : 0);
    return held >= config_.account_share || held_ - (own ? own->in_budget : 0) >= config_.request_budget;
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
