// Holds a list of the store in the middle of its read, for tests of what
// other calls do meanwhile.
#pragma once

#include "Store.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace gateway_demo {

struct StoreTestSeam {
    static void BeforeRow(Store& store, std::function<void(const PageQuery&)> hook)
    {
        store.before_row_ = std::move(hook);
    }
};

} // namespace gateway_demo

namespace demotest {

// The first list the filter picks stops before its first row until
// released (at the latest when the hold ends). The hook stays with the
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
            state->held = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
    }
    ~ListHold() { Release(); }
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;

    // Whether a list is held (false when none came within a minute: the
    // test's set-up failed).
    bool WaitHeld()
    {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::minutes(1), [&] { return state_->held; });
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
        bool held = false, released = false;
        std::function<bool(const gateway_demo::PageQuery&)> picks;
    };
    std::shared_ptr<State> state_;
};

} // namespace demotest
