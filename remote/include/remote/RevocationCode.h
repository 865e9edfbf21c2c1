// A certificate's revocation code as both sides of the wire take it: the
// code lets a revocation skip the acceptance, so a short one is refused.
#pragma once

#include <string_view>
#include <type_traits>

namespace remote {

inline constexpr int kMinRevocationCodeLength = 8;
inline constexpr int kMaxRevocationCodeLength = 128;

// Whether the code (UTF-8 or UTF-16) has from kMinRevocationCodeLength to
// kMaxRevocationCodeLength characters and no control character.
template <class Char>
constexpr bool RevocationCodeAcceptable(std::basic_string_view<Char> code)
{
    int characters = 0;
    for (const Char c : code) {
        const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
        if (unit < 0x20 || unit == 0x7F)
            return false;
        // A continuation byte or a low surrogate starts no character.
        if constexpr (sizeof(Char) == 1) {
            if ((unit & 0xC0) == 0x80)
                continue;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            continue;
        }
        ++characters;
    }
    return characters >= kMinRevocationCodeLength && characters <= kMaxRevocationCodeLength;
}

} // namespace remote
