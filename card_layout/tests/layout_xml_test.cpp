/*
 * Checks that a card layout survives the trip to XML and back, that malformed or oversized input
 * is refused, and that objects obey the card's limits when edited. The XML tests build a layout
 * through its setters or from hand-made text, then compare either the exact bytes of ToXml or the
 * fields of a second layout that loaded them. The editing tests act on a small card through Move,
 * Resize, HitTest and Draw and compare edges or pixels. Tests that expect Polish messages switch
 * the resource language and put the earlier one back at the end.
 */
#include "card_layout/Layout.h"
#include "card_layout/LayoutXmlText.h"
#include "test_support.h"
#include <core/Archive.h>
#include <core_test/InputFiles.h>
#include <core/ResString.h>
#include <morva/morva.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

using namespace card_layout;
using namespace card_layout_test;

namespace {

// Spells out the expected start of the file by hand, with tabs and CRLF line ends, so that ToXml
// is compared byte for byte. The name goes in unescaped, so callers must pass one without XML
// special characters.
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

// Passes the length explicitly, so an empty string reaches the reader as zero bytes.
bool Load(CLayout& layout, const std::string& xml)
{
    return layout.LoadFromMemory(xml.data(), long(xml.size()));
}

// A complete text element's attributes. Tests that need a text to load use them as they are, so a
// failure then comes from the part under test.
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
    // The image is added first on purpose: the expected output has the text before it, which shows
    // that writing does not simply follow the order of adding. It gets no identifier here, so the
    // expected line carries the generated "Obiekt 1".
    auto image = std::make_unique<CLayoutImage>(&layout, QPoint(5, 6), QPoint(55, 66));
    image->SetValue(QStringLiteral("PHOTO"));
    layout.AddObject(std::move(image));
    // The two points are opposite corners, while the file stores a size: x runs from 10 to 110 and
    // is written as width 100, y from 20 to 50 as height 30.
    auto text = std::make_unique<CLayoutText>(&layout, QPoint(10, 20), QPoint(110, 50));
    text->SetId(QStringLiteral("Object 1"));
    text->SetValue(QStringLiteral("ABC"));
    // Weight 700 is what the writer turns into "bold"; with italic it gives "bold,italic", in that
    // order and without a space.
    text->m_font.weight = 700;
    text->m_font.italic = true;
    text->m_textColor = QColor(255, 0, 0);
    text->m_alignment = 1;
    layout.AddObject(std::move(text));
    const std::string xml = layout.ToXml();
    // The font name and size were never set above, so Arial and 12 are the defaults of a new text
    // object. The colour is expected in lower-case hex.
    const std::string textLine =
        "\t<text id=\"Object 1\" x=\"10\" y=\"20\" width=\"100\" height=\"30\" fontName=\"Arial\" fontSize=\"12\" "
        "fontStyle=\"bold,italic\" color=\"#ff0000\" align=\"center\">ABC</text>\r\n";
    const std::string imageLine = "\t<image id=\"Obiekt 1\" x=\"5\" y=\"6\" width=\"50\" height=\"60\">PHOTO</image>\r\n";
    EXPECT_EQ(xml, Header("Test", 300, 1016, 648) + textLine + imageLine + "</ulv:tokenLayout>\r\n");
}

