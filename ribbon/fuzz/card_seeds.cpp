// Whole card bitmaps (24 bits, 1016 x 648 and 648 x 1016): coloured ramps, a
// black frame and black text-like strokes, so every panel of every export
// gets real data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Low byte first: 1016 (0x3F8) is stored as F8 03 00 00.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Header fields not set here stay 0. Rows carry no padding, which is right only where the row size
// is a multiple of four, as 1016 * 3 = 3048 and 648 * 3 = 1944 are.
std::vector<std::uint8_t> Card(int width, int height)
{
    const std::size_t header = 54, size = header + std::size_t(width) * height * 3;
    std::vector<std::uint8_t> out(size);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(size));
    Put32(out, 10, header);
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<std::uint32_t>(width));
    Put32(out, 22, static_cast<std::uint32_t>(height));
    out[26] = 1;  // planes
    out[28] = 24; // bits per pixel
    Put32(out, 34, static_cast<std::uint32_t>(size - header));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &out[header + (std::size_t(y) * width + x) * 3];
            const bool frame = x < 8 || y < 8 || x >= width - 8 || y >= height - 8;
            // Rows 24 to 47 of every 72, in dashes of 18 pixels with gaps of 6, right of the first
            // third.
            const bool stroke = (y / 24) % 3 == 1 && (x / 6) % 4 != 3 && x > width / 3;
            if (frame || stroke) {
                px[0] = px[1] = px[2] = 0;
                continue;
            }
            // Blue, green, red. Inside the frame x is at least 8, so blue is at least 2 and no
            // ramp pixel is pure black.
            px[0] = static_cast<std::uint8_t>(x * 255 / width);
            px[1] = static_cast<std::uint8_t>(y * 255 / height);
            px[2] = static_cast<std::uint8_t>((x + y) % 256);
        }
    return out;
}

} // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> TarnelFuzzSeeds()
{
    return {{"landscape.bmp", Card(1016, 648)}, {"portrait.bmp", Card(648, 1016)}};
}
