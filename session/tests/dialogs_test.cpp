// The session's dialogs: connection statistics and session information.
#include "SessionFixture.h"

#include "session/DlgInfoBrixStat.h"

#include "gui/Controls.h"

#include <QLabel>

using namespace sessiontest;

TEST(BrixStat, TheCountersOfTheSessionAndOverall)
{
    BrixCallStats s;
    s.calls = 5;
    s.transportErrors = 1;
    s.successes = 3;
    s.serverErrors = 1;
    s.totalCalls = 10;
    s.totalTransportErrors = 2;
    s.totalSuccesses = 7;
    s.totalServerErrors = 1;
    s.connections = 2;
    s.serverHost = QStringLiteral("ca.example");
    s.serverPort = 4502;
    s.connectTime = 1000;
    const std::map<int, QString> t = BrixStatTexts(s, true, 1000 + 25 * 3600 + 61);
    const std::map<int, QString> expected{
        {3704, "5"}, {3705, "1"}, {3706, "4"}, {3707, "3"}, {3708, "1"}, {3709, "15"}, {3710, "3"},
        {3711, "12"}, {3712, "10"}, {3713, "2"}, {3714, "2"}, {23232, "ca.example : 4502"},
        {3703, "01:01:01"},  // whole days are not shown
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(t.at(id), text) << id;
    EXPECT_EQ(t.at(3702).size(), 19);

    const std::map<int, QString> offline = BrixStatTexts(s, false, 5000);
    EXPECT_EQ(offline.at(23232), QStringLiteral("----"));
    EXPECT_EQ(offline.at(3702), QStringLiteral("----"));
    EXPECT_EQ(offline.at(3703), QStringLiteral("----"));
    EXPECT_EQ(offline.at(3709), QStringLiteral("15"));
}

TEST(BrixStat, TheDialogShowsTheCountersAndRunsNoTimerWhenNotConnected)
{
    gui_test::Script script;
    bool timer = true;
    QString server, all;
    script.Dialog(QStringLiteral("CDlgInfoBrixStat"), [&](QDialog& dlg) {
        timer = static_cast<CDlgInfoBrixStat&>(dlg).IsTimerRunning();
        server = gui::ctrl<QLabel>(&dlg, 23232)->text();
        all = gui::ctrl<QLabel>(&dlg, 3709)->text();
        dlg.grab().save(QStringLiteral("/tmp/session-brixstat.png"));
        return int(QDialog::Accepted);
    });
    CDlgInfoBrixStat dlg(nullptr, false);
    dlg.DoModal();
    EXPECT_FALSE(timer);
    EXPECT_EQ(server, QStringLiteral("----"));
    const BrixCallStats s = GetBrixCallStats();
    EXPECT_EQ(all, QString::number(int64_t(s.totalCalls) + s.calls));
}
