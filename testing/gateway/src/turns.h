// Whose call runs next: each account's calls take turns with the other
// accounts' on the workers, and an account runs at most its bound of calls
// at once, polled and blocking together.
#pragma once

#include "gateway/gateway.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gateway {

class Turns {
public:
    explicit Turns(const Config& config) : config_(config) {}

    // Starts the workers (none with Config::polled_at_once); how many.
    size_t Start(const std::function<void(const std::string&)>& log);
    // Ends the waits of blocking calls for their turn.
    void EndWaits();
    // Lets the workers finish the calls running and end; calls queued do not
    // run.
    void Stop();

    // Runs the task on a worker in the account's turn; at once when no
    // worker could be started.
    void Submit(const std::string& account, uint64_t connection, std::function<void()> task);
    // Drops the connection's calls that have not started; how many.
    size_t DropQueued(uint64_t connection);
    // A call on a connection's thread waits for its account's turn, up to the
    // budget's wait; false when none came in time or the gateway stops. On
    // true, EndTurn follows once the call is done.
    bool TakeTurn(const std::string& account);
    void EndTurn(const std::string& account);
    // A call's turn on a connection's thread, ended when it goes.
    struct Turn {
        Turns& turns;
        const std::string& account;
        const bool taken;
        Turn(Turns& t, const std::string& a) : turns(t), account(a), taken(t.TakeTurn(a)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn()
        {
            if (taken)
                turns.EndTurn(account);
        }
    };

private:
    struct Job {
        uint64_t connection = 0;
        std::function<void()> task;
    };

    void WorkLoop();
    bool BelowBound(const std::string& account) const;
    // Under the lock: puts the account in the turns, at their end, or takes
    // it out, as its queue, its running calls and its waiting ones say.
    void Retake(const std::string& account);
    // Under the lock: one call of the account more, or one less, running now.
    void Started(const std::string& account) { ++running_[account]; }
    void Ended(const std::string& account);

    const Config& config_;
    std::mutex mutex_;
    std::condition_variable work_wake_;
    std::condition_variable turn_wake_; // a running call ended, or the gateway stops
    // Polled calls waiting for a worker: a queue for each account, the
    // accounts taking turns.
    std::map<std::string, std::deque<Job>, std::less<>> work_;
    std::deque<std::string> turns_; // accounts with calls waiting, in the order they are served
    std::vector<std::thread> workers_;
    bool waits_end_ = false;
    bool work_stopping_ = false;
    // Calls of each account running now, on the workers and on connections'
    // threads, and blocking calls waiting for their account's turn. An
    // account is in the turns while it has calls queued, is below its bound
    // and has no blocking call waiting.
    std::map<std::string, size_t, std::less<>> running_, waiting_;
};

} // namespace gateway
