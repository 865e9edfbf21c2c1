// The five exports.
#include "tintra/tintra.h"

#include "card.h"
#include "output_file.h"
#include "panels.h"

#include <memory>
#include <new>
#include <unistd.h>

namespace tintra {

namespace {

// Each command is ESC, its text and a closing CR. The panels follow between the start and end
// commands.
constexpr std::string_view kColourRibbon = "\033Pr;ymcko\r";
constexpr std::string_view kMonoRibbon = "\033Pr;k\r";
constexpr std::string_view kStart = "\033Ss\r";
constexpr std::string_view kEnd = "\033Se\r";

// Serves both the colour depth and the black method, since each takes a code from 0 to 2.
bool ValidCode(int code) { return code >= 0 && code <= 2; }

// Builds the command bytes with build(out) and writes them. Every call keeps
// its state on its own stack, so calls may overlap.
template <typename Build>
int WriteCommands(OutputFile& file, Build build)
{
    // The whole build runs before Commit() is called, so an allocation that fails halfway passes
    // no partial bytes to the file. The vectors that the builders make inside build(out) are
    // covered by the same catch.
    try {
        Bytes out;
        build(out);
        return file.Commit(out.data(), out.size()) ? TINTRA_OK : TINTRA_NO_OUTPUT;
    } catch (const std::bad_alloc&) {
        return TINTRA_NO_MEMORY;
    }
}

// Each step returns its own code and ends the call: depth check, bitmap load, output creation,
// then the build. An unusable bitmap therefore returns before Create() is given the output path.
int Colour(const char* bitmapPath, const char* outputPath, int depth, int blackPanel, bool compressed)
{
    if (!ValidCode(depth))
        return TINTRA_BAD_CODE;
    Card card;
    // Any non-zero blackPanel selects the split with a separate black plane. A non-zero result
    // from Load() is passed to the caller unchanged.
    if (int rc = card.Load(bitmapPath, blackPanel ? Split::ColoursAndBlack : Split::CompositeBlack))
        return rc;
    OutputFile file;
    if (!file.Create(outputPath))
        return TINTRA_NO_OUTPUT;
    // Depth 0, 1 or 2 becomes 5, 6 or 7 bits a plane byte.
    const int bits = 5 + depth;
    return WriteCommands(file, [&](Bytes& out) {
        // Room for three colour panels and two dot panels, each with 64 bytes to spare for header
        // and CR. A compressed dot line can cost one count byte on top of its 81 data bytes, hence
        // two extra bytes a line for the two panels. This sets only the capacity; the contents
        // still grow by appending.
        out.reserve(kColourRibbon.size() + kStart.size() + kEnd.size() + 3 * (kPlaneSize + 64) + 2 * (kDotPanelSize + 64)
                    + (compressed ? kLines * 2 : 0));
        Append(out, kColourRibbon);
        Append(out, kStart);
        // The panels go out in the order of the letters in the ribbon command.
        for (auto [letter, plane] : {std::pair{'y', Yellow}, {'m', Magenta}, {'c', Cyan}}) {
            if (compressed)
                AppendCompressedColourPanel(out, letter, bits, card.plane(plane));
            else
                AppendColourPanel(out, letter, bits, card.plane(plane));
        }
        // Without a black panel the 'k' panel is left out, though the ribbon command stays the
        // same.
        if (blackPanel) {
            const DotPanel black = DotsOf(card.plane(Black));
            compressed ? AppendCompressedDotPanel(out, 'k', black) : AppendDotPanel(out, 'k', black);
        }
        // Only compressed output at depth 0 gets the windowed overlay; the other combinations have
        // every dot set.
        if (compressed)
            AppendCompressedDotPanel(out, 'o', Overlay(depth == 0));
        else
            AppendDotPanel(out, 'o', Overlay(false));
        Append(out, kEnd);
    });
}

int Mono(const char* bitmapPath, const char* outputPath, int method, bool compressed)
{
    if (!ValidCode(method))
        return TINTRA_BAD_CODE;
    Card card;
    if (int rc = card.Load(bitmapPath, Split::GreyOnly))
        return rc;
    OutputFile file;
    if (!file.Create(outputPath))
        return TINTRA_NO_OUTPUT;
    // The dots are computed inside the builder so that running out of memory there also becomes
    // TINTRA_NO_MEMORY.
    return WriteCommands(file, [&](Bytes& out) {
        const DotPanel black = BlackByMethod(card.plane(Grey), method);
        Append(out, kMonoRibbon);
        Append(out, kStart);
        compressed ? AppendCompressedDotPanel(out, 'k', black) : AppendDotPanel(out, 'k', black);
        Append(out, kEnd);
    });
}

int MonoTest(const char* bitmapPath, const char* outputPath, int method)
{
    if (!ValidCode(method))
        return TINTRA_BAD_CODE;
    std::unique_ptr<std::uint8_t[]> planes(new (std::nothrow) std::uint8_t[PlaneCount * kPlaneSize]);
    if (!planes)
        return TINTRA_NO_MEMORY;
    // The bitmap only has to open; none of its contents are read, and the bytes written depend on
    // neither the picture nor the method.
    const int fd = OpenRegularFile(bitmapPath);
    if (fd < 0)
        return TINTRA_UNREADABLE;
    ::close(fd);
    OutputFile file;
    if (!file.Create(outputPath))
        return TINTRA_NO_OUTPUT;
    return WriteCommands(file, [&](Bytes& out) {
        Append(out, kMonoRibbon);
        Append(out, kStart);
        // DotPanel uses the standard allocator, so its bytes start at zero. Bytes would leave them
        // unset.
        AppendDotPanel(out, 'k', DotPanel(kDotPanelSize)); // no dot set
        Append(out, kColourRibbon);
        Append(out, kStart);
        Append(out, kEnd);
    });
}

} // namespace

} // namespace tintra

extern "C" {

TINTRA_API int YMCKO(const char* bitmapPath, const char* outputPath, int depth, int blackPanel)
{
    return tintra::Colour(bitmapPath, outputPath, depth, blackPanel, false);
}

TINTRA_API int YMCKO_C(const char* bitmapPath, const char* outputPath, int depth, int blackPanel)
{
    return tintra::Colour(bitmapPath, outputPath, depth, blackPanel, true);
}

TINTRA_API int K(const char* bitmapPath, const char* outputPath, int method)
{
    return tintra::Mono(bitmapPath, outputPath, method, false);
}

TINTRA_API int K_C(const char* bitmapPath, const char* outputPath, int method)
{
    return tintra::Mono(bitmapPath, outputPath, method, true);
}

TINTRA_API int K_Test(const char* bitmapPath, const char* outputPath, int method)
{
    return tintra::MonoTest(bitmapPath, outputPath, method);
}

}
