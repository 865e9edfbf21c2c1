// Lengths, the new-layout fields, the document's history and files, and the
// properties pane's edits, without windows.
#include "layout_editor/LayoutEditDoc.h"
#include "layout_editor/NewLayoutDlg.h"
#include "layout_editor/PropertiesModel.h"
#include "layout_editor/Units.h"

#include "core/RegularFile.h"
#include "core_test/InputFiles.h"
#include "gui/Language.h"
#include "gui_test/Script.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace layout_editor;
using card_layout::CLayout;
using card_layout::CLayoutText;
using card_layout::LayoutUnit;

namespace {

TEST(Units, LengthsAreShownAndReadInTheLayoutsUnit)
{
    struct Case {
        const char* text;
        LayoutUnit unit;
        int resolution;
        long pixels;
    };
    // The rows fix the rounding as well as the parsing. At 300 per inch 86.02 mm is 1015.98 pixels
    // and must read as 1016, while -3.7 mm is -43.70 and must read as -43. Neither plain cutting
    // nor nearest rounding gives both; adding one half and then cutting towards zero does. In
    // pixels reading stops at the first character that can't continue a whole number, so "85,6" is
    // 85 and "abc" is 0.
    const Case cases[] = {
        {"85,6", LayoutUnit::Millimetres, 300, 1011}, {"85.6", LayoutUnit::Millimetres, 300, 1011},
        {"86.02", LayoutUnit::Millimetres, 300, 1016}, {" -3.7", LayoutUnit::Millimetres, 300, -43},
        {"12abc", LayoutUnit::Pixels, 300, 12},       {"abc", LayoutUnit::Pixels, 300, 0},
        {"  +40", LayoutUnit::Pixels, 300, 40},       {"85,6", LayoutUnit::Pixels, 300, 85},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLength(c.text, c.unit, c.resolution), c.pixels) << c.text;
    // 1016 * 25.4 / 300 is 86.021, shown with two decimals and a point, whatever separator the
    // user typed. A unit outside the enumeration gives an empty text.
    EXPECT_EQ(FormatLength(1016, LayoutUnit::Millimetres, 300), "86.02");
    EXPECT_EQ(FormatLength(648, LayoutUnit::Millimetres, 300), "54.86");
    EXPECT_EQ(FormatLength(1016, LayoutUnit::Pixels, 300), "1016");
    EXPECT_EQ(FormatLength(1016, LayoutUnit(7), 300), "");
}

TEST(NewLayoutFields, PresetsUnitsStepsAndChecks)
{
    NewLayoutFields f;
    // The unit is set before the preset because the preset writes its size as text in the current
    // unit.
    f.unit = LayoutUnit::Millimetres;
    f.ApplyPreset(kLayoutPresets[1]);
    EXPECT_EQ(f.width, "86.02");
    EXPECT_EQ(f.height, "54.86");
    // Changing the unit rewrites the texts through the resolution the preset set: 86.02 mm
    // becoming 2032 pixels means 600 per inch, since 86.02 * 600 / 25.4 is 2031.97.
    f.ChangeUnit(LayoutUnit::Pixels);
    EXPECT_EQ(f.width, "2032");
    EXPECT_EQ(f.height, "1296");

    // A step that would leave the pixel range 1 to 10000 returns the number at the limit. In
    // millimetres a step is one whole millimetre, and the result is written with two decimals.
    EXPECT_EQ(NewLayoutFields::Step("10000", 1, LayoutUnit::Pixels), "10000");
    EXPECT_EQ(NewLayoutFields::Step("1", -1, LayoutUnit::Pixels), "1");
    EXPECT_EQ(NewLayoutFields::Step("85.6", 1, LayoutUnit::Millimetres), "86.60");

    struct Case {
        NewLayoutFields fields;
        uint32_t message;
        int width;
    };
    // Fields are in the order name, resolution, width, height, unit, and the first bad one decides
    // the message: with "abc" and two zero sizes the answer is 105, not 106. Message 0 means
    // accepted. The pixel limit of 10000 is inclusive and applies after conversion, so 900 mm at
    // 300 per inch, about 10630 pixels, is refused as a width.
    const Case cases[] = {
        {{"", "300", "1016", "648", LayoutUnit::Pixels}, 104, 0},
        {{"n", "abc", "0", "0", LayoutUnit::Pixels}, 105, 0},
        {{"n", "0", "1016", "648", LayoutUnit::Pixels}, 105, 0},
        {{"n", "300", "0", "0", LayoutUnit::Pixels}, 106, 0},
        {{"n", "300", "10", "0", LayoutUnit::Pixels}, 107, 10},
        {{"n", "10001", "10", "10", LayoutUnit::Pixels}, 105, 0},
        {{"n", "300", "10001", "10", LayoutUnit::Pixels}, 106, 0},
        {{"n", "300", "10000", "10001", LayoutUnit::Pixels}, 107, 10000},
        {{"n", "300", "900", "10", LayoutUnit::Millimetres}, 106, 0},
        {{"n", "300", "85,6", "54.86", LayoutUnit::Millimetres}, 0, 1011},
        {{"n", "300", "85.6", "54.86", LayoutUnit::Millimetres}, 0, 1011},
    };
    for (const Case& c : cases) {
        const auto r = c.fields.Check();
        EXPECT_EQ(r.message, c.message) << c.fields.width.toStdString();
        // A width of 0 in the table means it isn't compared. When the height is what fails, the
        // width has already been converted and is still returned, as in the rows expecting 10 and
        // 10000.
        if (c.width) {
            EXPECT_EQ(r.width, c.width);
        }
    }
}

// Fixture with a 1016 by 648 layout holding one text, 100 wide and 30 high, at left 10. Tests tell
// states apart by that left edge alone. Members are destroyed in reverse order, so the document
// goes before the script and the temporary folder.
class Document : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Message and row texts are compared in Polish further down, so the language is fixed
        // before anything is built.
        gui::SetUiLanguage(0x0415);
        auto layout = std::make_unique<CLayout>(QStringLiteral("Test"), 300, 1016, 648);
        layout->AddObject(std::make_unique<CLayoutText>(layout.get(), QPoint(10, 20), QPoint(110, 50)));
        doc.SetNewLayout(std::move(layout));
    }
    void Edit(int dx)
    {
        // The snapshot is taken before the move, since it is the state an undo must return to.
        // Pushing afterwards would make the first undo appear to do nothing.
        doc.PushUndo();
        doc.GetLayout()->GetObjects()[0]->Move(dx, 0);
    }
    int Left() const { return doc.GetLayout()->GetObjects()[0]->m_left; }

    QTemporaryDir dir;
    gui_test::Script script;
    CLayoutEditDoc doc;
};

