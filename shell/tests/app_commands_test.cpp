/*
 * Checks how a print option becomes a program with arguments, and how CAppCommands reacts to
 * command ids when its services are lambdas over plain fields. A test sets the fields and scripts
 * the answers to file choices and message boxes, then sends a command and reads what the lambdas
 * or the started program recorded. Answers must be scripted before the command that asks for them.
 */
#include "shell/AppCommands.h"
#include "shell/RoleRibbons.h"

#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/Seams.h"
#include "gui_test/Script.h"
#include "resources/string_ids.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace shell;

TEST(PrintCommand, ValuesFillSingleArguments)
{
    struct Case {
        QString option, printer, file;
        QString program;
        QStringList args;
    };
    // The expected lists keep each value whole: "HP Laser" fills %p as one argument despite its
    // space. An option without markers passes no arguments, even when both values are given, and
    // an unknown %x or a lone % stays as written.
    const Case cases[] = {
        {"lpr -P %p %f", "HP Laser", "/tmp/a b.txt", "lpr", {"-P", "HP Laser", "/tmp/a b.txt"}},
        {"print", "P", "/f", "print", {}},
        // A value holding a marker is not substituted again.
        {"lpr %p %f", "drukarka %f", "/x;rm -rf ~", "lpr", {"drukarka %f", "/x;rm -rf ~"}},
        {"\"/opt/my print/run\" --file=%f", "", "/tmp/q\"uote\".rtf", "/opt/my print/run",
         {"--file=/tmp/q\"uote\".rtf"}},
        {"lpr %x 100%", "", "", "lpr", {"%x", "100%"}},
    };
    for (const Case& c : cases) {
        auto command = BuildPrintCommand(c.option, c.printer, c.file);
        // Stops the test here on an empty result, since the next lines dereference it.
        ASSERT_TRUE(command) << c.option.toStdString();
        EXPECT_EQ(command->program, c.program);
        EXPECT_EQ(command->args, c.args) << c.option.toStdString();
    }
    EXPECT_FALSE(BuildPrintCommand("", "p", "f"));
    EXPECT_FALSE(BuildPrintCommand("   ", "p", "f"));
}

namespace {

struct AppFixture : testing::Test {
    gui_test::Script script;
    CRovOption options;
    int documents = 0;
    std::vector<std::pair<QString, bool>> opened;
    int reloads = 0;
    // Declared last because the initializer runs during construction and its lambdas capture this.
    // They read the fields at call time, so a test may change options or documents afterwards.
    CAppCommands commands{[this] {
        CAppCommands::Services s;
        s.hasDocumentManager = [] { return true; };
        s.documentCount = [this] { return documents; };
        // Reports success without raising documents; a test that needs an open session sets the
        // count itself.
        s.openDocument = [this](const QString& n, bool m) {
            opened.emplace_back(n, m);
            return true;
        };
        s.defaultProfile = [] { return QStringLiteral("Demo"); };
        s.defaultIsMachine = [] { return true; };
        s.connectionOptions = [] {};
        s.reloadProfiles = [this] { ++reloads; };
        s.options = [this]() -> const CRovOption& { return options; };
        return s;
    }()};
};

}  // namespace

TEST_F(AppFixture, ReprintRunsTheProgramWithOneArgumentPerValue)
{
    QTemporaryDir dir(QDir::tempPath() + "/tarnel print XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString stub = dir.filePath("print stub.sh");
    const QString out = dir.filePath("argv");
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each argument is followed by a "--" line, so a value split at its space would show up as
        // an extra separator. QString::arg fills only %1 and leaves the %s for printf.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '%1'\n")
                    .arg(out)
                    .toUtf8());
        // Closing flushes the script and drops the write handle before the file is run.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The quotes keep the stub's path, which holds spaces, together as the program name.
    options.SetPinPrintProg(QStringLiteral("\"%1\" %p %f").arg(stub));
    options.SetPinPrinterName(QStringLiteral("Koperty %f"));
    const QString chosen = dir.filePath("koperta \"Jan Kowalski\" 1.txt");
    script.OpenFile(chosen);
    ScopedSeam<gui::IProcessStarter> real(gui::SystemProcessStarter());
    commands.OnCmdMsg(ID_REPRINT_PIN);
    // Read with no wait, so this relies on the command returning only after the program has
    // finished.
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "Koperty %f\n--\n" + chosen + "\n--\n");
    EXPECT_EQ(script.Seen()[0].text, GetResString(IDS_REPRINT_PIN_TITLE));
}

TEST_F(AppFixture, ReprintCancelledOrWithoutProgramRunsNothing)
{
    options.SetLabelPrintProg("lpr %f");
    script.OpenFile(std::nullopt);
    commands.OnCmdMsg(ID_REPRINT_LABEL);
    script.OpenFile(QStringLiteral("/tmp/x.rtf"));
    commands.OnCmdMsg(ID_REPRINT_DOC);  // no program option
    script.Verify();
    // Both file choices were asked: a missing program option does not stop the question.
    EXPECT_EQ(script.Seen().size(), 2u);
}

TEST_F(AppFixture, OneSessionUnlessShiftAndCtrl)
{
    commands.OnCmdMsg(ID_FILE_NEW);
    EXPECT_EQ(opened, (std::vector<std::pair<QString, bool>>{{"Demo", true}}));
    EXPECT_TRUE(commands.IsOpeningMachineProfile());
    documents = 1;
    script.MessageBox(IDOK, GetResString(IDS_CLOSE_CONNECTION_FIRST));
    commands.OnCmdMsg(ID_FILE_NEW);
    script.MessageBox(IDOK, GetResString(IDS_CONNECTIONS_OPEN));
    EXPECT_FALSE(commands.OpenConfiguration("Drugi", false));
    script.SetLeftShiftCtrl(true);
    // With left Shift and Ctrl held a second session opens, and only the last part of the path,
    // "Drugi", is passed on as the profile name.
    EXPECT_TRUE(commands.OpenConfiguration("/some/folder/Drugi", false));
    EXPECT_EQ(opened.back(), (std::pair<QString, bool>{"Drugi", false}));
    commands.OnCmdMsg(ID_OPT_BRIX);
    EXPECT_EQ(reloads, 1);
}

TEST(AppCommands, ApplicationOptionsWaitForTheBackgroundLoads)
{
    bool running = true;
    CAppCommands::Services s;
    s.workersRunning = [&] { return running; };
    CAppCommands commands(s);
    QAction action;
    gui::CCmdUI ui(&action, ID_OPT_APP);
    // Going back to busy shows that the state is worked out on each update and not kept from the
    // last one.
    for (bool busy : {true, false, true}) {
        running = busy;
        ASSERT_TRUE(commands.OnUpdateCmdUI(ui));
        EXPECT_EQ(action.isEnabled(), !busy);
    }
}
