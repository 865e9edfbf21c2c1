#include "card.h"

#include "tintra/tintra.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace tintra {

namespace {

constexpr std::size_t kHeaderSize = 14 + 40;
constexpr int kRowBlock = 16; // rows read and split together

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

// Colour values of a row's last pixel that was not pure black.
struct LastColour {
    std::uint8_t y = 0, m = 0, c = 0;
};

template <Split S>
inline void SplitPixel(const std::uint8_t* px, LastColour& last, std::uint8_t* planes, std::size_t at)
{
    const unsigned b = px[0], g = px[1], r = px[2];
    if constexpr (S == Split::GreyOnly) {
        planes[Grey * kPlaneSize + at] = std::uint8_t((155 * g + 74 * r + 27 * b) >> 8);
    } else {
        std::uint8_t y, m, c, k;
        if (b | g | r) {
            y = last.y = std::uint8_t(255 - b);
            m = last.m = std::uint8_t(255 - g);
            c = last.c = std::uint8_t(255 - r);
            k = 0;
        } else if constexpr (S == Split::CompositeBlack) {
            y = m = c = 255; // the colours OR-ed with the black byte
            k = 255;
        } else {
            y = last.y;
            m = last.m;
            c = last.c;
            k = 255;
        }
        planes[Yellow * kPlaneSize + at] = y;
        planes[Magenta * kPlaneSize + at] = m;
        planes[Cyan * kPlaneSize + at] = c;
        if constexpr (S == Split::ColoursAndBlack)
            planes[Black * kPlaneSize + at] = k;
    }
}

// Splits `rows` file rows starting at file row `first`. Landscape: file row
// r is dot r of every line, pixel x lies on line x. Portrait: file row r is
// line r, read from its last pixel to its first.
template <Split S>
void SplitRows(const std::uint8_t* rows, int count, int first, bool portrait, std::uint8_t* planes)
{
    LastColour last[kRowBlock];
    if (portrait) {
        for (int k = 0; k < count; ++k) {
            const std::uint8_t* row = rows + std::size_t(k) * kDots * 3;
            const std::size_t line = std::size_t(first + k) * kDots;
            for (int d = 0; d < kDots; ++d)
                SplitPixel<S>(row + std::size_t(kDots - 1 - d) * 3, last[k], planes, line + d);
        }
        return;
    }
    const std::size_t stride = std::size_t(kLines) * 3;
    for (int x = 0; x < kLines; ++x)
        for (int k = 0; k < count; ++k)
            SplitPixel<S>(rows + k * stride + std::size_t(x) * 3, last[k], planes,
                          std::size_t(x) * kDots + std::size_t(first + k));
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

    const std::size_t rowBytes = std::size_t(width) * 3;
    std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[rowBytes * kRowBlock]);
    if (!rows)
        return TINTRA_NO_MEMORY;
    for (int first = 0; first < height; first += kRowBlock) {
        const int count = std::min(kRowBlock, height - first);
        if (!ReadAt(file.fd, rows.get(), rowBytes * count, std::uint64_t(pixelOffset) + first * rowBytes))
            return TINTRA_UNREADABLE; // pixel data cut short
        switch (split) {
        case Split::ColoursAndBlack:
            SplitRows<Split::ColoursAndBlack>(rows.get(), count, first, portrait, planes_.get());
            break;
        case Split::CompositeBlack:
            SplitRows<Split::CompositeBlack>(rows.get(), count, first, portrait, planes_.get());
            break;
        case Split::GreyOnly:
            SplitRows<Split::GreyOnly>(rows.get(), count, first, portrait, planes_.get());
            break;
        }
    }
    return 0;
}

} // namespace tintra
