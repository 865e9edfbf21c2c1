/*
 * Makes random GUIDs from OpenSSL's generator and prints GUIDs as 36 characters of lowercase text.
 * The random bytes go into the fields high byte first, so the text shows them in the order they
 * were drawn.
 */
#include "win/guid.h"

#include <openssl/rand.h>

namespace win {

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_FAIL;
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        *guid = GUID{};
        return E_FAIL;
    }
    // A drawn 0xAB becomes 0x4B, so the third group of the text starts with 4.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    guid->Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    guid->Data2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
    guid->Data3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = b[8 + i];
    return S_OK;
}

std::u16string UuidToString(const GUID& guid)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string out;
    out.reserve(36);
    auto put = [&](uint64_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            out += kDigits[(value >> shift) & 0xF];
    };
    put(guid.Data1, 8);
    out += u'-';
    put(guid.Data2, 4);
    out += u'-';
    put(guid.Data3, 4);
    out += u'-';
    // Data4 spans two groups: its first two bytes here, the other six below.
    put(uint64_t(guid.Data4[0]) << 8 | guid.Data4[1], 4);
    out += u'-';
    for (int i = 2; i < 8; ++i)
        put(guid.Data4[i], 2);
    return out;
}

} // namespace win