// Any value comes back exactly as it was set, and the file stays well-formed XML.
TEST(LayoutXml, ValuesRoundTripThroughWriteAndRead)
{
    // Each value strains a different part of the escaping: quotes, markup, non-ASCII letters, text
    // that already looks escaped, outer spaces, line ends and tabs, the CDATA end mark, and a null
    // string.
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
        // An empty identifier would not come back empty, because the reader numbers such objects.
        // The empty case therefore uses "id" instead.
        text->SetId(value.isEmpty() ? QStringLiteral("id") : value);
        text->SetValue(value);
        // The face name is limited to 31 characters here. The listed values are shorter than that,
        // so each one is still tested whole.
        text->m_font.faceName = value.left(31);
        layout.AddObject(std::move(text));
        auto image = std::make_unique<CLayoutImage>(&layout, QPoint(1, 2), QPoint(30, 40));
        image->SetId(QStringLiteral("img ") + value);
        image->SetValue(value);
        layout.AddObject(std::move(image));

        // The same path is used for each value, so Save also has to replace the file left by the
        // previous pass.
        const QString path = dir.filePath(QStringLiteral("layout.xml"));
        ASSERT_TRUE(layout.Save(path));
        EXPECT_EQ(LintErrors(path), "");

        CLayout back;
        ASSERT_TRUE(back.Load(path));
        EXPECT_EQ(back.GetName(), value);
        // The size must hold before the objects are indexed, and the cast below relies on texts
        // coming before images in the list.
        ASSERT_EQ(back.GetObjects().size(), 2u);
        const auto& t = static_cast<const CLayoutText&>(*back.GetObjects()[0]);
        EXPECT_EQ(t.GetId(), value.isEmpty() ? QStringLiteral("id") : value);
        EXPECT_EQ(t.GetValue(), value);
        EXPECT_EQ(t.m_font.faceName, value.left(31));
        EXPECT_EQ(back.GetObjects()[1]->GetId(), QStringLiteral("img ") + value);
        EXPECT_EQ(back.GetObjects()[1]->GetValue(), value);
    }
}

// A value XML cannot carry makes no file at all; every other value is
// written as XML and reads back as it was.
TEST(LayoutXml, ControlCharactersAreRefusedAndEveryWrittenFileIsXml)
{
    struct Case {
        QString value;
        bool writable;
    };
    // The literal "a\x01" "b" is split because a hex escape takes in every hex digit that follows,
    // and b is one. U+FFFE and U+FFFD sit on either side of a limit: XML 1.0 excludes the first
    // and allows the second. Tab, CR and LF are the only characters below U+0020 that it allows.
    const Case cases[] = {
        {QStringLiteral("a\x01" "b"), false},       {QStringLiteral("\x1f"), false},
        {QString(QChar(0)) + "x", false},            {QString(QChar(0xFFFE)), false},
        {QStringLiteral("\x7f del \u0085 nel"), true}, {QStringLiteral("\t\r\n"), true},
        {QString(QChar(0xFFFD)), true},
    };
    // Names the one place that receives the value in a pass. With seven values and five places the
    // loops make 35 passes, so a check left out for a single field would show up. The enum is
    // unscoped, which lets std::to_string take it directly.
    enum Field { Name, Id, Value, Face, ImageValue };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("layout.xml"));
    for (const Case& c : cases)
        for (Field field : {Name, Id, Value, Face, ImageValue}) {
            SCOPED_TRACE(c.value.toStdString() + " in field " + std::to_string(field));
            // An earlier pass may have written this file. Without the removal, the check that a
            // refused Save leaves no file would find the old one.
            QFile::remove(path);
            CLayout layout(field == Name ? c.value : QStringLiteral("n"), 300, 1016, 648);
            auto text = std::make_unique<CLayoutText>(&layout, QPoint(1, 2), QPoint(30, 40));
            text->SetId(field == Id ? c.value : QStringLiteral("t"));
            text->SetValue(field == Value ? c.value : QString());
            text->m_font.faceName = field == Face ? c.value : QStringLiteral("Arial");
            layout.AddObject(std::move(text));
            auto image = std::make_unique<CLayoutImage>(&layout, QPoint(1, 2), QPoint(30, 40));
            image->SetValue(field == ImageValue ? c.value : QStringLiteral("P"));
            layout.AddObject(std::move(image));

            EXPECT_EQ(layout.Save(path), c.writable);
            // ToXml has no separate error result: an empty string is its sign of refusal, and it
            // must agree with what Save returns.
            EXPECT_EQ(layout.ToXml().empty(), !c.writable);
            if (!c.writable) {
                EXPECT_FALSE(QFile::exists(path));
                continue;
            }
            EXPECT_EQ(LintErrors(path), "");
            CLayout back;
            ASSERT_TRUE(back.Load(path));
            // Writing the loaded layout again compares every written field at once, whichever one
            // held the value.
            EXPECT_EQ(back.ToXml(), layout.ToXml());
        }
}