TEST_F(Document, UndoToTheSavedStateClearsTheModifiedFlagAndANewEditEmptiesRedo)
{
    // Left runs 10, 15, 20; two undos bring back 10, the state the document started with, and that
    // alone clears the flag. One redo gives 15.
    Edit(5);
    Edit(5);
    EXPECT_TRUE(doc.IsModified());
    doc.Undo();
    doc.Undo();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Left(), 10);
    doc.Redo();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Left(), 15);

    // The undone state (25) is gone once a new edit is made.
    Edit(1);
    EXPECT_FALSE(doc.CanRedo());
    // A redo with nothing to redo must leave the layout alone: left stays at 16.
    doc.Redo();
    EXPECT_EQ(Left(), 16);
    doc.Undo();
    EXPECT_EQ(Left(), 15);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(Document, AfterASaveUndoLeavesTheSavedStateModified)
{
    Edit(5);
    ASSERT_TRUE(doc.OnSaveDocument(dir.filePath("a.xml")));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "a.xml");
    // The save moved the clean point from left 10 to left 15, so the flag now rises on undo and
    // falls on redo.
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    doc.Redo();
    EXPECT_FALSE(doc.IsModified());
    // Undo below the saved state, then an edit: the saved state is unreachable.
    doc.Undo();
    // This edit brings the history back to the depth it had at the save, but with left 11 instead
    // of the saved 15. Depth alone therefore doesn't identify the saved state; dropping the redo
    // steps must also drop the mark.
    Edit(1);
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
}

