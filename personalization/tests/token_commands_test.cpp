// The token list commands against the demo server: each has its enabling
// rule and a handler, the status commands follow the token's status, and
// the dialogs open on the selected token or request.
#include "SessionFixture.h"

#include "personalization/Commands.h"
#include "personalization/TokenCommands.h"
#include "personalization/TokenRows.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "gui/SortedListCtrl.h"
#include "lists/CommandHandlers.h"
#include "lists/CommandRules.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "resources/string_ids.h"
#include "subscribers/DlgNewClient.h"

#include <QComboBox>
#include <QLabel>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

using namespace sessiontest;
using namespace lists;

namespace {

class TokenCommands : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ClearListCommandHandlers();
        personalization::RegisterCommands();
        WriteProfile("cmds", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("cmds");
    }
    void TearDown() override { ClearListCommandHandlers(); }

    std::unique_ptr<CFormListBase> Shown(ListKind kind)
    {
        auto view = std::make_unique<CFormListBase>(doc.get(), true);
        view->resize(1200, 600);
        view->show();
        view->OnInitialUpdate(kind);
        QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        return view;
    }
    static void Select(CFormListBase& view, int id)
    {
        for (int row = 0; row < view.Model().rowCount(); ++row)
            if (view.GetRowId(row) == id) {
                view.List()->selectionModel()->setCurrentIndex(
                    view.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        ADD_FAILURE() << "no row " << id;
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

std::vector<int> Enabled(CListViewCommands& commands, int first)
{
    std::vector<int> on;
    for (int id = first; id < first + 7; ++id)
        if (commands.Commands().IsEnabled(id))
            on.push_back(id);
    return on;
}

} // namespace

TEST(TokenDialogRule, OnlyTheAuditorsOpenThemReadOnly)
{
    struct Case {
        int accountType;
        bool readOnly;
    } cases[] = {{1, false}, {2, true}, {3, false}, {4, true}, {5, false}, {6, true}, {7, false}, {8, false}, {21, false}};
    for (const Case& c : cases)
        EXPECT_EQ(personalization::TokenDialogsReadOnly(c.accountType), c.readOnly) << c.accountType;
}

// The commands ask the rule: logged in as each account type, the card
// list's contents command, the chip's editions and a request's subscriber
// objects each open the contents window read-only as the rule says for it.
TEST_F(TokenCommands, EachAccountTypeOpensTheContentsAsTheRuleSays)
{
    const struct Case {
        const char* credential;
        int accountType;
    } cases[] = {{"admin", 1},   {"auditor", 2},   {"spaceadmin", 3}, {"spaceauditor", 4},
                 {"caadmin", 5}, {"caauditor", 6}, {"operator", 7}};
    // The ways in: a list's row and command, and where the command opens a
    // dialog, the dialog's list whose first row's contents its button shows.
    const struct Way {
        ListKind kind;
        int row, command;
        const char* dialog;
        int list, button;
    } ways[] = {
        {0x2003, 2, 1337, nullptr, 0, 0},                    // a card's contents
        {0x2020, 1, 1357, "CDlgTokenEdition", 22955, 29312}, // a chip's editions
        {0x2022, 2, 1780, "CDlgTokenObject", 10116, 10132},  // a request's subscriber's tokens
    };
    // What reaches the contents window: read-only or not, from each way in.
    std::vector<bool> reached;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credential);
        const QString profile = QString::fromLatin1(c.credential);
        WriteProfile(profile, server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred(c.credential));
        // The administrators' session thread warns that the profile names no
        // personalization token.
        const bool warned = c.accountType == 1 || c.accountType == 3 || c.accountType == 5;
        const size_t seen = script.Seen().size();
        if (warned)
            script.MessageBox(IDOK, GetResString(IDS_NO_WORK_TOKEN));
        doc = Open(profile);
        for (int i = 0; warned && i < 24000 && script.Seen().size() == seen; ++i)
            QTest::qWait(5);
        script.CheckDone();
        ASSERT_EQ(doc->GetAccountType(), c.accountType);
        personalization::SetTokenContentsOpener(
            [&](CRovDoc&, bool readOnly, int32_t, int32_t, QWidget*) { reached.push_back(readOnly); });
        reached.clear();

        for (const Way& w : ways) {
            auto view = Shown(w.kind);
            CListViewCommands commands(*view, *doc);
            Select(*view, w.row);
            if (w.dialog) {
                script.Dialog(QString::fromLatin1(w.dialog), [&](QDialog& d) {
                    auto* list = gui::ctrl<CSortedListCtrl>(&d, w.list);
                    EXPECT_GT(list->model()->rowCount(), 0) << w.dialog;
                    list->selectionModel()->setCurrentIndex(
                        list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    gui::ctrl<QPushButton>(&d, w.button)->click();
                    return QDialog::Rejected;
                });
            }
            EXPECT_TRUE(commands.Commands().Run(w.command)) << w.command;
            script.CheckDone();
        }
        EXPECT_EQ(reached, std::vector<bool>(std::size(ways), personalization::TokenDialogsReadOnly(c.accountType)));
    }
}

TEST_F(TokenCommands, EveryCommandHasItsRuleAndAHandler)
{
    std::vector<int> ids = {1337, 1338, 1357, 1780};
    for (const personalization::StatusTexts& t : personalization::AllStatusTexts())
        ids.push_back(t.command);
    EXPECT_EQ(ids.size(), 25u);
    for (int id : ids) {
        EXPECT_TRUE(FindCommandRule(id)) << id;
        EXPECT_TRUE(ListCommandHandlers().count(id)) << id;
    }
}

// Each status command once, along a way every status on it allows; the row
// shows each new status at once, and the next commands follow it.
TEST_F(TokenCommands, TheStatusCommandsFollowTheTokensStatus)
{
    struct List {
        ListKind kind;
        int token, first;
    } lists[] = {{0x2003, 1, 1330}, {0x2020, 1, 1350}, {0x2021, 1, 1370}};
    // Offsets from the first command: 0 initialised, 1 active, 2 blocked, 3
    // reported, 4 lost, 5 damaged, 6 destroyed.
    struct Step {
        int offset;
        std::vector<int> offered; // offsets enabled before the step
    } steps[] = {
        {2, {0, 2, 3, 4, 5}}, {1, {0, 1, 4, 5}}, {3, {0, 2, 3, 4, 5}}, {1, {0, 1, 4, 5}},
        {4, {0, 2, 3, 4, 5}}, {1, {0, 1, 2}},    {5, {0, 2, 3, 4, 5}}, {0, {0, 1, 6}},
        {6, {6}},
    };
    for (const List& l : lists) {
        SCOPED_TRACE(l.first);
        auto view = Shown(l.kind);
        CListViewCommands commands(*view, *doc);
        Select(*view, l.token);
        for (const Step& s : steps) {
            std::vector<int> offered;
            for (int o : s.offered)
                offered.push_back(l.first + o);
            EXPECT_EQ(Enabled(commands, l.first), offered) << "before " << l.first + s.offset;
            const personalization::StatusTexts* t = personalization::FindStatusTexts(l.first + s.offset);
            script.MessageBox(IDOK, FormatRes(t->success, l.token));
            EXPECT_TRUE(commands.Commands().Run(l.first + s.offset));
            script.CheckDone();
        }
        EXPECT_TRUE(Enabled(commands, l.first).empty());
    }
}

TEST_F(TokenCommands, TheDialogsOpenOnTheSelectedToken)
{
    auto chips = Shown(0x2020);
    CListViewCommands chipCommands(*chips, *doc);
    Select(*chips, 1);
    script.Dialog(QStringLiteral("CDlgTokenEdition"), [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 22957)->text(), QStringLiteral("CHIP-0001"));
        return QDialog::Rejected;
    });
    EXPECT_TRUE(chipCommands.Commands().Run(1357));
    script.CheckDone();