// A file that holds a character the writer refuses, written or by
// reference, is no layout. Whatever loads is written again as it was.
TEST(LayoutXml, AValueTheWriterWouldRefuseFailsTheRead)
{
    // Inserts both strings raw, so references and control characters reach the reader as given.
    // The file also has no XML declaration or namespace, and its header children stand in another
    // order than ToXml writes them; the cases that load show that the reader accepts this.
    const auto file = [](const std::string& id, const std::string& value) {
        return "<ulv:tokenLayout><header><width>1016</width><height>648</height><name>n</name>"
               "<resolution>300</resolution></header><text id=\"" + id +
               "\" x=\"1\" y=\"2\" width=\"30\" height=\"40\" fontName=\"Arial\" fontSize=\"9\" "
               "fontStyle=\"\" color=\"#000000\" align=\"left\">" + value + "</text></ulv:tokenLayout>";
    };
    // A reference counts by the character it names: &#1; and &#xFFFE; name excluded ones, and
    // &#x110000; lies past the last code point, 0x10FFFF. "&amp;#1;" is only the text "&#1;". The
    // last case has an upper-case X, a missing semicolon and no digits, so none of the three is a
    // reference and the value loads as plain text.
    const struct {
        std::string id, value;
        bool loads;
    } cases[] = {
        {"t", "plain", true},        {"t", "tab\there", true},    {"t", "raw\x1c", false},
        {"a\x01", "v", false},        {"t", "by &#1; reference", false}, {"a&#0;", "v", false},
        {"t", "&#xFFFE;", false},    {"t", "&#x110000;", false},  {"t", "&#65;&#x9;&#10;", true},
        {"t", "&amp;#1; as text", true}, {"t", "&#X1; &#1 &#; not references", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " / " + c.value);
        const std::string xml = file(c.id, c.value);
        CLayout layout;
        EXPECT_EQ(layout.LoadFromMemory(xml.data(), long(xml.size())), c.loads);
        if (!c.loads)
            continue;
        const std::string written = layout.ToXml();
        ASSERT_FALSE(written.empty());
        CLayout again;
        // The second write must equal the first, so a value cannot change a little with each load
        // and save.
        ASSERT_TRUE(again.LoadFromMemory(written.data(), long(written.size())));
        EXPECT_EQ(again.ToXml(), written);
    }
}

// Values beyond any card are refused before they are added up: no wrap
// turns them into a valid card or moves an object.
TEST(LayoutXml, GeometryBeyondAnyCardFailsTheLoad)
{
    // Takes the numbers as strings, because several of the cases do not fit in an int.
    const auto object = [](const std::string& x, const std::string& width) {
        return TextElement("id=\"a\" x=\"" + x + "\" y=\"2\" width=\"" + width +
                               "\" height=\"4\" fontName=\"Arial\" fontSize=\"12\" fontStyle=\"\" "
                               "color=\"#000000\" align=\"left\"",
                           "v");
    };
    // The searched text "<width>1016<" is 12 characters long, which is the count replaced. It
    // depends on LayoutXml giving 1016 as its default width.
    const auto header = [](const std::string& width) {
        std::string xml = LayoutXml("");
        xml.replace(xml.find("<width>1016<"), 12, "<width>" + width + "<");
        return xml;
    };
    // Cut to 32 bits, 4294968312 would be 1016, 4294967306 would be 10 and 4294967296 would be 0.
    // The sums fail too: 2147483000 + 1000 is past the largest int, and -2147483648 - 1 would wrap
    // to 2147483647. The last case needs no wrap: 16777000 + 1000 = 16778000 is simply above the
    // limit of 16777216.
    const std::string refused[] = {
        header("4294968312"), header("-1016"), header("2147483648"),
        LayoutXml(object("2147483000", "1000")), LayoutXml(object("4294967306", "5")),
        LayoutXml(object("10", "4294967296")), LayoutXml(object("-2147483648", "-1")),
        LayoutXml(object("16777000", "1000")),
    };
    for (const std::string& xml : refused) {
        CLayout layout;
        EXPECT_FALSE(Load(layout, xml)) << xml;
        EXPECT_TRUE(layout.GetObjects().empty());
    }
    CLayout layout;
    // The limit itself is allowed: 16777000 + 216 = 16777216. One layout object is used for both
    // loads, so the second also replaces the card size read by the first.
    ASSERT_TRUE(Load(layout, LayoutXml(object("16777000", "216"))));
    EXPECT_EQ(layout.GetObjects()[0]->m_right, 16777216);
    ASSERT_TRUE(Load(layout, header("16777216")));
    EXPECT_EQ(layout.GetWidth(), 16777216);
}