// Steps: 'e' an edit, 'b' a step that leaves the file as it is, 'u' undo,
// 'U' every undo there is, 'r' redo, 's' save, a number n that many edits;
// the flag after the last.
TEST_F(Document, TheModifiedFlagTellsWhetherTheLayoutDiffersFromTheSavedFile)
{
    struct Case {
        std::vector<std::string> steps;
        bool modified;
    };
    const std::string full = std::to_string(CLayoutEditDoc::kMaxSnapshots);
    // The layout from SetUp counts as saved, so "e", "u" ends clean without any save. A "b" step
    // takes a place in the history yet never separates two file states: "b", "s", "u" is clean,
    // while "e", "b", "u" is still modified by the "e". In the last two rows one edit more than
    // the history holds pushes out the starting snapshot, so undoing everything stops one edit
    // after the saved state.
    const Case cases[] = {
        {{"e", "u"}, false},
        {{"e", "s", "u"}, true},
        {{"e", "s", "u", "r"}, false},
        {{"b"}, false},
        {{"b", "u"}, false},
        {{"b", "u", "r"}, false},
        {{"b", "s", "u"}, false},
        {{"e", "b", "u"}, true},
        {{"e", "s", "e", "u"}, false},
        {{"s", "e", "u", "e", "u"}, false},
        // Snapshots dropped from a full history: the saved state is one
        // undo away, or out of reach.
        {{full, "s", "e", "u"}, false},
        {{"s", full, "e", "U"}, true},
        {{full, "e", "U"}, true},
    };
    for (const Case& c : cases) {
        // Run by hand for each case on the same document, so setting a new layout must also forget
        // the history and the saved mark; otherwise one case would leak into the next.
        SetUp();
        std::string trace;
        for (const std::string& step : c.steps) {
            trace += step + " ";
            if (step == "e")
                Edit(1);
            else if (step == "b")
                doc.PushUndo(false);
            else if (step == "u")
                doc.Undo();
            else if (step == "U")
                while (doc.CanUndo())
                    doc.Undo();
            else if (step == "r")
                doc.Redo();
            else if (step == "s")
                ASSERT_TRUE(doc.OnSaveDocument(dir.filePath("m.xml")));
            else
                for (int n = std::stoi(step); n > 0; --n)
                    Edit(1);
        }
        EXPECT_EQ(doc.IsModified(), c.modified) << trace;
    }
}

TEST_F(Document, AFailedSaveIsShownKeepsTheOldFileAndStaysModified)
{
    const QString path = dir.filePath("kept.xml");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // The bytes are read before the edit, so the comparison at the end shows that neither failed
    // save, though aimed at another path, touched the file saved earlier.
    const QByteArray saved = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Edit(5);
    const QString missing = dir.filePath("no/such/folder/x.xml");
    // The answer and the expected text are registered before the save, because the box comes up
    // inside that call. The path is expected with native separators.
    script.MessageBox(IDOK, QDir::toNativeSeparators(missing));
    EXPECT_FALSE(doc.OnSaveDocument(missing));
    EXPECT_TRUE(doc.IsModified());
    // A folder in the file's place cannot be replaced: the save fails whole.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.xml"));
    script.MessageBox(IDOK, "taken.xml");
    EXPECT_FALSE(doc.OnSaveDocument(dir.filePath("taken.xml")));
    EXPECT_TRUE(doc.IsModified());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
}

TEST_F(Document, AMalformedOrForeignFileOpensNothing)
{
    // Each file gets further than the one before: no XML at all, then well-formed XML with a
    // foreign root, then the layout root with a text element that carries no alignment.
    const std::pair<const char*, QByteArray> files[] = {
        {"not-xml.xml", "this is no XML"},
        {"foreign.xml", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"no-align.xml", "<ulv:tokenLayout xmlns:ulv=\"urn:halvor:ulv-config:4.0.2\"><header><name>a</name>"
                         "<resolution>300</resolution><width>10</width><height>10</height></header>"
                         "<text id=\"a\" x=\"1\" y=\"1\" width=\"2\" height=\"2\" fontName=\"Arial\" fontSize=\"8\" "
                         "fontStyle=\"\" color=\"#000000\">v</text></ulv:tokenLayout>"},
    };
    for (const auto& [name, bytes] : files) {
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        script.MessageBox(IDOK, "Plik " + path + " ma nieprawidłowy format.");
        EXPECT_FALSE(doc.OnOpenDocument(path)) << name;
        // A failed open also discards the layout SetUp had put in, so callers must expect a null
        // layout and an empty history afterwards.
        EXPECT_EQ(doc.GetLayout(), nullptr);
        EXPECT_FALSE(doc.CanUndo());
    }
}

