/*
 * Checks the drawing of XML layouts onto images, from single helpers for fitting, loading and
 * masking pictures up to whole cards saved to a file. Most tests build a small layout, draw it on
 * a white card through the fixture, and then sample pixels or search areas for ink or a colour.
 * Return codes are checked beside the pixels, because a drawing may stop early and still leave
 * earlier elements on the card. The last test compares full renders with stored images, within a
 * tolerance.
 */
#include "card_layout/Render.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include "tarnel_paths.h"

using namespace card_layout;
using namespace card_layout_test;

namespace {

// Shared by all tests here. The application object is ensured before each one, because Qt cannot
// draw text without it.
class Render : public ::testing::Test {
protected:
    void SetUp() override { EnsureGuiApp(); }

    // Draws onto a white card; the drawing's result goes to *result.
    static QImage Draw(const std::string& xml, bool preview, bool frame, int* result, int w = 400, int h = 300)
    {
        // The default size of 400 by 300 matches the card size that the tests pass to LayoutXml.
        // The two should change together, since elements past the edge make the drawing fail.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        *result = DrawTokenLayout(painter, xml.data(), long(xml.size()), preview, frame);
        return image;
    }

    // The top byte is masked off on both sides, so alpha plays no part in the match. QRect's
    // right() and bottom() are the last pixels inside, hence the inclusive loops.
    static bool HasColour(const QImage& image, const QRect& area, QRgb colour)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    return true;
        return false;
    }
    // Counts only pixels darker than mid-grey, so the pale edges of smoothed letters do not pass
    // for text on their own. The test green also counts as ink (its grey value is 80), so text
    // areas must be kept clear of pictures.
    static bool HasInk(const QImage& image, const QRect& area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    }
};

TEST_F(Render, FitImageRectKeepsTheAspectRatioAndCentres)
{
    struct Case {
        QSize image;
        QRect box;
        QRect fitted;
    };
    // The tighter side decides the scale and the rest is split evenly. 600 by 300 in a box of 300
    // by 300 becomes 300 by 150, with (300 - 150) / 2 = 75 above it. 200 by 100 in 100 by 20 is
    // bound by the height: 40 by 20, starting at x 30.
    const Case cases[] = {
        {{600, 300}, {0, 0, 300, 300}, {0, 75, 300, 150}},
        {{300, 600}, {10, 20, 300, 300}, {85, 20, 150, 300}},
        {{100, 100}, {0, 0, 50, 80}, {0, 15, 50, 50}},
        {{100, 100}, {0, 0, 80, 50}, {15, 0, 50, 50}},
        {{200, 100}, {0, 0, 100, 20}, {30, 0, 40, 20}},
        {{100, 300}, {0, 0, 20, 300}, {0, 120, 20, 60}},
    };
    for (const Case& c : cases) {
        QRect fitted;
        ASSERT_EQ(FitImageRect(c.image, c.box, &fitted), 1);
        EXPECT_EQ(fitted, c.fitted) << c.image.width() << "x" << c.image.height();
    }
    QRect out;
    // A box without width and a missing output pointer are both answered with 0.
    EXPECT_EQ(FitImageRect({10, 10}, QRect(0, 0, 0, 10), &out), 0);
    EXPECT_EQ(FitImageRect({10, 10}, QRect(0, 0, 10, 10), nullptr), 0);
}

