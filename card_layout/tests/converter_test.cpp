/*
 * Drives the converter from layout to bitmap, JPEG and ribbon data and checks what comes out. A
 * typical test puts a layout together from small XML pieces, runs it through Convert and then
 * reads the result back on its own: values by parsing the filled-in XML again, drawing by looking
 * at pixels of the decoded bitmap. Refused input has to give its result code and leave no bitmap.
 * Tests that need files work in temporary folders, and each makes its own converters, so no
 * converter state passes from one test to the next.
 */
#include "card_layout/Layout.h"
#include "card_layout/LayoutXmlText.h"
#include "card_layout/XmlConverter.h"
#include "test_support.h"

#include <core/StrReplacer.h>
#include <morva/morva.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>

using namespace card_layout;
using namespace card_layout_test;

namespace {

class Converter : public ::testing::Test {
protected:
    void SetUp() override { EnsureGuiApp(); }

    // Preview is on and frames are off, so cards come out on white and a frame is asked for only
    // where a picture could not be drawn.
    static int Convert(CXmlConverter& converter, const std::string& xml, CStrReplacer* tags = nullptr,
                       const std::vector<SubscriberPicture>& pictures = {})
    {
        return converter.ConvertLayoutData(xml.data(), long(xml.size()), pictures, tags, true, false);
    }

    static QImage Bitmap(const CXmlConverter& converter)
    {
        return QImage::fromData(converter.GetBitmapBuffer(), "BMP").convertToFormat(QImage::Format_RGB32);
    }

    // Parses the XML afresh, and despite its name takes element paths as well. The preset value
    // stays when nothing is found there, which tells an absent value from an empty one.
    static std::string Attribute(const QByteArray& xml, const std::string& path)
    {
        ua_xpath_t* doc = nullptr;
        EXPECT_EQ(ua_xpath_new_mem_fl(&doc, xml.constData(), long(xml.size()), __FILE__, __LINE__), 0);
        std::string value = "<absent>";
        ReadXmlValue(doc, path, value);
        ua_xpath_free(&doc);
        return value;
    }
};

const std::string kName = "$(ClientDisplayName)";


TEST_F(Converter, EmptyLayoutIsRefusedAndMakesNoBitmap)
{
    CXmlConverter converter;
    // A valid pointer without length, then a length without a pointer, and below an empty path:
    // each is refused before anything is parsed.
    EXPECT_EQ(converter.ConvertLayoutData("x", 0, {}, nullptr, true, false), CXmlConverter::NoLayout);
    EXPECT_EQ(converter.ConvertLayoutData(nullptr, 10, {}, nullptr, true, false), CXmlConverter::NoLayout);
    EXPECT_TRUE(converter.GetBitmapBuffer().isEmpty());
    EXPECT_EQ(converter.ConvertLayout(QString(), {}, nullptr, true, false), CXmlConverter::NoLayout);
}

TEST_F(Converter, FailedRenderIsAFailureWithoutBitmap)
{
    // Lacks only y. DrawTexts takes an absent x as the end of the texts, but an absent y as a
    // failure.
    const std::string noY = TextElement("id=\"t\" x=\"10\" width=\"300\" height=\"40\" fontName=\"DejaVu Sans\" "
                                        "fontSize=\"12\" fontStyle=\"\" color=\"#000000\" align=\"left\"",
                                        "Brak");
    // Fields beyond the range the layout reader takes: the reader refuses
    // them, so the card is not made without them.
    const std::string outside[] = {LayoutXml(Text(5, 5, "Jest") + Text(1 << 25, 5, "Poza")),
                                   LayoutXml(Text(5, -(1 << 25), "Poza")),
                                   LayoutXml(Text((1 << 24) - 10, 5, "Poza"))};
    // The last of the three starts at 16777206, ten short of 1 << 24, and is refused all the same.
    for (const std::string& bad : outside) {
        CLayout layout;
        EXPECT_FALSE(layout.LoadFromMemory(bad.data(), long(bad.size()))) << bad;
    }
    for (const std::string& bad : {LayoutXml(Text(5, 5, "Jest") + noY), std::string("no layout here"),
                                   LayoutXml(Image(0, 0, 10, 0, "AAAA")), outside[0], outside[1], outside[2]}) {
        CXmlConverter converter;
        EXPECT_EQ(Convert(converter, bad), CXmlConverter::NoLayout) << bad;
        EXPECT_TRUE(converter.GetBitmapBuffer().isEmpty());
        EXPECT_TRUE(converter.GetJpegBuffer().isEmpty());
        // Either no bitmap path was set or no file was written there, and ribbon data fails in
        // both cases.
        EXPECT_EQ(converter.MakeRibbonData(true), CXmlConverter::FileFailed);
    }
}

// The value's characters are drawn as they are, exactly as Qt draws that
// text itself, and the filled-in layout holds one text element with the value.
TEST_F(Converter, DisplayNameWithMarkupCharactersRendersLiterally)
{
    // Holds all five characters that are special in XML. The entity already in it must come back
    // as its own five characters, which shows that the value is escaped once and decoded once.
    const QString name = QStringLiteral("<\"&amp; Żółw'>");
    CStrReplacer tags;
    tags.Add(QString::fromStdString(kName), name);
    CXmlConverter converter;
    ASSERT_EQ(Convert(converter, LayoutXml(Text(40, 50, kName, 12)), &tags), 0);
    EXPECT_EQ(Attribute(converter.GetXmlBuffer(), "/ulv:tokenLayout/text[1]"), name.toStdString());
    EXPECT_EQ(Attribute(converter.GetXmlBuffer(), "/ulv:tokenLayout/text[2]/@x"), "<absent>");
    const QImage actual = Bitmap(converter);
    ASSERT_EQ(actual.size(), QSize(1016, 648));

    // Repeats by hand what the renderer does: a white canvas, 3780 dots a metre, and a baseline
    // one ascent below y 50.
    QImage expected(1016, 648, QImage::Format_RGB32);
    expected.setDotsPerMeterX(3780);
    expected.setDotsPerMeterY(3780);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);  // 12 points at 96 dots an inch
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(40, 50 + QFontMetrics(font, &expected).ascent()), name);
    }
    // The window covers 370 x 50 = 18500 pixels around the text. The ink count keeps two blank
    // pictures from passing as equal, and up to 5 pixels may differ by more than 64 grey levels.
    int inked = 0, differing = 0;
    for (int y = 40; y < 90; ++y)
        for (int x = 30; x < 400; ++x) {
            inked += qGray(expected.pixel(x, y)) < 128;
            differing += std::abs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y))) > 64;
        }
    EXPECT_GT(inked, 100);
    EXPECT_LE(differing, 5);
}

