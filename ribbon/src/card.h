// The card raster and the reader that splits a bitmap into its working planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tintra {

constexpr int kLines = 1016;
constexpr int kDots = 648;
constexpr std::size_t kPlaneSize = std::size_t(kLines) * kDots;
constexpr int kLineBytes = kDots / 8;
constexpr std::size_t kDotPanelSize = std::size_t(kLines) * kLineBytes;

enum Plane { Yellow, Magenta, Cyan, Black, Grey, PlaneCount };

// Which planes a conversion needs filled.
enum class Split {
    ColoursAndBlack, // yellow, magenta, cyan and the black plane of pure black pixels
    CompositeBlack,  // yellow, magenta, cyan; pure black pixels set all three to 255
    GreyOnly,        // the grey plane only
};

class Card {
public:
    // Reads the bitmap into the planes. Returns 0 or TINTRA_BAD_BITMAP,
    // TINTRA_EMPTY_BITMAP, TINTRA_NO_MEMORY, TINTRA_UNREADABLE.
    int Load(const char* path, Split split);

    const std::uint8_t* plane(Plane p) const { return planes_.get() + p * kPlaneSize; }

private:
    std::unique_ptr<std::uint8_t[]> planes_;
};

// Opens a regular file for reading; -1 when it cannot be opened.
int OpenRegularFile(const char* path);

} // namespace tintra
