// The small dialogs' edges against the demo server: unknown objects, a node
// list cut short, and what the group production dialog sends.
#include "CaseTestKit.h"

#include "subscribers/CaseDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

using namespace casetest;

TEST_F(CaseTest, UnknownMessagesAndCasesOpenEmpty)
{
    {
        // No message is scripted for this view: an unknown id must open it silently with empty
        // fields. The block destroys it before the next dialog starts.
        CDlgEmailShow view(4040, doc.get(), nullptr);
        view.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(gui::ctrl<QLineEdit>(&view, 29700)->text().isEmpty());
    }
    // Queued before the dialog is constructed, since the failing call may already be made there.
    script.MessageBox(IDOK, "Błąd funkcji BRIX.", MB_OK | MB_ICONERROR);
    CDlgCaseItems items(doc.get(), 4040, nullptr);
    items.show();
    QCoreApplication::processEvents();
    script.CheckDone();
    EXPECT_TRUE(items.isVisible());
}

TEST_F(CaseTest, GroupProductionSendsTheNodeTheBranchAndTheEndOfTheDay)
{
    // A node list whose second record has no name: only the first node.
    server->gw->On("GetClientTree", [](const gateway::Call&) {
        // \x1E separates records and \x1F fields. The literal is split after each escape because a
        // hex escape swallows all hex digits that follow, so "\x1F" and "a" written together would
        // be one character. The first record has four fields, the second stops after "6".
        return gateway::Reply{0, {gateway::Value::WString("1\x1F" "a\x1F" "5\x1F" "Centrala\x1E" "0\x1F" "b\x1F" "6")}};
    });
    std::vector<std::tuple<int64_t, int64_t, int64_t, int64_t>> asked; // node, branch, day end, direction
    // The handler writes to asked by reference, so asked is declared before the dialog and
    // outlives it.
    server->gw->On("GetTokenRequestProdCount", [&](const gateway::Call& call) {
        asked.emplace_back(call.inputs[0].Number(), call.inputs[1].Number(), call.inputs[2].Number(),
                           call.inputs[3].Number());
        return gateway::Reply{0, {gateway::Value::I32(3)}};
    });
    CDlgGroupPreprod dialog(CDlgGroupPreprod::Release, doc.get(), nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gui::ctrl<QComboBox>(&dialog, 29683)->count(), 1);

    // These three clicks bring the date to two days before today, which the first count request
    // must carry.
    Click(&dialog, 29682);
    Click(&dialog, 29680);
    Click(&dialog, 29680);
    Click(&dialog, 22271);
    // The ticked box turns the second number sent, the branch, from 0 into 1.
    gui::ctrl<QCheckBox>(&dialog, 29552)->setChecked(true);
    gui::ctrl<QDateEdit>(&dialog, 29011)->setDate(QDate(2024, 3, 5));
    Click(&dialog, 22271);
    ASSERT_EQ(asked.size(), 2u);
    const QDate twoDaysAgo = QDate::currentDate().addDays(-2);
    // Node 5 is the third field of the record above. The day ends at 23:59:59 local time; for 5
    // March 2024 on a machine set to UTC that is 1709683199.
    EXPECT_EQ(asked[0], std::make_tuple(int64_t{5}, int64_t{0},
                                        QDateTime(twoDaysAgo, QTime(23, 59, 59)).toSecsSinceEpoch(), int64_t{0}));
    EXPECT_EQ(asked[1], std::make_tuple(int64_t{5}, int64_t{1},
                                        QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)).toSecsSinceEpoch(),
                                        int64_t{0}));
    EXPECT_EQ(gui::ctrl<QLabel>(&dialog, 29686)->text(), "3");
}

TEST_F(CaseTest, GroupProductionNeedsANode)
{
    // A failed call leaves the node list empty, so there is no node to choose.
    server->gw->On("GetClientTree", [](const gateway::Call&) { return gateway::Reply{41, {}}; });
    CDlgGroupPreprod dialog(CDlgGroupPreprod::Emails, doc.get(), nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gui::ctrl<QComboBox>(&dialog, 29683)->count(), 0);
    script.MessageBox(IDOK, "Wybierz węzeł", MB_OK | MB_ICONERROR);
    Click(&dialog, 1);
    script.CheckDone();
    EXPECT_TRUE(dialog.isVisible());
    const auto events = server->Events();
    // The missing node has to be noticed before anything is sent, so the server must not have seen
    // the call.
    EXPECT_EQ(std::count(events.begin(), events.end(), "ChangeEmailProdStatus"), 0);
}
