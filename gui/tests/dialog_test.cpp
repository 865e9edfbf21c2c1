/*
 * Tests the dialog base through a small form: control lookup, label colours, remembered size,
 * anchors, failures during the fill and the question on cancel. It also covers the prompt, both
 * interface languages, the scripted answers that replace user interaction, and the starting of
 * programs. The sizes live in the registry between two dialogs, so the fixture deletes the form's
 * entry before each test. Tests based on the fixture share one script object, while the script and
 * process tests create their own.
 */
#include "TestDialogs.h"

#include "core/ExceptionHook.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/Seam.h"
#include "gui/DlgPrompt.h"
#include "gui/Language.h"
#include "gui_test/Script.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// The key of the remembered sizes.
struct SizeKeyReg : CRegistry {
    TARNEL_VERSION(SizeKeyReg, 1, 0)
    SizeKeyReg()
    {
        // Root and path must match where the dialog stores its sizes, or the tests would clear and
        // damage the wrong key.
        SetRoot(win::HKEY_CURRENT_USER);
        SetBasePath(QString::fromUtf16(CRovDialog::kWindowsKey));
    }
};

SizeKeyReg SizeKey()
{
    return {};
}

class DialogTest : public ::testing::Test {
protected:
    // A size left by an earlier test would otherwise change the size at which the form opens.
    void SetUp() override { SizeKey().DeleteKey(u"CDlgTestForm"); }
    gui_test::Script script;
};

// Opens the dialog, resizes it and closes it with OK, which stores its size.
void OpenResizeClose(QSize size)
{
    CDlgTestForm dlg;
    // Showing comes before resizing, because the remembered size is applied when the dialog is
    // shown and would replace one set earlier.
    dlg.show();
    dlg.resize(size);
    dlg.accept();
}

