// The program's string table: its texts by number, in Polish and English,
// compiled in from resources/strings/tarnel_strings.tsv.
#pragma once

#include <cstdint>
#include <span>

namespace resources {

struct StringEntry {
    uint32_t id;
    const char16_t* polish;   // terminated UTF-16, never null
    const char16_t* english;  // terminated UTF-16, never null
};

// Every entry, in increasing number order.
std::span<const StringEntry> StringTable();

// The entry of a number, or null.
const StringEntry* FindString(uint32_t id);

} // namespace resources
