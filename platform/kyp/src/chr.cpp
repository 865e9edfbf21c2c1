#include "kyp/chr.h"

#include "kyp/errors.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Windows-1250 bytes 0x80 to 0xFF. The five bytes the code page leaves
// unassigned (0x81, 0x83, 0x88, 0x90, 0x98) stand for the C1 controls of the
// same value, as the Windows conversion functions have it, so every byte
// string converts and comes back unchanged.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

struct ReverseEntry {
    char16_t unit;
    unsigned char byte;
    bool operator<(const ReverseEntry& o) const { return unit < o.unit; }
};

const std::array<ReverseEntry, 128>& Cp1250Reverse()
{
    static const std::array<ReverseEntry, 128> table = [] {
        std::array<ReverseEntry, 128> t{};
        for (size_t i = 0; i < 128; ++i)
            t[i] = {kCp1250High[i], static_cast<unsigned char>(0x80 + i)};
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

constexpr char kUnmappable = '?';

// Decoders read one character at s[i] (i < n), advance i past it and return
// false on an invalid sequence; they never look at s[n] or beyond.

bool DecodeUtf8(const char* text, size_t n, size_t& i, char32_t& cp)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    unsigned char b = s[i];
    if (b < 0x80) {
        cp = b;
        ++i;
        return true;
    }
    size_t extra;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        cp = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0; // overlong
        else if (b == 0xED)
            hi = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        cp = b & 0x07;
        if (b == 0xF0)
            lo = 0x90; // overlong
        else if (b == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        return false; // continuation byte, overlong lead or no lead at all
    }
    if (n - i <= extra)
        return false; // truncated
    for (size_t k = 1; k <= extra; ++k) {
        unsigned char c = s[i + k];
        if (k == 1 ? (c < lo || c > hi) : (c & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return true;
}

bool DecodeUtf16(const char16_t* s, size_t n, size_t& i, char32_t& cp)
{
    char16_t u = s[i];
    if (u < 0xD800 || u > 0xDFFF) {
        cp = u;
        ++i;
        return true;
    }
    if (u > 0xDBFF || i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
        return false; // lone low surrogate, or high surrogate without its pair
    cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    i += 2;
    return true;
}

bool DecodeCp1250(const char* s, size_t, size_t& i, char32_t& cp)
{
    auto b = static_cast<unsigned char>(s[i++]);
    cp = b < 0x80 ? b : kCp1250High[b - 0x80];
    return true;
}

// Encoders write one character into out (room for 4 units) and return the unit count.

size_t EncodeUtf8(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

size_t EncodeUtf16(char32_t cp, char16_t* out)
{
    if (cp < 0x10000) {
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    cp -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}

size_t EncodeCp1250(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    out[0] = kUnmappable;
    if (cp < 0x10000) {
        const auto& rev = Cp1250Reverse();
        ReverseEntry key{static_cast<char16_t>(cp), 0};
        auto it = std::lower_bound(rev.begin(), rev.end(), key);
        if (it != rev.end() && it->unit == key.unit)
            out[0] = static_cast<char>(it->byte);
    }
    return 1;
}

// Decodes the whole source and encodes it into out. The source is checked to
// its end even when out fills up, so that an invalid source is always told
// and a too small buffer reports the size needed.
template <typename In, typename Out, typename Decode, typename Encode>
int Convert(const In* src, int len, Out* out, uint32_t* size, Decode decode, Encode encode)
{
    if (!size || (!src && len != 0) || (!out && *size > 0))
        return KYP_ERR_INVALID_ARG;
    size_t n = len >= 0 ? static_cast<size_t>(len) : std::char_traits<In>::length(src);
    uint64_t capacity = *size, needed = 0;
    size_t i = 0;
    while (i < n) {
        char32_t cp = 0;
        if (!decode(src, n, i, cp)) {
            *size = 0;
            return KYP_ERR_CHARSET;
        }
        Out units[4];
        size_t k = encode(cp, units);
        if (needed + k <= capacity)
            std::memcpy(out + needed, units, k * sizeof(Out));
        needed += k;
    }
    if (needed > capacity) {
        *size = needed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed);
        return KYP_ERR_BUFFER_SMALL;
    }
    *size = static_cast<uint32_t>(needed);
    return KYP_OK;
}

// The converters of the 8-bit side know one character set.
template <typename In, typename Out, typename Decode, typename Encode>
int ConvertCodePage(int charset, const In* src, int len, Out* out, uint32_t* size, Decode decode,
                    Encode encode)
{
    if (charset != KYP_CHARSET_CP1250)
        return KYP_ERR_CHARSET;
    return Convert(src, len, out, size, decode, encode);
}

} // namespace

extern "C" int kyp_chr_to_utf8(int charset, const char* src, int len, char* out, uint32_t* size)
{
    return ConvertCodePage(charset, src, len, out, size, DecodeCp1250, EncodeUtf8);
}

extern "C" int kyp_chr_from_utf8(int charset, const char* src, int len, char* out, uint32_t* size)
{
    return ConvertCodePage(charset, src, len, out, size, DecodeUtf8, EncodeCp1250);
}

extern "C" int kyp_chr_to_unicode(int charset, const char* src, int len, char16_t* out, uint32_t* size)
{
    return ConvertCodePage(charset, src, len, out, size, DecodeCp1250, EncodeUtf16);
}

extern "C" int kyp_chr_from_unicode(int charset, const char16_t* src, int len, char* out, uint32_t* size)
{
    return ConvertCodePage(charset, src, len, out, size, DecodeUtf16, EncodeCp1250);
}

extern "C" int kyp_chr_unicode_to_utf8(const char16_t* src, int len, char* out, uint32_t* size)
{
    return Convert(src, len, out, size, DecodeUtf16, EncodeUtf8);
}

extern "C" int kyp_chr_utf8_to_unicode(const char* src, int len, char16_t* out, uint32_t* size)
{
    return Convert(src, len, out, size, DecodeUtf8, EncodeUtf16);
}
