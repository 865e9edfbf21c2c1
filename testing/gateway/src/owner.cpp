#include "owner.h"

#include <libmnl/libmnl.h>
#include <linux/inet_diag.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>
#include <memory>
#include <vector>

namespace gateway {

namespace {

constexpr uint8_t kNewSynRecv = 12; // the kernel's TCP_NEW_SYN_RECV: a request, not yet a socket

struct OwnerQuery {
    inet_diag_sockid id{};
    std::string owner;
};

// The one answer of an exact look-up: the client's socket while it is open.
// A socket its process closed carries no owner: it has no inode, and once
// it is a time-wait entry (in FIN_WAIT2 or TIME_WAIT) the kernel reports it
// as uid 0. Nor does a request not yet a socket, and a listener is not the
// client.
int ReadOwner(const nlmsghdr* message, void* data)
{
    auto& query = *static_cast<OwnerQuery*>(data);
    if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        mnl_nlmsg_get_payload_len(message) < sizeof(inet_diag_msg))
        return MNL_CB_OK;
    const auto& found = *static_cast<const inet_diag_msg*>(mnl_nlmsg_get_payload(message));
    const bool owned = found.idiag_inode != 0 && found.idiag_state != TCP_LISTEN &&
                       found.idiag_state != TCP_TIME_WAIT && found.idiag_state != TCP_SYN_RECV &&
                       found.idiag_state != kNewSynRecv;
    if (owned && found.id.idiag_sport == query.id.idiag_sport && found.id.idiag_dport == query.id.idiag_dport)
        query.owner = "uid " + std::to_string(found.idiag_uid);
    return MNL_CB_STOP;
}

// The socket's id from its two ends, each a port and an address of size
// bytes, both in network order as the socket names them.
void SetEnds(inet_diag_sockid& id, uint16_t from_port, const void* from, uint16_t to_port, const void* to, size_t size)
{
    id.idiag_sport = from_port;
    id.idiag_dport = to_port;
    std::memcpy(id.idiag_src, from, size);
    std::memcpy(id.idiag_dst, to, size);
}

} // namespace

std::string LocalOwner(int fd, int wait_ms)
{
    sockaddr_storage peer{}, local{};
    socklen_t peer_size = sizeof peer, local_size = sizeof local;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0 || peer.ss_family != local.ss_family)
        return {};
    // The client's socket, looked up as it is seen from its own end: from
    // the client's address and port to ours.
    inet_diag_req_v2 request{};
    request.sdiag_family = static_cast<uint8_t>(peer.ss_family);
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u;
    OwnerQuery query;
    request.id.idiag_cookie[0] = request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (peer.ss_family == AF_INET) {
        const auto& from = reinterpret_cast<const sockaddr_in&>(peer);
        const auto& to = reinterpret_cast<const sockaddr_in&>(local);
        SetEnds(request.id, from.sin_port, &from.sin_addr, to.sin_port, &to.sin_addr, sizeof from.sin_addr);
    } else if (peer.ss_family == AF_INET6) {
        const auto& from = reinterpret_cast<const sockaddr_in6&>(peer);
        const auto& to = reinterpret_cast<const sockaddr_in6&>(local);
        SetEnds(request.id, from.sin6_port, &from.sin6_addr, to.sin6_port, &to.sin6_addr, sizeof from.sin6_addr);
    } else {
        return {};
    }
    query.id = request.id;

    const std::unique_ptr<mnl_socket, decltype(&mnl_socket_close)> diag(mnl_socket_open(NETLINK_SOCK_DIAG),
                                                                        &mnl_socket_close);
    if (!diag || mnl_socket_bind(diag.get(), 0, MNL_SOCKET_AUTOPID) < 0)
        return {};
    const timeval limit{wait_ms / 1000, (wait_ms % 1000) * 1000};
    setsockopt(mnl_socket_get_fd(diag.get()), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
    nlmsghdr* message = mnl_nlmsg_put_header(buffer.data());
    message->nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message->nlmsg_flags = NLM_F_REQUEST;
    message->nlmsg_seq = 1;
    std::memcpy(mnl_nlmsg_put_extra_header(message, sizeof request), &request, sizeof request);
    if (mnl_socket_sendto(diag.get(), message, message->nlmsg_len) < 0)
        return {};
    const ssize_t got = mnl_socket_recvfrom(diag.get(), buffer.data(), buffer.size());
    if (got <= 0)
        return {};
    mnl_cb_run(buffer.data(), static_cast<size_t>(got), 1, mnl_socket_get_portid(diag.get()), &ReadOwner, &query);
    return query.owner;
}

} // namespace gateway
