// The session's dialogs: connection statistics and session information.
#include "SessionFixture.h"

#include "session/CertViewer.h"
#include "session/DlgInfoBrixStat.h"
#include "session/DlgInfoBrixUser.h"
#include "session/SessionOptions.h"

#include "gui/Controls.h"
#include "gui_test/Shots.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace sessiontest;

TEST(BrixStat, TheCountersOfTheSessionAndOverall)
{
    BrixCallStats s;
    s.calls = 5;
    s.transportErrors = 1;
    s.successes = 3;
    s.serverErrors = 1;
    // The total counters do not include the running session, so the overall figures are sums: 10 +
    // 5 calls give 15, and 2 + 1 transport errors give 3.
    s.totalCalls = 10;
    s.totalTransportErrors = 2;
    s.totalSuccesses = 7;
    s.totalServerErrors = 1;
    s.connections = 2;
    s.serverHost = QStringLiteral("ca.example");
    s.serverPort = 4502;
    s.connectTime = 1000;
    // The current time is passed in, so the duration is exact: 25 hours and 61 seconds are one
    // day, one hour, one minute and one second.
    const std::map<int, QString> t = BrixStatTexts(s, true, 1000 + 25 * 3600 + 61);
    // The answered calls are successes plus server errors: 3 + 1 = 4 for the session, and 7 + 3 +
    // 1 + 1 = 12 overall.
    const std::map<int, QString> expected{
        {3704, "5"}, {3705, "1"}, {3706, "4"}, {3707, "3"}, {3708, "1"}, {3709, "15"}, {3710, "3"},
        {3711, "12"}, {3712, "10"}, {3713, "2"}, {3714, "2"}, {23232, "ca.example : 4502"},
        {3703, "01:01:01"},  // whole days are not shown
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(t.at(id), text) << id;
    // Just the length is checked, that of a form such as 1970-01-01 00:16:40, so the test does not
    // depend on the exact time shown.
    EXPECT_EQ(t.at(3702).size(), 19);

    // Without a connection the server, the connect time and the duration turn into dashes,
    // although the structure still holds them. The counters stay.
    const std::map<int, QString> offline = BrixStatTexts(s, false, 5000);
    EXPECT_EQ(offline.at(23232), QStringLiteral("----"));
    EXPECT_EQ(offline.at(3702), QStringLiteral("----"));
    EXPECT_EQ(offline.at(3703), QStringLiteral("----"));
    EXPECT_EQ(offline.at(3709), QStringLiteral("15"));
}

TEST(BrixStat, TheDialogShowsTheCountersAndRunsNoTimerWhenNotConnected)
{
    gui_test::Script script;
    // Starts as true, so the check after the dialog also fails if the script's handler never ran.
    bool timer = true;
    QString server, all;
    // The handler must be registered before DoModal, which does not return until the dialog is
    // closed.
    script.Dialog(QStringLiteral("CDlgInfoBrixStat"), [&](QDialog& dlg) {
        timer = static_cast<CDlgInfoBrixStat&>(dlg).IsTimerRunning();
        server = gui::ctrl<QLabel>(&dlg, 23232)->text();
        all = gui::ctrl<QLabel>(&dlg, 3709)->text();
        gui_test::SaveShot(dlg.grab(), "session-brixstat");
        return int(QDialog::Accepted);
    });
    CDlgInfoBrixStat dlg(nullptr, false);
    dlg.DoModal();
    EXPECT_FALSE(timer);
    EXPECT_EQ(server, QStringLiteral("----"));
    // The counters belong to the whole process and may already have been raised by other tests, so
    // the expected value is read here and not written as a number.
    const BrixCallStats s = GetBrixCallStats();
    EXPECT_EQ(all, QString::number(int64_t(s.totalCalls) + s.calls));
}

namespace {

class SessionInfoDialog : public ServerTest {
protected:
    gui_test::Script script;
};

} // namespace

TEST_F(SessionInfoDialog, ShowsTheProfileTheOperatorAndTheTerminal)
{
    // Done before the session is opened, so the space has no KA certificate by the time the dialog
    // asks for one.
    server->demo->WithoutKaCertificate();
    WriteProfile("info", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    auto doc = Open("info");
    // The texts are keyed by control id. A field that does not apply has no key at all, which is
    // why such fields are checked with count() and not with at().
    const SessionInfo info = ReadSessionInfo(*doc);
    EXPECT_EQ(info.texts.at(23241), QStringLiteral("info"));
    EXPECT_EQ(info.texts.at(23242), QStringLiteral("127.0.0.1 : %1").arg(server->gw->Port()));
    EXPECT_EQ(info.texts.at(23245), QString::number(kTestCallTimeoutSeconds));
    EXPECT_EQ(info.texts.at(23238), QStringLiteral("4"));
    EXPECT_EQ(info.texts.at(23236), QStringLiteral("Olga Operator"));
    EXPECT_FALSE(info.texts.at(23237).isEmpty());  // the account type's name
    EXPECT_EQ(info.texts.count(3722), 0u);         // no personalization slot
    EXPECT_FALSE(info.hsm);
    EXPECT_FALSE(info.p12);
    EXPECT_EQ(info.texts.count(3718), 0u);

    // Empty until the handler runs, so a dialog that never opened is not mistaken for a disabled
    // button.
    QString kaEnabled;
    script.Dialog(QStringLiteral("CDlgInfoBrixUser"), [&](QDialog& dlg) {
        kaEnabled = dlg.findChild<QPushButton*>(QStringLiteral("kaCertButton"))->isEnabled() ? "yes" : "no";
        EXPECT_FALSE(dlg.findChild<QGroupBox*>(QStringLiteral("hsmGroup"))->isChecked());
        EXPECT_EQ(gui::ctrl<QLabel>(&dlg, 23234)->text(), doc->GetVSpaceName());
        gui_test::SaveShot(dlg.grab(), "session-info");
        // The server certificate goes to the configured viewer as one argument.
        script.Start(true);
        // The process start that this click causes is answered by the script, so the Start line
        // has to come first.
        dlg.findChild<QPushButton*>(QStringLiteral("serverCertButton"))->click();
        return int(QDialog::Accepted);
    });
    // The space has no KA certificate: the button stays disabled.
    auto options = std::make_shared<CRovOption>();
    options->SetDefCertPreview(false);
    // The file name replaces %f. With the default preview switched off, this command is the one
    // that must run.
    options->SetPathCertPreview(QStringLiteral("viewer --file %f"));
    SetSessionOptions(options);
    CDlgInfoBrixUser dlg(doc.get(), nullptr);
    dlg.DoModal();
    // The options are shared by the process, so they are cleared before the checks and do not
    // reach later tests.
    SetSessionOptions(nullptr);
    script.Verify();
    EXPECT_EQ(script.Seen().back().text, QStringLiteral("viewer"));
    EXPECT_EQ(script.Seen().back().args, (QStringList{QStringLiteral("--file"), Q(Pki().server_cert)}));
    EXPECT_EQ(kaEnabled, QStringLiteral("no"));
}

// The space's KA certificate comes with the dialog: its button is enabled.
TEST_F(SessionInfoDialog, TheSpacesKaCertificateEnablesItsButton)
{
    WriteProfile("info", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    auto doc = Open("info");
    // Starts as false, so it can become true only if the handler ran and found the button enabled.
    bool enabled = false;
    script.Dialog(QStringLiteral("CDlgInfoBrixUser"), [&](QDialog& dlg) {
        enabled = dlg.findChild<QPushButton*>(QStringLiteral("kaCertButton"))->isEnabled();
        return int(QDialog::Rejected);
    });
    CDlgInfoBrixUser dlg(doc.get(), nullptr);
    dlg.DoModal();
    script.Verify();
    EXPECT_TRUE(enabled);
}

TEST(CertViewer, TheFileFillsOneArgumentOfTheConfiguredCommand)
{
    const QString file = QStringLiteral("/tmp/a b/cert.cer");
    // Quotes group the program path and the title, while the file name contains a space and has no
    // quotes of its own. It must still arrive as a single argument, in both places where %f
    // stands.
    auto c = CertViewerCommand(file, false, QStringLiteral("\"/opt/my viewer/view\" -in %f -title \"%f\""));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->program, QStringLiteral("/opt/my viewer/view"));
    EXPECT_EQ(c->args, (QStringList{QStringLiteral("-in"), file, QStringLiteral("-title"), file}));
    // With no default viewer and an empty command there is nothing to start, so no command is
    // returned. With the default viewer, the file is the only argument.
    EXPECT_FALSE(CertViewerCommand(file, false, QString()));
    EXPECT_EQ(CertViewerCommand(file, true, QString())->args, QStringList{file});
}
