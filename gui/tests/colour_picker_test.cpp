/*
 * Drives the colour picker through its real popup with simulated keys and mouse clicks, then
 * checks the colour it ends with and the signals sent on the way. Most tests build a PickerForm,
 * set a colour, open the popup and compare the form's log with an expected list, so the order of
 * signals counts as much as their content. Later tests follow custom colours from the registry
 * into a scripted colour dialog and back, and the exchange of a colour between a dialog and a
 * variable.
 */
#include "gui/ColourPicker.h"

#include "core/Registry.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"

#include <QColorDialog>

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Red sits in the lowest byte and blue in the third, so 0x0000FF shows as R:255 G:0 B:0.
constexpr uint32_t kRed = 0x0000FF;    // palette cell 16
constexpr uint32_t kBlue = 0xFF0000;   // palette cell 13
constexpr uint32_t kOdd = 0x123456;    // not in the palette

// A shown window with one picker, whose signals are written to the log in the order they arrive.
// The window is the picker's parent and deletes it, so the raw pointer must not be deleted here.
struct PickerForm {
    PickerForm()
    {
        window.resize(300, 200);
        picker = new NewGui_ColourPicker(&window);
        picker->setGeometry(10, 10, 80, 24);
        gui::SetCtrlId(picker, 1500);
        // Makes one slot per signal. An entry is the signal's name and the colour in hex without
        // leading zeros, so red is logged as "change ff".
        auto record = [this](const char* name) {
            return [this, name](int id, uint32_t colour) {
                EXPECT_EQ(id, 1500);
                log << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(colour, 0, 16);
            };
        };
        QObject::connect(picker, &NewGui_ColourPicker::SelChange, record("change"));
        QObject::connect(picker, &NewGui_ColourPicker::DropDown, record("dropdown"));
        QObject::connect(picker, &NewGui_ColourPicker::CloseUp, record("closeup"));
        QObject::connect(picker, &NewGui_ColourPicker::SelEndOk, record("ok"));
        QObject::connect(picker, &NewGui_ColourPicker::SelEndCancel, record("cancel"));
        window.show();
    }
    // Opens the popup with the Down key, which logs a "dropdown" entry. Tests that start their
    // expectations later must clear the log after this call.
    NewGui_ColourPopup* Open()
    {
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);
        return picker->Popup();
    }
    QWidget window;
    NewGui_ColourPicker* picker;
    QStringList log;
};

TEST(ColourPicker, PaletteAndTexts)
{
    const auto& palette = NewGui_ColourPicker::Palette();
    ASSERT_EQ(palette.size(), 40u);
    EXPECT_EQ(palette[16].colour, kRed);
    EXPECT_EQ(palette[16].name, QStringLiteral("Czerwony"));
    EXPECT_EQ(palette[30].name, QStringLiteral("Śliwkowy"));
    PickerForm f;
    f.picker->SetShowText(true);
    EXPECT_EQ(f.picker->ColourText(), QStringLiteral("Automatyczny"));
    f.picker->SetColour(kRed);
    EXPECT_EQ(f.picker->ColourText(), QStringLiteral("Czerwony"));
    f.picker->SetShowName(true);
    EXPECT_EQ(f.picker->ColourText(), QStringLiteral("Czerwony(R:255 G:0 B:0)"));
    f.picker->SetColour(kOdd);
    f.picker->SetRGBText("CZ");
    // The letters of the RGB text label the parts in turn: 0x56 is 86, 0x34 is 52 and 0x12 is 18.
    // "CZ" has no third letter, so a blank stands before the last colon.
    EXPECT_EQ(f.picker->ColourText(), QStringLiteral("C:86 Z:52  :18"));
}

TEST(ColourPicker, InitialBoxFollowsTheColour)
{
    const std::pair<uint32_t, int> cases[] = {
        {kColourAutomatic, NewGui_ColourPopup::kDefaultBox}, {kBlue, 13}, {kOdd, NewGui_ColourPopup::kCustomBox}};
    for (auto [colour, initial] : cases) {
        PickerForm f;
        f.picker->SetColour(colour);
        NewGui_ColourPopup* popup = f.Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->InitialIndex(), initial) << colour;
        // Neither setting the colour in code nor opening the popup sends a change; the opening is
        // the one entry.
        EXPECT_EQ(f.log, QStringList({QStringLiteral("dropdown %1").arg(colour, 0, 16)}));
    }
}

TEST(ColourPicker, KeyboardNavigation)
{
    PickerForm f;
    NewGui_ColourPopup* popup = f.Open();
    ASSERT_NE(popup, nullptr);
    const int D = NewGui_ColourPopup::kDefaultBox, C = NewGui_ColourPopup::kCustomBox;
    // Each step starts from the box the previous one reached, so the order matters. The grid has
    // eight columns: Down from 0 gives 8, and Up from 7 leaves the top row for the default box.
    // The default box, cells 0 to 39 and the custom box form a ring, so Up from the default box
    // reaches the custom box and Right from there returns.
    const std::pair<Qt::Key, int> steps[] = {
        {Qt::Key_Down, D},  {Qt::Key_Down, 0},   {Qt::Key_Down, 8},  {Qt::Key_Right, 9}, {Qt::Key_Left, 8},
        {Qt::Key_Left, 7},  {Qt::Key_Up, D},     {Qt::Key_Up, C},    {Qt::Key_Up, 39},   {Qt::Key_Down, C},
        {Qt::Key_Right, D}, {Qt::Key_Right, 0},  {Qt::Key_Left, D},  {Qt::Key_Left, C},  {Qt::Key_Left, 39},
        {Qt::Key_Right, C}, {Qt::Key_Down, D},   {Qt::Key_Up, C},
    };
    int n = 0;
    for (auto [key, expected] : steps) {
        QTest::keyClick(popup, key);
        EXPECT_EQ(popup->HotIndex(), expected) << "step " << n;
        ++n;
    }
}