class Properties : public Document {
protected:
    void SetUp() override
    {
        Document::SetUp();
        // The text is selected before the update, because the model takes the selection over when
        // it is updated, not when the selection changes.
        doc.GetLayout()->Select(doc.GetLayout()->GetObjects()[0].get());
        model.Update(&doc);
    }
    CPropertiesModel model;
};

TEST_F(Properties, TheSelectedTextShowsItsGroupAndEditsAreUndoSteps)
{
    EXPECT_TRUE(model.IsGroupVisible(CPropertiesModel::LayoutGroup));
    EXPECT_TRUE(model.IsGroupVisible(CPropertiesModel::TextGroup));
    EXPECT_FALSE(model.IsGroupVisible(CPropertiesModel::ImageGroup));
    EXPECT_EQ(model.Find(51)->value, "Tekst");
    EXPECT_EQ(model.Find(58)->value, "Do lewej");

    EXPECT_TRUE(model.Edit(58, "Do prawej"));
    EXPECT_TRUE(model.Edit(52, "Nazwisko"));
    // Read-only rows and the font take no typed text.
    EXPECT_FALSE(model.Edit(51, "Obraz"));
    EXPECT_FALSE(model.Edit(3, "500"));
    EXPECT_FALSE(model.Edit(57, "Courier"));
    // Two accepted edits give two steps; the three refused ones in between must not push a
    // snapshot.
    EXPECT_EQ(doc.UndoCount(), 2u);
    card_layout::LayoutFont font;
    font.faceName = QStringLiteral("DejaVu Sans Condensed Bold Oblique With A Long Name");
    font.weight = 700;
    EXPECT_TRUE(model.EditFont(font, QColor(255, 0, 0)));
    // The face name is cut to its first 31 characters, here in the middle of "Oblique", and weight
    // 700 is shown as the word for bold.
    EXPECT_EQ(model.Find(57)->value, "DejaVu Sans Condensed Bold Obli, 12, pogrubiona");
    EXPECT_EQ(doc.UndoCount(), 3u);
    EXPECT_EQ(model.Find(52)->value, "Nazwisko");
    // The object is fetched from the document again instead of being kept from before the edits.
    // The cast holds because SetUp puts a CLayoutText first.
    EXPECT_EQ(static_cast<CLayoutText*>(doc.GetLayout()->GetObjects()[0].get())->m_alignment, 2);

    doc.GetLayout()->Select(nullptr);
    // Without this update the model would go on showing the text that is no longer selected. With
    // a null document even the layout group disappears.
    model.Update(&doc);
    EXPECT_FALSE(model.IsGroupVisible(CPropertiesModel::TextGroup));
    EXPECT_FALSE(model.Edit(52, "x"));
    model.Update(nullptr);
    EXPECT_FALSE(model.IsGroupVisible(CPropertiesModel::LayoutGroup));
    EXPECT_FALSE(model.CanToggleUnits());
}

