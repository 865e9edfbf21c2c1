#include "gateway/gateway.h"

#include "crypto.h"
#include "wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace gateway {

namespace {

using Clock = std::chrono::steady_clock;
using wire::Bytes;

constexpr size_t kLoginRandomSize = 128;
constexpr int kDefaultShortGreeting = 8;
constexpr uint32_t kDefaultOldVersion = 0x40000;
constexpr uint32_t kFlagRefused = 0x40;
constexpr int kDefaultChallengeSize = 127;
constexpr int kDefaultDelayMs = 200;
// Bounds of what a request may announce, and of what is read at once.
constexpr size_t kMaxNameSize = 256;
constexpr uint32_t kSmallRequest = 64u << 10; // login, sessions, functions with no handler
constexpr size_t kReadChunk = 64u << 10;
constexpr size_t kKeptInputs = 1u << 20;      // last inputs kept per function for the tests
constexpr int kReservedDescriptors = 64;      // left to the process beside its connections

constexpr std::string_view kLoginUserBegin = "LoginUserBegin";
constexpr std::string_view kLoginUserEnd = "LoginUserEnd";
constexpr std::string_view kOpenSession = "OpenSession";
constexpr std::string_view kCloseSession = "CloseSession";
constexpr std::string_view kLogoutUser = "LogoutUser";

bool IsBuiltin(std::string_view name)
{
    return name == kLoginUserBegin || name == kLoginUserEnd || name == kOpenSession || name == kCloseSession ||
           name == kLogoutUser;
}

bool IsConnectionFault(Fault f)
{
    return f <= Fault::SplitWrites;
}

bool IsLoginFault(Fault f)
{
    return f >= Fault::FingerprintMismatch && f <= Fault::WrongChallengeSize;
}

struct PendingFault {
    Fault fault;
    std::string function;
    int param;
};

// The faults taken for one connection, login message or call.
struct Faults {
    std::vector<PendingFault> list;

