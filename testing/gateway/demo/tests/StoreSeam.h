// Holds a list of the store in the middle of its read, and runs work with a
// bound, for tests of what other calls do meanwhile.
#pragma once

#include "Store.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace gateway_demo {

struct StoreTestSeam {
    static void BeforeRow(Store& store, std::function<void(const PageQuery&)> hook)
    {
        store.before_row_ = std::move(hook);
    }

    // Reads waiting for a read-only connection now.
    static size_t WaitingReads(Store& store)
    {
        std::lock_guard lock(store.readers_mutex_);
        return store.waiting_readers_;
    }
};

} // namespace gateway_demo

namespace demotest {

// Every list the filter picks stops before its first row until released
// (at the latest when the hold ends). The hook stays with the
// store, released, so a list still running never reaches a hold gone.
class ListHold {
public:
    ListHold(gateway_demo::Store& store, std::function<bool(const gateway_demo::PageQuery&)> picks)
        : state_(std::make_shared<State>())
    {
        state_->picks = std::move(picks);
        gateway_demo::StoreTestSeam::BeforeRow(store, [state = state_](const gateway_demo::PageQuery& q) {
            std::unique_lock lock(state->mutex);
            if (state->released || !state->picks(q))
                return;
            ++state->held;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
    }
    ~ListHold() { Release(); }
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;

    // Whether so many lists are held (false when they did not come within a
    // minute: the test's set-up failed).
    bool WaitHeld(int lists = 1)
    {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::minutes(1), [&] { return state_->held >= lists; });
    }

    void Release()
    {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int held = 0;
        bool released = false;
        std::function<bool(const gateway_demo::PageQuery&)> picks;
    };
    std::shared_ptr<State> state_;
};

// Runs work on a thread of its own, left to itself: its future does not wait
// for it when it goes. The test goes on without a thread left waiting, so
// work holds what it uses (a store or connection by shared pointer): what
// it waits on is never destroyed under it.
template <class Work>
auto Detached(Work work) -> std::future<decltype(work())>
{
    std::promise<decltype(work())> promise;
    auto result = promise.get_future();
    std::thread([work = std::move(work), promise = std::move(promise)]() mutable {
        try {
            promise.set_value(work());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }).detach();
    return result;
}

// What the work returns, or none when it has not returned within a minute
// (not a speed goal: work waiting for what never comes never returns).
template <class T>
std::optional<T> WithinAMinute(std::future<T> result)
{
    if (result.wait_for(std::chrono::minutes(1)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

} // namespace demotest
