// The gateway's connections and their places: which connection may open
// within the caps and which gives way when they are full, the bound of an
// account's connections logged in, and the deadlines that close a
// connection from outside its thread.
#pragma once

#include "caps_summary.h"
#include "connection.h"

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace gateway {

class Admission {
public:
    Admission(const Config& config, std::function<void(const std::string&)> log)
        : config_(config), log_(log), summary_(config, log)
    {
    }

    // Guards the list and each connection's fields marked as under the
    // connection lock.
    std::mutex mutex;
    std::list<std::unique_ptr<Connection>> connections;

    // Under the lock: joins and forgets the connections that ended.
    void Reclaim();
    // Under the lock: room for the new connection (not yet in the list) of
    // its origin, within the caps and the descriptors the process may still
    // open. When they are full, a connection with no user logged in (of the
    // origin, when its cap is the full one) gives way, in this order: one past its
    // handshake that holds no place, the oldest first; else one in its TLS
    // handshake, the one stalled longest waiting for its client's bytes
    // (those the gateway has not sent its part to before those it has),
    // and only then one whose handshake progresses, the oldest first; else
    // one past its handshake holding a place, the one that has waited
    // longest for a login. A client that goes on to log in is thus cut only
    // for connections newer than its own, and one logged in never is: the
    // new one is closed at once when no other may go.
    bool Admit(const Connection& c);
    // Under the lock: the connection admitted joins the list, waiting for
    // its client's first bytes.
    Connection& Add(std::unique_ptr<Connection> c);
    // Watches the connection's handshake while on: when it waits for its
    // client's bytes and when the gateway has sent its part.
    static void WatchHandshake(Connection& c, bool on);
    // Its handshake is done: it waits for a login from now, and may hold a
    // place when its certificate may. False when it has given way
    // meanwhile. Takes the lock.
    bool Handshaken(Connection& c, bool may_hold);
    // Under the lock: ends the connection from outside its thread: its reads
    // and writes fail and its thread closes it. No line when why is empty.
    void Close(Connection& c, const std::string& why);
    // Under the lock: closes the connections whose login or transfer
    // deadline has passed, and summarises the caps' counts when due.
    void Reap(Clock::rep now);
    // Whether a connection that ended before its handshake gets its lines,
    // or only a count in the interval's summary (then its end is not logged
    // either). Takes the lock.
    bool LogUnfinished(Connection& c);
    // Under the lock: logs what was counted since the last summary.
    void Summarise(bool force) { summary_.Summarise(force); }

    // The login of fingerprint to account on the connection takes a place of
    // the account's connections logged in, and ends the connection's wait
    // for a login; false, and the number the account holds elsewhere in
    // *held, when they are at their bound. More logins on a connection the
    // account holds take no place. Takes the lock.
    bool AddLogin(Connection& c, const std::string& fingerprint, const std::string& account, long* held);
    // Its logout gives it back; after the last one the connection waits
    // for a login anew, held to the login's time. Takes the lock.
    void RemoveLogin(Connection& c, const std::string& fingerprint, const std::string& account);

private:
    void Log(const std::string& line) const
    {
        if (log_)
            log_(line);
    }

    const Config& config_;
    std::function<void(const std::string&)> log_;
    // Under the lock: the connection that gives way for a new one, of the
    // origin when given; null when none may.
    Connection* GivesWay(const std::string* origin);

    // Under the lock: counts the connections that gave way and those closed
    // at the caps.
    CapsSummary summary_;
};

} // namespace gateway
