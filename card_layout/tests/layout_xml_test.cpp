#include "card_layout/Layout.h"
#include "card_layout/LayoutXmlText.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace card_layout;
using namespace card_layout_test;

namespace {

std::string Header(const std::string& name, int dpi, int w, int h)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<ulv:tokenLayout xmlns:ulv=\"urn:halvor:ulv-config:4.0.2\"\r\n"
           "\txmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
           "\txsi:schemaLocation=\"urn:halvor:ulv-config:4.0.2 ulv-config-4.0.2.xsd\">\r\n"
           "\t<header>\r\n\t\t<name>" + name + "</name>\r\n\t\t<resolution>" + std::to_string(dpi) +
           "</resolution>\r\n\t\t<width>" + std::to_string(w) + "</width>\r\n\t\t<height>" + std::to_string(h) +
           "</height>\r\n\t</header>\r\n";
}

bool Load(CLayout& layout, const std::string& xml)
{
    return layout.LoadFromMemory(xml.data(), long(xml.size()));
}

const char* const kTextAttrs =
    "id=\"a\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" fontName=\"Arial\" fontSize=\"12\" fontStyle=\"\" "
    "color=\"#000000\" align=\"left\"";

} // namespace

TEST(LayoutXml, EmptyLayoutIsTheHeaderLinesAndTheClosingLine)
{
    const CLayout layout(QStringLiteral("Test"), 300, 1016, 648);
    EXPECT_EQ(layout.ToXml(), Header("Test", 300, 1016, 648) + "</ulv:tokenLayout>\r\n");
}

TEST(LayoutXml, TextLineHoldsEveryAttributeInOrderAndImagesFollowTexts)
{
    CLayout layout(QStringLiteral("Test"), 300, 1016, 648);
    auto image = std::make_unique<CLayoutImage>(&layout, QPoint(5, 6), QPoint(55, 66));
    image->SetValue(QStringLiteral("PHOTO"));
    layout.AddObject(std::move(image));
    auto text = std::make_unique<CLayoutText>(&layout, QPoint(10, 20), QPoint(110, 50));
    text->SetId(QStringLiteral("Object 1"));
    text->SetValue(QStringLiteral("ABC"));
    text->m_font.weight = 700;
    text->m_font.italic = true;
    text->m_textColor = QColor(255, 0, 0);
    text->m_alignment = 1;
    layout.AddObject(std::move(text));
    const std::string xml = layout.ToXml();
    const std::string textLine =
        "\t<text id=\"Object 1\" x=\"10\" y=\"20\" width=\"100\" height=\"30\" fontName=\"Arial\" fontSize=\"12\" "
        "fontStyle=\"bold,italic\" color=\"#ff0000\" align=\"center\">ABC</text>\r\n";
    const std::string imageLine = "\t<image id=\"Obiekt 1\" x=\"5\" y=\"6\" width=\"50\" height=\"60\">PHOTO</image>\r\n";
    EXPECT_EQ(xml, Header("Test", 300, 1016, 648) + textLine + imageLine + "</ulv:tokenLayout>\r\n");
}

// Any value comes back exactly as it was set, and the file stays well-formed XML.
TEST(LayoutXml, ValuesRoundTripThroughWriteAndRead)
{
    const QString values[] = {
        QStringLiteral("\"cudzysłów\""), QStringLiteral("a<b&c>d"), QStringLiteral("Zażółć gęślą jaźń ŻÓŁĆ"),
        QStringLiteral("&amp; stays &lt;"), QStringLiteral("  leading and trailing  "),
        QStringLiteral("line\r\nbreak\tand tab"), QStringLiteral("]]> end"), QStringLiteral("'apos' &#65;"),
        QString(),
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        CLayout layout(value, 300, 1016, 648);
        auto text = std::make_unique<CLayoutText>(&layout, QPoint(1, 2), QPoint(30, 40));
        text->SetId(value.isEmpty() ? QStringLiteral("id") : value);
        text->SetValue(value);
        text->m_font.faceName = value.left(31);
        layout.AddObject(std::move(text));
        auto image = std::make_unique<CLayoutImage>(&layout, QPoint(1, 2), QPoint(30, 40));
        image->SetId(QStringLiteral("img ") + value);
        image->SetValue(value);
        layout.AddObject(std::move(image));

        const QString path = dir.filePath(QStringLiteral("layout.xml"));
        ASSERT_TRUE(layout.Save(path));
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        ASSERT_TRUE(lint.waitForFinished());
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

        CLayout back;
        ASSERT_TRUE(back.Load(path));
        EXPECT_EQ(back.GetName(), value);
        ASSERT_EQ(back.GetObjects().size(), 2u);
        const auto& t = static_cast<const CLayoutText&>(*back.GetObjects()[0]);
        EXPECT_EQ(t.GetId(), value.isEmpty() ? QStringLiteral("id") : value);
        EXPECT_EQ(t.GetValue(), value);
        EXPECT_EQ(t.m_font.faceName, value.left(31));
        EXPECT_EQ(back.GetObjects()[1]->GetId(), QStringLiteral("img ") + value);
        EXPECT_EQ(back.GetObjects()[1]->GetValue(), value);
    }
}

