// The subscriber and subscriber-profile list commands against the demo
// server: each has its enabling rule and a handler, a status change shows
// the new status in the row at once, and the dialogs open on the selected
// object.
#include "SessionFixture.h"

#include "AdminSession.h"
#include "ExternalListKit.h"

#include "editors/Commands.h"
#include "subscribers/Commands.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "lists/CommandHandlers.h"
#include "lists/CommandRules.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"

#include <QItemSelectionModel>
#include <QTreeView>

using namespace sessiontest;
using namespace lists;

namespace {

// The two lists are kept apart because their handlers sit in separate tables: ListCommandHandlers
// for these, ExtListCommandHandlers for the external ones.
constexpr int kCommands[] = {1264, 1265, 1266, 1267, 1268, 1273, 1782, 1342, 1393, 1394, 1776, 1777};
constexpr int kExternalCommands[] = {1488, 1781, 1489};

class SubscriberCommands : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The handler tables are shared by the whole process, so each test starts from empty ones
        // and then registers just the subscriber commands.
        ClearListCommandHandlers();
        subscribers::RegisterCommands();
    }
    void TearDown() override { ClearListCommandHandlers(); }

    void OpenAs(const char* who)
    {
        // "operator" stands for the profile without credentials of its own; other names are looked
        // up among the server's credentials.
        WriteProfile("cmds", server->gw->Port(), BRIXAPI_LOGIN_FILES,
                     std::string(who) == "operator" ? nullptr : &server->Cred(who));
        // The administrator's session brings up a message, which has to be scripted before Open
        // and waited for afterwards. Otherwise it could be taken for a box of the command under
        // test.
        if (std::string(who) == "admin")
            ExpectWorkTokenMessage(script);
        doc = Open("cmds");
        if (std::string(who) == "admin")
            AwaitWorkTokenMessage(script);
    }
    std::unique_ptr<CFormListBase> Shown(ListKind kind)
    {
        auto view = std::make_unique<CFormListBase>(doc.get(), true);
        view->resize(1200, 600);
        view->show();
        // The kind must be set before the button is clicked, because the click runs the search
        // that fills the list.
        view->OnInitialUpdate(kind);
        QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        return view;
    }
    // A new subscriber profile made on the server, and the shown list read again; its id.
    int NewProfileShown(CFormListBase& view)
    {
        const BrixHandles h = doc->GetHandles();
        int id = 0;
        // Goes straight to the server, past the view. An EXPECT is used since gtest's ASSERT
        // cannot stand in a function that returns a value; if the call fails, id stays 0 and the
        // caller's check of the row stops the test.
        EXPECT_EQ(brix_CreateClientProfile(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), 1,
                                           u"Nowy", u"", u"$(A)", u"$(A)", 0, 0, &id),
                  0);
        // The view knows nothing of the new profile until it searches again.
        QTest::mouseClick(gui::ctrl<QPushButton>(&view, 11814), Qt::LeftButton);
        return id;
    }
    static int RowOf(CFormListBase& view, int id)
    {
        // Rows are found by id because their positions depend on what the server returns. The -1
        // for a missing id is why callers assert that the row is at least 0 before selecting it.
        for (int row = 0; row < view.Model().rowCount(); ++row)
            if (view.GetRowId(row) == id)
                return row;
        return -1;
    }
    static void Select(CFormListBase& view, int row)
    {
        // Makes the row both current and the sole selected one, across all columns.
        view.List()->selectionModel()->setCurrentIndex(view.Model().index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    int Count(const std::string& event)
    {
        const auto events = server->Events();
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    // Declared before doc, so the script is still there while the session is being closed.
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

// The status text's column of the demo server's lists.
int Status(CFormListBase& view)
{
    // Looked up by heading because the list kinds need not share a column layout; a missing
    // heading would give -1.
    return static_cast<int>(view.Model().Columns().indexOf(QStringLiteral("Status")));
}

// Closes a dialog the command opened, after checking what it shows.
std::function<int(QDialog&)> Close(std::function<void(QDialog&)> check = {})
{
    // The check is copied into the lambda, which runs long after Close has returned. An empty one
    // is skipped, as calling an empty std::function throws.
    return [check](QDialog& d) {
        if (check)
            check(d);
        // Ends the dialog as if cancelled.
        return QDialog::Rejected;
    };
}

} // namespace

TEST_F(SubscriberCommands, EveryCommandHasItsRuleAndAHandler)
{
    // Needs no session: the rules and the handler tables can be asked directly. The id is printed
    // so that a failure names the command.
    for (int id : kCommands) {
        EXPECT_TRUE(FindCommandRule(id)) << id;
        EXPECT_TRUE(ListCommandHandlers().count(id)) << id;
    }
    for (int id : kExternalCommands) {
        EXPECT_TRUE(FindCommandRule(id)) << id;
        EXPECT_TRUE(ExtListCommandHandlers().count(id)) << id;
    }
}

TEST_F(SubscriberCommands, BlockingASubscriberShowsItsNewStatusWithoutANewSearch)
{
    OpenAs("operator");
    auto view = Shown(0x2005);
    CListViewCommands commands(*view, *doc);
    const int row = RowOf(*view, 1);
    ASSERT_GE(row, 0);
    Select(*view, row);
    ASSERT_TRUE(commands.Commands().IsEnabled(1267));
    // Counted before the command runs, so that the same number afterwards proves the row was
    // changed in place and not by a new search.
    const int searches = Count("ClientList");

    script.MessageBox(IDOK, QStringLiteral("Subskrybent o ID = 1 został zablokowany."));
    ASSERT_TRUE(commands.Commands().Run(1267));
    script.CheckDone();
    EXPECT_EQ(view->Model().CellText(row, Status(*view)).toString(), QStringLiteral("Zablokowany"));
    EXPECT_EQ(Count("ClientList"), searches);
    // The command state follows: the blocked subscriber may be activated.
    EXPECT_TRUE(commands.Commands().IsEnabled(1266));

    // Also puts subscriber 1 back to active.
    script.MessageBox(IDOK, QStringLiteral("został uaktywniony"));
    ASSERT_TRUE(commands.Commands().Run(1266));
    script.CheckDone();
    EXPECT_EQ(view->Model().CellText(row, Status(*view)).toString(), QStringLiteral("Aktywny"));
}

TEST_F(SubscriberCommands, TheSubscriberDialogsOpenOnTheSelectedSubscriber)
{
    OpenAs("operator");
    auto view = Shown(0x2005);
    CListViewCommands commands(*view, *doc);
    const int row = RowOf(*view, 2);
    ASSERT_GE(row, 0);
    Select(*view, row);
    // Capturing the bare pointer is fine because the callers pass string literals, which last as
    // long as the program.
    const auto titled = [](const char* text) {
        return Close([text](QDialog& d) { EXPECT_TRUE(d.windowTitle().contains(QString::fromUtf8(text))) << d.windowTitle().toStdString(); });
    };
    // The dialogs are queued in the order in which the loop below runs the commands: new, modify,
    // show, PIN, history. Changing one order means changing the other.
    script.Dialog(QStringLiteral("CDlgNewClient"), titled("Nowy subskrybent"))
        .Dialog(QStringLiteral("CDlgNewClient"), titled("Modyfikuj subskrybenta o ID:2"))
        .Dialog(QStringLiteral("CDlgNewClient"), titled("Pokaż subskrybenta o ID:2"))
        .Dialog(QStringLiteral("CDlgNewClientPin"), Close())
        .Dialog(QStringLiteral("CDlgClientHist"), Close());
    for (int id : {1264, 1265, 1268, 1782, 1273})
        EXPECT_TRUE(commands.Commands().Run(id)) << id;
    script.CheckDone();

    // In English the caption's id is English too.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    script.Dialog(QStringLiteral("CDlgNewClient"), Close([](QDialog& d) {
        EXPECT_TRUE(d.windowTitle().contains(QStringLiteral("subscriber, ID:2"))) << d.windowTitle().toStdString();
        EXPECT_FALSE(d.windowTitle().contains(QStringLiteral(" o "))) << d.windowTitle().toStdString();
    }));
    EXPECT_TRUE(commands.Commands().Run(1268));
    script.CheckDone();
    // The language applies to the whole program, so it is set back for the tests that follow,
    // which expect Polish texts.
    gui::SetUiLanguage(kLangPolish);
}

