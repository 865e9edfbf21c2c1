// GUIDs: random (version 4) identifiers from the OpenSSL generator, in the
// text form of the RPC library.
#pragma once

#include <cstdint>
#include <string>

namespace win {

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// A new GUID; E_FAIL (and a zero GUID) when the generator fails.
HRESULT CoCreateGuid(GUID* guid);

// 36 characters: lower-case hexadecimal digits in groups of 8, 4, 4, 4 and
// 12 joined by hyphens, no braces.
std::u16string UuidToString(const GUID& guid);

} // namespace win
