/*
 * Draws card pictures in memory and turns them into BMP bytes, with helpers to write and read
 * files. The scene functions paint an Image layer by layer, later layers covering earlier ones,
 * and EncodeBmp() serialises the result. GoldenCards() pairs names with scene functions, so a
 * picture is drawn only when its function is called. Random scenes seed a new generator with a
 * fixed number on each call; adding, dropping or reordering a draw changes everything drawn from
 * it afterwards.
 */
#include "card_images.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace card_images {

Image::Image(int w, int h, Bgr fill) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}

// Clips the rectangle to the picture, so it may start or end outside. With x = -5 and w = 10,
// columns 0 to 4 are painted; a zero or negative size paints nothing.
void Image::Fill(int x, int y, int w, int h, Bgr colour)
{
    for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
        for (int i = std::max(x, 0); i < std::min(x + w, width); ++i)
            at(i, j) = colour;
}

void SetLe16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v)
{
    bytes[at] = std::uint8_t(v);
    bytes[at + 1] = std::uint8_t(v >> 8);
}

// Overwrites four existing bytes, lowest first, and never grows the buffer. 1016 is 0x3F8 and is
// stored as F8 03 00 00.
void SetLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(v >> (8 * i));
}

std::vector<std::uint8_t> EncodeBmp(const Image& image)
{
    const std::size_t rowBytes = std::size_t(image.width) * 3;
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, padded to 16.
    // Both card widths, 648 and 1016, need no padding.
    const std::size_t padded = (rowBytes + 3) & ~std::size_t(3);
    // The vector starts zeroed, so the compression field (0 means uncompressed), the reserved
    // fields and the row padding need no writes.
    std::vector<std::uint8_t> bytes(54 + padded * image.height);
    bytes[0] = 'B';
    bytes[1] = 'M';
    SetLe32(bytes, 2, std::uint32_t(bytes.size()));
    SetLe32(bytes, 10, 54);
    SetLe32(bytes, 14, 40);
    SetLe32(bytes, kWidthAt, std::uint32_t(image.width));
    SetLe32(bytes, kHeightAt, std::uint32_t(image.height));
    SetLe16(bytes, kPlanesAt, 1);
    SetLe16(bytes, kBitsAt, 24);
    SetLe32(bytes, 34, std::uint32_t(padded * image.height));
    for (int y = 0; y < image.height; ++y) {
        // A positive height means the bottom row is stored first, so picture row 0 goes to the end
        // of the buffer.
        std::uint8_t* row = bytes.data() + 54 + padded * (image.height - 1 - y);
        for (int x = 0; x < image.width; ++x) {
            const Bgr& p = image.at(x, y);
            row[3 * x] = p.b;
            row[3 * x + 1] = p.g;
            row[3 * x + 2] = p.r;
        }
    }
    return bytes;
}

Image FromDots(bool portrait, const std::function<Bgr(int line, int dot)>& colour)
{
    // Landscape: line = column, dot = row from the bottom.
    // Portrait: line = row from the bottom, dot = 647 - column.
    Image image = portrait ? Image(648, 1016) : Image(1016, 648);
    for (int line = 0; line < 1016; ++line)
        for (int dot = 0; dot < 648; ++dot) {
            if (portrait)
                image.at(647 - dot, 1015 - line) = colour(line, dot);
            else
                image.at(line, 647 - dot) = colour(line, dot);
        }
    return image;
}

Image RotateCounterClockwise(const Image& image)
{
    Image turned(image.height, image.width);
    // The right-hand column becomes the top row. Turning a landscape FromDots() picture this way
    // gives its portrait form.
    for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x)
            turned.at(x, y) = image.at(image.width - 1 - y, x);
    return turned;
}

Image WhiteCard() { return Image(1016, 648); }

