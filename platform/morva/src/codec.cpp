/*
 * Encodes and decodes Base64 and hexadecimal text in memory supplied by the caller. Both decoders
 * look digits up in 256-entry tables built at compile time, where -1 marks a byte that is no
 * digit. Lengths handed back leave out the terminating NUL, and only the encoders write one. A
 * decoder's length is 0 after any failure.
 */
#include "morva/ua_codec.h"

#include "internal.h"

#include <array>
#include <cstring>

namespace {

constexpr char kCodecSource[] = "ua_codec";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";

// Value of a base64 or hexadecimal digit, -1 for any other byte.
template <bool Hex>
constexpr std::array<signed char, 256> MakeDigits()
{
    std::array<signed char, 256> t{};
    // Zero is a valid digit value, so entries left at zero would pass for the first digit.
    for (auto& v : t)
        v = -1;
    const char* digits = Hex ? "0123456789ABCDEF" : kBase64;
    for (int i = 0; digits[i]; ++i)
        t[static_cast<unsigned char>(digits[i])] = static_cast<signed char>(i);
    // Lower-case hexadecimal digits are accepted too: 'c' gives 10 + 2 = 12.
    if (Hex)
        for (int i = 0; i < 6; ++i)
            t[static_cast<unsigned char>('a' + i)] = static_cast<signed char>(10 + i);
    return t;
}
constexpr auto kBase64Value = MakeDigits<false>();
constexpr auto kHexValue = MakeDigits<true>();

} // namespace

// There is no size argument, so out must have room for (len + 2) / 3 * 4 + 1 characters: 9 for 5
// bytes.
extern "C" int ua_base64_encode(const void* data, long len, char* out, long* out_len)
{
    if (out_len)
        *out_len = 0;
    if (len < 0 || (!data && len > 0) || !out)
        return UA_REPORT("ua_base64_encode", kCodecSource, UA_ERR_PARAM);
    const auto* in = static_cast<const unsigned char*>(data);
    char* w = out;
    long i = 0;
    for (; i + 2 < len; i += 3) {
        // Three bytes form a 24-bit number that is cut into four 6-bit digits, highest first.
        unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *w++ = kBase64[(v >> 18) & 63];
        *w++ = kBase64[(v >> 12) & 63];
        *w++ = kBase64[(v >> 6) & 63];
        *w++ = kBase64[v & 63];
    }
    // One byte left over gives two digits and "==", two give three digits and "=". The single byte
    // 0x4D becomes 0x4D0000, whose top digits are 19 and 16, so the text is "TQ==".
    if (i < len) {
        unsigned v = in[i] << 16;
        if (i + 1 < len)
            v |= in[i + 1] << 8;
        *w++ = kBase64[(v >> 18) & 63];
        *w++ = kBase64[(v >> 12) & 63];
        *w++ = i + 1 < len ? kBase64[(v >> 6) & 63] : '=';
        *w++ = '=';
    }
    *w = '\0';
    if (out_len)
        *out_len = w - out;
    return UA_OK;
}

