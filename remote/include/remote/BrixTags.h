// Wire kinds of the catalogue's parameters as types, for templates over the
// traits in remote/BrixTraits.h (the records, the test gateway's handlers).
#pragma once

namespace remote::tag {

struct Bin {};   // bytes
struct Str {};   // 8-bit text
struct WStr {};  // wide text, UTF-8 on the wire
struct U8 {};
struct U16 {};
struct I32 {};
struct I64 {};
struct File {};  // in: open descriptor; out: path of the file written
struct Rec {};   // calendar record of nine 32-bit words
struct Date {};  // a record handed to the caller as a date and time
struct Count {}; // int64 on the wire, its low 32 bits to the caller
struct Flag {};  // int64 on the wire, non-zero or not to the caller

template <class... Tags>
struct List {};

} // namespace remote::tag