    const PendingFault* Find(Fault f) const
    {
        auto it = std::find_if(list.begin(), list.end(), [f](const PendingFault& p) { return p.fault == f; });
        return it == list.end() ? nullptr : &*it;
    }
    bool Has(Fault f) const { return Find(f) != nullptr; }
    int Param(Fault f, int fallback) const
    {
        const PendingFault* p = Find(f);
        return p && p->param ? p->param : fallback;
    }
    wire::ResponseFaults Response() const
    {
        return {Has(Fault::WrongPacketLength), Has(Fault::WrongOperation), Has(Fault::WrongOutputType),
                Has(Fault::WrongOutputWidth), Has(Fault::InvalidUtf8)};
    }
    std::chrono::milliseconds Delay() const
    {
        return std::chrono::milliseconds(Has(Fault::DelayedResult) ? Param(Fault::DelayedResult, kDefaultDelayMs) : 0);
    }
};

// Keeps SIGPIPE away from the gateway's threads: a write to a closed
// socket fails instead of ending the process.
void BlockSigpipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Reads and writes on the socket give up after ms (0: never).
void SetTimeout(int fd, int ms)
{
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool SameTypes(const std::vector<Value>& values, const std::vector<Type>& types)
{
    return values.size() == types.size() &&
           std::equal(values.begin(), values.end(), types.begin(),
                      [](const Value& v, Type t) { return WireType(v.type) == WireType(t); });
}

struct Connection {
    uint64_t id = 0;
    int fd = -1; // closed under the gateway's connection lock
    std::string address; // the client's
    crypto::SslPtr ssl;
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<bool> closing{false}; // its end has begun: it no longer counts against the caps
    bool handshaken = false;          // its TLS handshake is done, under the connection lock: it gives
                                      // way to a new connection only while it holds no place
    bool may_hold = false;            // its client certificate may hold a place (a terminal's, or one that
                                      // may log in), under the connection lock
    std::atomic<bool> gave_way{false}; // closed for a new connection: counted, its end not logged
    std::atomic<bool> quiet_end{false}; // ended before its handshake beyond the interval's lines: counted
    // In its handshake, since when it waits for its client's bytes (steady
    // clock ticks; 0: not waiting, the gateway works on what came).
    std::atomic<Clock::rep> waiting_since{0};
    // While no user is logged in, the connection is closed at this time
    // (steady clock ticks; 0: never).
    std::atomic<Clock::rep> login_deadline{0};
    // While a request's body comes in or an answer goes out, the connection
    // is closed at this time for the reason given (0: no such deadline).
    std::atomic<Clock::rep> transfer_deadline{0};
    std::atomic<const char*> transfer_late{""};
    int write_timeout_ms = 0; // what a write may take (0: no limit)
    // Login fingerprints of its users and their accounts, under the
    // gateway's connection lock; empty until a login and after the last
    // logout.
    std::vector<std::string> logins;
    std::vector<std::string> accounts;
    bool dropped = false;
    bool split_writes = false; // Fault::SplitWrites

    const crypto::Identity* identity = nullptr;
    std::string terminal_fingerprint;
    Bytes challenge; // of the login in progress, empty when none
    bool polling = false;

    struct User {
        std::string fingerprint;
        std::string account;
        std::vector<uint32_t> sessions;
    };
    std::map<uint32_t, User> users;

    struct Polled {
        std::future<std::pair<Bytes, std::shared_ptr<void>>> response; // and its room in the budget
        Clock::time_point ready_at;
        uint32_t session = 0;
    };
    std::map<uint32_t, Polled> polled;

    bool Read(void* buf, size_t n)
    {
        auto* p = static_cast<uint8_t*>(buf);
        for (size_t got = 0; got < n;) {
            const int r = SSL_read(ssl.get(), p + got, static_cast<int>(std::min<size_t>(n - got, 1 << 30)));
            if (r <= 0)
                return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    // Bytes the client does not take within the write time close the connection.
    bool Write(std::span<const uint8_t> bytes)
    {
        if (bytes.empty())
            return true;
        const Clock::rep before = transfer_deadline;
        const char* before_late = transfer_late;
        if (write_timeout_ms > 0) {
            transfer_late = "its answer not taken in time";
            transfer_deadline = (Clock::now() + std::chrono::milliseconds(write_timeout_ms)).time_since_epoch().count();
        }
        const bool written = SSL_write(ssl.get(), bytes.data(), static_cast<int>(bytes.size())) > 0;
        transfer_late = before_late;
        transfer_deadline = before;
        return written;
    }
    // Reads and drops whatever comes until the client closes or the gateway
    // stops: a server gone silent.
    void Silent()
    {
        uint8_t sink[256];
        while (ssl ? SSL_read(ssl.get(), sink, sizeof sink) > 0 : recv(fd, sink, sizeof sink, 0) > 0) {
        }
        dropped = true;
    }
    // A context value not in use on this connection.
    uint32_t NewContext() const
    {
        for (;;) {
            const Bytes r = crypto::Random(4);
            const uint32_t v = r.size() == 4 ? static_cast<uint32_t>(wire::GetBE(r.data(), 4)) : 0;
            bool used = v == 0 || users.count(v);
            for (const auto& [u, user] : users)
                used = used || std::find(user.sessions.begin(), user.sessions.end(), v) != user.sessions.end();
            if (!used)
                return v;
        }
    }
};

// The bytes of a call's answer as it goes out (faults aside).
size_t AnswerSize(const Reply& r)
{
    size_t size = wire::kHeaderSize + wire::kResultBlockSize;
    if (r.result == kOk)
        for (const Value& v : r.outputs)
            size += wire::kBlockHeaderSize + v.bytes.size();
    return size;
}

// An answer built on the connection's thread: result, contexts and outputs.
struct Answer {
    uint32_t result = kOk;
    uint32_t user = 0;
    uint32_t session = 0;
    std::vector<Value> outputs;
};

} // namespace

struct Gateway::Impl {
    Config config;
    crypto::Identity main, other;
    std::map<std::string, crypto::KeyPtr> operators; // by fingerprint
    std::set<std::string, std::less<>> terminals;     // fingerprints of Config::terminal_certs
    int listen_fd = -1;
    int port = 0;
    std::thread acceptor;
    std::thread reaper; // closes connections whose login is overdue
    std::atomic<bool> stopping{false};
    std::mutex reaper_mutex;
    std::condition_variable reaper_wake;

    std::mutex conn_mutex;
    std::list<std::unique_ptr<Connection>> connections;
    // Under the connection lock: picks the connection that gives way, and
    // counts those that did and those closed at the caps since the last
    // summary.
    std::minstd_rand pick{std::random_device{}()};
    int caps_gave_way = 0, caps_refused = 0;
    // Connections ended before their handshake in this interval: logged
    // each, and beyond the interval's lines counted.
    int unfinished_logged = 0, unfinished_counted = 0;
    Clock::time_point counted_since = Clock::now();

    mutable std::mutex mutex; // handlers, signatures, faults, counters
    std::map<std::string, Handler, std::less<>> handlers;
    std::map<std::string, Signature, std::less<>> signatures;
    std::vector<PendingFault> faults;
    struct Seen {
        int calls = 0;
        std::vector<Value> last_inputs;
    };
    std::map<std::string, Seen, std::less<>> seen;

    std::atomic<int> accepted{0}, users{0}, sessions{0};

    // Polled calls waiting for a worker: a queue for each account, the
    // accounts taking turns.
    struct Job {
        uint64_t connection = 0;
        std::function<void()> task;
    };
    std::mutex work_mutex;
    std::condition_variable work_wake;
    std::map<std::string, std::deque<Job>, std::less<>> work;
    std::deque<std::string> turns; // accounts with calls waiting, in the order they are served
    std::vector<std::thread> workers;
    bool work_stopping = false;
    // Calls of each account running now, on the workers and on connections'
    // threads, and blocking calls waiting for their account's turn. An
    // account is in the turns while it has calls queued, is below its bound
    // and has no blocking call waiting.
    std::map<std::string, size_t, std::less<>> running, waiting;
    std::condition_variable turn_wake; // a running call ended

    // Bytes held at once, in all and by each account.
    std::mutex budget_mutex;
    std::condition_variable budget_wake;
    size_t budget_held = 0;
    std::map<std::string, size_t, std::less<>> account_held;

    // What one request or answer holds of the budget and of its account's
    // share; given back when it goes.
    struct Held {
        Impl* impl = nullptr;
        std::string account;
        size_t in_share = 0, in_budget = 0;
        Held(Impl* i, std::string a) : impl(i), account(std::move(a)) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() { impl->Release(*this); }
    };
    using Room = std::shared_ptr<Held>;

    void Log(const std::string& line) const
    {
        if (config.log)
            config.log(line);
    }

    template <class Pred>
    Faults Take(Pred pred)
    {
        std::lock_guard lock(mutex);
        Faults taken;
        for (auto it = faults.begin(); it != faults.end();) {
            if (pred(*it)) {
                taken.list.push_back(*it);
                it = faults.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }

    Faults TakeCallFaults(const std::string& name)
    {
        return Take([&](const PendingFault& p) {
            return !IsConnectionFault(p.fault) && !IsLoginFault(p.fault) &&
                   (p.function.empty() ? !IsBuiltin(name) : p.function == name);
        });
    }

    Faults TakeLoginFaults(std::initializer_list<Fault> kinds)
    {
        return Take([&](const PendingFault& p) { return std::find(kinds.begin(), kinds.end(), p.fault) != kinds.end(); });
    }

    // Kept only for the login, sessions and functions with a handler, and
    // the inputs only while they are small: a client cannot grow it.
    void CountCall(const std::string& name, const std::vector<Value>& inputs)
    {
        std::lock_guard lock(mutex);
        if (!IsBuiltin(name) && !handlers.count(name))
            return;
        Seen& s = seen[name];
        ++s.calls;
        size_t size = 0;
        for (const Value& v : inputs)
            size += v.bytes.size();
        s.last_inputs = size <= kKeptInputs ? inputs : std::vector<Value>{};
    }

    // The largest request the function may announce.
    uint32_t RequestBound(const std::string& name) const
    {
        if (IsBuiltin(name))
            return std::min(kSmallRequest, config.max_packet);
        std::lock_guard lock(mutex);
        if (!handlers.count(name))
            return std::min(kSmallRequest, config.max_packet);
        // Inputs of fixed widths only: the small bound, which leaves room for
        // inputs off the signature (refused as such once read).
        auto it = signatures.find(name);
        const bool fixed = it != signatures.end() &&
                           std::all_of(it->second.inputs.begin(), it->second.inputs.end(),
                                       [](Type t) { return wire::Width(WireType(t)) != 0; });
        return fixed ? std::min(kSmallRequest, config.max_packet) : config.max_packet;
    }

    // Ends the connection from outside its thread, under the connection lock:
    // its reads and writes fail and its thread closes it. No line when why
    // is empty.
    void Close(Connection& c, const std::string& why)
    {
        if (c.done || c.closing || c.fd < 0)
            return;
        c.login_deadline = 0;
        c.closing = true;
        shutdown(c.fd, SHUT_RDWR);
        if (!why.empty())
            Log("connection " + std::to_string(c.id) + ": " + why);
    }

    // Logs the connections that gave way and those closed at the caps since
    // the last summary, once its interval is over (at once when forced).
    // Under the connection lock.
    void SummariseCaps(bool force)
    {
        const auto now = Clock::now();
        if (!force && now - counted_since < std::chrono::milliseconds(config.caps_log_interval_ms))
            return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - counted_since).count();
        if (caps_gave_way || caps_refused)
            Log("connections at the caps in the last " + std::to_string(ms) + " ms: " +
                std::to_string(caps_gave_way) + " in their handshake or holding no place gave way to new ones, " +
                std::to_string(caps_refused) + " new ones closed");
        if (unfinished_counted)
            Log("connections ended before their handshake in the last " + std::to_string(ms) + " ms: " +
                std::to_string(unfinished_counted) + " more than the " + std::to_string(unfinished_logged) +
                " logged");
        caps_gave_way = caps_refused = unfinished_logged = unfinished_counted = 0;
        counted_since = now;
    }

    // Whether a connection that ended before its handshake gets its lines,
    // or only a count in the interval's summary (then its end is not logged
    // either).
    bool LogUnfinished(Connection& c)
    {
        if (config.caps_log_interval_ms <= 0)
            return true;
        std::lock_guard lock(conn_mutex);
        SummariseCaps(false);
        if (unfinished_logged < config.handshake_lines_per_interval) {
            ++unfinished_logged;
            return true;
        }
        ++unfinished_counted;
        c.quiet_end = true;
        return false;
    }

    // Room for one more connection from the address, within the caps and
    // the descriptors the process may still open; when they are full, a
    // connection (from the address, when its cap is the full one) gives
    // way: one past its handshake that holds no place, else one still in
    // its TLS handshake, picked at random among those stalled waiting for
    // their client's bytes, else among the others. One that holds a place
    // never does: a user typing the PIN of a token is not cut off. Under
    // the connection lock.
    bool Admit(const std::string& address)
    {
        rlimit files{};
        int cap = config.max_connections;
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
            cap = static_cast<int>(std::min<rlim_t>(static_cast<rlim_t>(cap),
                                                    files.rlim_cur > kReservedDescriptors
                                                        ? files.rlim_cur - kReservedDescriptors
                                                        : 1));
        int open = 0, from = 0;
        // Past their handshake holding no place, and in their handshake.
        std::vector<Connection*> pending[2], pending_here[2];
        // Places held by connections with no login, by client certificate.
        std::map<std::string, int, std::less<>> waiting;
        for (const auto& c : connections) {
            if (c->done || c->closing)
                continue;
            const bool here = c->address == address;
            ++open;
            from += here;
            int kind = -1;
            if (!c->handshaken)
                kind = 1;
            else if (c->logins.empty() &&
                     (!c->may_hold || waiting[c->terminal_fingerprint]++ >= config.max_waiting_per_certificate))
                kind = 0;
            if (kind >= 0) {
                pending[kind].push_back(c.get());
                if (here)
                    pending_here[kind].push_back(c.get());
            }
        }
        const bool address_full = from >= config.max_connections_per_address;
        if (!address_full && open < cap)
            return true;
        auto* pick_from = address_full ? pending_here : pending;
        const bool each = config.caps_log_interval_ms <= 0;
        if (pick_from[0].empty() && pick_from[1].empty()) {
            if (each)
                Log("connection from " + address + " refused: too many connections");
            else
                ++caps_refused;
            return false;
        }
        // The first of three picked at random: those first in line go
        // soon, while a young one is seldom cut.
        const auto first_of_three = [this](size_t n) {
            std::uniform_int_distribution<size_t> any(0, n - 1);
            return static_cast<long>(std::min({any(pick), any(pick), any(pick)}));
        };
        Connection* gives_way = nullptr;
        if (!pick_from[0].empty()) {
            gives_way = pick_from[0][static_cast<size_t>(first_of_three(pick_from[0].size()))];
        } else {
            // In line by how long they have waited for their client: a
            // client's handshake, whose bytes keep coming, stays young,
            // while those that stall go soon, whatever bytes they sent
            // first. One whose bytes wait to be read is not stalled.
            std::vector<std::pair<Clock::rep, Connection*>> stalled, coming;
            for (Connection* c : pick_from[1]) {
                const Clock::rep since = c->waiting_since;
                (since ? stalled : coming).emplace_back(since, c);
            }
            std::stable_sort(stalled.begin(), stalled.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            while (!gives_way) {
                auto& candidates = stalled.empty() ? coming : stalled;
                const auto at = candidates.begin() + first_of_three(candidates.size());
                uint8_t first = 0;
                if (&candidates == &coming || recv(at->second->fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) != 1) {
                    gives_way = at->second;
                } else {
                    coming.push_back(*at);
                    candidates.erase(at);
                }
            }
        }
        gives_way->gave_way = !each;
        caps_gave_way += !each;
        Close(*gives_way, each ? (gives_way->handshaken ? "holding no place: gives way to a new connection"
                                                        : "in its handshake: gives way to a new connection")
                               : "");
        return true;
    }

    // The account a call on the user context is charged to: the login's,
    // and before a login the client's address.
    static std::string AccountOf(const Connection& c, uint32_t user)
    {
        auto it = c.users.find(user);
        return it != c.users.end() ? it->second.account : "address " + c.address;
    }

    // Adds share bytes to what the room holds of its account's share and
    // budget bytes of the budget, waiting for room up to the budget's wait;
    // false when none frees in time.
    bool Grow(Held& room, size_t share, size_t budget)
    {
        std::unique_lock lock(budget_mutex);
        const auto fits = [&] {
            auto it = account_held.find(room.account);
            const size_t account = it == account_held.end() ? 0 : it->second;
            return (share == 0 || config.account_share - std::min(account, config.account_share) >= share) &&
                   (budget == 0 || config.request_budget - std::min(budget_held, config.request_budget) >= budget);
        };
        if (share > config.account_share || budget > config.request_budget ||
            !budget_wake.wait_for(lock, std::chrono::milliseconds(std::max(config.budget_wait_ms, 0)),
                                  [&] { return stopping || fits(); }) ||
            stopping)
            return false;
        account_held[room.account] += share;
        budget_held += budget;
        room.in_share += share;
        room.in_budget += budget;
        return true;
    }
    // Makes the room hold bytes of its account's share and of the budget in
    // place of what it held, at once, when they fit beside what the others
    // hold; false, and nothing changed, when they do not.
    bool Resize(Held& room, size_t bytes)
    {
        {
            std::lock_guard lock(budget_mutex);
            auto it = account_held.find(room.account);
            const size_t others = (it == account_held.end() ? 0 : it->second) - room.in_share;
            const size_t others_budget = budget_held - room.in_budget;
            if (bytes > config.account_share || others > config.account_share - bytes ||
                bytes > config.request_budget || others_budget > config.request_budget - bytes)
                return false;
            if (others + bytes > 0)
                account_held[room.account] = others + bytes;
            else if (it != account_held.end())
                account_held.erase(it);
            budget_held = others_budget + bytes;
            room.in_share = room.in_budget = bytes;
        }
        budget_wake.notify_all();
        return true;
    }
    void Release(Held& room)
    {
        {
            std::lock_guard lock(budget_mutex);
            budget_held -= room.in_budget;
            auto it = account_held.find(room.account);
            if (it != account_held.end() && (it->second -= room.in_share) == 0)
                account_held.erase(it);
        }
        budget_wake.notify_all();
    }
    // Whether what is held, beyond what own holds, fills the account's
    // share or the budget.
    bool Full(const std::string& account, const Held* own)
    {
        std::lock_guard lock(budget_mutex);
        auto it = account_held.find(account);
        const size_t held = (it == account_held.end() ? 0 : it->second) - (own ? own->in_share : 0);
        return held >= config.account_share || budget_held - (own ? own->in_budget : 0) >= config.request_budget;
    }

    static size_t CountOf(const std::map<std::string, size_t, std::less<>>& counts, const std::string& account)
    {
        auto it = counts.find(account);
        return it == counts.end() ? 0 : it->second;
    }
    bool BelowBound(const std::string& account) const
    {
        return config.account_calls_at_once == 0 || CountOf(running, account) < config.account_calls_at_once;
    }
    // Under the work lock: puts the account in the turns, at their end, or
    // takes it out, as its queue, its running calls and its waiting ones say.
    void Retake(const std::string& account)
    {
        auto queue = work.find(account);
        const bool due = queue != work.end() && !queue->second.empty() && BelowBound(account) &&
                         CountOf(waiting, account) == 0;
        auto at = std::find(turns.begin(), turns.end(), account);
        if (due && at == turns.end()) {
            turns.push_back(account);
            work_wake.notify_one();
        } else if (!due && at != turns.end()) {
            turns.erase(at);
        }
    }
    // Under the work lock: one call of the account more, or one less,
    // running now.
    void Started(const std::string& account) { ++running[account]; }
    void Ended(const std::string& account)
    {
        if (auto it = running.find(account); --it->second == 0)
            running.erase(it);
        if (CountOf(waiting, account) > 0)
            turn_wake.notify_all(); // a blocking call of the account goes first
        else
            Retake(account);
    }
    // A call on a connection's thread waits for its account's turn, up to the
    // budget's wait; false when none came in time.
    bool TakeTurn(const std::string& account)
    {
        std::unique_lock lock(work_mutex);
        ++waiting[account];
        Retake(account);
        if (!BelowBound(account))
            Log("a call waits for its account's turn");
        const bool turn =
            turn_wake.wait_for(lock, std::chrono::milliseconds(std::max(config.budget_wait_ms, 0)),
                               [&] { return stopping || BelowBound(account); }) &&
            !stopping;
        if (auto it = waiting.find(account); --it->second == 0)
            waiting.erase(it);
        if (turn)
            Started(account);
        Retake(account);
        return turn;
    }
    void EndTurn(const std::string& account)
    {
        std::lock_guard lock(work_mutex);
        Ended(account);
    }

    // Runs the task on a worker in the account's turn; at once when no
    // worker could be started.
    void Submit(const std::string& account, uint64_t connection, std::function<void()> task)
    {
        {
            std::lock_guard lock(work_mutex);
            if (!workers.empty()) {
                work[account].push_back({connection, std::move(task)});
                Retake(account);
                return;
            }
        }
        task();
    }
    // Drops the connection's calls that have not started; how many.
    size_t DropQueued(uint64_t connection)
    {
        std::vector<Job> dropped;
        {
            std::lock_guard lock(work_mutex);
            for (auto it = work.begin(); it != work.end();) {
                std::deque<Job>& queue = it->second;
                auto keep = std::stable_partition(queue.begin(), queue.end(),
                                                  [&](const Job& j) { return j.connection != connection; });
                std::move(keep, queue.end(), std::back_inserter(dropped));
                queue.erase(keep, queue.end());
                if (queue.empty()) {
                    const std::string account = it->first;
                    it = work.erase(it);
                    Retake(account);
                } else {
                    ++it;
                }
            }
        }
        return dropped.size(); // their inputs and rooms go here, outside the lock
    }
    void WorkLoop();

    bool ReadRequest(Connection& c, const wire::Header& h, std::string* name, Bytes* body, Room* room);

    // The time ms from now (0: never, when ms is not positive).
    static Clock::rep Deadline(int ms)
    {
        return ms > 0 ? (Clock::now() + std::chrono::milliseconds(ms)).time_since_epoch().count() : 0;
    }
    void ReapLoop();
    void AcceptLoop();
    void Serve(Connection& c);
    bool Greet(Connection& c);
    bool HandleRequest(Connection& c, const wire::Header& h);
    bool HandlePing(Connection& c, const wire::Ping& ping);
    Answer RunBuiltin(Connection& c, const wire::Header& h, const std::string& name, const std::vector<Value>& inputs,
                      bool typed);
    Answer LoginUserEnd(Connection& c, const std::vector<Value>& inputs);
    // The key that logs in under the login fingerprint (an operator
    // certificate's, or one issued since the start, then kept in issued);
    // null when none does.
    EVP_PKEY* LoginKey(const std::string& fingerprint, crypto::KeyPtr* issued) const;
    // Whether a client certificate holds a place on a connection with no
    // login: a terminal's, or one that may log in now.
    bool MayHoldPlace(const std::string& fingerprint) const;
    // The socket's read callback during a handshake: keeps when its
    // connection began to wait for its client's bytes.
    static long NoteWaiting(BIO* bio, int oper, const char*, size_t, int, long, int ret, size_t* processed)
    {
        auto& c = *reinterpret_cast<Connection*>(BIO_get_callback_arg(bio));
        if (oper == BIO_CB_READ) {
            Clock::rep none = 0;
            c.waiting_since.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        } else if (oper == (BIO_CB_READ | BIO_CB_RETURN) && ret > 0 && processed && *processed > 0) {
            c.waiting_since = 0;
        }
        return ret;
    }
    uint32_t CheckUser(const Connection& c, uint32_t user) const;
    Reply Dispatch(const Call& call, bool typed);
    void EndConnection(Connection& c);
};

void Gateway::Impl::AcceptLoop()
{
    BlockSigpipe();
    while (!stopping) {
        sockaddr_storage peer{};
        socklen_t peer_len = sizeof peer;
        const int fd = accept4(listen_fd, reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping || errno == EBADF || errno == EINVAL)
                break;
            if (errno != EINTR && errno != ECONNABORTED) // out of descriptors or memory: try again soon
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The acknowledgement and the response go out as two small writes;
        // without this the second waits for the client's delayed ACK.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(conn_mutex);
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        char host[INET6_ADDRSTRLEN] = "?";
        if (peer.ss_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, host, sizeof host);
        else if (peer.ss_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, host, sizeof host);
        if (!Admit(host)) {
            // Closed at once, so the listening socket goes on answering.
            close(fd);
            continue;
        }
        SetTimeout(fd, config.handshake_timeout_ms);
        auto c = std::make_unique<Connection>();
        // The handshake ends by then, however slowly its bytes come.
        c->login_deadline = Deadline(config.handshake_timeout_ms);
        c->waiting_since = Clock::now().time_since_epoch().count();
        c->id = static_cast<uint64_t>(++accepted);
        c->fd = fd;
        c->write_timeout_ms = config.answer_timeout_ms;
        c->address = host;
        Connection* raw = c.get();
        connections.push_back(std::move(c));
        try {
            raw->thread = std::thread([this, raw] { Serve(*raw); });
        } catch (const std::system_error& e) {
            // Out of threads: this connection ends, the gateway goes on.
            connections.pop_back();
            close(fd);
            Log(std::string("connection from ") + host + " refused: " + e.what());
        }
    }
}

// A connection that has not finished its handshake, or has no user logged
// in, by its deadline is shut down: its thread's read fails and the
// connection ends, however slowly its bytes come. So is one whose request
// body or answer is late.
void Gateway::Impl::ReapLoop()
{
    const int timeouts[] = {config.handshake_timeout_ms, config.login_timeout_ms, config.caps_log_interval_ms,
                            config.body_timeout_ms, config.answer_timeout_ms};
    int shortest = *std::max_element(std::begin(timeouts), std::end(timeouts));
    for (const int ms : timeouts)
        shortest = ms > 0 ? std::min(shortest, ms) : shortest;
    const auto period = std::chrono::milliseconds(std::clamp(shortest / 4, 10, 1000));
    std::unique_lock wait(reaper_mutex);
    while (!stopping) {
        reaper_wake.wait_for(wait, period);
        const Clock::rep now = Clock::now().time_since_epoch().count();
        std::lock_guard lock(conn_mutex);
        for (const auto& c : connections) {
            const Clock::rep deadline = c->login_deadline;
            if (deadline != 0 && now >= deadline)
                Close(*c, "no login in time");
            const Clock::rep transfer = c->transfer_deadline;
            if (transfer != 0 && now >= transfer)
                Close(*c, c->transfer_late.load());
        }
        if (config.caps_log_interval_ms > 0)
            SummariseCaps(false);
    }
}

void Gateway::Impl::WorkLoop()
{
    BlockSigpipe();
    std::unique_lock lock(work_mutex);
    for (;;) {
        work_wake.wait(lock, [this] { return work_stopping || !turns.empty(); });
        if (turns.empty())
            return;
        const std::string account = std::move(turns.front());
        turns.pop_front();
        auto queue = work.find(account);
        std::function<void()> task = std::move(queue->second.front().task);
        queue->second.pop_front();
        if (queue->second.empty())
            work.erase(queue);
        Started(account);
        Retake(account); // at its bound, the account waits out of the turns
        lock.unlock();
        task();
        task = nullptr; // the call's inputs and room go before the next is taken
        lock.lock();
        Ended(account);
    }
}

void Gateway::Impl::Serve(Connection& c)
{
    BlockSigpipe();
    if (Greet(c)) {
        for (uint8_t code = 0; c.Read(&code, 1);) {
            uint8_t rest[wire::kHeaderSize];
            rest[0] = code;
            bool go_on = false;
            if (code == wire::kPingCode && c.Read(rest + 1, wire::kPingSize - 1))
                go_on = HandlePing(c, wire::ParsePing(rest));
            else if (code == wire::kRequestCode && c.Read(rest + 1, wire::kHeaderSize - 1))
                go_on = HandleRequest(c, wire::ParseHeader(rest));
            else if (code != wire::kPingCode && code != wire::kRequestCode)
                Log("connection " + std::to_string(c.id) + ": unknown message code " + std::to_string(code));
            if (!go_on)
                break;
        }
    }
    EndConnection(c);
}

bool Gateway::Impl::Greet(Connection& c)
{
    const Faults f = Take([](const PendingFault& p) { return IsConnectionFault(p.fault); });
    c.identity = f.Has(Fault::OtherCertificate) && other.ctx ? &other : &main;
    const std::string who = "connection " + std::to_string(c.id);
    if (f.Has(Fault::SilentAccept)) {
        Log(who + ": silent");
        c.Silent();
        return false;
    }
    if (f.Has(Fault::SplitWrites)) {
        const int zero = 0;
        setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &zero, sizeof zero);
        c.split_writes = true;
    }
    c.ssl.reset(SSL_new(c.identity->ctx.get()));
    BIO* socket_bio = nullptr;
    if (c.ssl && SSL_set_fd(c.ssl.get(), c.fd)) {
        // Tells when the handshake waits for its client's bytes.
        socket_bio = SSL_get_rbio(c.ssl.get());
        BIO_set_callback_arg(socket_bio, reinterpret_cast<char*>(&c));
        BIO_set_callback_ex(socket_bio, &Impl::NoteWaiting);
    }
    bool handshaken = socket_bio && SSL_accept(c.ssl.get()) == 1;
    if (socket_bio)
        BIO_set_callback_ex(socket_bio, nullptr);
    if (handshaken) {
        if (X509* peer = SSL_get0_peer_certificate(c.ssl.get()))
            c.terminal_fingerprint = crypto::Fingerprint(peer);
        const bool may_hold = MayHoldPlace(c.terminal_fingerprint);
        std::lock_guard lock(conn_mutex); // unless it has given way meanwhile
        handshaken = c.handshaken = !c.closing;
        c.may_hold = may_hold;
    }
    if (!handshaken) {
        // A client that closes before sending a byte (a port probe) is no failure.
        const bool unheard = c.ssl && BIO_number_read(SSL_get_rbio(c.ssl.get())) == 0;
        const std::string error = crypto::LastError();
        if (!c.gave_way && LogUnfinished(c))
            Log(who + (unheard ? ": closed before its handshake" : ": TLS handshake failed: " + error));
        c.dropped = true;
        return false;
    }
    SetTimeout(c.fd, config.idle_timeout_ms);
    c.login_deadline = Deadline(config.login_timeout_ms);
    Log(who + ": accepted");
    if (f.Has(Fault::NoGreeting)) {
        Log(who + ": no greeting");
        c.Silent();
        return false;
    }

    uint32_t version = config.version, flags = config.flags;
    if (f.Has(Fault::OldVersion))
        version = static_cast<uint32_t>(f.Param(Fault::OldVersion, kDefaultOldVersion));
    if (f.Has(Fault::ServerFlag40))
        flags |= kFlagRefused;
    Bytes greeting = wire::Greeting(version, flags, config.third_word);
    if (f.Has(Fault::ShortGreeting)) {
        const int n = f.Param(Fault::ShortGreeting, kDefaultShortGreeting);
        greeting.resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(wire::kGreetingSize) - 1)));
        c.Write(greeting);
        c.dropped = true;
        return false;
    }
    return c.Write(greeting);
}

bool Gateway::Impl::HandleRequest(Connection& c, const wire::Header& h)
{
    const std::string who = "connection " + std::to_string(c.id);
    std::string name;
    std::vector<Value> inputs;
    bool typed = false;
    Room room; // of the request's bytes, until its handler is done
    {
        Bytes body;
        if (!ReadRequest(c, h, &name, &body, &room))
            return false;
        if (body.empty()) // refused as busy, the connection goes on
            return true;
        std::vector<wire::Block> blocks;
        if (!wire::ParseBody(h, body, &name, &blocks)) {
            Log(who + ": malformed request refused");
            return c.Write(wire::Ack(0, kPacketFormat));
        }
        Bytes().swap(body);
        typed = wire::DecodeInputs(blocks, &inputs);
    }
    const bool versions_known = h.prog_ver == 1 && h.func_ver == 1;
    uint32_t refused = 0;
    if (!IsBuiltin(name)) {
        refused = CheckUser(c, h.user);
        if (!refused) {
            const Connection::User& user = c.users.at(h.user);
            if (h.session == 0)
                refused = kNoSession;
            else if (std::find(user.sessions.begin(), user.sessions.end(), h.session) == user.sessions.end())
                refused = kInvalidSession;
        }
        if (!refused && !versions_known)
            refused = kUnknownFunction;
    }
    if (refused) // nothing of it is kept
        std::vector<Value>().swap(inputs);
    else
        CountCall(name, inputs);
    const Faults f = TakeCallFaults(name);
    if (f.Has(Fault::DropMidRequest)) {
        Log(who + ": " + name + " dropped");
        c.dropped = true;
        return false;
    }
    if (c.polling && !IsBuiltin(name) && c.polled.count(h.operation)) {
        Log(who + ": operation " + std::to_string(h.operation) + " is already pending");
        return c.Write(wire::Ack(0, kPacketFormat));
    }
    if (c.polling && !IsBuiltin(name) && c.polled.size() >= config.max_polled) {
        Log(who + ": " + std::to_string(config.max_polled) + " answers not collected, " + name + " refused");
        return c.Write(wire::Ack(0, kBusy));
    }
    const std::string account = AccountOf(c, h.user);
    if (!IsBuiltin(name) && Full(account, room.get())) {
        Log(who + ": answers held fill the budget or the account's share, " + name + " refused");
        return c.Write(wire::Ack(0, kBusy));
    }
    // Without polling, a delay or split writes the acknowledgement and the
    // response leave in one write, as a busy server's would.
    const auto delay = f.Delay();
    Bytes ack = wire::Ack(wire::kAckCode, kOk);
    const bool ack_with_response =
        !c.polling && delay.count() == 0 && !c.split_writes && !f.Has(Fault::NoAnswer);
    // A polled call is acknowledged once it is queued: the client that has
    // its acknowledgement knows it waits its turn.
    const bool ack_when_queued = c.polling && !IsBuiltin(name) && !f.Has(Fault::NoAnswer);
    if (!ack_with_response && !ack_when_queued && !c.Write(ack))
        return false;
    if (f.Has(Fault::NoAnswer)) {
        Log(who + ": " + name + " never answered");
        c.Silent();
        return false;
    }
    const auto answer = [&](Bytes response) {
        if (!ack_with_response)
            return c.Write(response);
        ack.insert(ack.end(), response.begin(), response.end());
        return c.Write(ack);
    };

    if (IsBuiltin(name)) {
        Answer a = versions_known ? RunBuiltin(c, h, name, inputs, typed) : Answer{kUnknownFunction, h.user, h.session, {}};
        Log(who + ": " + name + " op " + std::to_string(h.operation) + " result " + std::to_string(a.result));
        std::this_thread::sleep_for(delay);
        return answer(wire::Response(h, a.user, a.session, a.result, a.outputs, f.Response()));
    }

    Call call;
    call.name = name;
    call.inputs = std::move(inputs);
    call.operation = h.operation;
    call.user_context = h.user;
    call.session_context = h.session;
    call.terminal_fingerprint = c.terminal_fingerprint;
    call.connection = c.id;
    if (!refused)
        call.operator_fingerprint = c.users.at(h.user).fingerprint;
    // The call starts only while its account has room beside what the call
    // holds itself. Its answer, once made and before it is encoded, takes
    // the place of the request's room in the account's share and the budget
    // (held until it is sent) when it fits beside what the others hold;
    // otherwise it is not kept and the call is answered busy, its result
    // alone. A call whose account's turn did not come in time is answered
    // busy too.
    auto respond = [this, call = std::move(call), refused, typed, h, rf = f.Response(), who, room,
                    account](bool turn) mutable {
        const bool starts = turn && !Full(account, room.get());
        Reply r = !starts ? Reply{kBusy, {}} : refused ? Reply{refused, {}} : Dispatch(call, typed);
        std::vector<Value>().swap(call.inputs);
        Room held = room ? std::move(room) : std::make_shared<Held>(this, account);
        if (const size_t size = AnswerSize(r); starts && !Resize(*held, size)) {
            held.reset();
            Log(who + ": " + call.name + " op " + std::to_string(h.operation) + ": its answer of " +
                std::to_string(size) + " bytes would pass the budget or the account's share: busy");
            r = {kBusy, {}};
        } else if (!starts) {
            held.reset();
            Log(who + (turn ? ": answers held fill the budget or the account's share, "
                            : ": its account's calls at once did not give it a turn in time, ") +
                call.name + " not started");
        }
        Log(who + ": " + call.name + " op " + std::to_string(h.operation) + " result " + std::to_string(r.result));
        Bytes bytes = wire::Response(h, h.user, h.session, r.result, r.outputs, rf);
        return std::pair<Bytes, std::shared_ptr<void>>{std::move(bytes), std::move(held)};
    };
    room.reset(); // the call holds it
    // On the connection's thread the call waits for its account's turn; on
    // a worker it has it.
    const auto in_turn = [this, &account](auto& run) {
        struct Turn {
            Impl& impl;
            const std::string& account;
            const bool taken = impl.TakeTurn(account);
            ~Turn()
            {
                if (taken)
                    impl.EndTurn(account);
            }
        } turn{*this, account};
        return run(turn.taken);
    };
    if (!c.polling) {
        auto [response, answer_room] = in_turn(respond);
        std::this_thread::sleep_for(delay);
        return answer(std::move(response));
    }
    auto done = std::make_shared<std::promise<std::pair<Bytes, std::shared_ptr<void>>>>();
    auto response = done->get_future();
    auto task = [done, respond = std::move(respond)](bool turn) mutable {
        try {
            done->set_value(respond(turn));
        } catch (...) {
            done->set_exception(std::current_exception());
        }
        return 0;
    };
    if (config.polled_at_once)
        in_turn(task);
    else
        Submit(account, c.id, [task = std::move(task)]() mutable { task(true); });
    c.polled[h.operation] = {std::move(response), Clock::now() + delay, h.session};
    return c.Write(ack);
}

// The function block first, then the rest of the body as it comes: memory
// follows the bytes received, never the length announced, and a length
// beyond the function's bound is refused before its body is read. A request
// beyond the small bound first waits its turn within its account's share
// for the length it announces, then takes room in the budget for each part
// of its body before reading it; when there is none in time, the rest of
// its body is read and dropped and it is refused as busy (an empty body).
// The body comes within its own time, however slowly its bytes come.
bool Gateway::Impl::ReadRequest(Connection& c, const wire::Header& h, std::string* name, Bytes* body, Room* room)
{
    const std::string who = "connection " + std::to_string(c.id);
    auto refuse = [&](const std::string& why) {
        Log(who + ": " + why);
        c.Write(wire::Ack(0, kPacketFormat));
        return false;
    };
    if (h.length < wire::kHeaderSize + wire::kBlockHeaderSize || h.length > config.max_packet)
        return refuse("request length " + std::to_string(h.length) + " refused");
    const size_t size = h.length - wire::kHeaderSize;
    struct BodyTime {
        Connection& c;
        const Config& config;
        Clock::time_point start = Clock::now(), paused = start;
        size_t got = 0;
        // Waiting for room in the budget is no time of the body's.
        void Pause()
        {
            paused = Clock::now();
            c.transfer_deadline = 0;
        }
        void Resume()
        {
            start += Clock::now() - paused;
            Took(0);
        }
        void Took(size_t n)
        {
            got += n;
            if (config.body_timeout_ms <= 0)
                return;
            const auto more = std::chrono::seconds(config.body_min_rate ? got / config.body_min_rate : 0);
            c.transfer_late = "its request body too slow";
            c.transfer_deadline = (start + std::chrono::milliseconds(config.body_timeout_ms) + more).time_since_epoch().count();
        }
        ~BodyTime() { c.transfer_deadline = 0; }
    } time{c, config};
    time.Took(0);
    const auto read = [&](uint8_t* into, size_t n) {
        if (!c.Read(into, n))
            return false;
        time.Took(n);
        return true;
    };
    body->resize(wire::kBlockHeaderSize);
    if (!read(body->data(), body->size()))
        return false;
    // A function block that does not frame a name gets the small bound; the
    // body is read all the same and refused as malformed.
    const uint64_t name_size = wire::GetBE(body->data() + 2, 4);
    const bool named = (*body)[0] == wire::kFunctionCode && name_size <= kMaxNameSize &&
                       name_size <= size - wire::kBlockHeaderSize;
    name->clear();
    if (named) {
        body->resize(wire::kBlockHeaderSize + name_size);
        if (!read(body->data() + wire::kBlockHeaderSize, name_size))
            return false;
        name->assign(body->begin() + wire::kBlockHeaderSize, body->end());
    }
    // Before its user has logged in, a request is read no further than a login's.
    const bool logged_in = c.users.count(h.user) != 0;
    const uint32_t bound = named && logged_in ? RequestBound(*name) : std::min(kSmallRequest, config.max_packet);
    if (h.length > bound)
        return refuse("request length " + std::to_string(h.length) + " of " + *name + " beyond its bound " +
                      std::to_string(bound));
    bool fits = true;
    if (h.length > kSmallRequest) {
        *room = std::make_shared<Held>(this, AccountOf(c, h.user));
        time.Pause();
        fits = Grow(**room, h.length, 0);
        time.Resume();
        if (fits)
            Log(who + ": " + *name + " of " + std::to_string(h.length) + " bytes: its body is read");
        // The header and function block are in already.
        time.Pause();
        fits = fits && Grow(**room, 0, wire::kHeaderSize + body->size());
        time.Resume();
    }
    while (fits && body->size() < size) {
        const size_t at = body->size();
        const size_t part = std::min(kReadChunk, size - at);
        if (*room) {
            time.Pause();
            fits = Grow(**room, 0, part);
            time.Resume();
            if (!fits)
                break;
        }
        body->resize(at + part);
        if (!read(body->data() + at, part))
            return false;
    }
    if (fits)
        return true;
    Log(who + ": no room for " + std::to_string(h.length) + " request bytes of " + *name + ": busy");
    room->reset();
    uint8_t sink[4096];
    for (size_t left = size - body->size(); left > 0; left -= std::min(left, sizeof sink))
        if (!read(sink, std::min(left, sizeof sink)))
            return false;
    body->clear();
    return c.Write(wire::Ack(0, kBusy));
}

bool Gateway::Impl::HandlePing(Connection& c, const wire::Ping& ping)
{
    if (ping.length != wire::kPingSize)
        return false;
    auto it = c.polled.find(ping.operation);
    const bool known = it != c.polled.end() && it->second.session == ping.session;
    if (ping.command == wire::kPingIsReady) {
        const bool ready = known && Clock::now() >= it->second.ready_at &&
                           it->second.response.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        return c.Write(wire::Ack(wire::kAckCode, ready ? 1 : 0));
    }
    if (ping.command != wire::kPingSend || !known) {
        Log("connection " + std::to_string(c.id) + ": ping for an operation that is not pending");
        return false;
    }
    std::this_thread::sleep_until(it->second.ready_at);
    const auto [response, room] = it->second.response.get(); // held until it is sent
    c.polled.erase(it);
    return c.Write(response);
}

uint32_t Gateway::Impl::CheckUser(const Connection& c, uint32_t user) const
{
    if (user == 0)
        return kNoUserContext;
    return c.users.count(user) ? kOk : kInvalidUserContext;
}

Answer Gateway::Impl::RunBuiltin(Connection& c, const wire::Header& h, const std::string& name,
                                 const std::vector<Value>& inputs, bool typed)
{
    Answer a{kOk, h.user, h.session, {}};
    auto refuse = [&](uint32_t result) {
        a.result = result;
        return a;
    };
    if (name == kLoginUserBegin) {
        if (!inputs.empty())
            return refuse(kInvalidInput);
        const Faults f = TakeLoginFaults({Fault::WrongChallengeSize});
        const int size = f.Has(Fault::WrongChallengeSize)
                             ? f.Param(Fault::WrongChallengeSize, kDefaultChallengeSize)
                             : static_cast<int>(kLoginRandomSize);
        c.challenge = crypto::Random(static_cast<size_t>(std::max(size, 0)));
        a.outputs = {Value::String(c.identity->fingerprint), Value::Binary(c.challenge)};
        return a;
    }
    if (name == kLoginUserEnd) {
        Answer end = LoginUserEnd(c, inputs);
        if (!typed)
            end.result = kInvalidInput;
        return end;
    }
    if (const uint32_t refused = CheckUser(c, h.user))
        return refuse(refused);
    Connection::User& user = c.users.at(h.user);
    if (name == kOpenSession) {
        if (!typed || !SameTypes(inputs, {Type::U8}))
            return refuse(kInvalidInput);
        a.session = c.NewContext();
        user.sessions.push_back(a.session);
        c.polling = inputs[0].Number() != 0;
        ++sessions;
        return a;
    }
    if (!inputs.empty())
        return refuse(kInvalidInput);
    if (name == kCloseSession) {
        auto it = std::find(user.sessions.begin(), user.sessions.end(), h.session);
        if (h.session == 0)
            return refuse(kNoSession);
        if (it == user.sessions.end())
            return refuse(kInvalidSession);
        user.sessions.erase(it);
        --sessions;
        return a;
    }
    // LogoutUser: the user's sessions end with it; after the last user the
    // connection is held to the login's time again.
    sessions -= static_cast<int>(user.sessions.size());
    {
        std::lock_guard lock(conn_mutex);
        c.logins.erase(std::find(c.logins.begin(), c.logins.end(), user.fingerprint));
        c.accounts.erase(std::find(c.accounts.begin(), c.accounts.end(), user.account));
    }
    c.users.erase(h.user);
    --users;
    if (c.users.empty())
        c.login_deadline = Deadline(config.login_timeout_ms);
    return a;
}

EVP_PKEY* Gateway::Impl::LoginKey(const std::string& fingerprint, crypto::KeyPtr* issued) const
{
    auto op = operators.find(fingerprint);
    if (op != operators.end())
        return op->second.get();
    // A certificate issued since the start, named by its own fingerprint.
    if (config.operator_cert) {
        const std::string der = config.operator_cert(fingerprint);
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        crypto::CertPtr cert(der.empty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(der.size())));
        if (cert && crypto::Fingerprint(cert.get()) == fingerprint)
            issued->reset(X509_get_pubkey(cert.get()));
    }
    return issued->get();
}

