#include "card.h"

#include "tintra/tintra.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tintra {

namespace {

constexpr std::size_t kHeaderSize = 14 + 40;
constexpr int kRowBlock = 24; // rows read at a time: a multiple of 8 dividing 648

std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Reads exactly size bytes at offset; false on error or end of file.
bool ReadAt(int fd, std::uint8_t* out, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Splits one file row into plane bytes in its reading order (left to right,
// or right to left when Reversed). A pure black pixel repeats the colours of
// the row's last pixel that was not pure black (none: white).
template <Split S, bool Reversed>
void SplitRow(const std::uint8_t* row, std::uint8_t* const out[PlaneCount])
{
    constexpr int width = Reversed ? kDots : kLines;
    constexpr std::ptrdiff_t step = Reversed ? -3 : 3;
    const std::uint8_t* px = Reversed ? row + (width - 1) * 3 : row;
    unsigned lastB = 255, lastG = 255, lastR = 255;
    for (int i = 0; i < width; ++i, px += step) {
        unsigned b = px[0], g = px[1], r = px[2];
        if constexpr (S == Split::GreyOnly) {
            out[Grey][i] = std::uint8_t((155 * g + 74 * r + 27 * b) >> 8);
        } else {
            // Composite black needs nothing more: 255 - 0 is the 255 that
            // the colours are OR-ed with.
            if constexpr (S == Split::ColoursAndBlack) {
                const bool black = (b | g | r) == 0;
                out[Black][i] = std::uint8_t(-int(black));
                lastB = b = black ? lastB : b;
                lastG = g = black ? lastG : g;
                lastR = r = black ? lastR : r;
            }
            out[Yellow][i] = std::uint8_t(255 - b);
            out[Magenta][i] = std::uint8_t(255 - g);
            out[Cyan][i] = std::uint8_t(255 - r);
        }
    }
}

// Words are read and written as little-endian bytes.
static_assert(std::endian::native == std::endian::little);

// Swaps the `bits`-wide pieces of a and b that a transpose exchanges.
template <int Bits, std::uint64_t Mask>
inline void SwapPieces(std::uint64_t& a, std::uint64_t& b)
{
    const std::uint64_t t = ((a >> Bits) ^ b) & Mask;
    b ^= t;
    a ^= t << Bits;
}

// Transposes an 8 by 8 block of bytes held as eight words (byte j of word k
// is element k, j): swaps bytes, then byte pairs, then halves.
inline void Transpose8(std::uint64_t r[8])
{
    constexpr std::uint64_t k1 = 0x00FF00FF00FF00FFull, k2 = 0x0000FFFF0000FFFFull, k4 = 0x00000000FFFFFFFFull;
    SwapPieces<8, k1>(r[0], r[1]);
    SwapPieces<8, k1>(r[2], r[3]);
    SwapPieces<8, k1>(r[4], r[5]);
    SwapPieces<8, k1>(r[6], r[7]);
    SwapPieces<16, k2>(r[0], r[2]);
    SwapPieces<16, k2>(r[1], r[3]);
    SwapPieces<16, k2>(r[4], r[6]);
    SwapPieces<16, k2>(r[5], r[7]);
    SwapPieces<32, k4>(r[0], r[4]);
    SwapPieces<32, k4>(r[1], r[5]);
    SwapPieces<32, k4>(r[2], r[6]);
    SwapPieces<32, k4>(r[3], r[7]);
}

// Writes eight split rows of a landscape bitmap (dots first..first+7 of
// every line) into a plane.
void TransposeRows(const std::uint8_t* rows, std::uint8_t* plane, int first)
{
    for (int x = 0; x < kLines; x += 8) {
        std::uint64_t block[8];
        for (int k = 0; k < 8; ++k)
            std::memcpy(&block[k], rows + std::size_t(k) * kLines + x, 8);
        Transpose8(block);
        for (int i = 0; i < 8; ++i)
            std::memcpy(plane + std::size_t(x + i) * kDots + first, &block[i], 8);
    }
}

constexpr Plane kSplitPlanes[] = {Yellow, Magenta, Cyan, Black, Grey};

// The planes a split fills.
constexpr std::span<const Plane> PlanesOf(Split split)
{
    switch (split) {
    case Split::ColoursAndBlack:
        return std::span(kSplitPlanes).first(4);
    case Split::CompositeBlack:
        return std::span(kSplitPlanes).first(3);
    case Split::GreyOnly:
        break;
    }
    return std::span(kSplitPlanes).last(1);
}

template <Split S>
void SplitBlock(const std::uint8_t* rows, int count, int first, bool portrait, std::uint8_t* planes,
                std::uint8_t* scratch)
{
    const std::size_t rowBytes = std::size_t(portrait ? kDots : kLines) * 3;
    std::uint8_t* out[PlaneCount];
    if (portrait) {
        // A file row is a line, read from its last pixel.
        for (int k = 0; k < count; ++k) {
            for (int p = 0; p < PlaneCount; ++p)
                out[p] = planes + p * kPlaneSize + std::size_t(first + k) * kDots;
            SplitRow<S, true>(rows + k * rowBytes, out);
        }
        return;
    }
    // A file row is one dot of every line: split eight rows, then turn them.
    for (int k0 = 0; k0 < count; k0 += 8) {
        for (int k = 0; k < 8; ++k) {
            for (int p = 0; p < PlaneCount; ++p)
                out[p] = scratch + (std::size_t(p) * 8 + k) * kLines;
            SplitRow<S, false>(rows + (k0 + k) * rowBytes, out);
        }
        for (Plane p : PlanesOf(S))
            TransposeRows(scratch + std::size_t(p) * 8 * kLines, planes + p * kPlaneSize, first + k0);
    }
}

} // namespace

int OpenRegularFile(const char* path)
{
    if (path == nullptr)
        return -1;
    // Non-blocking so that a FIFO in the bitmap's place cannot hang the call.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int Card::Load(const char* path, Split split)
{
    Fd file{OpenRegularFile(path)};
    std::uint8_t header[kHeaderSize];
    if (file.fd < 0 || !ReadAt(file.fd, header, sizeof header, 0))
        return TINTRA_BAD_BITMAP;
    const std::uint32_t pixelOffset = Le32(header + 10);
    const auto width = static_cast<std::int32_t>(Le32(header + 14 + 4));
    const auto height = static_cast<std::int32_t>(Le32(header + 14 + 8));
    const std::uint16_t planeCount = Le16(header + 14 + 12);
    const std::uint16_t bitsPerPixel = Le16(header + 14 + 14);
    const bool landscape = width == kLines && height == kDots;
    const bool portrait = width == kDots && height == kLines;
    if (!(landscape || portrait) || bitsPerPixel != 24)
        return TINTRA_BAD_BITMAP;
    const std::size_t bufferSize = std::size_t(width) * std::size_t(height) * PlaneCount;
    if (bufferSize == 0)
        return TINTRA_EMPTY_BITMAP;
    planes_.reset(new (std::nothrow) std::uint8_t[bufferSize]);
    if (!planes_)
        return TINTRA_NO_MEMORY;
    if (planeCount != 1)
        return TINTRA_UNREADABLE;

    // Rows are read kRowBlock at a time; landscape rows are split eight at a
    // time into the scratch rows and turned into the planes.
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[rowBytes * kRowBlock]);
    std::unique_ptr<std::uint8_t[]> scratch(new (std::nothrow) std::uint8_t[std::size_t(PlaneCount) * 8 * kLines]);
    if (!rows || !scratch)
        return TINTRA_NO_MEMORY;
    for (int first = 0; first < height; first += kRowBlock) {
        const int count = std::min(kRowBlock, height - first);
        if (!ReadAt(file.fd, rows.get(), rowBytes * count, std::uint64_t(pixelOffset) + first * rowBytes))
            return TINTRA_UNREADABLE; // pixel data cut short
        switch (split) {
        case Split::ColoursAndBlack:
            SplitBlock<Split::ColoursAndBlack>(rows.get(), count, first, portrait, planes_.get(), scratch.get());
            break;
        case Split::CompositeBlack:
            SplitBlock<Split::CompositeBlack>(rows.get(), count, first, portrait, planes_.get(), scratch.get());
            break;
        case Split::GreyOnly:
            SplitBlock<Split::GreyOnly>(rows.get(), count, first, portrait, planes_.get(), scratch.get());
            break;
        }
    }
    return 0;
}

} // namespace tintra