// White space is skipped anywhere, and a negative len means up to the NUL. After an error, out may
// already hold the bytes of earlier groups.
extern "C" int ua_base64_decode(const char* text, long len, unsigned char* out, long size, long* out_len)
{
    if (out_len)
        *out_len = 0;
    if (!text || (!out && size > 0) || size < 0)
        return UA_REPORT("ua_base64_decode", kCodecSource, UA_ERR_PARAM);
    if (len < 0)
        len = static_cast<long>(std::strlen(text));
    long written = 0;
    unsigned group = 0;
    int filled = 0;   // digits in the current group
    int padding = 0;  // "=" seen so far
    for (long i = 0; i < len; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c == '=') {
            // Padding only closes a group of two or three digits.
            if (filled + padding < 2)
                return UA_REPORT("ua_base64_decode", kCodecSource, UA_ERR_BASE64_FORMAT);
            ++padding;
            if (filled + padding == 4) {
                // Shifts the digits to where a full group would have them. "TQ==" collects 19 * 64
                // + 16 = 0x4D0, shifted by 12 to 0x4D0000, and yields 3 - 2 = 1 byte, 0x4D.
                group <<= 6 * padding;
                int bytes = 3 - padding;
                if (written + bytes > size)
                    return UA_REPORT("ua_base64_decode", kCodecSource, UA_ERR_BUFFER_SMALL);
                for (int b = 0; b < bytes; ++b)
                    out[written++] = static_cast<unsigned char>(group >> (16 - 8 * b));
                filled = 0;
                group = 0;
                padding = 0;  // a new group may follow, as coreutils reads it
            }
            continue;
        }
        int v = kBase64Value[static_cast<unsigned char>(c)];
        // Once padding has begun, a digit is refused until the group is complete.
        if (v < 0 || padding != 0)
            return UA_REPORT("ua_base64_decode", kCodecSource, UA_ERR_BASE64_FORMAT);
        group = (group << 6) | static_cast<unsigned>(v);
        if (++filled == 4) {
            if (written + 3 > size)
                return UA_REPORT("ua_base64_decode", kCodecSource, UA_ERR_BUFFER_SMALL);
            out[written++] = static_cast<unsigned char>(group >> 16);
            out[written++] = static_cast<unsigned char>(group >> 8);
            out[written++] = static_cast<unsigned char>(group);
            filled = 0;
            group = 0;
        }
    }
    // An unfinished group is an error, so "TWF" without its padding is refused, while an empty
    // text gives 0 bytes.
    if (filled != 0 || padding > 0)
        return UA_REPORT("ua_base64_decode", kCodecSource, UA_ERR_BASE64_FORMAT);
    if (out_len)
        *out_len = written;
    return UA_OK;
}

extern "C" int ua_binhex_encode(const void* data, long len, char* out, long size)
{
    if (len < 0 || (!data && len > 0) || !out)
        return UA_REPORT("ua_binhex_encode", kCodecSource, UA_ERR_PARAM);
    // Two digits a byte plus the NUL, tested by division so that 2 * len cannot overflow: size 7
    // takes 3 bytes, size 6 only 2.
    if (size < 1 || (size - 1) / 2 < len)
        return UA_REPORT("ua_binhex_encode", kCodecSource, UA_ERR_BUFFER_SMALL);
    const auto* in = static_cast<const unsigned char*>(data);
    for (long i = 0; i < len; ++i) {
        out[2 * i] = kHex[in[i] >> 4];
        out[2 * i + 1] = kHex[in[i] & 15];
    }
    out[2 * len] = '\0';
    return UA_OK;
}

extern "C" int ua_binhex_decode(const char* hex, unsigned char* out, long size, long* out_len)
{
    if (out_len)
        *out_len = 0;
    if (!hex || (!out && size > 0) || size < 0)
        return UA_REPORT("ua_binhex_decode", kCodecSource, UA_ERR_PARAM);
    std::size_t n = std::strlen(hex);
    if (n % 2 != 0)
        return UA_REPORT("ua_binhex_decode", kCodecSource, UA_ERR_STRING_FORMAT);
    // Digits and size are checked before anything is written, so a failed call leaves out
    // untouched. Unlike in Base64, white space is an error here.
    for (std::size_t i = 0; i < n; ++i)
        if (kHexValue[static_cast<unsigned char>(hex[i])] < 0)
            return UA_REPORT("ua_binhex_decode", kCodecSource, UA_ERR_STRING_FORMAT);
    if (n / 2 > static_cast<std::size_t>(size))
        return UA_REPORT("ua_binhex_decode", kCodecSource, UA_ERR_BUFFER_SMALL);
    // Two digits make one byte, the high half first: "4d" gives 4 * 16 + 13 = 77.
    for (std::size_t i = 0; i < n / 2; ++i)
        out[i] = static_cast<unsigned char>(kHexValue[static_cast<unsigned char>(hex[2 * i])] << 4 |
                                            kHexValue[static_cast<unsigned char>(hex[2 * i + 1])]);
    if (out_len)
        *out_len = static_cast<long>(n / 2);
    return UA_OK;
}