// Each alignment is written as its own word and read back as itself.
TEST(LayoutXml, AlignmentsRoundTrip)
{
    const std::pair<int, const char*> cases[] = {{0, "left"}, {1, "center"}, {2, "right"}};
    for (const auto& [alignment, word] : cases) {
        CLayout layout(QStringLiteral("Test"), 300, 1016, 648);
        auto text = std::make_unique<CLayoutText>(&layout, QPoint(1, 2), QPoint(30, 40));
        text->m_alignment = alignment;
        layout.AddObject(std::move(text));
        const std::string xml = layout.ToXml();
        // The searched text includes the closing bracket, so the test also fixes align as the last
        // attribute of the element.
        EXPECT_NE(xml.find(std::string(" align=\"") + word + "\">"), std::string::npos) << xml;
        CLayout back;
        ASSERT_TRUE(Load(back, xml));
        EXPECT_EQ(static_cast<const CLayoutText&>(*back.GetObjects().at(0)).m_alignment, alignment) << word;
    }
}

TEST(LayoutXml, ReadingPutsTextsBeforeImagesInFileOrder)
{
    CLayout layout;
    // Texts and images alternate in the file. Loading groups them by kind but keeps file order
    // within each kind, hence T1, T2, P1, P2.
    ASSERT_TRUE(Load(layout, LayoutXml("\t<image id=\"i1\" x=\"0\" y=\"0\" width=\"5\" height=\"5\">P1</image>\r\n" +
                                       TextElement(kTextAttrs, "T1") +
                                       "\t<image id=\"i2\" x=\"0\" y=\"0\" width=\"5\" height=\"5\">P2</image>\r\n" +
                                       TextElement(kTextAttrs, "T2"))));
    std::vector<QString> order;
    for (const auto& o : layout.GetObjects())
        order.push_back(o->GetValue());
    EXPECT_EQ(order, (std::vector<QString>{"T1", "T2", "P1", "P2"}));
    // The four objects have identifiers of their own, yet the next number is 5: the counter goes
    // by objects loaded, not by names handed out.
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
    // Style and alignment words are case-sensitive, so "Bold" stays at weight 400 and "Center"
    // falls back to left. Style is matched as a substring, so "xbold" is bold. Width 0 from x 10
    // gives 10 to 12, the two-pixel minimum, and width -6 gives edges 10 and 4, which are swapped
    // to 4 and 10. Colour "#ff" is read as the number 0x0000ff, which is blue.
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
    // The second text lacks align, so the load fails there. The object read before it stays, so
    // after a failed Load a caller may hold a partly filled layout.
    EXPECT_FALSE(Load(layout, LayoutXml(TextElement(kTextAttrs, "first") + TextElement(noAlign, "second"))));
    ASSERT_EQ(layout.GetObjects().size(), 1u);
    EXPECT_EQ(layout.GetObjects()[0]->GetValue(), QStringLiteral("first"));

    const std::string noHeight = "\t<image id=\"i\" x=\"0\" y=\"0\" width=\"5\">P</image>\r\n";
    // The layout that has just failed is used again on purpose: the earlier failures must not stop
    // the valid load at the end.
    EXPECT_FALSE(Load(layout, LayoutXml(noHeight)));
    EXPECT_FALSE(Load(layout, "<ulv:tokenLayout><header><name>x</name></header></ulv:tokenLayout>"));
    EXPECT_FALSE(Load(layout, ""));
    // The limit for a value lies between these two lines: 1023 characters load and 1024 do not.
    EXPECT_FALSE(Load(layout, LayoutXml(TextElement(kTextAttrs, std::string(1024, 'x')))));
    EXPECT_TRUE(Load(layout, LayoutXml(TextElement(kTextAttrs, std::string(1023, 'x')))));
}