TEST_F(Properties, OutOfRangeValuesAreRefusedAndTheGridShowsTheModel)
{
    struct Case {
        int data;
        const char* text;
        bool accepted;
        const char* shown;
    };
    // The rows share one document, so values and undo steps carry over. Row 53 is the left edge,
    // 55 the width and 56 the height. Left 1000 is within 0 to 1016, but the text is 100 wide and
    // would end at 1100, so it stays at 10 although the edit counts as accepted.
    const Case cases[] = {
        {53, "-1", false, "10"},    {53, "1017", false, "10"}, {55, "1", false, "100"},
        {55, "1017", false, "100"}, {56, "649", false, "30"},
        // In range, but the object would leave the card: the model keeps it, one undo step.
        {53, "1000", true, "10"},
        {55, "2000", false, "100"}, {53, "12abc", true, "12"},  {53, "abc", true, "0"},
    };
    size_t steps = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(model.Edit(c.data, c.text), c.accepted) << c.data << " " << c.text;
        steps += c.accepted ? 1 : 0;
        EXPECT_EQ(model.Find(c.data)->value, c.shown) << c.data << " " << c.text;
        EXPECT_EQ(doc.UndoCount(), steps) << c.text;
        // A refusal says the range in the layout's unit.
        const QString range = c.data == 53 ? "od 0 do 1016." : c.data == 55 ? "od 2 do 1016." : "od 2 do 648.";
        // An accepted edit must also clear the refusal left by the one before, hence the empty
        // text expected here.
        EXPECT_EQ(model.GetRefusal(), c.accepted ? QString() : "Wartość musi leżeć w zakresie " + range) << c.text;
    }
}

TEST_F(Properties, TheBackgroundImageIsAnUndoStepButNoChangeOfTheFile)
{
    const QString picture = dir.filePath("bg.png");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    EXPECT_TRUE(model.Edit(5, picture));
    EXPECT_EQ(doc.GetLayout()->GetBackgroundImage(), picture);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.UndoCount(), 1u);
    doc.Undo();
    EXPECT_TRUE(doc.GetLayout()->GetBackgroundImage().isEmpty());
    EXPECT_FALSE(doc.IsModified());
    doc.Redo();
    EXPECT_EQ(doc.GetLayout()->GetBackgroundImage(), picture);
    EXPECT_FALSE(doc.IsModified());
    // An undo snapshot shares the decoded picture instead of reading the file again.
    const qint64 decoded = doc.GetLayout()->m_backgroundImage.cacheKey();
    doc.PushUndo();
    // With the file gone, the picture can come back only from the snapshot.
    ASSERT_TRUE(QFile::remove(picture));
    doc.Undo();
    EXPECT_FALSE(doc.GetLayout()->m_backgroundImage.isNull());
    EXPECT_EQ(doc.GetLayout()->m_backgroundImage.cacheKey(), decoded);
}

TEST_F(Properties, ABackgroundPictureThatCannotBeReadIsNotDrawn)
{
    const QString picture = dir.filePath("broken.png");
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file begins like a PNG but holds no picture. It is still a regular file of allowed size,
    // so the edit is accepted and just the decoded image stays null.
    f.write("\x89PNG not really");
    f.close();
    EXPECT_TRUE(model.Edit(5, picture));
    EXPECT_TRUE(doc.GetLayout()->m_backgroundImage.isNull());
    QImage card(500, 400, QImage::Format_RGB32);
    QPainter painter(&card);
    // Nothing is compared afterwards: the test passes if drawing copes with a null background. The
    // card is never filled, so its pixels mean nothing here.
    doc.GetLayout()->Draw(painter);
}

// What is no regular file, or one over the bound, is refused at once with
// its reason; the background and the history stay as they were.
TEST_F(Properties, ABackgroundThatIsNoRegularFileOrTooLargeIsRefusedAtOnce)
{
    core_test::RefusedInputs refused(dir.path().toStdString(), kMaxInputFileBytes);
    ASSERT_TRUE(refused.Ok());
    for (const core_test::RefusedInput& input : refused.Inputs()) {
        SCOPED_TRACE(input.kind);
        EXPECT_FALSE(model.Edit(5, input.path));
        // The refusal must be the same text the shared file check gives for this result and path,
        // so the user learns which of the reasons applied.
        EXPECT_EQ(model.GetRefusal(), RegularFileMessage(input.result, input.path));
        EXPECT_TRUE(doc.GetLayout()->GetBackgroundImage().isEmpty());
        // Still zero after every input, so the file is checked before a snapshot is pushed.
        EXPECT_EQ(doc.UndoCount(), 0u);
    }
}

}  // namespace
