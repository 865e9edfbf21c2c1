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

bool Admission::Admit(const Connection& c)
{
    const std::string& origin = c.origin;
    rlimit files{};
    int cap = config_.max_connections;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        cap = static_cast<int>(std::min<rlim_t>(static_cast<rlim_t>(cap),
                                                files.rlim_cur > kReservedDescriptors
                                                    ? files.rlim_cur - kReservedDescriptors
                                                    : 1));
    int open = 0, from = 0;
    for (const auto& other : connections) {
        if (other->done || other->closing)
            continue;
        ++open;
        from += other->origin == origin;
    }
    const bool origin_full = from >= config_.max_connections_per_address;
    if (!origin_full && open < cap)
        return true;
    const bool each = summary_.EachLogged();
    Connection* gives_way = GivesWay(origin_full ? &origin : nullptr);
    if (!gives_way) {
        if (each)
            Log("connection from " + c.address + (origin != c.address ? " (" + origin + ")" : "") +
                " refused: too many connections");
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

Connection& Admission::Add(std::unique_ptr<Connection> c)
{
    c->waiting_since = Clock::now().time_since_epoch().count();
    connections.push_back(std::move(c));
    return *connections.back();
}

namespace {

// The socket's read callback during a handshake: keeps when its connection
// began to wait for its client's bytes.
long NoteWaiting(BIO* bio, int oper, const char*, size_t, int, long, int ret, size_t* processed)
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

// The handshake's message callback: notes when the gateway has sent its
// part of the handshake.
void NoteServed(int write_p, int, int content_type, const void* buf, size_t len, SSL*, void* arg)
{
    const auto* message = static_cast<const unsigned char*>(buf);
    if (write_p && content_type == SSL3_RT_HANDSHAKE && len > 0 &&
        (message[0] == SSL3_MT_CERTIFICATE || message[0] == SSL3_MT_FINISHED))
        static_cast<Connection*>(arg)->served = true;
}

} // namespace

void Admission::WatchHandshake(Connection& c, bool on)
{
    BIO* socket_bio = SSL_get_rbio(c.ssl.get());
    BIO_set_callback_arg(socket_bio, on ? reinterpret_cast<char*>(&c) : nullptr);
    BIO_set_callback_ex(socket_bio, on ? &NoteWaiting : nullptr);
    SSL_set_msg_callback(c.ssl.get(), on ? &NoteServed : nullptr);
    SSL_set_msg_callback_arg(c.ssl.get(), on ? &c : nullptr);
}

bool Admission::Handshaken(Connection& c, bool may_hold)
{
    std::lock_guard lock(mutex); // unless it has given way meanwhile
    c.handshaken = !c.closing;
    c.may_hold = may_hold;
    c.no_login_since = Clock::now().time_since_epoch().count();
    return c.handshaken;
}

Connection* Admission::GivesWay(const std::string* origin)
{
    const auto here = [origin](const Connection& c) { return !origin || c.origin == *origin; };
    // Which of two connections past their handshake has waited longer for
    // a login (the one accepted first, when they began together).
    const auto longer = [](const Connection* a, const Connection* b) {
        return a->no_login_since != b->no_login_since ? a->no_login_since < b->no_login_since : a->id < b->id;
    };
    // The oldest past the handshake with no login that holds no place, and
    // the oldest that holds one, both of the origin.
    Connection *placeless = nullptr, *placed = nullptr;
    const auto keep_oldest = [&](Connection*& oldest, Connection* c) {
        if (!oldest || longer(c, oldest))
            oldest = c;
    };
    // Past their handshake, of certificates that may hold places (of every
    // origin: they are ranked by origin and certificate, and only those of
    // the origin asked for may go), and in their handshake, with since when
    // they wait for their client's bytes.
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
    // A certificate's places of an origin are held by its newest connections
    // of the origin: a client that has just finished its handshake is not
    // kept out by older ones that never log in, and another local user
    // holding the same certificate (the terminal's) holds places of his own.
    const auto same = [](const Connection* a, const Connection* b) {
        return a->origin == b->origin && a->terminal_fingerprint == b->terminal_fingerprint;
    };
    std::sort(may_hold.begin(), may_hold.end(), [&](const Connection* a, const Connection* b) {
        if (const int order = a->origin.compare(b->origin))
            return order < 0;
        if (const int order = a->terminal_fingerprint.compare(b->terminal_fingerprint))
            return order < 0;
        return longer(b, a);
    });
    for (size_t i = 0, rank = 0; i < may_hold.size(); ++i) {
        Connection* c = may_hold[i];
        rank = i > 0 && same(may_hold[i - 1], c) ? rank + 1 : 0;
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
    c.login_deadline = 0;
    return true;
}

void Admission::RemoveLogin(Connection& c, const std::string& fingerprint, const std::string& account)
{
    std::lock_guard lock(mutex);
    c.logins.erase(std::find(c.logins.begin(), c.logins.end(), fingerprint));
    c.accounts.erase(std::find(c.accounts.begin(), c.accounts.end(), account));
    if (!c.logins.empty())
        return;
    // After the last logout the connection waits for a login anew, and is
    // held to the login's time again.
    const Clock::time_point now = Clock::now();
    c.no_login_since = now.time_since_epoch().count();
    c.login_deadline = config_.login_timeout_ms > 0
                           ? (now + std::chrono::milliseconds(config_.login_timeout_ms)).time_since_epoch().count()
                           : 0;
}

} // namespace gateway
