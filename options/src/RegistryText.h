// The longest text the options read from the registry.
#pragma once

#include <cstdint>

namespace options {

inline constexpr uint32_t kTextBytes = 1020;  // 510 characters

} // namespace options
