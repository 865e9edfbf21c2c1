// The gateway's inside, shared by its files: the connection loop and the
// public calls (gateway.cpp), the login and sessions (login.cpp) and the
// request path (requests.cpp); the connections' admission, the budget and
// the turns have files of their own.
#pragma once

#include "gateway/gateway.h"

#include "admission.h"
#include "budget.h"
#include "connection.h"
#include "crypto.h"
#include "exchanges.h"
#include "faults.h"
#include "memory.h"
#include "turns.h"
#include "wire.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace gateway {

// Bounds of what a request may announce, and of what is read at once.
inline constexpr size_t kMaxNameSize = 256;
inline constexpr size_t kReadChunk = 64u << 10;
inline constexpr size_t kKeptInputs = 1u << 20; // last inputs kept per function for the tests

inline bool SameTypes(const std::vector<Value>& values, const std::vector<Type>& types)
{
    return values.size() == types.size() &&
           std::equal(values.begin(), values.end(), types.begin(),
                      [](const Value& v, Type t) { return WireType(v.type) == WireType(t); });
}

// An answer built on the connection's thread: result, contexts and outputs.
struct Answer {
    uint32_t result = kOk;
    uint32_t user = 0;
    uint32_t session = 0;
    std::vector<Value> outputs;
};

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

    Admission admission{config, [this](const std::string& line) { Log(line); }};
    Budget budget{config};
    Budget call_memory{config, &Config::call_memory_budget, &Config::call_memory_share}; // running calls' memory
    KeptRooms kept_rooms; // given back before the budget goes
    Turns turns{config};

    mutable std::mutex mutex; // handlers, signatures, counters
    std::map<std::string, Handler, std::less<>> handlers;
    std::map<std::string, Signature, std::less<>> signatures;
    FaultList faults;
    struct Seen {
        int calls = 0;
        std::vector<Value> last_inputs;
    };
    std::map<std::string, Seen, std::less<>> seen;

    std::atomic<int> accepted{0}, users{0}, sessions{0};

    void Log(const std::string& line) const
    {
        if (config.log)
            config.log(line);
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

    // A function with a handler: its requests may pass the small bound.
    bool Handled(const std::string& name) const
    {
        std::lock_guard lock(mutex);
        return !IsBuiltin(name) && handlers.count(name);
    }

    // The largest request the function may announce.
    uint32_t RequestBound(const std::string& name) const
    {
        if (!Handled(name))
            return std::min(kSmallRequest, config.max_packet);
        std::lock_guard lock(mutex);
        // Inputs of fixed widths only: the small bound, which leaves room for
        // inputs off the signature (refused as such once read).
        auto it = signatures.find(name);
        const bool fixed = it != signatures.end() &&
                           std::all_of(it->second.inputs.begin(), it->second.inputs.end(),
                                       [](Type t) { return wire::Width(WireType(t)) != 0; });
        return fixed ? std::min(kSmallRequest, config.max_packet) : config.max_packet;
    }

    // The account a call on the user context is charged to: the login's,
    // and before a login the client's address.
    static std::string AccountOf(const Connection& c, uint32_t user)
    {
        auto it = c.users.find(user);
        return it != c.users.end() ? it->second.account : "address " + c.address;
    }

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
    // Sends a call's answer (what names it in the log) whose room stays
    // held while it goes out and is given back before its last byte is
    // sent: a client that holds the whole answer never finds its room still
    // taken. Without a room it is only written.
    bool SendAnswer(Connection& c, std::span<const uint8_t> bytes, std::shared_ptr<void> room, const std::string& what);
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
    uint32_t CheckUser(const Connection& c, uint32_t user) const;
    Reply Dispatch(const Call& call, bool typed);
    void EndConnection(Connection& c);
};

} // namespace gateway
