/*
 * Covers the helpers around files: open and save dialogs, folder choice, the starting place of
 * pickers, the combo of file names, folder creation and running a program. The pickers are
 * answered by a script, which also records what was shown, while files and folders are real and
 * lie in a temporary directory made for each test. Messages are compared with Polish texts, so the
 * fixture sets that language first. The tests that run programs put the system's process starter
 * in place of the scripted one.
 */
#include "core/ResString.h"
#include "gui/FileHelpers.h"
#include "gui/Seams.h"
#include "gui_test/Script.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Leaves an empty file behind, closed when the local object ends, and returns the path so the call
// can stand inside an expression.
QString Touch(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
}

class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetResourceLanguage(kLangPolish);
        // A failed assertion here keeps the test body from running, which would otherwise work on
        // paths without a base.
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
    gui_test::Script script;
};

TEST_F(Files, FileDialogIndexAndExtension)
{
    struct Case {
        bool open;
        std::optional<QString> answer;
        QString path;
        int index;
    };
    // The index counts filters from 1: .cer is 1 and .pem is 2. An extension that matches neither
    // gives 3, all files, when opening but 0 when saving.
    const Case cases[] = {
        {true, std::nullopt, "", 2},           // cancelled: index unchanged
        {true, "/a/b.pem", "/a/b.pem", 2},
        {true, "/a/b.txt", "/a/b.txt", 3},     // all files
        {false, "/a/b", "/a/b.pem", 2},        // saved without extension: the default filter's
        {false, "/a/b.cer", "/a/b.cer", 1},
        {false, "/a/b.txt", "/a/b.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.open)
            script.OpenFile(c.answer);
        else
            script.SaveFile(c.answer);
        // Starts at the PEM filter in each case. That is why the name without an extension is
        // saved as .pem, and why a cancelled dialog leaves 2.
        int index = 2;
        EXPECT_EQ(ShowFileDialog(c.open, "Plik", "Certyfikat|PEM", "*.cer|*.pem", {}, index), c.path);
        EXPECT_EQ(index, c.index);
    }
    script.OpenFile("/x.cer");
    EXPECT_EQ(ShowFileDialogRes(true, 15009, 15010, "*.cer", {}, 1), "/x.cer");
    EXPECT_EQ(script.Seen().back().text, "Tak");
}

TEST_F(Files, FolderPickerTitleRootAndRefusal)
{
    const QString start = dir.path() + "/start";
    ASSERT_TRUE(QDir().mkpath(start + "/sub"));
    const QString hint = QString::fromUtf16(u"Wybierz. Naciśnij klawisz SHIFT, aby przeglądać względem folderu \"") +
                         start + "\"";
    struct Case {
        const char* what;
        QString startFolder;
        bool shift;
        QString answer;
        QString title;
        bool refused;
    };
    // With a start folder, Shift limits the choice to what lies below it, while without Shift the
    // title only gives a hint about that. A folder outside the root is refused like one that does
    // not exist.
    const Case cases[] = {
        {"no start folder", {}, true, start, "Wybierz", false},
        {"start folder without Shift", start, false, dir.path(), hint, false},
        {"rooted: below the root", start, true, start + "/sub", "Wybierz", false},
        {"rooted: outside the root", start, true, dir.path(), "Wybierz", true},
        {"no folder", {}, false, dir.path() + "/missing", "Wybierz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.SetShift(c.shift);
        script.Folder(c.answer);
        if (c.refused)
            script.MessageBox(IDOK, QString::fromUtf16(u"wybrana lokalizacja nie jest dostępna"),
                              MB_OK | MB_ICONWARNING);
        EXPECT_EQ(BrowseForFolder("Wybierz", nullptr, c.startFolder), c.refused ? QString() : c.answer);
        const auto seen = script.Seen();
        // Searched from the end, because a refusal records a message box after the picker, so the
        // last entry need not be the picker.
        const auto picker = std::find_if(seen.rbegin(), seen.rend(),
                                         [](const gui_test::Shown& s) { return s.kind == gui_test::Kind::Folder; });
        ASSERT_NE(picker, seen.rend());
        EXPECT_EQ(picker->text, c.title);
        // Checked in each pass, so that an answer left over cannot be taken by the next case.
        script.CheckDone();
    }
    // Cancelling also gives an empty path, but without the warning a refused folder brings.
    script.Folder(std::nullopt);
    EXPECT_EQ(BrowseForFolder("Wybierz", nullptr, start), QString());
}

// A picker opens at an absolute path as given; at a bare name, a relative
// path or nothing in the folder last used, else in the home folder, never
// in the working folder. A choice makes its folder the one last used.
TEST_F(Files, PickersOpenInTheFolderLastUsedElseInTheHomeFolder)
{
    // The folder "gone" is never created, so its case must fall back to the home folder.
    const QString home = QDir::homePath(), last = dir.path(), gone = dir.filePath("gone");
    const struct {
        const char* what;
        QString dir, lastFolder, start;
    } cases[] = {
        {"nothing, none used", {}, {}, home},
        {"a bare name, none used", "Szablon1.xml", {}, home + "/Szablon1.xml"},
        {"a relative path", "a/b.xml", last, last + "/a/b.xml"},
        {"nothing, one used", {}, last, last},
        {"a bare name, one used", "b.xml", last, last + "/b.xml"},
        {"one used that is gone", "b.xml", gone, home + "/b.xml"},
        {"an absolute path", "/x/y.xml", last, "/x/y.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gui::PickerStart(c.dir, c.lastFolder), c.start);
    }
    // The folder has to exist, because a last used folder that is missing would be ignored.
    ASSERT_TRUE(QDir().mkpath(last + "/wybrany"));
    // The save makes "wybrany" the last folder, so the next two pickers open there, and the
    // cancelled open changes nothing. Choosing the temporary folder then moves the final save to
    // it.
    script.SaveFile(last + "/wybrany/a.pem").OpenFile(std::nullopt).Folder(last).SaveFile(std::nullopt);
    gui::PickSaveFile(nullptr, "Zapisz", "a.pem");
    gui::PickOpenFile(nullptr, "Otwórz");
    gui::PickFolder(nullptr, "Folder");
    gui::PickSaveFile(nullptr, "Zapisz", "c.pem", {}, false);
    const auto seen = script.Seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].args.join(u'|'), last + "/wybrany");
    EXPECT_EQ(seen[2].args.join(u'|'), last + "/wybrany");
    EXPECT_EQ(seen[3].args.join(u'|'), last + "/c.pem");
    // A save picker asks before replacing a file unless told not to.
    EXPECT_EQ(seen[0].type, 1u);
    EXPECT_EQ(seen[3].type, 0u);
    script.CheckDone();
}

TEST_F(Files, ComboOfFilesLeavesFoldersOut)
{
    QComboBox combo;
    combo.addItem("old");
    // An empty path leaves the combo as it was, old entry included. A real folder without files
    // clears it, although both calls return 0.
    EXPECT_EQ(FillComboFiles(&combo, QString()), 0);
    EXPECT_EQ(combo.count(), 1);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_EQ(FillComboFiles(&combo, dir.path()), 0);
    EXPECT_EQ(combo.count(), 0);
    Touch(dir.path() + "/a.cer");
    Touch(dir.path() + "/bez rozszerzenia");
    EXPECT_EQ(FillComboFiles(&combo, dir.path()), 2);
    QStringList names{combo.itemText(0), combo.itemText(1)};
    // Sorted so that the check does not depend on the order in which the files were listed.
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.cer", "bez rozszerzenia"}));
}

TEST_F(Files, FolderPathMadeOrReported)
{
    const QString deep = dir.path() + "/a/b c/d";
    EXPECT_TRUE(CreateFolderPath(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // A folder that is already there counts as success, and a slash at the end makes no
    // difference.
    EXPECT_TRUE(CreateFolderPath(deep + "/"));
    // A file stands where a folder is needed, so nothing can be made below it. The message names
    // this part of the path and its parent, not the whole path asked for.
    const QString file = Touch(dir.path() + "/plik");
    script.MessageBox(IDOK, "Katalog [plik] nie może być utworzony w [" + dir.path() + "]", MB_OK | MB_ICONERROR);
    EXPECT_FALSE(CreateFolderPath(file + "/x/y"));
}

TEST_F(Files, RunAndWaitPassesEachArgumentWhole)
{
    ScopedSeam<gui::IProcessStarter> real(gui::SystemProcessStarter());
    const QString out = dir.path() + "/out";
    // The characters are ones a shell would act on, so the text survives only if it is handed over
    // as a single argument and never joined into a command line.
    const QString arg = "a b \"c d\" 'e' $HOME; f";
    // The shell here is the program under test's helper: it writes its one argument.
    EXPECT_EQ(RunAndWait({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", arg, out}, true, -1), 1);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), arg);

    script.MessageBox(IDOK, "/nonexistent/program");
    EXPECT_EQ(RunAndWait({"/nonexistent/program", "x"}, true, -1), 0);
    script.MessageBox(IDOK, "/nonexistent/program");
    EXPECT_EQ(RunAndWait({"/nonexistent/program"}, true, 2000), 0);
    // An empty command also gives 0 but shows no message; none is scripted, so one would fail the
    // test.
    EXPECT_EQ(RunAndWait({}, true, -1), 0);
}

TEST_F(Files, RunAndWaitWithShiftShowsTheCommandAndTheEnd)
{
    ScopedSeam<gui::IProcessStarter> real(gui::SystemProcessStarter());
    script.SetShift(true);
    // Shift adds a box with the command before the run and one with the outcome after it. The
    // argument with a blank is shown in quotes, so its limits stay visible.
    script.MessageBox(IDOK, "/bin/true \"a b\"").MessageBox(IDOK, "Koniec OK");
    EXPECT_EQ(RunAndWait({"/bin/true", "a b"}, false, -1), 1);
    // Three boxes this time: the command, the failed start and the end with an error.
    script.MessageBox(IDOK, "/nonexistent/x").MessageBox(IDOK, "/nonexistent/x").MessageBox(IDOK, QString::fromUtf16(u"Koniec BŁĄD"));
    EXPECT_EQ(RunAndWait({"/nonexistent/x"}, false, -1), 0);
}

}  // namespace
