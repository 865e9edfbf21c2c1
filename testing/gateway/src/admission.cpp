#include "admission.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

namespace gateway {

namespace {

constexpr int kReservedDescriptors = 64; // left to the process beside its connections

} // namespace

void Admission::Reclaim()
{
    for (auto it = connections.begin(); it != connections.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

bool Admission::Admit(const std::string& address)
{
    rlimit files{};
    int cap = config_.max_connections;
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
                 (!c->may_hold || waiting[c->terminal_fingerprint]++ >= config_.max_waiting_per_certificate))
            kind = 0;
        if (kind >= 0) {
            pending[kind].push_back(c.get());
            if (here)
                pending_here[kind].push_back(c.get());
        }
    }
    const bool address_full = from >= config_.max_connections_per_address;
    if (!address_full && open < cap)
        return true;
    auto* pick_from = address_full ? pending_here : pending;
    const bool each = summary_.EachLogged();
    if (pick_from[0].empty() && pick_from[1].empty()) {
        if (each)
            Log("connection from " + address + " refused: too many connections");
        else
            summary_.Refused();
        return false;
    }
    // The first of three picked at random: those first in line go
    // soon, while a young one is seldom cut.
    const auto first_of_three = [this](size_t n) {
        std::uniform_int_distribution<size_t> any(0, n - 1);
        return static_cast<long>(std::min({any(pick_), any(pick_), any(pick_)}));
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
    if (!each)
        summary_.GaveWay();
    Close(*gives_way, each ? (gives_way->handshaken ? "holding no place: gives way to a new connection"
                                                    : "in its handshake: gives way to a new connection")
                           : "");
    return true;
}


void Admission::Close(Connection& c, const std::string& why)
{
    if (c.done || c.closing || c.fd < 0)
        return;
    c.login_deadline = 0;
    c.closing = true;
    shutdown(c.fd, SHUT_RDWR);
    if (!why.empty())
        Log("connection " + std::to_string(c.id) + ": " + why);
}

void Admission::Reap(Clock::rep now)
{
    for (const auto& c : connections) {
        const Clock::rep deadline = c->login_deadline;
        if (deadline != 0 && now >= deadline)
            Close(*c, "no login in time");
        const Clock::rep transfer = c->transfer_deadline;
        if (transfer != 0 && now >= transfer)
            Close(*c, c->transfer_late.load());
    }
    if (config_.caps_log_interval_ms > 0)
        summary_.Summarise(false);
}

bool Admission::LogUnfinished(Connection& c)
{
    std::lock_guard lock(mutex);
    if (summary_.LogUnfinished())
        return true;
    c.quiet_end = true;
    return false;
}

bool Admission::AddLogin(Connection& c, const std::string& fingerprint, const std::string& account, long* held)
{
    // Another connection of the account counts while its end has not begun.
    std::lock_guard lock(mutex);
    const auto holds = [&](const Connection& other) {
        return std::find(other.accounts.begin(), other.accounts.end(), account) != other.accounts.end();
    };
    *held = std::count_if(connections.begin(), connections.end(), [&](const auto& other) {
        return other.get() != &c && !other->done && !other->closing && holds(*other);
    });
    if (!holds(c) && *held >= config_.max_logins_per_account)
        return false;
    c.logins.push_back(fingerprint);
    c.accounts.push_back(account);
    return true;
}

void Admission::RemoveLogin(Connection& c, const std::string& fingerprint, const std::string& account)
{
    std::lock_guard lock(mutex);
    c.logins.erase(std::find(c.logins.begin(), c.logins.end(), fingerprint));
    c.accounts.erase(std::find(c.accounts.begin(), c.accounts.end(), account));
}

} // namespace gateway