TEST_F(Converter, ValuesCannotChangeTheLayoutStructure)
{
    // Put in raw, this would close the text element and open a second one with a text of its own.
    const QString injected = QStringLiteral(
        "x</text>\r\n\t<text id=\"e\" x=\"0\" y=\"0\" width=\"9\" height=\"9\" fontName=\"A\" fontSize=\"40\" "
        "fontStyle=\"\" color=\"#000000\" align=\"left\">EVIL");
    CStrReplacer tags;
    tags.Add(QString::fromStdString(kName), injected);
    // Put in raw, the quote would end the id and add a y of -1.
    tags.Add(QStringLiteral("$(Id)"), QStringLiteral("a\" y=\"-1"));
    CXmlConverter converter;
    const std::string body = TextElement("id=\"$(Id)\" x=\"10\" y=\"10\" width=\"300\" height=\"40\" fontName=\"DejaVu "
                                         "Sans\" fontSize=\"12\" fontStyle=\"\" color=\"#000000\" align=\"left\"",
                                         kName);
    ASSERT_EQ(Convert(converter, LayoutXml(body), &tags), 0);
    const QByteArray& xml = converter.GetXmlBuffer();
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/text[1]"), injected.toStdString());
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/text[1]/@id"), "a\" y=\"-1");
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/text[1]/@y"), "10");
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/text[2]"), "<absent>");
}

