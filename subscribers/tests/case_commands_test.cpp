// The commands of the case, token request and e-mail lists: their enabling
// rows, and each handler run from a list view over the demo server, the
// row's status cell following a change without a new search.
#include "CaseTestKit.h"

#include "subscribers/CaseCommands.h"
#include "subscribers/CaseDialogs.h"

#include "lists/CommandHandlers.h"
#include "lists/CommandRules.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "shell/SessionCommands.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

using namespace casetest;
using namespace lists;

namespace {

// Checks the enabling rules alone, without a session or server: a row gives the command, the list
// kind, the account and the state, and the answer expected for them.
TEST(CaseCommandRules, EnablingRowsOfTheCaseRequestAndEmailCommands)
{
    struct Row {
        int command;
        ListKind kind;
        int accountType;
        std::set<int> privileges;
        std::function<void(CommandState&)> state;
        bool enabled;
    };
    // Row 0 stands for a selected row and -1 for none. The other fields keep their defaults, so a
    // row that needs a target status or a permission flag sets it in a lambda of its own.
    const auto selected = [](CommandState& s) { s.m_nSelItem = 0; };
    const auto none = [](CommandState& s) { s.m_nSelItem = -1; };
    // Rows come in pairs that differ in one condition. Command 1490 is enabled with a row and the
    // accept target 222, but not with the row alone; 1497 needs no row, yet privilege 69 in place
    // of 72 leaves it disabled.
    const Row rows[] = {
        {1380, 0x2004, 7, {56}, selected, true},
        {1380, 0x2004, 7, {56}, none, false},
        {1380, 0x1010, 2, {}, selected, true}, // showing is open to the auditor
        {1326, 0x2022, 7, {62}, selected, true},
        {1490, 0x2022, 7, {69}, [](CommandState& s) { s.m_nSelItem = 0, s.m_nAcceptTo = 222; }, true},
        {1490, 0x2022, 7, {69}, selected, false},
        {1491, 0x2022, 7, {69}, [](CommandState& s) { s.m_nSelItem = 0, s.m_nRejectTo = 226; }, true},
        {1495, 0x2022, 7, {72}, [](CommandState& s) { s.m_nSelItem = 0, s.m_nReceiveTo = 203; }, true},
        {1496, 0x2022, 7, {72}, [](CommandState& s) { s.m_nSelItem = 0, s.m_nReleaseTo = 223; }, true},
        {1497, 0x2022, 7, {72}, none, true},
        {1497, 0x2022, 7, {69}, none, false},
        {1498, 0x2022, 7, {72}, none, true},
        {1779, 0x2017, 7, {52}, selected, true},
        {1482, 0x2017, 7, {52}, [](CommandState& s) { s.m_nSelItem = 0, s.m_bCanActivate = true; }, true},
        {1482, 0x2017, 7, {52}, selected, false},
        {1483, 0x2017, 7, {52}, [](CommandState& s) { s.m_nSelItem = 0, s.m_bCanDisable = true; }, true},
        {1765, 0x2017, 7, {52}, [](CommandState& s) { s.m_nSelItem = 0, s.m_bCanRetry = true; }, true},
        {1766, 0x2017, 7, {72}, none, true},
        {1766, 0x2017, 7, {52}, none, false},
        {1766, 0x2017, 4, {}, none, false}, // an auditor changes nothing
    };
    for (const Row& r : rows) {
        CommandState state;
        r.state(state);
        EnablingContext context;
        context.kind = r.kind;
        context.accountType = r.accountType;
        context.privileges = r.privileges;
        EXPECT_EQ(IsListCommandEnabled(r.command, state, context), r.enabled) << r.command << " " << r.accountType;
    }
}

// Opens a list over the demo server, selects a row by object identifier and calls the registered
// handler directly. The tests then compare the server's file, the row's model and the command
// state.
class CaseCommands : public CaseTest {
protected:
    void SetUp() override
    {
        CaseTest::SetUp();
        subscribers::RegisterCaseCommands();
    }
    // The handler table is reached through a free function and is not part of the fixture, so it
    // is emptied here lest handlers outlast the test.
    void TearDown() override { ClearListCommandHandlers(); }