TEST_F(SubscriberCommands, TheProfileCommandsOfTheAdministrator)
{
    OpenAs("admin");
    auto view = Shown(0x1012);
    CListViewCommands commands(*view, *doc);
    const int row = RowOf(*view, 2);
    ASSERT_GE(row, 0);
    Select(*view, row);
    script.Dialog(QStringLiteral("CDlgNewClientProfile"), Close())
        .Dialog(QStringLiteral("CDlgModClientProfile"), Close([](QDialog& d) {
            EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 29558)->text(), QStringLiteral("Jednostka"));
        }));
    EXPECT_TRUE(commands.Commands().Run(1393));
    EXPECT_TRUE(commands.Commands().Run(1394));
    script.CheckDone();


    // A new profile is activated, then blocked.
    const int id = NewProfileShown(*view);
    // The row is looked up after the list was read again, as the new profile may have moved the
    // others.
    const int added = RowOf(*view, id);
    ASSERT_GE(added, 0);
    Select(*view, added);
    script.MessageBox(IDOK, QStringLiteral("został uaktywniony"));
    ASSERT_TRUE(commands.Commands().Run(1776));
    script.CheckDone();
    EXPECT_EQ(view->Model().CellText(added, Status(*view)).toString(), QStringLiteral("Aktywny"));
    script.MessageBox(IDOK, QStringLiteral("został zablokowany"));
    ASSERT_TRUE(commands.Commands().Run(1777));
    script.CheckDone();
    EXPECT_EQ(view->Model().CellText(added, Status(*view)).toString(), QStringLiteral("Zablokowany"));
}