TEST_F(Converter, PicturesGoIntoTheImagesThatNameThem)
{
    const QByteArray photo = ImageBase64(SplitImage(30, 40, qRgb(0, 160, 0), qRgb(0, 160, 0)));
    const std::vector<SubscriberPicture> pictures = {
        {102, QStringLiteral("podpis"), QStringLiteral("Podpis"), ImageBase64(SplitImage(8, 8))},
        {101, QStringLiteral("zdjecie"), QStringLiteral("Zdjęcie"), photo},
    };
    CXmlConverter converter;
    // The first two images hold labels; the third holds a name, which only the layout-file variant
    // looks for.
    const std::string layout = LayoutXml(
        "\t<image id=\"foto\" x=\"100\" y=\"100\" width=\"300\" height=\"400\" transparent=\"yes\">Zdjęcie</image>\r\n"
        "\t<image id=\"sig\" x=\"500\" y=\"100\" width=\"80\" height=\"80\">Podpis</image>\r\n"
        "\t<image id=\"other\" x=\"700\" y=\"100\" width=\"80\" height=\"80\">zdjecie</image>\r\n");
    ASSERT_EQ(Convert(converter, layout, nullptr, pictures), 0);
    const QByteArray& xml = converter.GetXmlBuffer();
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/image[1]"), photo.toStdString());
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/image[1]/@transparent"), "<absent>");
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/image[1]/@height"), "400");
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/image[2]"), pictures[0].base64.toStdString());
    // The bytes variant matches labels only.
    EXPECT_EQ(Attribute(xml, "/ulv:tokenLayout/image[3]"), "zdjecie");
    // This is the middle of the box from 100,100 to 400,500, which has the proportions of the 30 x
    // 40 picture. Had transparent stayed, the one-coloured picture would have been cleared
    // completely and the white card would show.
    EXPECT_EQ(Bitmap(converter).pixel(250, 300) & 0xFFFFFF, 0x00A000u);

    // A layout file matches the picture with key 101 by its name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(layout.data(), qint64(layout.size()));
    file.close();
    // The same converter is used again, so this also checks that nothing of the first run is left
    // over. The two labels now stay as text: they are no pictures, so the preview draws frames for
    // them and the conversion still succeeds.
    ASSERT_EQ(converter.ConvertLayout(path, pictures, nullptr, true, false), 0);
    EXPECT_EQ(Attribute(converter.GetXmlBuffer(), "/ulv:tokenLayout/image[1]"), "Zdjęcie");
    EXPECT_EQ(Attribute(converter.GetXmlBuffer(), "/ulv:tokenLayout/image[2]"), "Podpis");
    EXPECT_EQ(Attribute(converter.GetXmlBuffer(), "/ulv:tokenLayout/image[3]"), photo.toStdString());

    // The absent height is noticed while the picture is put in, before anything is rendered, hence
    // a code of its own.
    const std::string noHeight =
        LayoutXml("\t<image id=\"foto\" x=\"1\" y=\"1\" width=\"30\">Zdjęcie</image>\r\n");
    EXPECT_EQ(Convert(converter, noHeight, nullptr, pictures), CXmlConverter::ImageAttributes);
}

TEST_F(Converter, TagsInAttributeValuesAreReplacedToo)
{
    CStrReplacer tags;
    tags.Add(QStringLiteral("$(X)"), QStringLiteral("321"));
    CXmlConverter converter;
    const std::string body = TextElement("id=\"t\" x=\"$(X)\" y=\"10\" width=\"300\" height=\"40\" fontName=\"DejaVu "
                                         "Sans\" fontSize=\"12\" fontStyle=\"\" color=\"#000000\" align=\"left\"",
                                         "Tekst");
    ASSERT_EQ(Convert(converter, LayoutXml(body), &tags), 0);
    EXPECT_EQ(Attribute(converter.GetXmlBuffer(), "/ulv:tokenLayout/text[1]/@x"), "321");
}

