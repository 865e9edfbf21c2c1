// Behaviour of the five exports: results on bad input, file framing, the
// plane split, the black methods and the run-length coding. Expected bytes
// and sizes here were worked out by hand from the format rules; the working
// is given beside each table.
#include "command_file.h"
#include "test_support.h"

#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <thread>

namespace tintra_test {
namespace {

using card_images::Bgr;
using card_images::Image;
using card_images::kBlack;
using card_images::kWhite;
using namespace command_file;

// ---------------------------------------------------------------- results

TEST_F(TempDirTest, CodeOutsideRangeGivesTwoBeforeTheBitmapIsOpened)
{
    const std::string missing = PathOf("missing.bmp"), out = PathOf("out.prn");
    const struct {
        const char* what;
        int rc;
    } cases[] = {
        {"YMCKO depth 3", YMCKO(missing.c_str(), out.c_str(), 3, 1)},
        {"YMCKO depth -1", YMCKO(missing.c_str(), out.c_str(), -1, 0)},
        {"YMCKO_C depth 3", YMCKO_C(missing.c_str(), out.c_str(), 3, 0)},
        {"K method 3", K(missing.c_str(), out.c_str(), 3)},
        {"K_C method -1", K_C(missing.c_str(), out.c_str(), -1)},
        {"K_Test method 3", K_Test(missing.c_str(), out.c_str(), 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rc, TINTRA_BAD_CODE) << c.what;
    EXPECT_TRUE(Files().empty());
}

// One bitmap per kind of fault, run through one call of each export.
TEST_F(TempDirTest, BadBitmapGivesItsCodeAndLeavesNoFile)
{
    const Bytes good = card_images::EncodeBmp(card_images::WhiteCard());
    auto edited = [&](auto edit) {
        Bytes b = good;
        edit(b);
        return b;
    };
    using card_images::SetLe16;
    using card_images::SetLe32;
    const Bytes square1016 = card_images::EncodeBmp(Image(1016, 1016));
    const Bytes square648 = card_images::EncodeBmp(Image(648, 648));
    const struct Case {
        const char* what;
        Bytes bitmap; // written as card.bmp; empty: no file
        int colour, colourCompressed, mono, monoCompressed, test;
    } cases[] = {
        {"no file", {}, 3, 3, 3, 3, 6},
        {"1016 x 1016", square1016, 3, 3, 3, 3, 0},
        {"648 x 648", square648, 3, 3, 3, 3, 0},
        {"8 bits a pixel", edited([](Bytes& b) { SetLe16(b, card_images::kBitsAt, 8); }), 3, 3, 3, 3, 0},
        {"rows stored top down", edited([](Bytes& b) { SetLe32(b, card_images::kHeightAt, uint32_t(-648)); }), 3, 3, 3,
         3, 0},
        {"header cut short", Bytes(good.begin(), good.begin() + 40), 3, 3, 3, 3, 0},
        {"two planes", edited([](Bytes& b) { SetLe16(b, card_images::kPlanesAt, 2); }), 6, 6, 6, 6, 0},
        {"last pixel cut", Bytes(good.begin(), good.end() - 1), 6, 6, 6, 6, 0},
        {"pixel data beyond the end", edited([](Bytes& b) { SetLe32(b, 10, 0xFFFFFFF0u); }), 6, 6, 6, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bitmap = PathOf("card.bmp");
        std::filesystem::remove(bitmap);
        if (!c.bitmap.empty())
            card_images::WriteFile(bitmap, c.bitmap);
        const std::string out = PathOf("out.prn");
        const std::pair<int, int> runs[] = {
            {YMCKO(bitmap.c_str(), out.c_str(), 0, 1), c.colour},
            {YMCKO_C(bitmap.c_str(), out.c_str(), 2, 0), c.colourCompressed},
            {K(bitmap.c_str(), out.c_str(), 1), c.mono},
            {K_C(bitmap.c_str(), out.c_str(), 2), c.monoCompressed},
            {K_Test(bitmap.c_str(), out.c_str(), 0), c.test},
        };
        for (auto [rc, expected] : runs)
            EXPECT_EQ(rc, expected);
        std::vector<std::string> expectedFiles;
        if (!c.bitmap.empty())
            expectedFiles.push_back("card.bmp");
        if (c.test == 0)
            expectedFiles.push_back("out.prn"); // K_Test only opens the bitmap
        EXPECT_EQ(Files(), expectedFiles);
        std::filesystem::remove(out);
    }
}

TEST_F(TempDirTest, BitmapThatIsNoRegularFileCannotBeOpened)
{
    std::filesystem::create_directory(dir / "folder.bmp");
    const std::string out = PathOf("out.prn");
    EXPECT_EQ(YMCKO(PathOf("folder.bmp").c_str(), out.c_str(), 0, 0), TINTRA_BAD_BITMAP);
    EXPECT_EQ(K_Test(PathOf("folder.bmp").c_str(), out.c_str(), 0), TINTRA_UNREADABLE);
    EXPECT_EQ(K(nullptr, out.c_str(), 0), TINTRA_BAD_BITMAP);
    EXPECT_EQ(Files(), std::vector<std::string>{"folder.bmp"});
}

TEST_F(TempDirTest, OutputThatCannotBeCreatedGivesSevenForEveryExport)
{
    const std::string bitmap = WriteBitmap(card_images::WhiteCard());
    const std::string outputs[] = {PathOf("no/such/folder/out.prn"), "", PathOf("card.bmp") + "/out.prn"};
    for (const Conversion& c : AllConversions())
        for (const std::string& out : outputs)
            EXPECT_EQ(c.run(bitmap.c_str(), out.c_str()), TINTRA_NO_OUTPUT) << c.label << " to '" << out << "'";
    EXPECT_EQ(K_C(bitmap.c_str(), nullptr, 0), TINTRA_NO_OUTPUT);
    // The final rename fails when a folder holds the output's name.
    std::filesystem::create_directory(dir / "taken");
    EXPECT_EQ(K(bitmap.c_str(), PathOf("taken").c_str(), 0), TINTRA_NO_OUTPUT);
    EXPECT_EQ(Files(), (std::vector<std::string>{"card.bmp", "taken"}));
}

// A write that stops short is reported and leaves neither the command file
// nor a temporary one. Runs in a child: the file size limit is per process.
TEST_F(TempDirTest, FailedWriteIsReportedAndLeavesNoFile)
{
    const std::string bitmap = WriteBitmap(card_images::WhiteCard());
    const std::string out = PathOf("out.prn");
    auto child = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::_Exit(YMCKO(bitmap.c_str(), out.c_str(), 1, 1));
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(TINTRA_NO_OUTPUT), "");
    EXPECT_EQ(Files(), std::vector<std::string>{"card.bmp"});
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(TempDirTest, PlaneBufferThatCannotBeAllocatedGivesFive)
{
    const std::string bitmap = WriteBitmap(card_images::WhiteCard());
    const std::string out = PathOf("out.prn");
    // A fresh process, so that no freed memory of earlier tests is at hand.
    // It runs the test again from the start, its SetUp making a folder of its
    // own, which it removes itself: _Exit() skips its TearDown.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto child = [&] {
        // Address space for what is mapped now and 1 MiB more: the 3 MiB
        // plane buffer cannot be had.
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (!statm || std::fscanf(statm, "%lu", &pages) != 1)
            std::_Exit(100);
        std::fclose(statm);
        const rlim_t bytes = pages * ::sysconf(_SC_PAGESIZE) + (1 << 20);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        const int result = K(bitmap.c_str(), out.c_str(), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        std::_Exit(result);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(TINTRA_NO_MEMORY), "");
    EXPECT_EQ(Files(), std::vector<std::string>{"card.bmp"});
}
#endif

// ---------------------------------------------------------------- framing

// Outline and total size of each file for the white card. Plain panels:
// colour 9 + 82296 n + 1 bytes (10 + ... at 128 levels): 411490, 493786,
// 576083; black and overlay 8 + 82296 + 1 = 82305. Frame: "\033Pr;ymcko\r"
// 10, "\033Ss\r" 4, "\033Se\r" 4; "\033Pr;k\r" 6. Hence
//   YMCKO d0: 14 + 3 x 411490 + 82305 (+ 82305 black) + 4 = 1316793 (1399098)
//   YMCKO d1: 14 + 3 x 493786 + 82305 (+ 82305) + 4 = 1563681 (1645986)
//   YMCKO d2: 14 + 3 x 576083 + 82305 (+ 82305) + 4 = 1810572 (1892877)
//   K: 6 + 4 + 82305 + 4 = 82319; K_Test: 82319 + 10 + 4 = 82333.
// Compressed white card: 658368 zeros = 1016 x 648, coded as 1015 pairs
// 0x80 0x00 and a last piece of 648: 5 bits 0xE0 0x88 (2032 data bytes),
// 6 bits 0xC0 0xFF 0x80 0x89 (2034), 7 bits 0x80 0xFF 0x80 0xFF 0x80 0x8A
// (2036); panels 17 + data + 1 (18 + data + 1 at 128 levels). Black: 1016
// zero bytes, 16 + 1016 + 1 = 1033; full overlay also 1033; windowed
// overlay 1016 x 82 = 83312 data bytes, 83329 in all. Hence
//   YMCKO_C d0: 14 + 3 x 2050 (+ 1033) + 83329 + 4 = 89497 (90530)
//   YMCKO_C d1: 14 + 3 x 2052 (+ 1033) + 1033 + 4 = 7207 (8240)
//   YMCKO_C d2: 14 + 3 x 2055 (+ 1033) + 1033 + 4 = 7216 (8249)
//   K_C: 6 + 4 + 1033 + 4 = 1047.
TEST_F(TempDirTest, WhiteCardFilesHaveTheirFramingAndSize)
{
    const std::string colour = "Pr;ymcko Ss y m c o Se", colourBlack = "Pr;ymcko Ss y m c k o Se";
    const struct {
        const char* label;
        const std::string& outline;
        std::size_t size;
    } cases[] = {
        {"YMCKO.d0.b0", colour, 1316793},        {"YMCKO.d0.b1", colourBlack, 1399098},
        {"YMCKO.d1.b0", colour, 1563681},        {"YMCKO.d1.b1", colourBlack, 1645986},
        {"YMCKO.d2.b0", colour, 1810572},        {"YMCKO.d2.b1", colourBlack, 1892877},
        {"YMCKO_C.d0.b0", colour, 89497},        {"YMCKO_C.d0.b1", colourBlack, 90530},
        {"YMCKO_C.d1.b0", colour, 7207},         {"YMCKO_C.d1.b1", colourBlack, 8240},
        {"YMCKO_C.d2.b0", colour, 7216},         {"YMCKO_C.d2.b1", colourBlack, 8249},
        {"K.m0", "Pr;k Ss k Se", 82319},         {"K.m1", "Pr;k Ss k Se", 82319},
        {"K.m2", "Pr;k Ss k Se", 82319},         {"K_C.m0", "Pr;k Ss k Se", 1047},
        {"K_C.m1", "Pr;k Ss k Se", 1047},        {"K_C.m2", "Pr;k Ss k Se", 1047},
        {"K_Test", "Pr;k Ss k Pr;ymcko Ss Se", 82333},
    };
    ASSERT_EQ(std::size(cases), AllConversions().size());
    const std::string bitmap = WriteBitmap(card_images::WhiteCard(), "biała karta.bmp"); // paths are UTF-8
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes file = Convert(c.label, bitmap);
        EXPECT_EQ(file.size(), c.size);
        EXPECT_EQ(Outline(Parse(file)), c.outline);
    }
}

TEST_F(TempDirTest, WhiteCardPanelsHoldTheHandWorkedBytes)
{
    const std::string bitmap = WriteBitmap(card_images::WhiteCard());
    Bytes zeroPairs;
    for (int i = 0; i < 1015; ++i)
        zeroPairs.insert(zeroPairs.end(), {0x80, 0x00});
    const struct {
        int depth;
        const char* header; // of the yellow panel
        Bytes tail;
    } cases[] = {
        {0, "\033Dbc;y;32;002032;", {0xE0, 0x88}},
        {1, "\033Dbc;y;64;002034;", {0xC0, 0xFF, 0x80, 0x89}},
        {2, "\033Dbc;y;128;002036;", {0x80, 0xFF, 0x80, 0xFF, 0x80, 0x8A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const Bytes file = Convert("YMCKO_C.d" + std::to_string(c.depth) + ".b1", bitmap);
        const auto items = Parse(file);
        const Item& yellow = PanelOf(items, 'y');
        const std::string header(file.begin() + yellow.offset - std::strlen(c.header), file.begin() + yellow.offset);
        EXPECT_EQ(header, c.header);
        Bytes expected = zeroPairs;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        for (char letter : {'y', 'm', 'c'})
            EXPECT_EQ(PanelOf(items, letter).data, expected) << letter;
        EXPECT_EQ(PanelOf(items, 'k').data, Bytes(1016, 0x00));
        if (c.depth != 0) {
            EXPECT_EQ(PanelOf(items, 'o').data, Bytes(1016, 0xFF));
        } else {
            // Dots 440-579 clear: bytes 0-54 0xFF, 55-71 0x00, byte 72 0x0F
            // (dots 576-579 clear, 580-583 set), 73-80 0xFF; count 81 first.
            Bytes line{81};
            line.insert(line.end(), 55, 0xFF);
            line.insert(line.end(), 17, 0x00);
            line.push_back(0x0F);
            line.insert(line.end(), 8, 0xFF);
            Bytes overlay;
            for (int l = 0; l < 1016; ++l)
                overlay.insert(overlay.end(), line.begin(), line.end());
            EXPECT_EQ(PanelOf(items, 'o').data, overlay);
        }
    }
    // Plain panels: all colour values 0, no black dot, overlay all set.
    const auto plain = Parse(Convert("YMCKO.d0.b1", bitmap));
    EXPECT_EQ(ColourValues(PanelOf(plain, 'c')), Bytes(658368, 0));
    EXPECT_EQ(PanelOf(plain, 'k').data, Bytes(82296, 0x00));
    EXPECT_EQ(PanelOf(plain, 'o').data, Bytes(82296, 0xFF));
}

// ---------------------------------------------------------------- plane split

struct Probe {
    int line, dot;
    int y, m, c; // 7-bit values
    bool black;
};

TEST_F(TempDirTest, BlackPixelsRepeatTheRowsLastColour)
{
    constexpr Bgr kRed{0, 0, 255}, kBlue{255, 0, 0};
    // Landscape file rows are dots, read across the lines; portrait file
    // rows are lines, read along the dots.
    auto landscape = [&](int line, int dot) -> Bgr {
        if (dot == 0)
            return line < 10 || (line > 10 && line <= 20) ? kBlack : line == 10 ? kRed : kWhite;
        if (dot == 5)
            return line == 0 ? kBlue : line <= 3 ? kBlack : kWhite;
        return kWhite;
    };
    auto portrait = [&](int line, int dot) -> Bgr {
        if (line == 7)
            return dot < 5 || (dot > 5 && dot < 10) ? kBlack : dot == 5 ? kRed : kWhite;
        return kWhite;
    };
    const struct {
        const char* what;
        bool portrait;
        std::function<Bgr(int, int)> paint;
        std::vector<Probe> probes;
    } cases[] = {
        {"landscape",
         false,
         landscape,
         {{0, 0, 0, 0, 0, true}, {9, 0, 0, 0, 0, true}, {10, 0, 127, 127, 0, false}, {11, 0, 127, 127, 0, true},
          {20, 0, 127, 127, 0, true}, {21, 0, 0, 0, 0, false}, {0, 5, 0, 127, 127, false}, {3, 5, 0, 127, 127, true},
          {0, 1, 0, 0, 0, false}}},
        {"portrait",
         true,
         portrait,
         {{7, 0, 0, 0, 0, true}, {7, 4, 0, 0, 0, true}, {7, 5, 127, 127, 0, false}, {7, 6, 127, 127, 0, true},
          {7, 9, 127, 127, 0, true}, {7, 10, 0, 0, 0, false}, {8, 0, 0, 0, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bitmap = WriteBitmap(card_images::FromDots(c.portrait, c.paint));
        const auto items = Parse(Convert("YMCKO.d2.b1", bitmap));
        const Bytes y = ColourValues(PanelOf(items, 'y')), m = ColourValues(PanelOf(items, 'm')),
                    cy = ColourValues(PanelOf(items, 'c')), k = DotBytes(PanelOf(items, 'k'));
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "line " << p.line << " dot " << p.dot);
            EXPECT_EQ(ValueAt(y, p.line, p.dot), p.y);
            EXPECT_EQ(ValueAt(m, p.line, p.dot), p.m);
            EXPECT_EQ(ValueAt(cy, p.line, p.dot), p.c);
            EXPECT_EQ(DotAt(k, p.line, p.dot), p.black);
        }
        // Without the black panel every pure black dot is full in all three colours.
        const auto composite = Parse(Convert("YMCKO.d2.b0", bitmap));
        EXPECT_EQ(Outline(composite), "Pr;ymcko Ss y m c o Se");
        for (const Probe& p : c.probes)
            for (char letter : {'y', 'm', 'c'}) {
                const int expected = p.black ? 127 : (letter == 'y' ? p.y : letter == 'm' ? p.m : p.c);
                EXPECT_EQ(ValueAt(ColourValues(PanelOf(composite, letter)), p.line, p.dot), expected) << letter;
            }
    }
}

// A quarter turn counter-clockwise of a landscape card is the same card
// portrait: every export writes the same bytes for both.
TEST_F(TempDirTest, PortraitCardTurnedBackGivesTheSameFiles)
{
    auto withoutBlack = [](Image image) {
        for (Bgr& p : image.pixels)
            if (p == kBlack)
                p = Bgr{1, 1, 1};
        return image;
    };
    const std::pair<const char*, Image> cards[] = {
        {"typical", withoutBlack(card_images::TypicalCard())},
        {"noise", withoutBlack(card_images::NoiseCard())},
    };
    for (const auto& [name, card] : cards) {
        const std::string landscape = WriteBitmap(card, "landscape.bmp");
        const std::string portrait = WriteBitmap(card_images::RotateCounterClockwise(card), "portrait.bmp");
        for (const Conversion& c : AllConversions())
            EXPECT_TRUE(Convert(c, landscape) == Convert(c, portrait)) << name << " " << c.label;
    }
}

// ---------------------------------------------------------------- black methods

Image UniformGrey(int g)
{
    return Image(1016, 648, Bgr{std::uint8_t(g), std::uint8_t(g), std::uint8_t(g)});
}

// The dither thresholds, [line % 8][dot % 8].
constexpr int kDitherTable[8][8] = {
    {0, 112, 28, 140, 7, 119, 35, 147},   {168, 56, 196, 84, 175, 63, 203, 78},
    {42, 154, 14, 126, 49, 161, 21, 114}, {210, 98, 182, 70, 217, 105, 189, 77},
    {11, 123, 39, 151, 4, 116, 32, 143},  {179, 67, 207, 95, 172, 59, 200, 88},
    {53, 165, 24, 137, 46, 158, 18, 111}, {221, 109, 193, 81, 214, 102, 159, 74},
};

// Grey of (g, g, g) is (155 + 74 + 27) g / 256 = g.
TEST_F(TempDirTest, ThresholdAndDitherOnUniformGrey)
{
    for (int g : {0, 100, 126, 127, 128, 200, 254, 255}) {
        SCOPED_TRACE(g);
        const std::string bitmap = WriteBitmap(UniformGrey(g));
        const Bytes threshold = DotBytes(PanelOf(Parse(Convert("K.m0", bitmap)), 'k'));
        EXPECT_EQ(threshold, Bytes(82296, g < 127 ? 0xFF : 0x00));
        const Bytes dither = DotBytes(PanelOf(Parse(Convert("K_C.m2", bitmap)), 'k'));
        int wrong = 0;
        for (int l = 0; l < 1016; ++l)
            for (int d = 0; d < 648; ++d)
                wrong += DotAt(dither, l, d) != (kDitherTable[l % 8][d % 8] < 255 - g);
        EXPECT_EQ(wrong, 0);
    }
    // Grey 127: exactly the table values below 128 are black.
    const Bytes dither = DotBytes(PanelOf(Parse(Convert("K.m2", WriteBitmap(UniformGrey(127)))), 'k'));
    EXPECT_EQ(dither[0], 0b11101110);      // 0 112 28 140 7 119 35 147
    EXPECT_EQ(dither[81], 0b01010101);     // 168 56 196 84 175 63 203 78
    EXPECT_EQ(dither[2 * 81], 0b10111011); // 42 154 14 126 49 161 21 114
    EXPECT_EQ(dither[7 * 81], 0b01010101); // 221 109 193 81 214 102 159 74
    EXPECT_EQ(dither[8 * 81 + 1], dither[1]);
}

// Grey 127, worked by hand. Line 0: dot 0 v 127 black, e 127: dot 1 gets
// 7*127/16 = 55, v 182 white, e -73; dot 2 gets -511/16 = -31, v 96 black;
// dot 3 gets 42, v 169 white; dot 4 gets -37, v 90 black: 1010 1... Line 1
// dot 0: 127 + 635/16 (39) - 219/16 (13) = 153 white, e -102; dot 1: 127 +
// 10 - 22 + 18 (shares of line 0 dots 0-2) - 714/16 (44) = 89 black.
TEST_F(TempDirTest, ErrorDiffusionStartsAsWorkedAndKeepsTheGreyLevel)
{
    const Bytes at127 = DotBytes(PanelOf(Parse(Convert("K.m1", WriteBitmap(UniformGrey(127)))), 'k'));
    EXPECT_EQ(at127[0] & 0xF8, 0b10101000);
    EXPECT_EQ(at127[81] & 0xC0, 0b01000000);
    for (int g : {30, 64, 127, 200}) {
        SCOPED_TRACE(g);
        const Bytes dots = DotBytes(PanelOf(Parse(Convert("K_C.m1", WriteBitmap(UniformGrey(g)))), 'k'));
        double black = 0;
        for (std::uint8_t b : dots)
            black += std::popcount(b);
        EXPECT_NEAR(black / (1016 * 648), (255 - g) / 255.0, 0.01);
    }
    // White never gets a black dot, black never a white one.
    EXPECT_EQ(DotBytes(PanelOf(Parse(Convert("K.m1", WriteBitmap(UniformGrey(255)))), 'k')), Bytes(82296, 0));
    EXPECT_EQ(DotBytes(PanelOf(Parse(Convert("K.m1", WriteBitmap(UniformGrey(0)))), 'k')), Bytes(82296, 0xFF));
}

// ---------------------------------------------------------------- compression

// Compressed black lines: 0x00 clear, 0xFF all set, otherwise the bytes up
// to the last non-zero one behind their count.
TEST_F(TempDirTest, CompressedBlackLinesAreCodedByHand)
{
    const struct {
        const char* what;
        std::function<bool(int dot)> black;
        Bytes coded;
    } lines[] = {
        {"no dot", [](int) { return false; }, {0x00}},
        {"every dot", [](int) { return true; }, {0xFF}},
        {"dot 10", [](int d) { return d == 10; }, {0x02, 0x00, 0x20}},
        {"dots 0-7", [](int d) { return d < 8; }, {0x01, 0xFF}},
        {"all but dot 0", [](int d) { return d > 0; }, [] {
             Bytes b{81, 0x7F};
             b.insert(b.end(), 80, 0xFF);
             return b;
         }()},
        {"dot 647", [](int d) { return d == 647; }, [] {
             Bytes b{81};
             b.insert(b.end(), 80, 0x00);
             b.push_back(0x01);
             return b;
         }()},
    };
    const std::string bitmap = WriteBitmap(card_images::FromDots(false, [&](int line, int dot) {
        return line < int(std::size(lines)) && lines[line].black(dot) ? kBlack : kWhite;
    }));
    Bytes expected;
    for (const auto& l : lines)
        expected.insert(expected.end(), l.coded.begin(), l.coded.end());
    expected.insert(expected.end(), 1016 - std::size(lines), 0x00);
    EXPECT_EQ(PanelOf(Parse(Convert("K_C.m0", bitmap)), 'k').data, expected);
    EXPECT_EQ(PanelOf(Parse(Convert("YMCKO_C.d1.b1", bitmap)), 'k').data, expected);
}

// Yellow panel of a card whose first `length` values (in line order, across
// line ends) are `first` and the rest `rest`. Expected: the run coded by
// hand and the first piece of the rest, and the panel's data size. Rest
// pieces: zeros go 648 a pair (0x80 0x00); values 1 go 767 (0xE1 0xFF), 511
// (0xC1 0xFF) or 255 (0x81 0xFF) a pair. E.g. 768 x 3 at 5 bits, then
// 657600 zeros = 1014 pairs and 528 (0xE0 0x10): 3 + 2028 + 2 = 2033.
TEST_F(TempDirTest, RunsAreCodedAsWorkedByHand)
{
    const struct {
        int depth;
        int first;
        std::size_t length;
        int rest;
        Bytes start;
        std::size_t size;
    } cases[] = {
        // 5 bits
        {0, 0, 649, 1, {0x80, 0x00, 0x00, 0xE1, 0xFF}, 3 + 857 * 2 + 2},  // rest 400: 0xA1 0x90
        {0, 0, 648, 1, {0xE0, 0x88, 0xE1, 0xFF}, 2 + 857 * 2 + 2},        // rest 401
        {0, 3, 768, 0, {0xE3, 0xFF, 0x03, 0x80, 0x00}, 3 + 1014 * 2 + 2}, // rest 528
        {0, 3, 767, 0, {0xE3, 0xFF, 0x80, 0x00}, 2 + 1014 * 2 + 2},       // rest 529
        {0, 3, 300, 0, {0xA3, 0x2C, 0x80, 0x00}, 2 + 1015 * 2 + 2},       // rest 348
        {0, 3, 1, 0, {0x03, 0x80, 0x00}, 1 + 1015 * 2 + 2},               // rest 647
        {0, 3, 2, 0, {0x83, 0x02, 0x80, 0x00}, 2 + 1015 * 2 + 2},         // rest 646
        {0, 31, 512, 0, {0xFF, 0x00, 0x80, 0x00}, 2 + 1015 * 2 + 2},      // rest 136
        // 6 bits
        {1, 0, 512, 1, {0xC0, 0xFF, 0x80, 0x01, 0xC1, 0xFF}, 4 + 1287 * 2 + 2}, // rest 199
        {1, 0, 648, 1, {0xC0, 0xFF, 0x80, 0x89, 0xC1, 0xFF}, 4 + 1287 * 2 + 2}, // rest 63
        {1, 0, 649, 1, {0x80, 0x00, 0x00, 0xC1, 0xFF}, 3 + 1287 * 2 + 2},       // rest 62
        {1, 0, 300, 1, {0xC0, 0x2C, 0xC1, 0xFF}, 2 + 1287 * 2 + 2},             // rest 411
        {1, 5, 511, 0, {0xC5, 0xFF, 0x80, 0x00}, 2 + 1015 * 2 + 2},             // rest 137
        {1, 5, 512, 0, {0xC5, 0xFF, 0x05, 0x80, 0x00}, 3 + 1015 * 2 + 2},       // rest 136
        // 7 bits
        {2, 0, 1, 1, {0x00, 0x81, 0xFF}, 1 + 2581 * 2 + 2},                                  // rest 212
        {2, 0, 256, 1, {0x80, 0xFF, 0x80, 0x01, 0x81, 0xFF}, 4 + 2580 * 2 + 2},              // rest 212
        {2, 0, 648, 1, {0x80, 0xFF, 0x80, 0xFF, 0x80, 0x8A, 0x81, 0xFF}, 6 + 2579 * 2 + 2},  // rest 75
        {2, 7, 255, 0, {0x87, 0xFF, 0x80, 0x00}, 2 + 1015 * 2 + 4}, // rest 393: 0x80 0xFF 0x80 0x8A
        {2, 7, 256, 0, {0x87, 0xFF, 0x07, 0x80, 0x00}, 3 + 1015 * 2 + 4}, // rest 392: 0x80 0xFF 0x80 0x89
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << ": " << c.length << " x " << c.first);
        const int shift = 3 - c.depth; // yellow byte = value << (8 - bits)
        auto blue = [&](int v) { return std::uint8_t(255 - (v << shift)); };
        const std::string bitmap = WriteBitmap(card_images::FromDots(false, [&](int line, int dot) {
            const std::size_t at = std::size_t(line) * 648 + dot;
            return Bgr{blue(at < c.length ? c.first : c.rest), 255, 255};
        }));
        const Item yellow = PanelOf(Parse(Convert("YMCKO_C.d" + std::to_string(c.depth) + ".b1", bitmap)), 'y');
        ASSERT_GE(yellow.data.size(), c.start.size());
        EXPECT_EQ(Bytes(yellow.data.begin(), yellow.data.begin() + c.start.size()), c.start);
        EXPECT_EQ(yellow.data.size(), c.size);
        Bytes values(658368, std::uint8_t(c.rest));
        std::fill_n(values.begin(), c.length, std::uint8_t(c.first));
        EXPECT_TRUE(ColourValues(yellow) == values);
    }
}

// ---------------------------------------------------------------- threads

TEST_F(TempDirTest, CallsFromSeveralThreadsAtOnceGiveTheSameFiles)
{
    const std::pair<std::string, std::string> jobs[] = {
        {"typical", "YMCKO_C.d0.b1"}, {"noise", "YMCKO.d2.b0"}, {"blackheavy", "K_C.m1"}, {"portrait", "K.m2"}};
    std::vector<Bytes> expected;
    std::vector<std::string> bitmaps;
    for (const auto& [card, label] : jobs) {
        for (const auto& named : card_images::GoldenCards())
            if (named.name == card)
                bitmaps.push_back(WriteBitmap(named.make(), card + ".bmp"));
        expected.push_back(Convert(label, bitmaps.back()));
    }
    std::vector<int> mismatches(std::size(jobs));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(jobs); ++i)
        threads.emplace_back([&, i] {
            const std::string out = PathOf("thread" + std::to_string(i) + ".prn");
            for (int round = 0; round < 4; ++round) {
                const int rc = ConversionNamed(jobs[i].second).run(bitmaps[i].c_str(), out.c_str());
                mismatches[i] += rc != TINTRA_OK || card_images::ReadFile(out) != expected[i];
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches, std::vector<int>(std::size(jobs), 0));
}

} // namespace
} // namespace tintra_test
