// The catalogue of remote functions at run time: one descriptor per typed
// function, in catalogue order, generated from remote/catalogue.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace remote {

// Parameter type codes of a remote call.
enum class BrixType : uint8_t {
    Binary = 1,
    String = 2,
    WString = 3, // travels as a string (code 2) in UTF-8
    U8 = 4,
    U16 = 5,
    I32 = 6,
    I64 = 7,
    File = 8,
    Record = 11,
};

// How a wrapper hands an int64 output to its caller's int.
enum class BrixNarrow : uint8_t {
    None,
    Count, // the low 32 bits
    Flag,  // 1 when the whole value is non-zero, else 0
};

// What a wrapper does beyond the common pattern.
enum class BrixSpecial : uint8_t {
    None,
    CertExport, // boxes of its own for 68 and other refusals
    DateIn,     // takes a date and time and sends it as a record
    DateOut,    // receives a record and hands back a date and time
};

struct BrixParam {
    BrixType type;
    BrixNarrow narrow;
    const char* name;
};

struct BrixFunction {
    const char* name;            // the wrapper is brix_<name>
    const char* remoteName;      // sent (ASCII)
    const char16_t* remoteNameW; // the same, wide
    uint32_t refusalId;          // text put into string 13500 on a 54; 0: none
    BrixSpecial special;
    std::span<const BrixParam> inputs;
    std::span<const BrixParam> outputs;
};

std::span<const BrixFunction> BrixCatalogue();
// By wrapper name (without brix_) or by remote name; null when unknown.
const BrixFunction* FindBrixFunction(std::string_view name);
const BrixFunction* FindBrixRemoteFunction(std::string_view remoteName);

} // namespace remote
