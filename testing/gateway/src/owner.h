// Who a connection counts as: every client on this machine comes from a
// loopback address, so the local user who owns the client's socket tells
// one local user's connections from another's.
#pragma once

#include <string>

namespace gateway {

// The local user who owns the client's end of the TCP connection accepted
// on fd, as the kernel's socket diagnostics tell it (what `ss -e` shows):
// "uid 1000". Empty when the client is not on this machine, its socket has
// gone, or the kernel does not answer within wait_ms.
std::string LocalOwner(int fd, int wait_ms);

} // namespace gateway