namespace {

// Text-like strokes: glyph cells of 18 by 28 pixels, each a few bars.
void DrawText(Image& image, std::mt19937& rng, int x, int y, int glyphs, Bgr ink)
{
    for (int i = 0; i < glyphs; ++i, x += 24) {
        // One draw a glyph, spaces included. The low three bits make one glyph in eight a space on
        // average, and the next five each switch one bar on; a skipped glyph still advances x by
        // 24.
        const std::uint32_t bits = rng();
        if ((bits & 7) == 0)
            continue; // a space
        if (bits & 0x08)
            image.Fill(x, y, 4, 28, ink);
        if (bits & 0x10)
            image.Fill(x + 14, y, 4, 28, ink);
        if (bits & 0x20)
            image.Fill(x, y, 18, 4, ink);
        if (bits & 0x40)
            image.Fill(x, y + 12, 18, 4, ink);
        if (bits & 0x80)
            image.Fill(x, y + 24, 18, 4, ink);
    }
}

} // namespace

Image TypicalCard(bool portrait)
{
    const int w = portrait ? 648 : 1016, h = portrait ? 1016 : 648;
    Image image(w, h);
    std::mt19937 rng(20240517);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y) = Bgr{std::uint8_t(255 - y * 40 / h), std::uint8_t(245 - x * 30 / w),
                                 std::uint8_t(200 + x * 55 / w)};
    image.Fill(0, 0, w, h / 7, Bgr{150, 60, 20}); // header band
    DrawText(image, rng, 30, 30, w / 30, kWhite);
    const int px = 40, py = h / 5, pw = w / 4, ph = h / 2; // photo
    for (int y = py; y < py + ph; ++y)
        for (int x = px; x < px + pw; ++x) {
            // One noise value is shared by the three channels. The largest sum is 170 + 69 + 15 =
            // 254, so nothing wraps.
            const std::uint32_t n = rng() & 15;
            image.at(x, y) = Bgr{std::uint8_t(90 + (x * y) % 40 + n), std::uint8_t(130 + (x + 2 * y) % 50 + n),
                                 std::uint8_t(170 + (3 * x + y) % 70 + n)};
        }
    const int tx = px + pw + 30;
    const Bgr inks[] = {kBlack, kBlack, kBlack, kBlack, Bgr{40, 40, 40}, Bgr{120, 30, 10}};
    // The glyph count follows the room right of the photo: (1016 - 324 - 20) / 24 = 28 in
    // landscape and 16 in portrait.
    for (int line = 0; line < 6; ++line)
        DrawText(image, rng, tx, py + 50 * line, (w - tx - 20) / 24, inks[line]);
    for (int y = 0; y < 120; ++y) // red logo
        for (int x = 0; x < 120; ++x)
            if ((x - 60) * (x - 60) + (y - 60) * (y - 60) < 3600)
                image.at(w - 150 + x, h - 150 + y) = Bgr{0, 0, 220};
    image.Fill(tx, h - 60, 200, 2, kBlack); // signature line
    return image;
}

Image NoiseCard()
{
    Image image(1016, 648);
    std::mt19937 rng(7);
    for (Bgr& p : image.pixels) {
        const std::uint32_t v = rng();
        // Bits 24 to 27 are separate from the colour bits and turn about one pixel in sixteen pure
        // black.
        p = (v >> 24 & 15) == 0 ? kBlack : Bgr{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
    }
    return image;
}

Image BlackHeavyCard()
{
    Image image(1016, 648, kBlack);
    std::mt19937 rng(99);
    for (int line = 0; line < 8; ++line)
        DrawText(image, rng, 40, 40 + 45 * line, 24, kWhite);
    image.Fill(0, 420, 1016, 60, Bgr{200, 0, 200}); // magenta band
    for (int y = 500; y < 620; ++y) // grey ramp
        for (int x = 100; x < 1000; ++x) {
            // Runs from 0 at x = 100 to 255 at x = 999.
            const auto g = std::uint8_t((x - 100) * 255 / 899);
            image.at(x, y) = Bgr{g, g, g};
        }
    return image;
}

const std::vector<NamedCard>& GoldenCards()
{
    // Built once, on the first call. The lambdas are needed because a default argument is not part
    // of a function pointer's type, so TypicalCard itself does not fit a field that takes no
    // arguments.
    static const std::vector<NamedCard> cards = {
        {"white", WhiteCard},
        {"typical", [] { return TypicalCard(); }},
        {"noise", NoiseCard},
        {"blackheavy", BlackHeavyCard},
        {"portrait", [] { return TypicalCard(true); }},
    };
    return cards;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both opening
    // and writing.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace card_images