bool Gateway::Impl::MayHoldPlace(const std::string& fingerprint) const
{
    if (terminals.count(fingerprint))
        return true;
    crypto::KeyPtr issued;
    return LoginKey(fingerprint, &issued) && (!config.admit || config.admit(fingerprint));
}

Answer Gateway::Impl::LoginUserEnd(Connection& c, const std::vector<Value>& inputs)
{
    Answer a{kOk, 0, 0, {}};
    const Bytes challenge = std::exchange(c.challenge, {});
    const Faults f = TakeLoginFaults({Fault::FingerprintMismatch, Fault::BadServerSignature});
    if (!SameTypes(inputs, {Type::String, Type::Binary, Type::Binary}) ||
        inputs[1].bytes.size() != kLoginRandomSize) {
        a.result = kInvalidInput;
        return a;
    }
    const std::string fingerprint = inputs[0].Text();
    crypto::KeyPtr issued;
    EVP_PKEY* key = LoginKey(fingerprint, &issued);
    const Bytes digest = crypto::LoginDigest(inputs[1].bytes, challenge);
    if (challenge.size() != kLoginRandomSize || !key || digest.empty() ||
        !crypto::Verify(key, digest, inputs[2].bytes) || (config.admit && !config.admit(fingerprint))) {
        a.result = kAuthenticationFailed;
        return a;
    }
    Bytes signed_digest = digest;
    if (f.Has(Fault::BadServerSignature))
        signed_digest.back() ^= 0xFF;
    Bytes signature;
    if (!crypto::Sign(c.identity->key.get(), signed_digest, &signature)) {
        Log("connection " + std::to_string(c.id) + ": signing failed: " + crypto::LastError());
        a.result = kAuthenticationFailed;
        return a;
    }
    std::string server_fingerprint = c.identity->fingerprint;
    if (f.Has(Fault::FingerprintMismatch))
        server_fingerprint.back() = server_fingerprint.back() == '0' ? '1' : '0';
    std::string account = config.account ? config.account(fingerprint) : std::string();
    if (account.empty())
        account = fingerprint;
    {
        // Another connection of the account counts while its end has not
        // begun; more logins on a connection it holds take no place.
        std::lock_guard lock(conn_mutex);
        const auto holds = [&](const Connection& other) {
            return std::find(other.accounts.begin(), other.accounts.end(), account) != other.accounts.end();
        };
        const auto held = std::count_if(connections.begin(), connections.end(), [&](const auto& other) {
            return other.get() != &c && !other->done && !other->closing && holds(*other);
        });
        if (!holds(c) && held >= config.max_logins_per_account) {
            Log("connection " + std::to_string(c.id) + ": login refused: its account holds " +
                std::to_string(held) + " connections logged in");
            a.result = kTooManyConnections;
            return a;
        }
        c.logins.push_back(fingerprint);
        c.accounts.push_back(account);
    }
    a.user = c.NewContext();
    c.users[a.user] = {fingerprint, account, {}};
    c.login_deadline = 0;
    ++users;
    a.outputs = {Value::String(server_fingerprint), Value::Binary(signature)};
    return a;
}