TEST_F(DialogTest, FindsEveryControlByIdentifier)
{
    CDlgTestForm dlg;
    const std::pair<int, const char*> controls[] = {
        {9100, "nameLabel"}, {9400, "stateLabel"}, {9700, "noteLabel"}, {9356, "plainLabel"},
        {1010, "nameEdit"},  {1020, "itemList"},   {1, "okButton"},     {1030, "centreButton"},
    };
    for (const auto& [id, name] : controls) {
        QWidget* w = gui::ctrl<QWidget>(&dlg, id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_EQ(w->objectName(), name);
    }
    // The lookup checks the type as well as the number, so a control of another class gives null,
    // just like an unknown number.
    EXPECT_EQ(gui::ctrl<QPushButton>(&dlg, 1010), nullptr);  // an edit, not a button
    EXPECT_EQ(gui::ctrl<QWidget>(&dlg, 4242), nullptr);
}

TEST_F(DialogTest, LabelsTakeTheColoursOfTheirRanges)
{
    CDlgTestForm dlg;
    dlg.show();
    // Taken from a form that was never shown, so no range has coloured it. 9356 must keep this
    // colour because it belongs to no coloured range.
    const QColor plain = CDlgTestForm().palette().color(QPalette::WindowText);
    const std::pair<int, QColor> cases[] = {
        {9100, QColor(128, 0, 0)}, {9400, QColor(0, 128, 0)}, {9700, QColor(0, 0, 192)}, {9356, plain}};
    for (const auto& [id, colour] : cases)
        EXPECT_EQ(gui::ctrl<QWidget>(&dlg, id)->palette().color(QPalette::WindowText), colour) << id;

    CDlgTestForm custom;
    // Set before show(), where the labels get their colours. The form's own choice then wins over
    // the range that makes 9100 dark red.
    custom.m_customBlue = true;
    custom.show();
    EXPECT_EQ(gui::ctrl<QWidget>(&custom, 9100)->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

TEST_F(DialogTest, RestoresItsSizeWhenOpenedAgain)
{
    OpenResizeClose({520, 410});
    CDlgTestForm again;
    again.show();
    EXPECT_EQ(again.size(), QSize(520, 410));
    EXPECT_EQ(again.m_afterInit, 1);
}

TEST_F(DialogTest, IgnoresASizeStoredByAnotherVersionOrScreenLayout)
{
    struct Case {
        const char* what;
        const char16_t* value;
        uint32_t stored;
    };
    // Each row spoils one stored value and leaves the others good, so a failure points at the
    // check that is missing.
    const Case cases[] = {
        {"another version", u"ver", 0x20000},
        {"another number of screens", u"monitors", 2},
        {"another screen size", u"cxMon", 1},
        {"off every screen", u"x", 100000},
        {"no width", u"cx", 0},
    };
    for (const Case& c : cases) {
        // Stores a good entry again, so the value spoiled in the previous pass cannot be the
        // reason for this one's result.
        OpenResizeClose({520, 410});
        SizeKey().WriteDword(u"CDlgTestForm", c.value, c.stored);
        CDlgTestForm again;
        again.show();
        // 400 by 300 is the size of the form itself, used whenever the stored entry is refused.
        EXPECT_EQ(again.size(), QSize(400, 300)) << c.what;
    }
}

TEST_F(DialogTest, ShiftHeldOpensAtTheFormSizeAndStillSaves)
{
    OpenResizeClose({520, 410});
    // Shift skips the restoring but not the storing: the dialog ignores 520 by 410, and the 450 by
    // 350 it is closed with replaces it.
    script.SetShift(true);
    {
        CDlgTestForm dlg;
        dlg.show();
        EXPECT_EQ(dlg.size(), QSize(400, 300));
        dlg.resize(450, 350);
        dlg.accept();
    }
    script.SetShift(false);
    CDlgTestForm again;
    again.show();
    EXPECT_EQ(again.size(), QSize(450, 350));
}

TEST_F(DialogTest, AnchorsMoveAndSizeTheControls)
{
    CDlgTestForm dlg;
    dlg.show();
    // The window grows by 100 each way from 400 by 300. The OK button moves from (310, 260) to
    // (410, 360), and the centred button gets x = (500 - 80) / 2 = 210.
    dlg.resize(500, 400);
    EXPECT_EQ(dlg.m_ui.nameEdit->geometry(), QRect(140, 10, 350, 20));      // grows to the right
    EXPECT_EQ(dlg.m_ui.itemList->geometry(), QRect(140, 40, 350, 300));     // grows both ways
    EXPECT_EQ(dlg.m_ui.okButton->geometry(), QRect(410, 360, 80, 30));      // keeps its corner distance
    EXPECT_EQ(dlg.m_ui.centreButton->geometry(), QRect(210, 360, 80, 30));  // centred on the bottom
    // Never below the form's size, and controls never left of or above their form places.
    EXPECT_EQ(dlg.minimumSize(), QSize(400, 300));
    // Going back must give the form's places exactly; an error that builds up over resizes would
    // show here.
    dlg.resize(400, 300);
    EXPECT_EQ(dlg.m_ui.okButton->geometry(), QRect(310, 260, 80, 30));
}

TEST_F(DialogTest, AFillThatThrowsEndsTheDialogButItsRectIsSaved)
{
    CDlgTestForm dlg([](CDlgTestForm&) { ThrowGUIException(); });
    // The script answers Accepted, so the Rejected below can only come from the failed fill.
    script.Dialog("CDlgTestForm", [](QDialog&) { return QDialog::Accepted; });
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    EXPECT_EQ(dlg.m_afterFill, 0);
    EXPECT_EQ(dlg.m_afterInit, 0);
    EXPECT_FALSE(dlg.IsInitialized());
    // The fixture removed the entry beforehand, so a width found here was written by this failed
    // dialog.
    EXPECT_NE(SizeKey().ReadDword(u"CDlgTestForm", u"cx", 0), 0u);
}

TEST_F(DialogTest, ALibraryFailureInTheFillIsReportedAndEndsTheDialog)
{
    // The exception routing, which shows the report, sees it as the dialog's initialisation.
    struct Routing : IExceptionHook {
        std::vector<ExceptionSite::Message> sites;
        long Handle(const CException& e, const ExceptionSite& site) override
        {
            // The hook must see the exception with its real type, not as a bare CException that
            // has lost the library's error.
            EXPECT_NE(dynamic_cast<const RovAPIException*>(&e), nullptr);
            sites.push_back(site.message);
            return 1;
        }
    } routing;
    ScopedSeam<IExceptionHook> installed(routing);
    CDlgTestForm dlg([](CDlgTestForm&) { throw RovAPIException("brix_AccountGet", 5); });
    script.Dialog("CDlgTestForm", [](QDialog&) { return QDialog::Accepted; });
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    // Comparing the whole list also proves that the failure is reported once and not again when
    // the dialog ends.
    EXPECT_EQ(routing.sites, std::vector<ExceptionSite::Message>{ExceptionSite::Message::InitDialog});
    EXPECT_EQ(dlg.m_afterFill, 0);
    EXPECT_EQ(dlg.m_afterInit, 0);
    EXPECT_FALSE(dlg.IsInitialized());
    script.CheckDone();
}

TEST_F(DialogTest, CancelAsksOnlyAfterTheUserChangedSomething)
{
    // The fill's own values are no change, even when the fill marks one: no question.
    for (const bool marked : {false, true}) {
        // The callback is the form's fill. Whatever it marks is reset once the dialog is shown,
        // because only later changes count as the user's.
        CDlgTestForm untouched([&](CDlgTestForm& d) { d.SetChanged(marked); });
        untouched.show();
        EXPECT_FALSE(untouched.IsChanged()) << marked;
        untouched.reject();
        EXPECT_FALSE(untouched.isVisible()) << marked;
    }
    CDlgTestForm dlg;
    dlg.show();
    QTest::keyClicks(dlg.m_ui.nameEdit, "ek");
    // The first reject() is answered No and leaves the dialog open, the second is answered Yes and
    // closes it. Without the typed text neither question would be asked.
    script.MessageBox(IDNO, "Czy anulować").MessageBox(IDYES);
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(script.Seen().back().type, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(DialogTest, BothLanguagesShowTheirTexts)
{
    const std::tuple<uint16_t, const char*, const char*> cases[] = {
        {kLangEnglish, "Cancel", "The window's content has changed!"},
        {kLangPolish, "Anuluj", "Zawartość okna została zmieniona!"},
    };
    for (const auto& [lang, cancel, question] : cases) {
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        CDlgPrompt prompt(nullptr, gui::PromptKind::Pin, "PIN", "PIN:");
        EXPECT_EQ(gui::ctrl<QPushButton>(&prompt, 2)->text(), QString::fromUtf8(cancel));
        // A missing text becomes an empty string, so the check fails with a message instead of
        // reading an empty optional.
        EXPECT_TRUE(LoadResString(15045).value_or("").startsWith(QString::fromUtf8(question)));
    }
}

TEST_F(DialogTest, QtsOwnTextsFollowTheLanguage)
{
    const std::tuple<uint16_t, const char*, const char*> cases[] = {
        {kLangPolish, "&Tak", "Szukaj w:"},
        {kLangEnglish, "&Yes", "Look in:"},
    };
    for (const auto& [lang, yes, lookIn] : cases) {
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        // Built after the language switch, because the standard buttons take their texts when they
        // are created.
        QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(yes));
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8(lookIn));
    }
}

TEST_F(DialogTest, ThePromptHidesAPinAndGivesTheAnswer)
{
    // Plays the user inside the modal loop. The click on button 1 settles the result, so the
    // Rejected returned afterwards has no effect and DoModal gives Accepted.
    script.Dialog("", [](QDialog& d) {
        auto* edit = gui::ctrl<QLineEdit>(&d, 1002);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, "1234");
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
        return QDialog::Rejected;
    });
    CDlgPrompt prompt(nullptr, gui::PromptKind::Pin, "PIN", "Podaj PIN:");
    EXPECT_EQ(prompt.DoModal(), QDialog::Accepted);
    EXPECT_EQ(prompt.GetAnswer(), "1234");
}

TEST(ScriptTest, UnexpectedAndUnusedInteractionsFail)
{
    // Each script lives inside the checked block, because an unused answer is reported only when
    // the script is destroyed. The three cases are an interaction nobody planned, a planned one
    // that never came, and one of the wrong kind.
    EXPECT_NONFATAL_FAILURE(
        {
            gui_test::Script s;
            AfxMessageBox("nieoczekiwany");
        },
        "unexpected message box");
    EXPECT_NONFATAL_FAILURE(
        {
            gui_test::Script s;
            s.OpenFile(QString("/tmp/a"));
        },
        "never came");
    EXPECT_NONFATAL_FAILURE(
        {
            gui_test::Script s;
            s.Folder(std::nullopt);
            gui::PickOpenFile(nullptr, "Plik");
        },
        "expected folder picker, got open-file picker");
}

TEST(ScriptTest, AnswersInOrderAndKeepsTheClipboardAsUnicode)
{
    gui_test::Script s;
    // The answers are used in the order given here. An empty optional means that the user
    // cancelled.
    s.OpenFile(QString("/tmp/ż.txt")).Prompt(std::nullopt).MessageBox(IDRETRY);
    EXPECT_EQ(gui::PickOpenFile(nullptr, "Otwórz"), QString("/tmp/ż.txt"));
    EXPECT_EQ(gui::PromptText(nullptr, gui::PromptKind::Password, "Hasło", "Podaj hasło:"), std::nullopt);
    EXPECT_EQ(AfxMessageBox("Błąd", MB_RETRYCANCEL), IDRETRY);
    gui::SetClipboardText("Łódź ✓");
    EXPECT_EQ(gui::ClipboardText(), "Łódź ✓");
}

TEST(ProcessTest, AnArgumentWithBlanksAndQuotesStaysOneArgument)
{
    // Blanks, quotes, a dollar sign and a semicolon would be split or expanded if the arguments
    // passed through a shell.
    const QString arg = "a b \"c d\" 'e' $HOME; f";
    // test(1) answers 0 only when it sees exactly the three arguments.
    EXPECT_EQ(gui::RunProgram("/usr/bin/test", {arg, "=", arg}, 10000), 0);
    // The counterpart with unequal strings shows that the exit code is really passed on and 0 is
    // not simply the default.
    EXPECT_EQ(gui::RunProgram("/usr/bin/test", {arg, "=", "a"}, 10000), 1);
}

TEST(ProcessTest, AProgramThatCannotStartGivesAMessage)
{
    gui_test::Script s;
    // Programs are really started here, so the system's starter takes the place of the scripted
    // one until the end of the test.
    ScopedSeam<gui::IProcessStarter> real(gui::SystemProcessStarter());
    s.MessageBox(IDOK, "/nonexistent/program").MessageBox(IDOK, "timed out");
    EXPECT_EQ(gui::RunProgram("/nonexistent/program", {}, 10000), std::nullopt);
    // The program would run for five seconds but gets 100 milliseconds. A timeout gives a message
    // and no exit code, like a failed start.
    EXPECT_EQ(gui::RunProgram("/bin/sleep", {"5"}, 100), std::nullopt);
}

// A viewer that is not installed is said in the program's words, in the
// language of the windows, not the system's "execv: ...".
TEST(ProcessTest, AProgramThatIsMissingIsSaidInTheProgramsWords)
{
    const struct {
        uint16_t language;
        QString text;
    } rows[] = {
        {kLangPolish, QString::fromUtf8("Nie można uruchomić programu /nonexistent/viewer.\n"
                                        "Program nie jest zainstalowany albo nie może zostać wykonany.")},
        {kLangEnglish, QStringLiteral("The program /nonexistent/viewer could not be started.\n"
                                      "The program is not installed or cannot be run.")},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(gui::SetUiLanguage(row.language));
        gui_test::Script s;
        ScopedSeam<gui::IProcessStarter> real(gui::SystemProcessStarter());
        s.MessageBox(IDOK, row.text, MB_OK | MB_ICONERROR);
        EXPECT_FALSE(gui::StartProgram("/nonexistent/viewer", {"a.crt"}));
        s.CheckDone();
        ASSERT_FALSE(s.Seen().empty());
        EXPECT_EQ(s.Seen().back().text, row.text);
    }
    // The last row leaves English set, and the language outlives the test, so Polish is put back
    // for those that follow.
    gui::SetUiLanguage(kLangPolish);
}

TEST(ProcessTest, TheScriptRecordsTheArgumentList)
{
    gui_test::Script s;
    // The answers for starting are scripted too, so no viewer has to exist. The refused start also
    // brings up a message box, which needs its own answer.
    s.Start(true).Start(false).MessageBox(IDOK);
    EXPECT_TRUE(gui::StartProgram("viewer", {"plik z odstępem.cer"}));
    EXPECT_FALSE(gui::StartProgram("viewer", {}));
    ASSERT_GE(s.Seen().size(), 1u);
    EXPECT_EQ(s.Seen()[0].args, QStringList{"plik z odstępem.cer"});
}

}  // namespace