TEST_F(Converter, RibbonDataIsThePanelsWithoutTheFraming)
{
    CXmlConverter converter;
    ASSERT_EQ(Convert(converter, LayoutXml(Text(40, 50, "Jan Kowalski", 14, "bold"))), 0);
    ASSERT_EQ(converter.MakeRibbonData(false), 0);
    const QByteArray mono = converter.GetRibbonBuffer();
    EXPECT_TRUE(mono.startsWith("\033Db;k;2;"));
    // One bit for each of 1016 x 648 pixels makes 82296 bytes; the 8 bytes checked above and the
    // final carriage return bring it to 82305.
    EXPECT_EQ(mono.size(), 82305);
    EXPECT_TRUE(mono.endsWith('\r'));

    ASSERT_EQ(converter.MakeRibbonData(true), 0);
    const QByteArray colour = converter.GetRibbonBuffer();
    EXPECT_TRUE(colour.startsWith("\033Db;y;32;"));
    EXPECT_FALSE(colour.contains("\033Pr;"));
    EXPECT_FALSE(colour.endsWith("\033Se\r"));

    // A card the ribbon converter cannot take is a failure.
    ASSERT_EQ(Convert(converter, LayoutXml(Text(0, 5, "Mała"), 300, 200)), 0);
    EXPECT_EQ(converter.MakeRibbonData(true), CXmlConverter::FileFailed);
    EXPECT_TRUE(converter.GetRibbonBuffer().isEmpty());
}

TEST_F(Converter, InspectionCopiesOnlyWhenAskedPrivateAndRemoved)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("inspect"));
    {
        // No inspection folder is set, so nothing may be created, not even by asking for the
        // folder.
        CXmlConverter quiet;
        quiet.SetName(QStringLiteral("awers"));
        ASSERT_EQ(Convert(quiet, LayoutXml(Text(4, 5, "Tekst"))), 0);
        EXPECT_FALSE(QFile::exists(folder));
        EXPECT_TRUE(quiet.GetInspectionCopyFolder().isEmpty());
    }
    // The operator's folder keeps its mode; the copies go into a private
    // subfolder that leaves with the converter.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and enter for everyone, write for the owner: 0755, which the converter must neither
    // change nor give to its own subfolder.
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, shared));
    // Qt also reports what the current user may do; those flags are taken out so that the owner,
    // group and other bits can be compared exactly.
    const auto mode = [](const QString& path) {
        return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    QString copies;
    {
        CXmlConverter converter;
        converter.SetName(QStringLiteral("awers"));
        converter.SetInspectionFolder(folder);
        ASSERT_EQ(Convert(converter, LayoutXml(Text(4, 5, "Tekst"))), 0);
        ASSERT_EQ(converter.MakeRibbonData(false), 0);
        copies = converter.GetInspectionCopyFolder();
        ASSERT_FALSE(copies.isEmpty());
        EXPECT_EQ(QFileInfo(copies).absolutePath(), QFileInfo(folder).absoluteFilePath());
        const QString jpeg = copies + QStringLiteral("/demo_awers.jpg");
        ASSERT_TRUE(QFile::exists(jpeg));
        for (const char* suffix : {".xml", ".bmp", "_org.prn", ".prn"})
            EXPECT_TRUE(QFile::exists(copies + QStringLiteral("/demo_awers") + QLatin1String(suffix))) << suffix;
        EXPECT_EQ(mode(jpeg), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(mode(copies), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(mode(folder), shared);
        QFile copy(jpeg);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), converter.GetJpegBuffer());
    }
    // The inner scope has destroyed the converter, and with it the copies and their folder.
    EXPECT_FALSE(QFile::exists(copies));
    EXPECT_EQ(mode(folder), shared);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// A tag value XML cannot carry makes no card and no file; the blanks XML
// can carry are written so that the filled-in layout is XML that reads back
// with the value as it was.
TEST_F(Converter, FilledInLayoutIsAlwaysXml)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // XML 1.0 has no way to carry 0x01 or 0x1B, not even by reference, while tab, carriage return,
    // line feed and 0x7F are allowed.
    const std::pair<QString, bool> cases[] = {{QStringLiteral("Jan\x01Kowalski"), false},
                                              {QString(QChar(0x1B)) + "[31m", false},
                                              {QStringLiteral("Jan\tKowalski\r\n\x7f"), true},
                                              {QStringLiteral(" <Żółw & \"syn\">"), true}};
    for (const auto& [value, writable] : cases) {
        SCOPED_TRACE(value.toStdString());
        CStrReplacer tags;
        tags.Add(QString::fromStdString(kName), value);
        CXmlConverter converter;
        converter.SetName(QStringLiteral("awers"));
        converter.SetInspectionFolder(dir.path());
        // The tag stands in an attribute and in the element text, because XML readers treat blanks
        // differently in the two.
        const std::string body = TextElement("id=\"" + kName + "\" x=\"10\" y=\"10\" width=\"300\" height=\"40\" "
                                             "fontName=\"DejaVu Sans\" fontSize=\"12\" fontStyle=\"\" "
                                             "color=\"#000000\" align=\"left\"",
                                             kName);
        const int rc = Convert(converter, LayoutXml(body), &tags);
        // Asking for the folder creates it, so for a refused value it is there but must hold no
        // copy.
        const QString copy = converter.GetInspectionCopyFolder() + QStringLiteral("/demo_awers.xml");
        if (!writable) {
            EXPECT_EQ(rc, CXmlConverter::NoLayout);
            EXPECT_TRUE(converter.GetXmlBuffer().isEmpty());
            EXPECT_TRUE(converter.GetBitmapBuffer().isEmpty());
            EXPECT_FALSE(QFile::exists(copy));
            continue;
        }
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(LintErrors(copy), "");
        // A reader turns a raw CR LF into LF, and a raw tab in an attribute into a space, so the
        // value comes back intact only if these were written as references.
        EXPECT_EQ(Attribute(converter.GetXmlBuffer(), "/ulv:tokenLayout/text[1]"), value.toStdString());
        EXPECT_EQ(Attribute(converter.GetXmlBuffer(), "/ulv:tokenLayout/text[1]/@id"), value.toStdString());
    }
}

} // namespace