TEST(LayoutXml, OpeningAFileThatIsNoLayoutThrowsTheArchiveException)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, so its bytes are on disk before the path is
    // used. The check inside is an EXPECT because a fatal ASSERT can only stand in a function that
    // returns void.
    const auto write = [&](const char* name, const std::string& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path;
    };
    const QString good = write("good.xml", LayoutXml(TextElement(kTextAttrs, "ok")));
    // The constructor that takes a path reports failure by exception, whereas Load returns false.
    // The good file comes first to show that the constructor does not throw for everything.
    const CLayout layout(good);
    EXPECT_EQ(layout.GetObjects().size(), 1u);

    // An absent file, broken XML, a missing card size and an overlong value must be
    // indistinguishable to the caller: the same cause and the same message, with the path filled
    // in.
    const QString bad[] = {
        dir.filePath(QStringLiteral("absent.xml")),
        write("not xml.xml", "<ulv:tokenLayout><header>"),
        write("no height.xml", "<ulv:tokenLayout><header><name>x</name></header></ulv:tokenLayout>"),
        write("long value.xml", LayoutXml(TextElement(kTextAttrs, std::string(1024, 'x')))),
    };
    // The message text depends on the current resource language, so it is fixed while the messages
    // are compared and restored afterwards. Checks in between should stay non-fatal, since an
    // ASSERT would return before the restoring line.
    const uint16_t language = GetResourceLanguage();
    SetResourceLanguage(kLangPolish);
    for (const QString& path : bad) {
        SCOPED_TRACE(path.toStdString());
        try {
            CLayout failed(path);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badIndex);
            EXPECT_EQ(e.GetFileName(), path);
            EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Plik %1 ma nieprawidłowy format.").arg(path));
        }
    }
    SetResourceLanguage(language);
}

TEST(LayoutXml, OnlyARegularFileWithinTheBoundIsReadAndNeverWaitedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    core_test::RefusedInputs refused(dir.path().toStdString(), kMaxLayoutFileBytes);
    ASSERT_TRUE(refused.Ok());
    const uint16_t language = GetResourceLanguage();
    SetResourceLanguage(kLangPolish);
    // Matched to the refused inputs by index: the first two are expected not to be regular files
    // and the third to be over the size limit. A change in the order of Inputs() needs the same
    // change here.
    const QString messages[] = {QStringLiteral("%1 nie jest zwykłym plikiem."),
                                QStringLiteral("%1 nie jest zwykłym plikiem."), QStringLiteral("Plik %1 jest zbyt duży.")};
    for (size_t i = 0; i < refused.Inputs().size(); ++i) {
        const core_test::RefusedInput& input = refused.Inputs()[i];
        SCOPED_TRACE(input.kind);
        CLayout layout;
        // Both ways in are tried on each input: Load only returns false, while the constructor
        // must also say why.
        EXPECT_FALSE(layout.Load(input.path));
        try {
            CLayout failed(input.path);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetFileName(), input.path);
            EXPECT_EQ(e.GetErrorMessage(), messages[i].arg(input.path));
        }
    }
    SetResourceLanguage(language);
}

TEST(LayoutXml, ObjectsWithoutIdentifierAreNumbered)
{
    // The id attribute is present but empty. Leaving out a required attribute would fail the load
    // instead.
    const std::string noId = "id=\"\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" fontName=\"Arial\" fontSize=\"12\" "
                             "fontStyle=\"\" color=\"#000000\" align=\"left\"";
    CLayout layout;
    ASSERT_TRUE(Load(layout, LayoutXml(TextElement(noId, "a") + TextElement(noId, "b"))));
    // Numbers are handed out in file order from 1, so after two objects the next is 3.
    EXPECT_EQ(layout.GetObjects()[0]->GetId(), QStringLiteral("Obiekt 1"));
    EXPECT_EQ(layout.GetObjects()[1]->GetId(), QStringLiteral("Obiekt 2"));
    EXPECT_EQ(layout.GetNextObjectNumber(), 3);
}

