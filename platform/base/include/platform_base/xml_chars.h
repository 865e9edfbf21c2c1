// What an XML 1.0 document can carry: the one rule of every reader and
// writer of XML, whatever its layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform_base {

// Tab, line feed, carriage return and every character from U+0020 except
// the surrogates, U+FFFE and U+FFFF.
constexpr bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The character reference at the start of s ("&#65;", "&#x41;"): its length,
// with the number it names in code (0x110000 for any number past U+10FFFF),
// or 0 when s starts none. Whether the number is a character is IsXmlChar's.
inline std::size_t CharReference(std::string_view s, uint32_t& code)
{
    if (s.size() < 4 || s[0] != '&' || s[1] != '#')
        return 0;
    const bool hex = s[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    const std::size_t first = i;
    code = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            d = uint32_t((c | 0x20) - 'a' + 10);
        else
            break;
        code = code > 0x10FFFF ? 0x110000 : code * (hex ? 16 : 10) + d;
    }
    if (code > 0x10FFFF)
        code = 0x110000;
    return i == first || i >= s.size() || s[i] != ';' ? 0 : i + 1;
}

} // namespace platform_base
