/*
 * Keeps the process's call counters, last result, silence switch and server description in one
 * shared record. CountCall runs at the start of a remote call and CountOutcome at its end;
 * FoldBrixCallStats moves the current counts into the totals and counts one connection. The
 * counters are atomics, while the server's host, port and profile name share a mutex.
 * ScopedBrixQuiet adds a silence that holds for its own thread alone.
 */
#include "remote/BrixStats.h"

#include "BrixCall.h"

#include <atomic>
#include <mutex>

namespace {

// One record for the process; every field is updated on its own, so each
// counter is exact whatever the threads do.
struct Counters {
    std::atomic<int32_t> calls{0}, successes{0}, serverErrors{0}, transportErrors{0}, lastResult{0};
    std::atomic<int32_t> totalCalls{0}, totalSuccesses{0}, totalServerErrors{0}, totalTransportErrors{0};
    std::atomic<int32_t> connections{0};
    std::atomic<int64_t> connectTime{0};
    std::atomic<bool> silent{false};
    std::mutex serverMutex;
    QString serverHost;
    int32_t serverPort = 0;
    QString profileName;
};

Counters& Stats()
{
    static Counters counters;
    return counters;
}

} // namespace

namespace remote::detail {

void CountCall()
{
    Stats().calls.fetch_add(1, std::memory_order_relaxed);
}

// A transport error outranks the server's result: rc 5 with result 0 counts as a transport error
// and returns 5, rc 0 with result 54 counts as a server error and returns 54.
int CountOutcome(int rc, int result)
{
    Counters& s = Stats();
    const int last = rc != 0 ? rc : result;
    (rc != 0 ? s.transportErrors : result == 0 ? s.successes : s.serverErrors).fetch_add(1, std::memory_order_relaxed);
    s.lastResult.store(last, std::memory_order_relaxed);
    return last;
}

} // namespace remote::detail

namespace {
thread_local bool t_quiet = false;
} // namespace

// The earlier value is kept so that scopes can nest: leaving an inner one restores true, and only
// the outermost ends the silence.
ScopedBrixQuiet::ScopedBrixQuiet() : m_previous(t_quiet)
{
    t_quiet = true;
}

ScopedBrixQuiet::~ScopedBrixQuiet()
{
    t_quiet = m_previous;
}

bool IsBrixQuietHere()
{
    return t_quiet;
}

bool IsBrixSilent()
{
    return Stats().silent.load();
}

void SetBrixSilent(bool silent)
{
    Stats().silent.store(silent);
}

int GetLastBrixResult()
{
    return Stats().lastResult.load();
}

// The counters are read one after another, so a call in progress can show in calls before it has
// an outcome.
BrixCallStats GetBrixCallStats()
{
    const Counters& s = Stats();
    BrixCallStats r;
    r.calls = s.calls.load();
    r.successes = s.successes.load();
    r.serverErrors = s.serverErrors.load();
    r.transportErrors = s.transportErrors.load();
    r.lastResult = s.lastResult.load();
    r.totalCalls = s.totalCalls.load();
    r.totalSuccesses = s.totalSuccesses.load();
    r.totalServerErrors = s.totalServerErrors.load();
    r.totalTransportErrors = s.totalTransportErrors.load();
    r.connections = s.connections.load();
    r.connectTime = s.connectTime.load();
    // The lock goes through Stats() because s is const and the mutex cannot be locked through it.
    std::lock_guard lock(Stats().serverMutex);
    r.serverHost = s.serverHost;
    r.serverPort = s.serverPort;
    r.profileName = s.profileName;
    return r;
}

// With 5 calls and a total of 20 this leaves 0 and 25. The last result and the connect time stay.
void FoldBrixCallStats()
{
    Counters& s = Stats();
    // Each counter is taken and zeroed in one step: a concurrent call counts
    // before or after the fold, never twice or not at all.
    s.totalCalls += s.calls.exchange(0);
    s.totalSuccesses += s.successes.exchange(0);
    s.totalServerErrors += s.serverErrors.exchange(0);
    s.totalTransportErrors += s.transportErrors.exchange(0);
    ++s.connections;
}

void SetBrixConnectTime(int64_t seconds)
{
    Stats().connectTime.store(seconds);
}

void SetBrixServer(const QString& host, int32_t port, const QString& profileName)
{
    Counters& s = Stats();
    std::lock_guard lock(s.serverMutex);
    s.serverHost = host;
    s.serverPort = port;
    s.profileName = profileName;
}
