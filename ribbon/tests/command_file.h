// Test-side reader of ribbon command files, written from the format rules
// and independent of the library's encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace command_file {

using Bytes = std::vector<std::uint8_t>;

struct Item {
    std::string command; // "Pr;ymcko", "Pr;k", "Ss", "Se"; empty for a panel
    char letter = 0;     // panel letter y, m, c, k, o
    int levels = 0;      // 2, 32, 64, 128
    bool compressed = false;
    std::size_t offset = 0; // where the panel data starts in the file
    Bytes data;             // panel data between header and CR
};

// Splits a file into commands and panels; throws std::runtime_error on
// anything the format does not allow.
std::vector<Item> Parse(const Bytes& file);

// "Pr;ymcko Ss y m c k o Se": commands and panel letters in file order.
std::string Outline(const std::vector<Item>& items);

// The 658368 values of a colour panel (plain or compressed).
Bytes ColourValues(const Item& panel);
// The 82296 bytes (one bit a dot, 81 a line) of a black or overlay panel.
Bytes DotBytes(const Item& panel);
// The panel with the given letter; throws when there is none.
const Item& PanelOf(const std::vector<Item>& items, char letter);

// Value of (line, dot) in a colour panel's values or a dot panel's bytes.
inline int ValueAt(const Bytes& values, int line, int dot) { return values[std::size_t(line) * 648 + dot]; }
inline bool DotAt(const Bytes& dots, int line, int dot)
{
    return dots[std::size_t(line) * 81 + dot / 8] >> (7 - dot % 8) & 1;
}

} // namespace command_file