TEST(LayoutXml, EscapedValuesReadBackAsWritten)
{
    const std::string values[] = {"", "plain", "<&>\"'", " x ", "\t\r\n", "&#65; &bogus; &", "ąęś €"};
    for (const std::string& v : values) {
        // A parser turns a raw tab or line end inside an attribute into a space, so these must be
        // written as references to survive. The ampersand is not in the list because the escapes
        // themselves begin with it.
        EXPECT_EQ(EscapeXmlAttribute(v).find_first_of("<\"\t\r\n"), std::string::npos);
        const std::string xml = "<a v=\"" + EscapeXmlAttribute(v) + "\"><t>" + EscapeXmlText(v) + "</t></a>";
        ua_xpath_t* doc = nullptr;
        ASSERT_EQ(ua_xpath_new_mem_fl(&doc, xml.c_str(), -1, __FILE__, __LINE__), 0) << xml;
        std::string text, attr;
        // The same value is read once as element text and once as an attribute, because the two
        // are escaped by different functions.
        EXPECT_EQ(ReadXmlValue(doc, "/a/t", text), 0);
        EXPECT_EQ(ReadXmlValue(doc, "/a/@v", attr), 0);
        EXPECT_EQ(text, v) << xml;
        EXPECT_EQ(attr, v) << xml;
        ua_xpath_free(&doc);
    }
}

namespace {

// A card of 200 by 100 pixels with a short way to put objects on it. The layout owns what Add
// creates; the returned pointer is only for use while the object stays in that layout.
struct Edit {
    CLayout layout{QStringLiteral("Test"), 300, 200, 100};
    CLayoutObject* Add(QPoint a, QPoint b)
    {
        return layout.AddObject(std::make_unique<CLayoutImage>(&layout, a, b));
    }
};

} // namespace

TEST(LayoutEditing, MovesStayInsideTheCardPerAxis)
{
    struct Case {
        QPoint a, b;
        int dx, dy;
        QRect after;  // left, top, width, height
    };
    // Each axis is decided on its own. In the second case the right edge is already at 200, so the
    // step of 1 in x has no effect while y still goes from 10 to 13. In the third, x stays at 0
    // and y moves the full 10 up to the card's edge.
    const Case cases[] = {
        {{10, 10}, {50, 30}, 5, 5, {15, 15, 40, 20}},
        {{150, 10}, {200, 30}, 1, 3, {150, 13, 50, 20}},   // right edge on the card edge: x stays
        {{0, 10}, {20, 30}, -1, -10, {0, 0, 20, 20}},
        {{10, 80}, {20, 100}, -5, 1, {5, 80, 10, 20}},
    };
    for (const Case& c : cases) {
        Edit e;
        CLayoutObject* o = e.Add(c.a, c.b);
        o->Move(c.dx, c.dy);
        EXPECT_EQ(QRect(o->m_left, o->m_top, o->m_right - o->m_left, o->m_bottom - o->m_top), c.after)
            << c.a.x() << "," << c.a.y() << " by " << c.dx << "," << c.dy;
        // The frame lies one pixel outside the object on every side, wherever the move left it.
        EXPECT_EQ(o->GetFrameRect(), (LayoutRect{o->m_left - 1, o->m_top - 1, o->m_right + 1, o->m_bottom + 1}));
    }
}