    auto cards = Shown(0x2003);
    CListViewCommands cardCommands(*cards, *doc);
    Select(*cards, 2);
    // The card's distribution status decides what may follow: one step, offered
    // chosen; it is stored and becomes the card's.
    ASSERT_EQ(cardCommands.State().m_nTokenValue, 1);
    script.Dialog(QStringLiteral("CDlgTokenDist"), [](QDialog& d) -> int {
        auto* combo = gui::ctrl<QComboBox>(&d, 28901);
        EXPECT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->currentIndex(), 0);
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
        return d.result();
    });
    ASSERT_TRUE(cardCommands.Commands().IsEnabled(1338));
    EXPECT_TRUE(cardCommands.Commands().Run(1338));
    script.CheckDone();
    EXPECT_EQ(cardCommands.State().m_nTokenValue, 2);
    script.Dialog(QStringLiteral("CDlgTokenUnique"), [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 23511)->text(), QStringLiteral("0001-0002"));
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 23523)->text(), QStringLiteral("Wysłany do punktu"));
        return QDialog::Rejected;
    });
    EXPECT_TRUE(cardCommands.Commands().Run(1337));
    script.CheckDone();
}

TEST_F(TokenCommands, ARequestShowsItsSubscribersObjects)
{
    auto requests = Shown(0x2022);
    CListViewCommands commands(*requests, *doc);
    Select(*requests, 2);
    script.Dialog(QStringLiteral("CDlgTokenObject"), [](QDialog& d) {
        auto* certs = gui::ctrl<CSortedListCtrl>(&d, 10111);
        EXPECT_EQ(certs->model()->rowCount(), 1);
        EXPECT_EQ(certs->model()->index(0, 0).data().toString(), QStringLiteral("1"));
        return QDialog::Accepted;
    });
    EXPECT_TRUE(commands.Commands().Run(1780));
    script.CheckDone();

    // The subscriber form's objects button opens the same dialog for its subscriber.
    CDlgNewClient form(true, false, 1, doc->GetOperID(), 0, 0, doc.get(), nullptr);
    form.show();
    script.Dialog(QStringLiteral("CDlgTokenObject"), [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<CSortedListCtrl>(&d, 10111)->model()->rowCount(), 1);
        return QDialog::Accepted;
    });
    QTest::mouseClick(gui::ctrl<QPushButton>(&form, 22351), Qt::LeftButton);
    script.CheckDone();
}