TEST_F(Render, DrawingStopsAsTheAttributesSay)
{
    const QByteArray green = ImageBase64(SplitImage(20, 20, qRgb(0, 160, 0), qRgb(0, 160, 0)));
    const std::string image = Image(300, 200, 40, 40, green);
    // The image area lies 5 pixels inside the 40-pixel picture, so its edges do not matter. The
    // three areas do not overlap, so each tells of one element alone.
    const QRect imageArea(305, 205, 30, 30), firstText(10, 10, 150, 30), secondText(10, 100, 150, 30);
    // The two broken texts fail differently. A missing y ends the whole drawing with 0, while a
    // missing width only ends the texts: the result is 1 and the images are still drawn.
    const std::string noY = TextElement("id=\"t\" x=\"10\" width=\"300\" height=\"40\" fontName=\"DejaVu Sans\" "
                                        "fontSize=\"12\" fontStyle=\"\" color=\"#000000\" align=\"left\"",
                                        "Brak");
    const std::string noWidth = TextElement("id=\"t\" x=\"10\" y=\"100\" height=\"40\" fontName=\"DejaVu Sans\" "
                                            "fontSize=\"12\" fontStyle=\"\" color=\"#000000\" align=\"left\"",
                                            "Brak");
    struct Case {
        const char* name;
        std::string body;
        int result;
        bool first, second, image;
    };
    // Texts are drawn before images, and a failure never undoes what is already on the card:
    // "Pierwszy" stays even where the result is 0. An element that is only partly outside counts
    // as a failure too, as with the picture at x 380, whose 40 pixels would end at 420 on a card
    // 400 wide.
    const Case cases[] = {
        {"two texts", Text(10, 10, "Pierwszy") + Text(10, 100, "Drugi"), 1, true, true, false},
        {"text without y", Text(10, 10, "Pierwszy") + noY + Text(10, 100, "Drugi") + image, 0, true, false, false},
        {"text without width", Text(10, 10, "Pierwszy") + noWidth + Text(10, 100, "Drugi") + image, 1, true, false,
         true},
        {"image of width 0", Text(10, 10, "Pierwszy") + Image(300, 200, 0, 40, green), 0, true, false, false},
        {"image at negative x", Image(-1, 200, 40, 40, green), 0, false, false, false},
        {"image without height", "\t<image id=\"i\" x=\"1\" y=\"1\" width=\"5\">AAAA</image>\r\n", 0, false, false,
         false},
        {"text and image", Text(10, 10, "Pierwszy") + image, 1, true, false, true},
        {"text off the card", Text(10, 10, "Pierwszy") + Text(5000, -500, "Poza") + Text(10, 100, "Drugi") + image, 0,
         true, false, false},
        {"text partly off the card", Text(10, 10, "Pierwszy") + Text(150, 100, "Drugi") + image, 0, true, false, false},
        {"image off the card", Text(10, 10, "Pierwszy") + Image(5000, 200, 40, 40, green) + image, 0, true, false,
         false},
        {"image partly off the card", Text(10, 10, "Pierwszy") + Image(380, 280, 40, 40, green), 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that is neither of the two results.
        int result = -1;
        const QImage card = Draw(LayoutXml(c.body, 400, 300), false, false, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(HasInk(card, firstText), c.first);
        EXPECT_EQ(HasInk(card, secondText), c.second);
        EXPECT_EQ(HasColour(card, imageArea, qRgb(0, 160, 0)), c.image);
    }
    int result = -1;
    // Input that cannot be parsed also gives 0.
    Draw("not xml at all", false, false, &result);
    EXPECT_EQ(result, 0);
}

TEST_F(Render, UndecodableImageFramesItAndEveryLaterImageInPreview)
{
    const QByteArray green = ImageBase64(SplitImage(20, 20, qRgb(0, 160, 0), qRgb(0, 160, 0)));
    const std::string body = Image(10, 10, 50, 50, green) + Image(100, 10, 50, 50, "!!not base64") +
                             Image(200, 10, 50, 50, green);
    // Samples the middle of a 50-pixel frame's top edge, which is red, and of its right edge,
    // which is blue. The right edge lies at x + 50, one pixel past the picture, so it can be seen
    // even when the picture was drawn.
    const auto redTop = [](const QImage& card, int x) { return (card.pixel(x + 25, 10) & 0xFFFFFF) == 0xFF0000; };
    const auto blueRight = [](const QImage& card, int x) { return (card.pixel(x + 50, 35) & 0xFFFFFF) == 0x0000FF; };
    int result = -1;
    QImage card = Draw(LayoutXml(body, 400, 300), true, false, &result);
    EXPECT_EQ(result, 1);
    // A drawn picture covers the top and left edges of its frame.
    EXPECT_FALSE(blueRight(card, 10));
    // The broken picture leaves its whole frame visible. The one after it decodes well, yet is
    // framed too: one failure switches the frames on for the rest of the preview.
    EXPECT_TRUE(redTop(card, 100) && blueRight(card, 100));
    EXPECT_TRUE(blueRight(card, 200));

    // Without preview the broken picture is passed over silently, and the result is still 1.
    card = Draw(LayoutXml(body, 400, 300), false, false, &result);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(redTop(card, 100) || blueRight(card, 200));

    // The frame flag works without preview and from the first picture on, whether or not anything
    // failed before.
    card = Draw(LayoutXml(body, 400, 300), false, true, &result);
    EXPECT_TRUE(blueRight(card, 10) && redTop(card, 100) && blueRight(card, 200));
}

TEST_F(Render, TransparentImageLeavesOutItsTopLeftColourOnlyForExactlyYes)
{
    // White frame around a red square: transparent, the white is left out.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    const QByteArray base64 = ImageBase64(picture);
    // A black picture covers the white card first. Otherwise a left-out white border would look
    // the same as a drawn one.
    const std::string under = Image(0, 0, 400, 300, ImageBase64(SplitImage(4, 4, qRgb(0, 0, 0), qRgb(0, 0, 0))));
    // Only the exact lower-case "yes" switches transparency on; "YES" counts as no attribute at
    // all.
    for (const auto& [attribute, seeThrough] :
         {std::pair<std::string, bool>{" transparent=\"yes\"", true}, {" transparent=\"YES\"", false}, {"", false}}) {
        SCOPED_TRACE(attribute);
        // Images draw in file order, so the black card comes first.
        int result = -1;
        const QImage card = Draw(LayoutXml(under + Image(100, 100, 100, 100, base64, attribute), 400, 300), false,
                                 false, &result);
        EXPECT_EQ(result, 1);
        // The 20-pixel picture is drawn at five times its size from (100, 100). Point (150, 150)
        // falls on source pixel 10, in the red square, and (105, 105) on pixel 1, in the white
        // border.
        EXPECT_EQ(card.pixel(150, 150) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(card.pixel(105, 105) & 0xFFFFFF, seeThrough ? 0x000000u : 0xFFFFFFu);
    }
}

TEST_F(Render, ImagesLoadFromBytesOrFilesAndOnlyWhenTheyAreImages)
{
    const QByteArray png = QByteArray::fromBase64(ImageBase64(SplitImage(6, 4)));
    QImage image;
    EXPECT_EQ(LoadImageFromMemory(image, png.constData(), long(png.size())), 1);
    EXPECT_EQ(image.size(), QSize(6, 4));
    // Half a file still starts with a valid header, so this case fails only once the pixels are
    // read.
    const QByteArray cut = png.left(png.size() / 2);
    for (const QByteArray& bad : {QByteArray("not an image"), cut, QByteArray()}) {
        EXPECT_EQ(LoadImageFromMemory(image, bad.constData(), long(bad.size())), 0);
        // The variable held a good picture before the loop, so this shows that a failed load
        // empties it and leaves no stale image behind.
        EXPECT_TRUE(image.isNull());
    }
    EXPECT_EQ(LoadImageFromMemory(image, nullptr, 10), 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The text file is given a .png name on purpose: the content decides, not the extension.
    const QString path = dir.filePath(QStringLiteral("obraz.png")), text = dir.filePath(QStringLiteral("tekst.png"));
    ASSERT_TRUE(SplitImage(6, 4).save(path));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("tekst");
    // Closing writes the buffered bytes out, so the loader sees a file with text in it and not an
    // empty one.
    file.close();
    EXPECT_EQ(LoadImageFromFile(image, path), 1);
    EXPECT_EQ(image.size(), QSize(6, 4));
    EXPECT_EQ(LoadImageFromFile(image, text), 0);
    EXPECT_EQ(LoadImageFromFile(image, dir.filePath(QStringLiteral("brak.png"))), 0);
    EXPECT_TRUE(image.isNull());
}

TEST_F(Render, FittedDrawingKeepsTheAspectRatioInsideTheBox)
{
    QImage card(400, 400, QImage::Format_RGB32);
    card.fill(Qt::white);
    QPainter painter(&card);
    // The box starts at (50, 50), so the fitted picture covers rows 125 to 274. The sampled rows
    // 120 and 280 lie just outside it, 130 and 270 just inside.
    EXPECT_EQ(DrawImageFitted(painter, SplitImage(600, 300), QRect(50, 50, 300, 300)), 1);
    EXPECT_EQ(DrawImageFitted(painter, QImage(), QRect(0, 0, 10, 10)), 0);
    EXPECT_EQ(DrawImageFitted(painter, SplitImage(6, 4), QRect(0, 0, 0, 10)), 0);
    painter.end();
    // 300 by 150, 75 below the box's top: red on the left, green on the right.
    EXPECT_EQ(card.pixel(60, 120) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(card.pixel(60, 130) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(card.pixel(340, 270) & 0xFFFFFF, 0x00A000u);
    EXPECT_EQ(card.pixel(340, 280) & 0xFFFFFF, 0xFFFFFFu);
}

// The masked copy leaves out the given colour, black included, or without
// one the colour of the bitmap's top-left pixel; it copies unscaled.
TEST_F(Render, TransparentCopyLeavesOutOneColour)
{
    // The left half is black and the right half blue, so the top-left pixel is black.
    const QImage bitmap = SplitImage(4, 2, qRgb(0, 0, 0), qRgb(0, 0, 255));
    struct Case {
        std::optional<QColor> transparent;
        QRgb left, right;  // what the yellow card shows under each half
    };
    // Without a colour the black of the top-left pixel is left out, the same as when black is
    // named. Naming blue turns the result round. The last colour is close to black but matches no
    // pixel, so both halves are copied: only exact matches are left out.
    const Case cases[] = {
        {std::nullopt, 0xFFFF00u, 0x0000FFu},
        {QColor(0, 0, 0), 0xFFFF00u, 0x0000FFu},
        {QColor(0, 0, 255), 0x000000u, 0xFFFF00u},
        {QColor(1, 2, 3), 0x000000u, 0x0000FFu},
    };
    for (const Case& c : cases) {
        QImage card(10, 10, QImage::Format_RGB32);
        card.fill(qRgb(255, 255, 0));
        QPainter painter(&card);
        EXPECT_EQ(DrawBitmapTransparent(painter, QPoint(3, 3), QSize(4, 2), bitmap, QPoint(0, 0), c.transparent), 1);
        // An empty target size is answered with 0. It runs on the same card, so it must not
        // disturb the pixels checked below.
        EXPECT_EQ(DrawBitmapTransparent(painter, QPoint(0, 0), QSize(0, 2), bitmap, QPoint(0, 0), c.transparent), 0);
        painter.end();
        const std::string name = c.transparent ? c.transparent->name().toStdString() : "top-left";
        // The copy of 4 by 2 at (3, 3) covers x 3 to 6 and y 3 to 4, so these two samples are its
        // opposite corners.
        EXPECT_EQ(card.pixel(3, 3) & 0xFFFFFF, c.left) << name;
        EXPECT_EQ(card.pixel(6, 4) & 0xFFFFFF, c.right) << name;
        EXPECT_EQ(card.pixel(7, 3) & 0xFFFFFF, 0xFFFF00u) << name;  // unscaled: nothing beyond its size
    }
    // A part of the bitmap from a source position.
    QImage card(10, 10, QImage::Format_RGB32);
    card.fill(qRgb(255, 255, 0));
    QPainter painter(&card);
    // Starting at source x 2 skips the black half, so the first pixel copied is blue. The copy is
    // two pixels wide, so the card keeps its yellow at x 2.
    EXPECT_EQ(DrawBitmapTransparent(painter, QPoint(0, 0), QSize(2, 2), bitmap, QPoint(2, 0), QColor(1, 2, 3)), 1);
    painter.end();
    EXPECT_EQ(card.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(card.pixel(2, 0) & 0xFFFFFF, 0xFFFF00u);
}

TEST_F(Render, RenderedCardHasTheLayoutSizeAndItsBackground)
{
    const std::string xml = LayoutXml(Text(10, 10, "Tekst"), 648, 1016);
    QRect size;
    ASSERT_EQ(GetTokenLayoutSize(size, xml.data(), long(xml.size())), 1);
    // A portrait size is used, so that swapped width and height would be noticed.
    EXPECT_EQ(size, QRect(0, 0, 648, 1016));

    // The first flag chooses the background: black when false, white when true. The sampled point
    // is far from the text at the top left.
    const QImage black = RenderTokenLayoutImage(xml.data(), long(xml.size()), false, false);
    const QImage white = RenderTokenLayoutImage(xml.data(), long(xml.size()), true, false);
    ASSERT_EQ(black.size(), QSize(648, 1016));
    EXPECT_EQ(black.pixel(600, 900) & 0xFFFFFF, 0u);
    EXPECT_EQ(white.pixel(600, 900) & 0xFFFFFF, 0xFFFFFFu);

    const std::string noHeight = "<ulv:tokenLayout><header><width>10</width></header></ulv:tokenLayout>";
    EXPECT_EQ(GetTokenLayoutSize(size, noHeight.data(), long(noHeight.size())), 0);
    // The rectangle held 648 by 1016 from the call above, so a failure has to clear it and not
    // just return 0.
    EXPECT_TRUE(size.isEmpty());
    // Sizes beyond an int do not wrap into a card (4294968312 is 1016 in 32 bits).
    std::string wide = LayoutXml("", 1016, 648);
    wide.replace(wide.find("<width>1016<"), 12, "<width>4294968312<");
    std::string negative = LayoutXml("", 1016, 648);
    // "<height>648<" is also 12 characters long, the same count as the width text above.
    negative.replace(negative.find("<height>648<"), 12, "<height>-648<");
    for (const std::string& bad : {wide, negative}) {
        EXPECT_EQ(GetTokenLayoutSize(size, bad.data(), long(bad.size())), 0) << bad;
        EXPECT_TRUE(size.isEmpty());
    }
    // A card that cannot be drawn completely comes back as a null image, not as a partly drawn
    // one. This covers a missing or zero size, a card of 100000 by 100000 pixels, and a good card
    // whose picture has width 0.
    for (const std::string& bad : {noHeight, LayoutXml("", 0, 10), LayoutXml("", 100000, 100000),
                                   LayoutXml(Image(1, 1, 0, 1, "AAAA"), 100, 100), wide})
        EXPECT_TRUE(RenderTokenLayoutImage(bad.data(), long(bad.size()), true, false).isNull()) << bad;
}

TEST_F(Render, FailuresAreReportedWhenRenderingToAFile)
{
    // The process number in the name keeps test runs going on at the same time out of each other's
    // folder.
    const QString folder = QDir::temp().filePath(QStringLiteral("card_layout_render_%1").arg(::getpid()));
    QDir().mkpath(folder);
    const std::string good = LayoutXml(Text(10, 10, "Tekst"), 1016, 648);
    const std::string bad = LayoutXml(Image(10, 10, -5, 5, "AAAA"), 1016, 648);
    const QString path = folder + QStringLiteral("/card.bmp");
    EXPECT_EQ(RenderTokenLayout(path, CardImageFormat::Bmp, good.data(), long(good.size()), true, false), 1);
    QImage saved(path, "BMP");
    EXPECT_EQ(saved.size(), QSize(1016, 648));
    QFile bmp(path);
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // In a BMP file the bits per pixel stand at byte 28: 14 bytes of file header, then 14 into the
    // info header. Reading 30 bytes covers that two-byte field.
    EXPECT_EQ(bmp.read(30).at(28), 24) << "bits a pixel";
    bmp.close();
    // The good file has to go first; otherwise the next check would find it and could not show
    // that a failed render writes nothing.
    QFile::remove(path);
    EXPECT_EQ(RenderTokenLayout(path, CardImageFormat::Bmp, bad.data(), long(bad.size()), true, false), 0);
    EXPECT_FALSE(QFile::exists(path));
    // The layout is good here, so the 0 comes from saving: the folder "missing" was never made.
    EXPECT_EQ(RenderTokenLayout(folder + QStringLiteral("/missing/card.bmp"), CardImageFormat::Jpeg, good.data(),
                                long(good.size()), true, false),
              0);
    QDir(folder).removeRecursively();
}

// A picture whose header claims a huge size, or whose bytes are cut short,
// is skipped like any picture that does not load.
TEST_F(Render, HugeOrBrokenPicturesAreSkipped)
{
    QByteArray png = QByteArray::fromBase64(ImageBase64(SplitImage(4, 4)));
    QByteArray huge = png;
    // Width and height in the header chunk, then its checksum.
    const auto put32 = [&huge](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, 60000);
    put32(20, 60000);
    // The CRC-32 that PNG uses, taken over the chunk's type and data, bytes 12 to 28, and stored
    // inverted at 29. Without a matching checksum the picture would be refused for a damaged
    // header, and the huge size would never be put to the test.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(huge[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    QImage header;
    // Makes sure that Qt itself refuses these pixels; otherwise the drawing below would prove
    // nothing about skipping.
    ASSERT_FALSE(header.loadFromData(huge));
    QBuffer device(&huge);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    EXPECT_EQ(reader.size(), QSize(60000, 60000));  // the header reads; the pixels are refused
    // The second picture is cut at 30 bytes, in the middle of the header's checksum, so there is
    // no picture data at all.
    const std::string body = Image(10, 10, 50, 50, huge.toBase64()) + Image(100, 10, 50, 50, png.left(30).toBase64());
    int result = -1;
    const QImage card = Draw(LayoutXml(body, 400, 300), false, false, &result);
    // Pictures that do not load are no failure of the drawing, unlike pictures with a wrong
    // position or size.
    EXPECT_EQ(result, 1);
    // Red is the left half of the test picture, so finding none means that the picture was not
    // drawn.
    EXPECT_FALSE(HasColour(card, QRect(10, 10, 50, 50), qRgb(255, 0, 0)));
}

// The fixture layouts against their golden renders.
TEST_F(Render, FixtureLayoutsMatchTheirGoldenImages)
{
    for (const char* name : {"golden_landscape", "golden_portrait"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(TARNEL_TEST_DATA "/%1.xml").arg(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        const QImage actual = RenderTokenLayoutImage(xml.constData(), long(xml.size()), true, false)
                                  .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(actual.isNull());
        const QString goldenPath = QStringLiteral(TARNEL_TEST_DATA "/%1.png").arg(QLatin1String(name));
        // With this variable set, the new render replaces the stored image before the comparison,
        // which then runs against what was just saved. Set it only to accept a deliberate change
        // in the drawing.
        if (std::getenv("TARNEL_UPDATE_GOLDEN"))
            actual.save(goldenPath, "PNG");
        const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_RGB32);
        // Must hold before the loops, which read both images at the same coordinates. A stored
        // image that is absent loads as a null image of size 0 by 0 and also stops here.
        ASSERT_EQ(actual.size(), golden.size());
        long differing = 0;
        double total = 0;
        for (int y = 0; y < golden.height(); ++y)
            for (int x = 0; x < golden.width(); ++x) {
                const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
                // The distance between two pixels is that of their worst channel, so a strong
                // change in one colour is not averaged away by the other two.
                const int d = std::max({std::abs(qRed(a) - qRed(g)), std::abs(qGreen(a) - qGreen(g)),
                                        std::abs(qBlue(a) - qBlue(g))});
                total += d;
                if (d > 48)
                    ++differing;
            }
        const long pixels = long(golden.width()) * golden.height();
        // Two limits work together: at most one pixel in 200 may differ by more than 48, and the
        // mean difference may be at most 1.5. On a card of 1016 by 648, which has 658368 pixels,
        // that allows 3291 strong differences. The first limit catches local changes, the second a
        // faint shift over the whole card. The render is saved only when one is passed, so that it
        // can be looked at.
        if (differing * 200 > pixels || total / pixels > 1.5)
            actual.save(QStringLiteral(TARNEL_BINARY_DIR "/%1_actual.png").arg(QLatin1String(name)));
        EXPECT_LE(differing * 200, pixels) << differing << " pixels differ";
        EXPECT_LE(total / pixels, 1.5);
    }
}

} // namespace
