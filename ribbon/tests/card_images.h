// Deterministic card bitmaps for the tests and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace card_images {

struct Bgr {
    std::uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};

// A picture, row 0 at the top.
struct Image {
    Image(int width, int height, Bgr fill = kWhite);
    Bgr& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    const Bgr& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    void Fill(int x, int y, int w, int h, Bgr colour);

    int width, height;
    std::vector<Bgr> pixels;
};

// 24-bit uncompressed BMP: 14-byte file header, 40-byte information header,
// rows from the bottom one up.
std::vector<std::uint8_t> EncodeBmp(const Image& image);

// Header fields, for making bad bitmaps.
constexpr std::size_t kWidthAt = 18, kHeightAt = 22, kPlanesAt = 26, kBitsAt = 28;
void SetLe16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v);
void SetLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v);

// Card of 1016 lines by 648 dots drawn from the colour of each (line, dot),
// stored landscape or portrait.
Image FromDots(bool portrait, const std::function<Bgr(int line, int dot)>& colour);

// The same picture turned a quarter turn counter-clockwise.
Image RotateCounterClockwise(const Image& image);

Image WhiteCard();
// Background gradient, photo, text in pure black and dark colours, a logo.
Image TypicalCard(bool portrait = false);
Image NoiseCard();
Image BlackHeavyCard();

struct NamedCard {
    std::string name;
    Image (*make)();
};
// The cards the golden outputs are kept for.
const std::vector<NamedCard>& GoldenCards();

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

} // namespace card_images
