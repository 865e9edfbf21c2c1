/*
 * Takes command bytes apart and expands their panels so that the contents can be checked. Parse()
 * splits the stream into Items, either plain commands or panels with raw data, and PanelOf() finds
 * a panel by letter. ColourValues() and DotBytes() then bring compressed and uncompressed panels
 * to the same flat form. Malformed input throws std::runtime_error; byte positions count from the
 * start of the stream in Parse() and from the start of the panel data in the two decoders.
 */
#include "command_file.h"

#include <cstring>
#include <stdexcept>

namespace command_file {

namespace {

constexpr std::size_t kValues = 1016 * 648;
constexpr std::size_t kDotBytes = 1016 * 81;

// Being noreturn, it can end a chain of branches that must otherwise set a variable, as the run
// lengths in ColourValues() do.
[[noreturn]] void Fail(const std::string& what, std::size_t at)
{
    throw std::runtime_error(what + " at byte " + std::to_string(at));
}

int BitsOf(int levels)
{
    switch (levels) {
    case 32:
        return 5;
    case 64:
        return 6;
    case 128:
        return 7;
    }
    throw std::runtime_error("no colour panel with " + std::to_string(levels) + " levels");
}

// Reads digits up to ';'.
unsigned Number(const Bytes& f, std::size_t& at)
{
    unsigned v = 0;
    std::size_t start = at;
    while (at < f.size() && f[at] >= '0' && f[at] <= '9')
        v = v * 10 + (f[at++] - '0');
    // Needs at least one digit and a closing semicolon, and reports the position where the number
    // began.
    if (at == start || at >= f.size() || f[at] != ';')
        Fail("bad number", start);
    ++at;
    return v;
}

} // namespace

std::vector<Item> Parse(const Bytes& f)
{
    std::vector<Item> items;
    std::size_t at = 0;
    while (at < f.size()) {
        if (f[at] != 0x1B)
            Fail("expected ESC", at);
        // Kept for error messages, because at moves on through the header.
        const std::size_t start = at++;
        if (at + 1 < f.size() && f[at] == 'D' && f[at + 1] == 'b') {
            Item panel;
            at += 2;
            panel.compressed = at < f.size() && f[at] == 'c';
            if (panel.compressed)
                ++at;
            if (at + 3 > f.size() || f[at] != ';' || f[at + 2] != ';')
                Fail("bad panel header", start);
            panel.letter = char(f[at + 1]);
            at += 3;
            panel.levels = int(Number(f, at));
            std::size_t size;
            if (panel.compressed) {
                const std::size_t digitsAt = at;
                size = Number(f, at);
                // Number() also steps over the semicolon, so six digits move at by seven.
                if (at - digitsAt != 7)
                    Fail("length not six digits", digitsAt);
            } else {
                // An uncompressed header carries no length, so the level count decides it: 2
                // levels take 82296 bytes, and 32 levels take 82296 * 5 = 411480.
                size = panel.levels == 2 ? kDotBytes : kValues / 8 * BitsOf(panel.levels);
            }
            // The end is found from the size and not by searching for CR, since panel data may
            // itself contain 0x0D.
            if (at + size + 1 > f.size() || f[at + size] != '\r')
                Fail("panel data not ended by CR", at);
            panel.offset = at;
            panel.data.assign(f.begin() + at, f.begin() + at + size);
            at += size + 1;
            items.push_back(std::move(panel));
            continue;
        }
        std::size_t end = at;
        while (end < f.size() && f[end] != '\r')
            ++end;
        if (end == f.size())
            Fail("command not ended by CR", start);
        Item command;
        command.command.assign(f.begin() + at, f.begin() + end);
        // Only these four texts pass, so a plain command is never empty. Outline() and PanelOf()
        // rely on that to tell panels, whose command stays empty, from commands.
        if (command.command != "Pr;ymcko" && command.command != "Pr;k" && command.command != "Ss" &&
            command.command != "Se")
            Fail("unknown command " + command.command, start);
        items.push_back(std::move(command));
        at = end + 1;
    }
    return items;
}

std::string Outline(const std::vector<Item>& items)
{
    std::string text;
    for (const Item& item : items) {
        if (!text.empty())
            text += ' ';
        // A full colour stream reads "Pr;ymcko Ss y m c k o Se".
        text += item.command.empty() ? std::string(1, item.letter) : item.command;
    }
    return text;
}

// Returns the first match as a reference into items, which must outlive it.
const Item& PanelOf(const std::vector<Item>& items, char letter)
{
    for (const Item& item : items)
        if (item.command.empty() && item.letter == letter)
            return item;
    throw std::runtime_error(std::string("no panel ") + letter);
}

Bytes ColourValues(const Item& panel)
{
    const int bits = BitsOf(panel.levels);
    Bytes values;
    values.reserve(kValues);
    const Bytes& d = panel.data;
    if (!panel.compressed) {
        // n-bit values, most significant bit first.
        for (std::size_t bit = 0; bit < d.size() * 8; bit += bits) {
            int v = 0;
            for (int k = 0; k < bits; ++k) {
                // Values run across byte borders. At 5 bits the second value takes the last three
                // bits of byte 0 and the first two of byte 1.
                const std::size_t b = bit + k;
                v = v << 1 | (d[b / 8] >> (7 - b % 8) & 1);
            }
            values.push_back(std::uint8_t(v));
        }
        return values;
    }
    // Runs: a byte below 0x80 is one value; otherwise a prefix byte with the
    // value in its low bits and a count byte. 5 bits: prefixes 0x80, 0xA0,
    // 0xE0 add 0, 256, 512 to the count; 6 bits: 0x80, 0xC0 add 0, 256;
    // 7 bits: 0x80. The pair 0x80 0x00 is 648 zeros.
    const std::uint8_t valueMask = std::uint8_t((1 << bits) - 1);
    for (std::size_t at = 0; at < d.size();) {
        const std::uint8_t b = d[at++];
        if (b < 0x80) {
            // Bytes below 0x80 that exceed the mask, such as 0x20 at 5 bits, are rejected; at 7
            // bits none can.
            if (b > valueMask)
                Fail("value out of range", at - 1);
            values.push_back(b);
            continue;
        }
        if (at == d.size())
            Fail("prefix without count", at - 1);
        const std::uint8_t count = d[at++];
        // At 5 bits, 0xA3 followed by 0x10 splits into prefix 0xA0 and value 3, a run of 256 + 16
        // = 272.
        const std::uint8_t prefix = b & std::uint8_t(~valueMask), v = b & valueMask;
        std::size_t length;
        // Must come before the plain 0x80 case, which would read this pair as an empty run and
        // fail below.
        if (b == 0x80 && count == 0)
            length = 648;
        else if (prefix == 0x80)
            length = count;
        else if (bits == 5 && prefix == 0xA0)
            length = 256 + count;
        else if (bits == 5 && prefix == 0xE0)
            length = 512 + count;
        else if (bits == 6 && prefix == 0xC0)
            length = 256 + count;
        else
            Fail("unknown prefix", at - 2);
        if (length == 0)
            Fail("empty run", at - 2);
        values.insert(values.end(), length, v);
    }
    // Runs may cross line borders, so only the total is checked.
    if (values.size() != kValues)
        throw std::runtime_error("panel holds " + std::to_string(values.size()) + " values");
    return values;
}

Bytes DotBytes(const Item& panel)
{
    if (panel.levels != 2)
        throw std::runtime_error("not a one-bit panel");
    if (!panel.compressed)
        return panel.data;
    // A line is 0x00 (clear), 0xFF (all set) or a count n and n bytes.
    Bytes dots;
    const Bytes& d = panel.data;
    for (std::size_t at = 0; at < d.size();) {
        const std::uint8_t n = d[at++];
        // The marker byte doubles as the fill, repeated for all 81 bytes of the line.
        if (n == 0x00 || n == 0xFF) {
            dots.insert(dots.end(), 81, n);
            continue;
        }
        // The count is at least 1 here, and the bounds are tested before the last byte is read.
        // That byte must be non-zero: trailing clear bytes have to be dropped, not counted.
        if (n > 81 || at + n > d.size() || d[at + n - 1] == 0)
            Fail("bad line count", at - 1);
        dots.insert(dots.end(), d.begin() + at, d.begin() + at + n);
        // Puts the dropped bytes back: a count of 3 is followed by 78 zeros.
        dots.insert(dots.end(), 81 - n, 0);
        at += n;
    }
    if (dots.size() != kDotBytes)
        throw std::runtime_error("panel holds " + std::to_string(dots.size()) + " bytes");
    return dots;
}

} // namespace command_file