    // The list of the kind with the row of the object selected.
    std::unique_ptr<CFormListBase> List(ListKind kind)
    {
        // The kind is set by OnInitialUpdate before the click on 11814 starts the search; choosing
        // a row is left to Select.
        auto view = std::make_unique<CFormListBase>(doc.get(), true);
        view->resize(1000, 500);
        view->show();
        view->OnInitialUpdate(kind);
        QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        return view;
    }
    void Select(CFormListBase& view, int objectId)
    {
        for (int row = 0; row < view.Model().rowCount(); ++row)
            if (view.GetRowId(row) == objectId) {
                // Goes through the selection model as a user's choice would, so that the state of
                // a CListViewCommands made earlier on the view follows. The tests therefore create
                // it before they call Select.
                view.List()->selectionModel()->setCurrentIndex(
                    view.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        // Marks the test as failed but does not stop it; the selection stays as it was.
        ADD_FAILURE() << "no row of object " << objectId;
    }
    // Calls the handler without asking whether the command is enabled, so a test can also run a
    // step that is not open. at() throws for a number nobody registered.
    void Run(CFormListBase& view, CListViewCommands& commands, int command)
    {
        ListCommandContext context{view, *doc, commands, command};
        ListCommandHandlers().at(command)(context);
    }
    // Counts the server's events of this name since it began recording. List has already searched
    // once, so a test compares two counts and not the count with zero.
    long Searches(const char* list)
    {
        const auto events = server->Events();
        return std::count(events.begin(), events.end(), std::string(list));
    }
    // The status the selected row holds (the demo's lists have no status
    // column where the server's have it, so the cell itself is not shown).
    static int RowStatus(CFormListBase& view) { return view.Model().StatusOf(view.SelectedItem()); }
    // Finds the row by identifier because a refresh may change the selection; -1 when the object
    // is not listed.
    static int StatusOfObject(CFormListBase& view, int objectId)
    {
        for (int row = 0; row < view.Model().rowCount(); ++row)
            if (view.GetRowId(row) == objectId)
                return view.Model().StatusOf(row);
        return -1;
    }
};

} // namespace

TEST_F(CaseCommands, TheConsolesAreTheSessionsCommands)
{
    EXPECT_TRUE(shell::FindSessionCommand(1060));
    EXPECT_TRUE(shell::FindSessionCommand(1080));
}

TEST_F(CaseCommands, CaseListShowsWhatACaseHolds)
{
    auto view = List(0x2004);
    CListViewCommands commands(*view, *doc);
    Select(*view, 3);
    // The answer is set up before Run, since the dialog is modal and the handler does not return
    // until it closes. CheckDone afterwards confirms that it was opened.
    script.Dialog("CDlgCaseItems", [](QDialog& d) {
        auto* tree = gui::ctrl<QTreeWidget>(&d, 22279);
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);
        gui_test::SaveShot(d.grab(), "case_items");
        return QDialog::Accepted;
    });
    Run(*view, commands, 1380);
    script.CheckDone();
}

TEST_F(CaseCommands, TokenRequestCommandsChangeTheRowsStatusWithoutANewSearch)
{
    auto view = List(0x2022);
    ASSERT_GT(view->Model().rowCount(), 0);
    CListViewCommands commands(*view, *doc);
    Select(*view, 1);
    EXPECT_EQ(commands.State().m_nAcceptTo, 222);
    // Both call names are added up, so the check holds whichever of them the list uses.
    const long searches = Searches("TokenRequestListXml") + Searches("TokenRequestList");
    script.MessageBox(IDOK, "Status wniosku został zmieniony.", MB_OK);
    Run(*view, commands, 1490);
    script.CheckDone();
    // The stored status and the row must agree on 222 while the number of searches stays the same;
    // together they show that the row was rewritten in place.
    EXPECT_EQ(Store().Status("TokenRequest", 1), 222);
    EXPECT_EQ(RowStatus(*view), 222);
    EXPECT_EQ(Searches("TokenRequestListXml") + Searches("TokenRequestList"), searches);
    // The state follows: the request may now go into production, not be accepted again.
    EXPECT_EQ(commands.State().m_nAcceptTo, 0);
    EXPECT_EQ(commands.State().m_nReceiveTo, 203);

    // A step that is not open sends nothing.
    script.MessageBox(IDOK, "Błąd zmiany statusu wniosku.", MB_OK);
    // Request 1 is already accepted and m_nAcceptTo is 0, so the handler has no status to move it
    // to and reports the failure. Run gets this far because it skips the enabling check.
    Run(*view, commands, 1490);
    script.CheckDone();

    // The view: the list shows what it changed (refreshed afterwards, or the row rewritten).
    script.Dialog("CDlgIDRequestShow", [](QDialog& d) {
        // Button 10200 moves the request on from 222 to 203, the status offered above as
        // m_nReceiveTo.
        Click(&d, 10200);
        return QDialog::Accepted;
    });
    Run(*view, commands, 1326);
    script.CheckDone();
    EXPECT_EQ(Store().Status("TokenRequest", 1), 203);
    EXPECT_EQ(StatusOfObject(*view, 1), 203);
}

TEST_F(CaseCommands, GroupProductionMovesTheNodesRequestsAfterConfirmation)
{
    auto view = List(0x2022);
    CListViewCommands commands(*view, *doc);
    script.Dialog("CDlgGroupPreprod", [this](QDialog& d) {
        // Labels 29684 and 29685 tell the modes of the shared dialog apart: the first is shown for
        // 1497, the second for 1498.
        EXPECT_TRUE(gui::ctrl<QLabel>(&d, 29684)->isVisibleTo(&d));
        EXPECT_FALSE(gui::ctrl<QLabel>(&d, 29685)->isVisibleTo(&d));
        EXPECT_EQ(gui::ctrl<QComboBox>(&d, 29683)->currentText(), "Centrala");
        Click(&d, 22271);
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 29686)->text(), "1"); // request 2, accepted
        gui_test::SaveShot(d.grab(), "group_production");
        // Scripted inside the dialog's own step, just before the click that brings up the
        // question. The "1" is the count read from label 29686 above.
        script.MessageBox(IDYES, "1", MB_YESNO | MB_ICONQUESTION);
        Click(&d, 1);
        // Passes on the result the dialog set for itself, so the script does not force an
        // acceptance.
        return d.result();
    });
    Run(*view, commands, 1497);
    script.CheckDone();
    EXPECT_EQ(Store().Status("TokenRequest", 2), 203);
    // Request 1 had not been accepted, so the group step must leave it at 221 while request 2
    // moves to 203.
    EXPECT_EQ(Store().Status("TokenRequest", 1), 221);

    // Release after production: the request whose production failed is rejected.
    script.Dialog("CDlgGroupPreprod", [this](QDialog& d) {
        EXPECT_TRUE(gui::ctrl<QLabel>(&d, 29685)->isVisibleTo(&d));
        script.MessageBox(IDNO, "1", MB_YESNO | MB_ICONQUESTION);
        Click(&d, 1);
        EXPECT_TRUE(d.isVisible()); // not confirmed: nothing changed
        return QDialog::Rejected;
    });
    Run(*view, commands, 1498);
    script.CheckDone();
    // The question was answered No, so request 4 must still have the status of its failed
    // production.
    EXPECT_EQ(Store().Status("TokenRequest", 4), 145);
}

