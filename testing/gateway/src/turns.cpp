/*
 * Schedules calls so that accounts take turns and none runs more than its bound at once. Submit
 * queues a task under its account, Retake decides whether that account stands in turns_, and
 * WorkLoop serves the front account with one task at a time. Blocking calls stay on their own
 * thread and pass through TakeTurn and EndTurn, but count in the same running_ map as the workers'
 * calls. The queues, the counts and turns_ change together under mutex_, and each change is
 * followed by Retake.
 */
#include "turns.h"

#include "connection.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <system_error>

namespace gateway {

namespace {

size_t CountOf(const std::map<std::string, size_t, std::less<>>& counts, const std::string& account)
{
    auto it = counts.find(account);
    return it == counts.end() ? 0 : it->second;
}

} // namespace

size_t Turns::Start(const std::function<void(const std::string&)>& log)
{
    {
        std::lock_guard lock(mutex_);
        // Cleared before any worker exists: one that found work_stopping_ set and no turns would
        // return at once.
        waits_end_ = work_stopping_ = false;
    }
    for (int i = 0; i < config_.workers && !config_.polled_at_once; ++i) {
        try {
            workers_.emplace_back([this] { WorkLoop(); });
        } catch (const std::system_error& e) {
            // The workers already started are kept, and i is their number. With zero, Submit runs
            // tasks itself.
            if (log)
                log(std::string("polled calls run on ") + std::to_string(i) + " workers: " + e.what());
            break;
        }
    }
    return workers_.size();
}

void Turns::EndWaits()
{
    {
        std::lock_guard lock(mutex_);
        waits_end_ = true;
    }
    turn_wake_.notify_all();
}

void Turns::Stop()
{
    {
        std::lock_guard lock(mutex_);
        work_stopping_ = true;
    }
    work_wake_.notify_all();
    // Joined with the lock released, since a worker needs mutex_ to finish its loop.
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
}

// A bound of 0 means no limit. With a bound of 2, one call running leaves room and two do not.
bool Turns::BelowBound(const std::string& account) const
{
    return config_.account_calls_at_once == 0 || CountOf(running_, account) < config_.account_calls_at_once;
}

// Safe to repeat: an account already in turns_ keeps its place, and none stands there twice. A
// newly due one joins at the end, so A with three tasks and B with one are served A, B, A, A.
void Turns::Retake(const std::string& account)
{
    auto queue = work_.find(account);
    const bool due = queue != work_.end() && !queue->second.empty() && BelowBound(account) &&
                     CountOf(waiting_, account) == 0;
    auto at = std::find(turns_.begin(), turns_.end(), account);
    if (due && at == turns_.end()) {
        turns_.push_back(account);
        work_wake_.notify_one();
    } else if (!due && at != turns_.end()) {
        turns_.erase(at);
    }
}

// Needs an earlier Started for the account, as the running_ entry is used unchecked. All waiters
// are woken because every account's blocking calls share turn_wake_, and a single wake could reach
// the wrong account.
void Turns::Ended(const std::string& account)
{
    if (auto it = running_.find(account); --it->second == 0)
        running_.erase(it);
    // A blocking call of the account waiting goes first: Retake keeps the
    // account out of the turns until it has started.
    if (CountOf(waiting_, account) > 0)
        turn_wake_.notify_all();
    Retake(account);
}

bool Turns::TakeTurn(const std::string& account)
{
    std::unique_lock lock(mutex_);
    // Counted as waiting first, so that Retake takes the account out of the turns and no worker
    // gets the next free place.
    ++waiting_[account];
    Retake(account);
    // Tests wait for this line before they let the account's calls end.
    if (!BelowBound(account) && config_.log)
        config_.log("a call waits for its account's turn");
    // The condition is tested before sleeping, so a free place is taken even with a wait of 0; a
    // negative wait counts as 0.
    const bool turn = turn_wake_.wait_for(lock, std::chrono::milliseconds(std::max(config_.budget_wait_ms, 0)),
                                          [&] { return waits_end_ || BelowBound(account); }) &&
                      !waits_end_;
    if (auto it = waiting_.find(account); --it->second == 0)
        waiting_.erase(it);
    if (turn)
        Started(account);
    // Also needed after a timeout, or the account's queued tasks would stay out of the turns.
    Retake(account);
    return turn;
}

void Turns::EndTurn(const std::string& account)
{
    std::lock_guard lock(mutex_);
    Ended(account);
}

void Turns::Submit(const std::string& account, uint64_t connection, std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (!workers_.empty()) {
            work_[account].push_back({connection, std::move(task)});
            Retake(account);
            return;
        }
    }
    task();
}

size_t Turns::DropQueued(uint64_t connection)
{
    std::vector<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto it = work_.begin(); it != work_.end();) {
            std::deque<Job>& queue = it->second;
            // Stable, so the tasks kept stay in order: with tasks of connections 7, 8, 7, dropping
            // 7 leaves 8 and returns 2.
            auto keep = std::stable_partition(queue.begin(), queue.end(),
                                              [&](const Job& j) { return j.connection != connection; });
            std::move(keep, queue.end(), std::back_inserter(dropped));
            queue.erase(keep, queue.end());
            if (queue.empty()) {
                // Copied because erasing the entry destroys the key that Retake still needs.
                const std::string account = it->first;
                it = work_.erase(it);
                Retake(account);
            } else {
                ++it;
            }
        }
    }
    return dropped.size(); // their inputs and rooms go here, outside the lock
}

void Turns::WorkLoop()
{
    BlockSigpipe();
    std::unique_lock lock(mutex_);
    for (;;) {
        work_wake_.wait(lock, [this] { return work_stopping_ || !turns_.empty(); });
        if (turns_.empty())
            return;
        const std::string account = std::move(turns_.front());
        turns_.pop_front();
        // Unchecked because an account stands in turns_ only while it has a non-empty queue.
        auto queue = work_.find(account);
        std::function<void()> task = std::move(queue->second.front().task);
        queue->second.pop_front();
        if (queue->second.empty())
            work_.erase(queue);
        Started(account);
        Retake(account); // at its bound, the account waits out of the turns
        lock.unlock();
        task();
        task = nullptr; // the call's inputs and room go before the next is taken
        lock.lock();
        Ended(account);
    }
}

} // namespace gateway