Reply Gateway::Impl::Dispatch(const Call& call, bool typed)
{
    Handler handler;
    std::optional<Signature> signature;
    {
        std::lock_guard lock(mutex);
        if (auto it = handlers.find(call.name); it != handlers.end())
            handler = it->second;
        if (auto it = signatures.find(call.name); it != signatures.end())
            signature = it->second;
    }
    if (!handler)
        return {kUnknownFunction, {}};
    if (!typed || (signature && !SameTypes(call.inputs, signature->inputs)))
        return {kInvalidInput, {}};
    Reply r;
    try {
        r = handler(call);
    } catch (const std::exception& e) {
        Log(call.name + ": handler failed: " + e.what());
        return {kInvalidOutput, {}};
    }
    const bool outputs_ok =
        std::none_of(r.outputs.begin(), r.outputs.end(),
                     [](const Value& v) { return v.type == Type::UserContext || v.type == Type::SessionContext; }) &&
        (!signature || r.result != kOk || SameTypes(r.outputs, signature->outputs));
    if (!outputs_ok) {
        Log(call.name + ": handler outputs do not fit the function");
        return {kInvalidOutput, {}};
    }
    return r;
}

void Gateway::Impl::EndConnection(Connection& c)
{
    c.closing = true;
    // Answers not collected go, and calls not started; those running finish.
    if (const size_t dropped = DropQueued(c.id))
        Log("connection " + std::to_string(c.id) + ": " + std::to_string(dropped) + " calls not started dropped");
    c.polled.clear();
    users -= static_cast<int>(c.users.size());
    for (const auto& [u, user] : c.users)
        sessions -= static_cast<int>(user.sessions.size());
    c.users.clear();
    if (c.ssl && !c.dropped)
        SSL_shutdown(c.ssl.get());
    {
        std::lock_guard lock(conn_mutex);
        close(c.fd);
        c.fd = -1;
    }
    if (!c.gave_way && !c.quiet_end)
        Log("connection " + std::to_string(c.id) + ": closed");
    c.done = true;
}