TEST_F(CaseCommands, EmailCommandsShowAcceptRejectAndRetry)
{
    auto view = List(0x2017);
    CListViewCommands commands(*view, *doc);
    Select(*view, 3);
    script.Dialog("CDlgEmailShow", [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 29700)->text(), "anna.nowak@example.pl");
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 29704)->text(), "archiwum@example.pl");
        EXPECT_EQ(gui::ctrl<QPlainTextEdit>(&d, 29708)->toPlainText(), "Kod PIN zostanie przekazany osobno.");
        gui_test::SaveShot(d.grab(), "email_view");
        return QDialog::Accepted;
    });
    Run(*view, commands, 1779);
    script.CheckDone();

    struct Step {
        int command, object, status;
        const char* message;
    } steps[] = {
        {1483, 3, 192, "Komunikat o ID = 3 został odrzucony."},
        {1765, 2, 193, "Komunikat o ID = 2 został zaakceptowany."},
        {1482, 1, 193, "Komunikat o ID = 1 został zaakceptowany."},
    };
    // Each step picks its own object, because what a command may do depends on that row's status:
    // 3 is rejected to 192, while the retry of 2 and the acceptance of 1 both end at 193. The
    // message, the stored status, the command state and the row are checked in turn.
    for (const Step& s : steps) {
        Select(*view, s.object);
        script.MessageBox(IDOK, QString::fromUtf8(s.message), MB_OK | MB_ICONINFORMATION);
        Run(*view, commands, s.command);
        script.CheckDone();
        EXPECT_EQ(Store().Status("Email", s.object), s.status);
        EXPECT_EQ(commands.State().m_nStatus, s.status);
        EXPECT_EQ(RowStatus(*view), s.status);
    }
    // The group acceptance of a node with nothing new moves nothing.
    script.Dialog("CDlgGroupPreprod", [this](QDialog& d) {
        // With both labels hidden the dialog is in neither of the production modes, which shows
        // that 1766 opened it for e-mails.
        EXPECT_FALSE(gui::ctrl<QLabel>(&d, 29684)->isVisibleTo(&d));
        EXPECT_FALSE(gui::ctrl<QLabel>(&d, 29685)->isVisibleTo(&d));
        // The question is asked even for a count of 0, and Yes must still close the dialog without
        // an error message.
        script.MessageBox(IDYES, "0", MB_YESNO | MB_ICONQUESTION);
        Click(&d, 1);
        return d.result();
    });
    Run(*view, commands, 1766);
    script.CheckDone();
}

// The dialogs are built directly, without a list or a command. Shots calls each lambda once per
// language, so it has to make a new window every time.
TEST_F(CaseCommands, DialogsLookRightInPolishAndEnglish)
{
    Shots("case_items", [&] { return std::make_unique<CDlgCaseItems>(doc.get(), 2, nullptr); });
    Shots("email_view", [&] { return std::make_unique<CDlgEmailShow>(2, doc.get(), nullptr); });
    Shots("group_production", [&] {
        return std::make_unique<CDlgGroupPreprod>(CDlgGroupPreprod::Receive, doc.get(), nullptr);
    });
}
