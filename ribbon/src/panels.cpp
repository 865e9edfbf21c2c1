#include "panels.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

namespace tintra {

namespace {

// Threshold of the ordered dither, [line % 8][dot % 8].
constexpr std::uint8_t kDither[8][8] = {
    {0, 112, 28, 140, 7, 119, 35, 147},  {168, 56, 196, 84, 175, 63, 203, 78},
    {42, 154, 14, 126, 49, 161, 21, 114}, {210, 98, 182, 70, 217, 105, 189, 77},
    {11, 123, 39, 151, 4, 116, 32, 143},  {179, 67, 207, 95, 172, 59, 200, 88},
    {53, 165, 24, 137, 46, 158, 18, 111}, {221, 109, 193, 81, 214, 102, 159, 74},
};

constexpr std::size_t kZeroPiece = 648; // written as 0x80 0x00

// How a run of equal values is coded at one depth. A run is cut into pieces
// of at most maxPiece values; a piece of one value is the value itself, a
// longer one the first tier that holds it: (prefix | value), length - base.
struct RunCode {
    std::size_t maxPiece;
    struct Tier {
        std::size_t last;
        std::uint8_t prefix;
        std::size_t base;
    };
    std::array<Tier, 3> tiers;
};

// By depth code: 5, 6, 7 bits.
constexpr RunCode kRunCodes[3] = {
    {767, {{{255, 0x80, 0}, {511, 0xA0, 256}, {767, 0xE0, 512}}}},
    {511, {{{255, 0x80, 0}, {511, 0xC0, 256}, {}}}},
    {255, {{{255, 0x80, 0}, {}, {}}}},
};

class RunWriter {
public:
    RunWriter(const RunCode& code, std::uint8_t* out) : code_(code), out_(out) {}

    void Run(std::uint8_t v, std::size_t length)
    {
        if (length == 1) { // the common short runs first
            *out_++ = v;
            return;
        }
        if (length <= 255) {
            Put(std::uint8_t(0x80 | v), std::uint8_t(length));
            return;
        }
        bool counted = false;
        if (v == 0) {
            for (; length > kZeroPiece; length -= kZeroPiece)
                Put(0x80, 0x00);
            // A zero rest that needs cutting keeps a count byte on its last piece.
            counted = length > code_.maxPiece;
        }
        for (; length > code_.maxPiece; length -= code_.maxPiece)
            Piece(v, code_.maxPiece);
        if (length == 1 && !counted)
            *out_++ = v;
        else
            Piece(v, length);
    }

    std::uint8_t* end() const { return out_; }

private:
    void Piece(std::uint8_t v, std::size_t length)
    {
        int t = 0;
        while (length > code_.tiers[t].last)
            ++t;
        Put(std::uint8_t(code_.tiers[t].prefix | v), std::uint8_t(length - code_.tiers[t].base));
    }
    void Put(std::uint8_t a, std::uint8_t b)
    {
        out_[0] = a;
        out_[1] = b;
        out_ += 2;
    }