TEST(LayoutXml, ReadingPutsTextsBeforeImagesInFileOrder)
{
    CLayout layout;
    ASSERT_TRUE(Load(layout, LayoutXml("\t<image id=\"i1\" x=\"0\" y=\"0\" width=\"5\" height=\"5\">P1</image>\r\n" +
                                       TextElement(kTextAttrs, "T1") +
                                       "\t<image id=\"i2\" x=\"0\" y=\"0\" width=\"5\" height=\"5\">P2</image>\r\n" +
                                       TextElement(kTextAttrs, "T2"))));
    std::vector<QString> order;
    for (const auto& o : layout.GetObjects())
        order.push_back(o->GetValue());
    EXPECT_EQ(order, (std::vector<QString>{"T1", "T2", "P1", "P2"}));
    EXPECT_EQ(layout.GetNextObjectNumber(), 5);
    EXPECT_EQ(layout.GetWidth(), 1016);
    EXPECT_EQ(layout.GetHeight(), 648);
}

TEST(LayoutXml, AttributeReadingRules)
{
    struct Case {
        const char* attrs;
        int left, right, weight;
        bool italic;
        QColor color;
        int align;
    };
    const Case cases[] = {
        {"id=\"a\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" fontName=\"A\" fontSize=\"9\" fontStyle=\"Bold\" "
         "color=\"#0000FF\" align=\"Center\"",
         1, 4, 400, false, QColor(0, 0, 255), 0},
        {"id=\"a\" x=\"10\" y=\"2\" width=\"0\" height=\"4\" fontName=\"A\" fontSize=\"9\" fontStyle=\"italic,bold\" "
         "color=\"#102030\" align=\"right\"",
         10, 12, 700, true, QColor(0x10, 0x20, 0x30), 2},
        {"id=\"a\" x=\"10\" y=\"2\" width=\"-6\" height=\"4\" fontName=\"A\" fontSize=\"9\" fontStyle=\"xbold\" "
         "color=\"#ff\" align=\"center\"",
         4, 10, 700, false, QColor(0, 0, 255), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        CLayout layout;
        ASSERT_TRUE(Load(layout, LayoutXml(TextElement(c.attrs, "v"))));
        const auto& t = static_cast<const CLayoutText&>(*layout.GetObjects().at(0));
        EXPECT_EQ(t.m_left, c.left);
        EXPECT_EQ(t.m_right, c.right);
        EXPECT_EQ(t.m_font.weight, c.weight);
        EXPECT_EQ(t.m_font.italic, c.italic);
        EXPECT_EQ(t.m_alignment, c.align);
        EXPECT_EQ(t.m_textColor, c.color);
    }
}

TEST(LayoutXml, MissingAttributesFailTheLoadAndKeepEarlierObjects)
{
    const std::string noAlign = "id=\"b\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" fontName=\"Arial\" fontSize=\"12\" "
                                "fontStyle=\"\" color=\"#000000\"";
    CLayout layout;
    EXPECT_FALSE(Load(layout, LayoutXml(TextElement(kTextAttrs, "first") + TextElement(noAlign, "second"))));
    ASSERT_EQ(layout.GetObjects().size(), 1u);
    EXPECT_EQ(layout.GetObjects()[0]->GetValue(), QStringLiteral("first"));

    const std::string noHeight = "\t<image id=\"i\" x=\"0\" y=\"0\" width=\"5\">P</image>\r\n";
    EXPECT_FALSE(Load(layout, LayoutXml(noHeight)));
    EXPECT_FALSE(Load(layout, "<ulv:tokenLayout><header><name>x</name></header></ulv:tokenLayout>"));
    EXPECT_FALSE(Load(layout, ""));
    EXPECT_FALSE(Load(layout, LayoutXml(TextElement(kTextAttrs, std::string(1024, 'x')))));
    EXPECT_TRUE(Load(layout, LayoutXml(TextElement(kTextAttrs, std::string(1023, 'x')))));
}

TEST(LayoutXml, ObjectsWithoutIdentifierAreNumbered)
{
    const std::string noId = "id=\"\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" fontName=\"Arial\" fontSize=\"12\" "
                             "fontStyle=\"\" color=\"#000000\" align=\"left\"";
    CLayout layout;
    ASSERT_TRUE(Load(layout, LayoutXml(TextElement(noId, "a") + TextElement(noId, "b"))));
    EXPECT_EQ(layout.GetObjects()[0]->GetId(), QStringLiteral("Obiekt 1"));
    EXPECT_EQ(layout.GetObjects()[1]->GetId(), QStringLiteral("Obiekt 2"));
    EXPECT_EQ(layout.GetNextObjectNumber(), 3);
}

TEST(LayoutXml, EscapingAndDecodingAreInverse)
{
    const std::string values[] = {"", "plain", "<&>\"'", " x ", "\t\r\n", "&#65; &bogus; &", "ąęś €"};
    for (const std::string& v : values) {
        EXPECT_EQ(DecodeXmlReferences(EscapeXmlText(v)), v);
        EXPECT_EQ(DecodeXmlReferences(EscapeXmlAttribute(v)), v);
        EXPECT_EQ(EscapeXmlAttribute(v).find_first_of("<\"\t\r\n"), std::string::npos);
    }
    EXPECT_EQ(DecodeXmlReferences("&#x17C;&#380;&#0;&#xD800;&lt"), "żż&#0;&#xD800;&lt");
}