TEST(ColourPicker, EscapeRestoresTheFirstColour)
{
    PickerForm f;
    f.picker->SetColour(kBlue);
    f.picker->SetTrackSelection(true);
    NewGui_ColourPopup* popup = f.Open();
    ASSERT_NE(popup, nullptr);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(popup, key);
    EXPECT_NE(f.picker->GetColour(), kBlue);  // tracking shows the hovered colour
    // Drops what opening and tracking have logged, so that only the entries caused by Escape are
    // compared.
    f.log.clear();
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(f.picker->GetColour(), kBlue);
    // The popup reports its closing before the cancel, and both already carry the restored blue.
    // Going back sends no change.
    EXPECT_EQ(f.log, QStringList({"closeup ff0000", "cancel ff0000"}));
    EXPECT_FALSE(f.picker->IsDropDownOpen());
}

TEST(ColourPicker, AcceptanceSignalOrder)
{
    {
        PickerForm f;
        f.picker->SetColour(kBlue);
        NewGui_ColourPopup* popup = f.Open();
        QTest::mouseMove(popup, popup->CellRect(16).center());
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->CellRect(16).center());
        EXPECT_EQ(f.picker->GetColour(), kRed);
        // The new colour is announced before the popup closes and again after the acceptance, so a
        // listener to SelChange must cope with the same colour twice.
        EXPECT_EQ(f.log, QStringList({"dropdown ff0000", "change ff", "closeup ff", "ok ff", "change ff"}));
    }
    {
        // The same colour again: no change at the end.
        PickerForm f;
        f.picker->SetColour(kRed);
        NewGui_ColourPopup* popup = f.Open();
        QTest::keyClick(popup, Qt::Key_Return);  // nothing chosen: the colour it opened with
        EXPECT_EQ(f.picker->GetColour(), kRed);
        EXPECT_EQ(f.log, QStringList({"dropdown ff", "closeup ff", "ok ff"}));
    }
}

TEST(ColourPicker, ReleaseOverNoBoxAcceptsNoColour)
{
    PickerForm f;
    f.picker->SetColour(kRed);
    NewGui_ColourPopup* popup = f.Open();
    // Hovering a cell first shows that moving into the margin drops it: the click must not accept
    // the last cell hovered.
    QTest::mouseMove(popup, popup->CellRect(3).center());
    const QPoint gap(1, popup->CellRect(3).center().y());  // the margin left of the grid
    ASSERT_EQ(popup->HitTest(gap), NewGui_ColourPopup::kNone);
    QTest::mouseMove(popup, gap);
    QTest::mouseClick(popup, Qt::LeftButton, {}, gap);
    // Such a click still counts as a choice, so the red set before is lost rather than kept.
    EXPECT_EQ(f.picker->GetColour(), kColourNone);
}

TEST(ColourPicker, MoreColoursKeepsTheCustomColours)
{
    CRegistry reg;
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel"));
    // Clears values left by an earlier run. Only slot 3 is then written, which leaves slot 4
    // missing for the check on white.
    reg.DeleteKey(u"ColourTest");
    reg.WriteDword(u"ColourTest", u"CUSTOM_COLOR_3", kOdd);
    gui_test::Script script;
    // The handler stands in for the user while the dialog is open. It checks the custom colours
    // loaded from the registry, changes slot 5 and picks a colour, and the lines after the popup
    // closes look for both results.
    script.Dialog("NewGui_ColourDialog", [](QDialog& d) {
        auto& dialog = static_cast<QColorDialog&>(d);
        EXPECT_EQ(RefFromColor(QColorDialog::customColor(3)), kOdd);
        EXPECT_EQ(RefFromColor(QColorDialog::customColor(4)), 0xFFFFFFu);  // missing: white
        QColorDialog::setCustomColor(5, ColorFromRef(0x00AA00));
        dialog.setCurrentColor(ColorFromRef(0x102030));
        dialog.accept();
        return QDialog::Accepted;
    });
    PickerForm f;
    f.picker->SetRegistrySection("ColourTest");
    f.picker->SetColour(kRed);
    NewGui_ColourPopup* popup = f.Open();
    QTest::keyClick(popup, Qt::Key_Up);  // from none to the custom box
    ASSERT_EQ(popup->HotIndex(), NewGui_ColourPopup::kCustomBox);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(f.picker->GetColour(), 0x102030u);
    EXPECT_EQ(reg.ReadDword(u"ColourTest", u"CUSTOM_COLOR_5", 0), 0x00AA00u);
    EXPECT_EQ(reg.ReadDword(u"ColourTest", u"CUSTOM_COLOR_3", 0), kOdd);
}

TEST(ColourPicker, DataExchange)
{
    PickerForm f;
    uint32_t colour = kOdd;
    // False copies the variable into the control, true copies the control into the variable.
    DDX_ColourPicker(false, &f.window, 1500, colour);
    EXPECT_EQ(f.picker->GetColour(), kOdd);
    // Zeroed so that the next check can pass only if the value really came from the picker.
    colour = 0;
    DDX_ColourPicker(true, &f.window, 1500, colour);
    EXPECT_EQ(colour, kOdd);
    // The form has no control 1501. The variable is then set to white and does not keep its old
    // value.
    DDX_ColourPicker(true, &f.window, 1501, colour);
    EXPECT_EQ(colour, 0xFFFFFFu);
}

}  // namespace
