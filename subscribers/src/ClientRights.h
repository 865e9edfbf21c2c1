// The server's answer when the operator may not create a client.
#pragma once

namespace subscribers {

inline constexpr int kNoRight = 54;

} // namespace subscribers
