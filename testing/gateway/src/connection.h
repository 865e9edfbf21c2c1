// One client connection of the gateway: its socket, TLS, state and users,
// and the small socket helpers its threads share.
#pragma once

#include "crypto.h"
#include "wire.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gateway {

struct Uncollected;

using Clock = std::chrono::steady_clock;
using wire::Bytes;

// Keeps SIGPIPE away from the gateway's threads: a write to a closed
// socket fails instead of ending the process.
inline void BlockSigpipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Reads and writes on the socket give up after ms (0: never).
inline void SetTimeout(int fd, int ms)
{
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

struct Connection {
    uint64_t id = 0;
    int fd = -1; // closed under the gateway's connection lock
    std::string address; // the client's
    std::string origin;  // whose connection it counts as: the owner of the client's socket, else its address
    crypto::SslPtr ssl;
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<bool> closing{false}; // its end has begun: it no longer counts against the caps
    // The inputs of Admission's order, which only it writes (under the
    // connection lock unless atomic):
    bool handshaken = false; // its TLS handshake is done
    bool may_hold = false;   // its client certificate may hold a place (a terminal's, or one that may log in)
    // Since when no user has been logged in on it, past its handshake: the
    // handshake's end or its last logout (steady clock ticks). The newest
    // hold their certificate's places, and the oldest give way first.
    Clock::rep no_login_since = 0;
    // In its handshake, since when it waits for its client's bytes (steady
    // clock ticks; 0: not waiting, the gateway works on what came).
    std::atomic<Clock::rep> waiting_since{0};
    // In its handshake, the gateway has sent its certificate (or its
    // Finished): it has done its part, any hello retry answered, and the
    // client's reply is due.
    std::atomic<bool> served{false};
    // Login fingerprints of its users and their accounts; empty until a
    // login and after the last logout.
    std::vector<std::string> logins;
    std::vector<std::string> accounts;

    std::atomic<bool> gave_way{false}; // closed for a new connection: counted, its end not logged
    std::atomic<bool> quiet_end{false}; // ended before its handshake beyond the interval's lines: counted
    // While no user is logged in, the connection is closed at this time
    // (steady clock ticks; 0: never).
    std::atomic<Clock::rep> login_deadline{0};
    // While a request's body comes in or an answer goes out, the connection
    // is closed at this time for the reason given (0: no such deadline).
    std::atomic<Clock::rep> transfer_deadline{0};
    std::atomic<const char*> transfer_late{""};
    int write_timeout_ms = 0; // what a write may take (0: no limit)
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
        // A polled call's answer and its room, once the response is ready
        // (which then holds neither): until collected it may give way.
        std::shared_ptr<Uncollected> kept;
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

} // namespace gateway