    const RunCode& code_;
    std::uint8_t* out_;
};

// Words are read and written as little-endian bytes.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// High bit of each byte of w set where that byte is non-zero.
inline std::uint64_t NonZeroBytes(std::uint64_t w)
{
    constexpr std::uint64_t high = kOnes * 0x80;
    return (((w & ~high) + kOnes * 0x7F) | w) & high;
}

// Gathers the high bits of the eight bytes into one byte, byte 0 to bit 0.
inline unsigned HighBitsLowFirst(std::uint64_t highBits) { return unsigned((highBits >> 7) * 0x0102040810204080ull >> 56); }

// The same, byte 0 to bit 7 (the dot order of a line).
inline unsigned HighBitsHighFirst(std::uint64_t highBits) { return unsigned((highBits >> 7) * 0x8040201008040201ull >> 56); }

inline std::uint64_t Load64(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Bit i set where value p[i] differs from p[i - 1], for 64 values; the
// values are the bytes under mask.
inline std::uint64_t Changes(const std::uint8_t* p, std::uint64_t mask)
{
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits |= std::uint64_t(HighBitsLowFirst(NonZeroBytes((Load64(p + 8 * k) ^ Load64(p + 8 * k - 1)) & mask)))
                << (8 * k);
    return bits;
}

// Appends a compressed panel: header with the data length patched in
// afterwards, data from fill(out) which returns the end of what it wrote.
template <typename Fill>
void AppendCompressed(Bytes& out, const char* format, char letter, std::size_t maxData, Fill fill)
{
    char header[32];
    const int headerSize = std::snprintf(header, sizeof header, format, letter, 0u);
    const std::size_t start = out.size();
    out.resize(start + headerSize + maxData);
    std::uint8_t* data = out.data() + start + headerSize;
    const std::size_t dataSize = static_cast<std::size_t>(fill(data) - data);
    std::snprintf(header, sizeof header, format, letter, static_cast<unsigned>(dataSize));
    std::memcpy(out.data() + start, header, headerSize);
    out.resize(start + headerSize + dataSize);
    out.push_back('\r');
}

} // namespace

void Append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

namespace {

// Packs the top Bits bits of each plane byte, eight values into Bits bytes,
// most significant bit first. Writes 8 - Bits bytes of slack past the end.
template <int Bits>
std::uint8_t* PackValues(const std::uint8_t* plane, std::uint8_t* o)
{
    for (std::size_t i = 0; i < kPlaneSize; i += 8) {
        const std::uint64_t w = Load64(plane + i);
        const auto value = [w](int j) { return w >> (8 * j + 8 - Bits) & ((1u << Bits) - 1); };
        const std::uint64_t group = value(0) << 7 * Bits | value(1) << 6 * Bits | value(2) << 5 * Bits |
                                    value(3) << 4 * Bits | value(4) << 3 * Bits | value(5) << 2 * Bits |
                                    value(6) << Bits | value(7);
        const std::uint64_t bigEndian = __builtin_bswap64(group << (64 - 8 * Bits));
        std::memcpy(o, &bigEndian, 8);
        o += Bits;
    }
    return o;
}

} // namespace

void AppendColourPanel(Bytes& out, char letter, int bits, const std::uint8_t* plane)
{
    char header[16];
    const int headerSize = std::snprintf(header, sizeof header, "\033Db;%c;%d;", letter, 1 << bits);
    Append(out, std::string_view(header, headerSize));
    const std::size_t start = out.size(), size = kPlaneSize / 8 * bits;
    out.resize(start + size + 8);
    std::uint8_t* o = out.data() + start;
    switch (bits) {
    case 5:
        PackValues<5>(plane, o);
        break;
    case 6:
        PackValues<6>(plane, o);
        break;
    default:
        PackValues<7>(plane, o);
        break;
    }
    out.resize(start + size);
    out.push_back('\r');
}

void AppendCompressedColourPanel(Bytes& out, char letter, int bits, const std::uint8_t* plane)
{
    static constexpr const char* kFormats[3] = {"\033Dbc;%c;32;%06u;", "\033Dbc;%c;64;%06u;", "\033Dbc;%c;128;%06u;"};
    const RunCode& code = kRunCodes[bits - 5];
    // At most one byte a value, plus a count byte on the last zero piece.
    AppendCompressed(out, kFormats[bits - 5], letter, kPlaneSize + 2, [&](std::uint8_t* data) {
        RunWriter writer(code, data);
        const int shift = 8 - bits;
        const std::uint64_t mask = kOnes * std::uint8_t(0xFF << shift);
        static_assert(kPlaneSize % 64 == 0);
        std::size_t start = 0; // of the current run
        for (std::size_t base = 0; base < kPlaneSize; base += 64) {
            // The first value has no predecessor: compare it with itself.
            std::uint64_t changes = Changes(plane + base + (base == 0), mask) << (base == 0);
            for (; changes != 0; changes &= changes - 1) {
                const std::size_t at = base + std::countr_zero(changes);
                writer.Run(plane[start] >> shift, at - start);
                start = at;
            }
        }
        writer.Run(plane[start] >> shift, kPlaneSize - start);
        return writer.end();
    });
}

void AppendDotPanel(Bytes& out, char letter, const DotPanel& dots)
{
    const char header[] = {'\033', 'D', 'b', ';', letter, ';', '2', ';'};
    out.insert(out.end(), header, header + sizeof header);
    out.insert(out.end(), dots.begin(), dots.end());
    out.push_back('\r');
}

void AppendCompressedDotPanel(Bytes& out, char letter, const DotPanel& dots)
{
    AppendCompressed(out, "\033Dbc;%c;2;%06u;", letter, std::size_t(kLines) * (kLineBytes + 1),
                     [&](std::uint8_t* o) {
                         for (int l = 0; l < kLines; ++l) {
                             const std::uint8_t* line = dots.data() + std::size_t(l) * kLineBytes;
                             int used = kLineBytes;
                             while (used > 0 && line[used - 1] == 0)
                                 --used;
                             const bool full =
                                 used == kLineBytes && line[0] == 0xFF && std::memcmp(line, line + 1, kLineBytes - 1) == 0;
                             if (used == 0) {
                                 *o++ = 0x00;
                             } else if (full) {
                                 *o++ = 0xFF;
                             } else {
                                 *o++ = std::uint8_t(used);
                                 o = std::copy(line, line + used, o);
                             }
                         }
                         return o;
                     });
}

DotPanel DotsOf(const std::uint8_t* plane)
{
    DotPanel dots(kDotPanelSize);
    for (std::size_t i = 0; i < kDotPanelSize; ++i)
        dots[i] = std::uint8_t(HighBitsHighFirst(NonZeroBytes(Load64(plane + 8 * i))));
    return dots;
}

namespace {

// High bit of each byte set where the byte of a is below the byte of b.
inline std::uint64_t BytesBelow(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t high = kOnes * 0x80;
    const std::uint64_t lowAtLeast = (a | high) - (b & ~high); // low seven bits of a >= those of b
    return ((~a & b) | (~(a ^ b) & ~lowAtLeast)) & high;
}

// Black where the grey byte is below the limit for its dot; limits[l % 8]
// holds the limits of eight dots in a row, repeated along the line.
DotPanel DotsBelow(const std::uint8_t* grey, const std::uint64_t limits[8])
{
    DotPanel dots(kDotPanelSize);
    for (std::size_t i = 0; i < kDotPanelSize; ++i)
        dots[i] = std::uint8_t(HighBitsHighFirst(BytesBelow(Load64(grey + 8 * i), limits[i / kLineBytes % 8])));
    return dots;
}

// Floyd and Steinberg, left to right on every line. The share to the right
// is carried in `right`, the shares to the next line gather in a window of
// two terms and are stored once final; shares beyond the line are lost (the
// next row has a spare slot before dot 0 for the share left of it).
DotPanel Diffuse(const std::uint8_t* grey)
{
    DotPanel dots(kDotPanelSize);
    std::array<std::int32_t, kDots + 1> rowA{}, rowB{};
    std::int32_t* current = rowA.data() + 1; // errors from the line above
    std::int32_t* next = rowB.data() + 1;
    for (int l = 0; l < kLines; ++l) {
        const std::uint8_t* g = grey + std::size_t(l) * kDots;
        std::uint8_t* line = dots.data() + std::size_t(l) * kLineBytes;
        std::int32_t right = 0, belowLeft = 0, below = 0;
        for (int b = 0; b < kLineBytes; ++b) {
            unsigned byte = 0;
            for (int d = 8 * b; d < 8 * b + 8; ++d) {
                const std::int32_t v = g[d] + current[d] + right;
                const bool black = v < 128;
                const std::int32_t e = black ? v : v - 255;
                right = 7 * e / 16;
                const std::int32_t down = 5 * e / 16, left = 3 * e / 16;
                next[d - 1] = belowLeft + left;
                belowLeft = below + down;
                below = e - right - down - left;
                byte = byte << 1 | black;
            }
            line[b] = std::uint8_t(byte);
        }
        next[kDots - 1] = belowLeft;
        std::swap(current, next);
    }
    return dots;
}

constexpr std::uint64_t Repeat(std::uint8_t b) { return kOnes * b; }

// Limits of the ordered dither: black where T < 255 - grey, so grey < 255 - T.
constexpr std::array<std::uint64_t, 8> DitherLimits()
{
    std::array<std::uint64_t, 8> limits{};
    for (int row = 0; row < 8; ++row)
        for (int j = 0; j < 8; ++j)
            limits[row] |= std::uint64_t(255 - kDither[row][j]) << (8 * j);
    return limits;
}

} // namespace

DotPanel BlackByMethod(const std::uint8_t* grey, int method)
{
    static constexpr std::uint64_t kThreshold[8] = {Repeat(127), Repeat(127), Repeat(127), Repeat(127),
                                                    Repeat(127), Repeat(127), Repeat(127), Repeat(127)};
    static constexpr std::array<std::uint64_t, 8> kDitherLimits = DitherLimits();
    switch (method) {
    case 0:
        return DotsBelow(grey, kThreshold);
    case 1:
        return Diffuse(grey);
    default:
        return DotsBelow(grey, kDitherLimits.data());
    }
}

DotPanel Overlay(bool windowed)
{
    std::uint8_t line[kLineBytes];
    std::memset(line, 0xFF, sizeof line);
    if (windowed)
        for (int d = 440; d <= 579; ++d)
            line[d / 8] &= std::uint8_t(~(0x80 >> (d % 8)));
    DotPanel dots(kDotPanelSize);
    for (int l = 0; l < kLines; ++l)
        std::memcpy(dots.data() + std::size_t(l) * kLineBytes, line, kLineBytes);
    return dots;
}

} // namespace tintra