TEST(LayoutEditing, ResizeClampsToTheCardAndTwoPixels)
{
    struct Case {
        QPoint a, b;
        int grip, dx, dy;
        LayoutRect after;
    };
    // Grips are numbered clockwise from 1 at the top left, so 2 is the top edge, 4 the right, 5
    // the bottom-right corner, 6 the bottom and 8 the left. An edge grip ignores the other axis:
    // grip 2 with (3, -4) only moves the top from 10 to 6. In the first case left stops at 50 - 2
    // = 48 and top at 30 - 2 = 28, so the box never turns inside out.
    const Case cases[] = {
        {{10, 10}, {50, 30}, 1, 100, 100, {48, 28, 50, 30}},   // past the bottom-right corner
        {{0, 10}, {20, 30}, 4, -50, 0, {0, 10, 2, 30}},        // right edge dragged left of the card
        {{10, 10}, {50, 30}, 5, 500, 500, {10, 10, 200, 100}},
        {{10, 10}, {50, 30}, 8, -30, 7, {0, 10, 50, 30}},
        {{10, 10}, {50, 30}, 2, 3, -4, {10, 6, 50, 30}},
        {{10, 10}, {50, 30}, 6, 3, 4, {10, 10, 50, 34}},
    };
    for (const Case& c : cases) {
        Edit e;
        CLayoutObject* o = e.Add(c.a, c.b);
        o->Resize(c.grip, c.dx, c.dy);
        EXPECT_EQ((LayoutRect{o->m_left, o->m_top, o->m_right, o->m_bottom}), c.after) << "grip " << c.grip;
    }
}

TEST(LayoutEditing, HitTestsAndGripsUseTheMargin)
{
    Edit e;
    CLayoutObject* under = e.Add({10, 10}, {60, 40});
    CLayoutObject* over = e.Add({30, 20}, {90, 50});
    // Points are given in view coordinates, 25 pixels more than card coordinates on both axes.
    // Card point (35, 25) lies in both objects, and the one added first is found.
    EXPECT_EQ(e.layout.HitTest({25 + 35, 25 + 25}), under);
    EXPECT_EQ(e.layout.HitTest({25 + 80, 25 + 45}), over);
    EXPECT_EQ(e.layout.HitTest({25 + 9, 25 + 9}), under);   // the frame is one pixel wider
    // Card x 61 is the right edge of the first object's frame and no longer belongs to it, so the
    // second object is hit.
    EXPECT_EQ(e.layout.HitTest({25 + 61, 25 + 30}), over);
    EXPECT_EQ(e.layout.HitTest({25 + 91, 25 + 30}), nullptr);
    EXPECT_EQ(under->HitTestGrip({25 + 9, 25 + 9}), 1);
    // The grip still answers at (61, 41), where the frame itself is no longer hit: grips reach a
    // little beyond it.
    EXPECT_EQ(under->HitTestGrip({25 + 61, 25 + 41}), 5);
    EXPECT_EQ(under->HitTestGrip({25 + 35, 25 + 41}), 6);
    EXPECT_EQ(under->HitTestGrip({25 + 35, 25 + 25}), 0);
    e.layout.Select(over);
    EXPECT_EQ(e.layout.GetSelected(), over);
    // A clone keeps the selection. Rectangles are compared, not pointers, since the clone may hold
    // its own objects.
    EXPECT_EQ(e.layout.Clone()->GetSelected()->GetRect(), over->GetRect());
    e.layout.RemoveObject(under);
    EXPECT_EQ(e.layout.HitTest({25 + 15, 25 + 15}), nullptr);
}

TEST(LayoutEditing, DrawingShowsCardAndFieldsShiftedByTheMargin)
{
    // Qt needs its application object before the drawing below.
    card_layout_test::EnsureGuiApp();
    Edit e;
    e.Add({10, 10}, {60, 40});
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    e.layout.Draw(painter);
    painter.end();
    // Four samples tell the zones apart: the margin keeps the caller's grey, the bare card is
    // white, the inside of a field is pale green, and the pixel just outside the card's corner is
    // the black outline.
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::gray).rgb());
    EXPECT_EQ(image.pixel(25 + 150, 25 + 80), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(25 + 12, 25 + 12), qRgb(234, 255, 234));
    EXPECT_EQ(image.pixel(24, 24), qRgb(0, 0, 0));
}
