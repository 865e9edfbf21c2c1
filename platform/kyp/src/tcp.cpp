/*
 * Opens a TCP connection to a host within an optional time limit and hands back a blocking socket.
 * The name is resolved to a list of addresses, which are tried in order on non-blocking sockets
 * until one connects. One deadline covers all the attempts, and the error returned is that of the
 * last one made.
 */
#include "kyp/errors.h"
#include "kyp/ssl.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

// Connects one socket; 0, KYP_ERR_TIMEOUT or KYP_ERR_CONNECT.
int ConnectOne(int fd, const addrinfo* ai, bool limited, Clock::time_point deadline)
{
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
        return KYP_OK;
    if (errno != EINPROGRESS)
        return KYP_ERR_CONNECT;
    for (;;) {
        int wait_ms = -1;
        if (limited) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // A negative wait would make poll block without limit, so a spent deadline ends here.
            // After a signal the rest is worked out afresh.
            if (left.count() <= 0)
                return KYP_ERR_TIMEOUT;
            wait_ms = static_cast<int>(left.count());
        }
        pollfd p{fd, POLLOUT, 0};
        int n = poll(&p, 1, wait_ms);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return KYP_ERR_TIMEOUT;
        if (n < 0)
            return KYP_ERR_CONNECT;
        int err = 0;
        socklen_t len = sizeof err;
        // A socket also turns ready when the connection fails; SO_ERROR tells the two apart.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return KYP_ERR_CONNECT;
        return KYP_OK;
    }
}

} // namespace

extern "C" int tcp_connect(const char* host, int port, int timeout, int* sock)
{
    if (!sock)
        return KYP_ERR_INVALID_ARG;
    *sock = -1;
    if (!host || !*host || port <= 0 || port > 65535 || timeout < 0)
        return KYP_ERR_INVALID_ARG;
    const bool limited = timeout > 0;
    // Set before the name lookup, so its time counts too. With a timeout of 5, an address refused
    // after 3 seconds leaves 2 for the next.
    const auto deadline = Clock::now() + std::chrono::seconds(timeout);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return KYP_ERR_CONNECT;
    std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    int result = KYP_ERR_CONNECT;
    for (const addrinfo* ai = found; ai; ai = ai->ai_next) {
        int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0)
            continue;
        result = ConnectOne(fd, ai, limited, deadline);
        if (result == KYP_OK) {
            // Non-blocking mode served only the timed connect; callers get a blocking socket.
            int flags = fcntl(fd, F_GETFL);
            int one = 1;
            if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
                close(fd);
                return KYP_ERR_CONNECT;
            }
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            *sock = fd;
            return KYP_OK;
        }
        close(fd);
        // The deadline is shared, so further addresses would have no time left.
        if (result == KYP_ERR_TIMEOUT)
            break;
    }
    return result;
}

extern "C" void tcp_close(int* sock)
{
    // The -1 stored after closing makes a second call do nothing.
    if (!sock || *sock < 0)
        return;
    close(*sock);
    *sock = -1;
}