Config ConfigFor(const testpki::Pki& pki)
{
    Config config;
    config.cert_file = pki.server_cert;
    config.key_file = pki.server_key;
    config.ca_file = pki.ca_cert;
    config.operator_certs = {pki.operator_cert, pki.terminal_cert};
    config.terminal_certs = {pki.terminal_cert};
    config.other_cert_file = pki.other_server_cert;
    config.other_key_file = pki.other_server_key;
    return config;
}

Gateway::Gateway(Config config) : impl_(std::make_unique<Impl>())
{
    impl_->config = std::move(config);
}

Gateway::~Gateway()
{
    Stop();
}

bool Gateway::Start(std::string* error)
{
    std::string reason;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        Stop();
        return false;
    };
    Impl& d = *impl_;
    if (d.listen_fd >= 0)
        return fail("already started");
    std::vector<std::string> ca_files{d.config.ca_file};
    ca_files.insert(ca_files.end(), d.config.more_ca_files.begin(), d.config.more_ca_files.end());
    if (!crypto::LoadIdentity(d.config.cert_file, d.config.key_file, ca_files, &d.main, &reason))
        return fail(reason);
    if (!d.config.other_cert_file.empty() &&
        !crypto::LoadIdentity(d.config.other_cert_file, d.config.other_key_file, ca_files, &d.other, &reason))
        return fail(reason);
    for (const std::string& path : d.config.operator_certs) {
        crypto::CertPtr cert = crypto::ReadCert(path);
        crypto::KeyPtr key(cert ? X509_get_pubkey(cert.get()) : nullptr);
        if (!key)
            return fail("cannot read the operator certificate " + path);
        d.operators[crypto::Fingerprint(cert.get())] = std::move(key);
    }
    for (const std::string& path : d.config.terminal_certs) {
        crypto::CertPtr cert = crypto::ReadCert(path);
        if (!cert)
            return fail("cannot read the terminal certificate " + path);
        d.terminals.insert(crypto::Fingerprint(cert.get()));
    }

    d.listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(d.listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(d.config.port));
    socklen_t len = sizeof addr;
    if (d.listen_fd < 0 || bind(d.listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(d.listen_fd, 64) != 0 || getsockname(d.listen_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return fail("cannot listen on 127.0.0.1:" + std::to_string(d.config.port) + ": " + strerror(errno));
    d.port = ntohs(addr.sin_port);
    d.stopping = false;
    d.work_stopping = false;
    for (int i = 0; i < d.config.workers && !d.config.polled_at_once; ++i) {
        try {
            d.workers.emplace_back([&d] { d.WorkLoop(); });
        } catch (const std::system_error& e) {
            d.Log(std::string("polled calls run on ") + std::to_string(i) + " workers: " + e.what());
            break;
        }
    }
    d.acceptor = std::thread([&d] { d.AcceptLoop(); });
    if (d.config.handshake_timeout_ms > 0 || d.config.login_timeout_ms > 0 || d.config.caps_log_interval_ms > 0 ||
        d.config.body_timeout_ms > 0 || d.config.answer_timeout_ms > 0)
        d.reaper = std::thread([&d] { d.ReapLoop(); });
    d.Log("listening on 127.0.0.1:" + std::to_string(d.port));
    return true;
}

int Gateway::Port() const
{
    return impl_->port;
}

void Gateway::Stop()
{
    Impl& d = *impl_;
    {
        std::lock_guard wake(d.reaper_mutex);
        d.stopping = true;
    }
    d.reaper_wake.notify_all();
    {
        std::lock_guard wake(d.budget_mutex);
    }
    d.budget_wake.notify_all();
    {
        std::lock_guard wake(d.work_mutex);
    }
    d.turn_wake.notify_all();
    if (d.reaper.joinable())
        d.reaper.join();
    if (d.listen_fd >= 0) {
        shutdown(d.listen_fd, SHUT_RDWR);
        if (d.acceptor.joinable())
            d.acceptor.join();
        close(d.listen_fd);
        d.listen_fd = -1;
    }
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(d.conn_mutex);
        for (auto& c : d.connections)
            if (c->fd >= 0)
                shutdown(c->fd, SHUT_RDWR);
        connections.swap(d.connections);
    }
    for (auto& c : connections)
        c->thread.join();
    {
        // What was counted since the last summary, the ends just now too.
        std::lock_guard lock(d.conn_mutex);
        d.SummariseCaps(true);
    }
    // Calls of the connections ended did not stay; those running finish.
    {
        std::lock_guard lock(d.work_mutex);
        d.work_stopping = true;
    }
    d.work_wake.notify_all();
    for (std::thread& t : d.workers)
        t.join();
    d.workers.clear();
}

void Gateway::EndRefusedLogins()
{
    Impl& d = *impl_;
    if (!d.config.admit)
        return;
    std::vector<std::pair<uint64_t, std::string>> logins;
    {
        std::lock_guard lock(d.conn_mutex);
        for (const auto& c : d.connections)
            for (const std::string& fingerprint : c->logins)
                logins.emplace_back(c->id, fingerprint);
    }
    // Asked outside the lock: the question may take the caller's own locks.
    std::vector<uint64_t> refused;
    for (const auto& [id, fingerprint] : logins)
        if (!d.config.admit(fingerprint))
            refused.push_back(id);
    std::lock_guard lock(d.conn_mutex);
    for (const auto& c : d.connections)
        if (std::find(refused.begin(), refused.end(), c->id) != refused.end())
            d.Close(*c, "its user may no longer log in");
}

void Gateway::On(const std::string& name, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[name] = std::move(handler);
}

void Gateway::Expect(const Signature& signature)
{
    std::lock_guard lock(impl_->mutex);
    impl_->signatures[signature.name] = signature;
}

void Gateway::Inject(Fault fault, const std::string& function, int param)
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.push_back({fault, function, param});
}

void Gateway::ClearFaults()
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

size_t Gateway::PendingFaults() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->faults.size();
}

int Gateway::Calls(const std::string& name) const
{
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->seen.find(name);
    return it == impl_->seen.end() ? 0 : it->second.calls;
}

std::vector<Value> Gateway::LastInputs(const std::string& name) const
{
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->seen.find(name);
    return it == impl_->seen.end() ? std::vector<Value>{} : it->second.last_inputs;
}

int Gateway::Connections() const
{
    return impl_->accepted;
}

int Gateway::Users() const
{
    return impl_->users;
}

int Gateway::Sessions() const
{
    return impl_->sessions;
}

std::string Gateway::Fingerprint() const
{
    return impl_->main.fingerprint;
}

} // namespace gateway