// The program registers the feature folders in their order (the editors'
// first); each command has the handler of one folder, and the profile status
// changes run as the program runs them, leaving the server's status changed.
TEST_F(SubscriberCommands, EachCommandHasOneHandlerInTheProgramsOrder)
{
    // SetUp has already registered the subscriber commands, so they are dropped to start again in
    // the program's order.
    ClearListCommandHandlers();
    editors::RegisterCommands();
    // With just the editors registered, none of the subscriber commands may have a handler yet; a
    // hit would mean two folders claim the same id.
    for (int command : kCommands)
        EXPECT_EQ(ListCommandHandlers().count(command), 0u) << command << " is an editors' command too";
    subscribers::RegisterCommands();

    OpenAs("admin");
    auto view = Shown(0x1012);
    CListViewCommands commands(*view, *doc);
    const int id = NewProfileShown(*view);
    // The order of the rows matters: the new profile is activated first and then blocked.
    const struct Case {
        int command;
        uint32_t message;
        const char* stored;
    } cases[] = {{1776, IDS_CLIENT_PROFILE_ACTIVATED, "Aktywny"}, {1777, IDS_CLIENT_PROFILE_DISABLED, "Zablokowany"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int row = RowOf(*view, id);
        ASSERT_GE(row, 0);
        Select(*view, row);
        // Formatted from the program's own resource with the id filled in, so the expected message
        // names this very profile.
        script.MessageBox(IDOK, FormatRes(c.message, id));
        ASSERT_TRUE(commands.Commands().Run(c.command));
        script.CheckDone();
        // A second list asks the server again. The first view's row is updated by the command
        // itself and would not prove that the status was stored.
        auto again = Shown(0x1012);
        const int stored = RowOf(*again, id);
        ASSERT_GE(stored, 0);
        EXPECT_EQ(again->Model().CellText(stored, Status(*again)).toString(), QString::fromUtf8(c.stored));
    }
}

#include "subscribers/DlgNewClientExternal.h"

#include "gui/PropertyGridModel.h"
#include "lists/FormListExt.h"
#include "lists/ListExtCommands.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

// The external list's commands: the external data shown, and the local
// subscriber shown or given a PIN where there is one.
TEST_F(SubscriberCommands, TheExternalListShowsItsRowsAndTheirLocalSubscribers)
{
    OpenAs("operator");
    CFormListExt view(doc.get());
    // The rest relies on exactly these two rows: the first has a local subscriber, the second has
    // none.
    ASSERT_EQ(ShowKowalRows(view), 2);
    CListExtCommands commands(view, *doc);

    // Kowalski is a subscriber of the CA too.
    view.List()->setCurrentItem(view.List()->topLevelItem(0));
    script
        .Dialog(QStringLiteral("CDlgNewClientExternal"),
                [](QDialog& d) {
                    // The cast holds because the script answers with this handler for a dialog of
                    // that class name.
                    auto& external = static_cast<CDlgNewClientExternal&>(d);
                    EXPECT_EQ(gui::ctrl<QLabel>(&d, 29675)->text(), QStringLiteral("Pracownik"));
                    // This label is hidden for someone who is also a local subscriber and shows up
                    // for Kowalczyk below.
                    EXPECT_TRUE(gui::ctrl<QLabel>(&d, 29672)->isHidden());
                    EXPECT_EQ(external.Items().size(), 4u);
                    QString surname;
                    EXPECT_TRUE(external.Grid().GetItemText(external.Items()[1], surname));
                    EXPECT_EQ(surname, QStringLiteral("Kowalski"));
                    return QDialog::Accepted;
                })
        .Dialog(QStringLiteral("CDlgNewClient"), Close([](QDialog& d) {
                    EXPECT_TRUE(d.windowTitle().contains(QStringLiteral("o ID:1"))) << d.windowTitle().toStdString();
                }))
        .Dialog(QStringLiteral("CDlgNewClientPin"), Close());
    // Runs in the order of the dialogs queued above: the external data, the local subscriber, then
    // the PIN.
    for (int id : {1489, 1488, 1781})
        EXPECT_TRUE(commands.Commands().Run(id)) << id;
    script.CheckDone();

    // Kowalczyk is known only to the external system.
    view.List()->setCurrentItem(view.List()->topLevelItem(1));
    // Showing the local subscriber depends on there being one, so the command is disabled here
    // while the external data can still be opened.
    EXPECT_FALSE(commands.Commands().IsEnabled(1488));
    script.Dialog(QStringLiteral("CDlgNewClientExternal"), [](QDialog& d) {
        EXPECT_TRUE(gui::ctrl<QLabel>(&d, 29672)->isVisible());
        EXPECT_TRUE(gui::ctrl<QPushButton>(&d, 29673)->isHidden());
        return QDialog::Accepted;
    });
    EXPECT_TRUE(commands.Commands().Run(1489));
    script.CheckDone();
}
