#include "admission.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
    for (const auto& c : connections) {
        if (c->done || c->closing)
            continue;
        ++open;
        from += c->address == address;
    }
    const bool address_full = from >= config_.max_connections_per_address;
    if (!address_full && open < cap)
        return true;
    const bool each = summary_.EachLogged();
    Connection* gives_way = GivesWay(address_full ? &address : nullptr);
    if (!gives_way) {
        if (each)
            Log("connection from " + address + " refused: too many connections");
        else
            summary_.Refused();
        return false;
    }
    gives_way->gave_way = !each;
    if (!each)
        summary_.GaveWay();
    Close(*gives_way, !each                     ? ""
                      : !gives_way->handshaken ? "in its handshake: gives way to a new connection"
                                               : "with no login: gives way to a new connection");
    return true;
}

Connection* Admission::GivesWay(const std::string* address)
{
    const auto here = [address](const Connection& c) { return !address || c.address == *address; };
    // Which of two connections past their handshake has waited longer for
    // a login (the one accepted first, when they began together).
    const auto longer = [](const Connection* a, const Connection* b) {
        return a->no_login_since != b->no_login_since ? a->no_login_since < b->no_login_since : a->id < b->id;
    };
    // The oldest past the handshake with no login that holds no place, and
    // the oldest that holds one, both from the address.
    Connection *placeless = nullptr, *placed = nullptr;
    const auto keep_oldest = [&](Connection*& oldest, Connection* c) {
        if (!oldest || longer(c, oldest))
            oldest = c;
    };
    // Past their handshake, of certificates that may hold places (from any
    // address: the bound is the certificate's), and in their handshake,
    // with since when they wait for their client's bytes.
    std::vector<Connection*> may_hold;
    std::vector<std::pair<Clock::rep, Connection*>> handshaking;
    for (const auto& p : connections) {
        Connection* c = p.get();
        if (c->done || c->closing || !c->logins.empty())
            continue;
        if (!c->handshaken) {
            if (here(*c))
                handshaking.emplace_back(c->waiting_since.load(), c);
        } else if (c->may_hold) {
            may_hold.push_back(c);
        } else if (here(*c)) {
            keep_oldest(placeless, c);
        }
    }
    // A certificate's places are held by its newest connections: a client
    // that has just finished its handshake is not kept out by older ones
    // that never log in, whoever else holds the certificate.
    std::sort(may_hold.begin(), may_hold.end(), [&](const Connection* a, const Connection* b) {
        if (const int order = a->terminal_fingerprint.compare(b->terminal_fingerprint))
            return order < 0;
        return longer(b, a);
    });
    for (size_t i = 0, rank = 0; i < may_hold.size(); ++i) {
        Connection* c = may_hold[i];
        rank = i > 0 && may_hold[i - 1]->terminal_fingerprint == c->terminal_fingerprint ? rank + 1 : 0;
        const bool holds = rank < static_cast<size_t>(std::max(config_.max_waiting_per_certificate, 0));
        if (here(*c))
            keep_oldest(holds ? placed : placeless, c);
    }
    if (placeless)
        return placeless;
    // In their handshake, the one stalled longest waiting for its client
    // goes: a client's handshake, whose bytes keep coming, is stalled only
    // while it computes its reply, and goes after every connection stalled
    // longer, whatever bytes they sent first. Those the gateway has not yet
    // sent its part to (that sent no hello, or did not answer its retry)
    // go before every one it has: a client that has to compute its reply
    // to the gateway's part, on a busy machine, is not cut for a stranger's
    // connection that came after it. One whose bytes wait to be read, or
    // that the gateway works on, is not stalled: the oldest of those goes
    // once none is.
    std::sort(handshaking.begin(), handshaking.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->id < b.second->id;
    });
    Connection *served = nullptr, *progressing = nullptr;
    for (const auto& [since, c] : handshaking) {
        uint8_t first = 0;
        if (since != 0 && recv(c->fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) != 1) {
            if (!c->served)
                return c;
            served = served ? served : c;
        } else if (!progressing || c->id < progressing->id) {
            progressing = c;
        }
    }
    return served ? served : progressing ? progressing : placed;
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
    if (c.logins.empty())
        c.no_login_since = Clock::now().time_since_epoch().count();
}

} // namespace gateway