namespace {

TEST_F(Converter, BitmapFileGoesToRibbonDataAndOntoAPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.bmp"));
    QImage card(1016, 648, QImage::Format_RGB888);
    card.fill(Qt::white);
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 300; ++x)
            card.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(card.save(path, "BMP"));
    CXmlConverter converter;
    converter.SetName(QStringLiteral("test"));
    EXPECT_NE(converter.LoadBitmapFile(dir.filePath(QStringLiteral("missing.bmp"))), 0);
    ASSERT_EQ(converter.LoadBitmapFile(path), 0);
    ASSERT_EQ(converter.MakeRibbonData(false), 0);
    EXPECT_EQ(converter.GetRibbonBuffer().size(), 82305);

    QImage page(1200, 800, QImage::Format_RGB32);
    page.fill(Qt::gray);
    QPainter painter(&page);
    EXPECT_TRUE(converter.DrawBitmap(painter));
    painter.end();
    // One pixel inside the block, one on the white of the card, and one beyond its 1016 x 648
    // pixels: the card is drawn unscaled at the origin and the rest of the page stays grey.
    EXPECT_EQ(page.pixel(150, 150) & 0xFFFFFF, 0u);
    EXPECT_EQ(page.pixel(500, 500) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(page.pixel(1100, 700), QColor(Qt::gray).rgb());

    // Nothing was converted or loaded, so there is no bitmap to draw.
    CXmlConverter empty;
    QPainter again(&page);
    EXPECT_FALSE(empty.DrawBitmap(again));
}

TEST_F(Converter, DrawLayoutDrawsTheFilledInLayout)
{
    CStrReplacer tags;
    tags.Add(QString::fromStdString(kName), QStringLiteral("Jan"));
    CXmlConverter converter;
    ASSERT_EQ(Convert(converter, LayoutXml(Text(40, 50, kName, 20)), &tags), 0);
    QImage page(1016, 648, QImage::Format_RGB32);
    // The page is given no resolution, so the size of the text depends on Qt's default; the test
    // therefore counts ink instead of comparing pixels.
    page.fill(Qt::white);
    QPainter painter(&page);
    EXPECT_TRUE(converter.DrawLayout(painter, true));
    painter.end();
    int inked = 0;
    for (int y = 50; y < 90; ++y)
        for (int x = 40; x < 120; ++x)
            inked += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(inked, 50);
}

} // namespace
