#include "panels.h"

#include <array>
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
    int bits;
    std::size_t maxPiece;
    struct Tier {
        std::size_t last;
        std::uint8_t prefix;
        std::size_t base;
    };
    std::array<Tier, 3> tiers;
    int tierCount;
};

constexpr RunCode kRunCodes[3] = {
    {5, 767, {{{255, 0x80, 0}, {511, 0xA0, 256}, {767, 0xE0, 512}}}, 3},
    {6, 511, {{{255, 0x80, 0}, {511, 0xC0, 256}, {}}}, 2},
    {7, 255, {{{255, 0x80, 0}, {}, {}}}, 1},
};

class RunWriter {
public:
    RunWriter(const RunCode& code, std::uint8_t* out) : code_(code), out_(out) {}

    void Run(std::uint8_t v, std::size_t length)
    {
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

// Length of the run of values equal to v (top bits of the bytes) from p.
std::size_t RunLength(const std::uint8_t* p, std::size_t left, int shift, std::uint8_t v)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t mask = kOnes * std::uint8_t(0xFF << shift);
    const std::uint64_t pattern = kOnes * std::uint8_t(v << shift);
    std::size_t n = 1;
    for (std::uint64_t word; n + 8 <= left; n += 8) {
        std::memcpy(&word, p + n, 8);
        if ((word & mask) != pattern)
            break;
    }
    while (n < left && (p[n] >> shift) == v)
        ++n;
    return n;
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

void AppendColourPanel(Bytes& out, char letter, int bits, const std::uint8_t* plane)
{
    char header[16];
    const int headerSize = std::snprintf(header, sizeof header, "\033Db;%c;%d;", letter, 1 << bits);
    Append(out, std::string_view(header, headerSize));
    const std::size_t start = out.size();
    out.resize(start + kPlaneSize / 8 * bits);
    std::uint8_t* o = out.data() + start;
    const int shift = 8 - bits;
    for (std::size_t i = 0; i < kPlaneSize; i += 8) {
        std::uint64_t group = 0;
        for (int j = 0; j < 8; ++j)
            group = group << bits | plane[i + j] >> shift;
        for (int k = bits - 1; k >= 0; --k)
            *o++ = std::uint8_t(group >> (8 * k));
    }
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
        for (std::size_t i = 0; i < kPlaneSize;) {
            const std::uint8_t v = plane[i] >> shift;
            const std::size_t n = RunLength(plane + i, kPlaneSize - i, shift, v);
            writer.Run(v, n);
            i += n;
        }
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
    for (std::size_t i = 0; i < kDotPanelSize; ++i) {
        unsigned byte = 0;
        for (int j = 0; j < 8; ++j)
            byte = byte << 1 | (plane[i * 8 + j] != 0);
        dots[i] = std::uint8_t(byte);
    }
    return dots;
}

namespace {

template <typename IsBlack>
DotPanel DotsWhere(const std::uint8_t* grey, IsBlack isBlack)
{
    DotPanel dots(kDotPanelSize);
    for (int l = 0; l < kLines; ++l)
        for (int b = 0; b < kLineBytes; ++b) {
            const std::uint8_t* g = grey + std::size_t(l) * kDots + b * 8;
            unsigned byte = 0;
            for (int j = 0; j < 8; ++j)
                byte = byte << 1 | isBlack(l, j, g[j]);
            dots[std::size_t(l) * kLineBytes + b] = std::uint8_t(byte);
        }
    return dots;
}

// Floyd and Steinberg, left to right on every line. The error rows carry one
// spare entry on each side; shares that fall there are lost.
DotPanel Diffuse(const std::uint8_t* grey)
{
    DotPanel dots(kDotPanelSize);
    std::array<std::int32_t, kDots + 2> rowA{}, rowB{};
    std::int32_t* current = rowA.data() + 1;
    std::int32_t* next = rowB.data() + 1;
    for (int l = 0; l < kLines; ++l) {
        const std::uint8_t* g = grey + std::size_t(l) * kDots;
        std::uint8_t* line = dots.data() + std::size_t(l) * kLineBytes;
        for (int d = 0; d < kDots; ++d) {
            const std::int32_t v = g[d] + current[d];
            const bool black = v < 128;
            const std::int32_t e = black ? v : v - 255;
            const std::int32_t right = 7 * e / 16, below = 5 * e / 16, left = 3 * e / 16;
            current[d + 1] += right;
            next[d - 1] += left;
            next[d] += below;
            next[d + 1] += e - right - below - left;
            if (black)
                line[d >> 3] |= std::uint8_t(0x80 >> (d & 7));
        }
        std::swap(current, next);
        std::fill(next - 1, next + kDots + 1, 0);
    }
    return dots;
}

} // namespace

DotPanel BlackByMethod(const std::uint8_t* grey, int method)
{
    switch (method) {
    case 0:
        return DotsWhere(grey, [](int, int, std::uint8_t g) { return g < 127; });
    case 1:
        return Diffuse(grey);
    default:
        return DotsWhere(grey, [](int l, int j, std::uint8_t g) { return kDither[l & 7][j] < 255 - g; });
    }
}

DotPanel Overlay(bool windowed)
{
    DotPanel dots(kDotPanelSize, 0xFF);
    if (windowed)
        for (int l = 0; l < kLines; ++l)
            for (int d = 440; d <= 579; ++d)
                dots[std::size_t(l) * kLineBytes + d / 8] &= std::uint8_t(~(0x80 >> (d % 8)));
    return dots;
}

} // namespace tintra
