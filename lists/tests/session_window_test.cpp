// The program's session window against the demo server, as the program puts
// it together: after login the role's first list shows the server's rows, a
// selected row fills the main window's properties pane, the ribbon's
// commands reach the list view, and choosing another list of the role keeps
// the list view while a form replaces it.
#include "SessionFixture.h"

#include "lists/FormList.h"
#include "lists/FormListExt.h"
#include "lists/ListViewCommands.h"

#include "core/Registry.h"
#include "core/RovOption.h"
#include "core/ResString.h"
#include "gui/Commands.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "resources/string_ids.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/PropertiesPane.h"
#include "shell/RibbonBar.h"
#include "shell/RovApp.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace sessiontest;
using namespace lists;

namespace {

class SessionWindow : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        keptData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QString::fromStdString(scratch("data")).toLocal8Bit());
    }
    void TearDown() override
    {
        if (started)
            app->ExitInstance(0);
        app.reset();
        qputenv("XDG_DATA_HOME", keptData);
        ServerTest::TearDown();
    }
    // The program started with a default profile of the demo credential.
    void LogInAs(const std::string& credential)
    {
        const QString profile = QString::fromStdString("window-" + credential);
        WriteProfile(profile, server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred(credential));
        ProfileKey(profile).WriteDword(u"HSM", u"Enable", 0);
        CRegistry settings;
        settings.SetRoot(win::HKEY_CURRENT_USER);
        settings.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings"));
        settings.WriteString(u"", u"DefaultConfiguration", profile);
        app = std::make_unique<shell::CRovApp>();
        app->SetListViewFactory(&MakeListView);
        started = app->InitInstance();
        ASSERT_TRUE(started);
        ASSERT_EQ(app->DocumentCount(), 1);
    }
    shell::CChildFrame* Frame() const
    {
        return qobject_cast<shell::CChildFrame*>(app->MainFrame()->Sessions().currentWidget());
    }
    QWidget* View() const { return Frame() ? Frame()->CurrentView() : nullptr; }
    CFormList* List() const { return qobject_cast<CFormList*>(View()); }
    shell::CDialogPaneProp& Pane() const { return app->MainFrame()->Properties(); }
    void SelectRow(int row)
    {
        List()->List()->selectionModel()->setCurrentIndex(
            List()->Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    gui_test::Script script;
    std::unique_ptr<shell::CRovApp> app;
    bool started = false;
    QByteArray keptData;
};

struct RoleCase {
    const char* credential;
    int firstKind;
    int otherListCommand, otherKind;  // another list of the role
    int formCommand;                  // a form of the role
    const char* form;                 // its object name
    int listCommand, listKind;        // back to a list
    const char* warning;              // shown by the session's own thread after login
};

const RoleCase kRoles[] = {
    {"operator", 0x2005, 1054, 0x2001, 1050, "CFormOperApplication", 1053, 0x2000, nullptr},
    {"admin", 0x1009, 1040, 0x1001, 1071, "CFormAdmStructure", 1039, 0x1000,
     "Brak HSMa do personalizacji kart"},
};

} // namespace

TEST_F(SessionWindow, EachRoleSeesItsListsAndFormsInTheSessionWindow)
{
    for (const RoleCase& c : kRoles) {
        SCOPED_TRACE(c.credential);
        if (app) {
            app->ExitInstance(0);
            app.reset();
            started = false;
        }
        if (c.warning)
            script.MessageBox(IDOK, QString::fromUtf8(c.warning));
        LogInAs(c.credential);
        if (c.warning) {
            // The administrators' session thread finds no personalization token.
            for (int i = 0; i < 2000 && script.Seen().empty(); ++i)
                QTest::qWait(5);
            script.CheckDone();
        }
        CFormList* first = List();
        ASSERT_NE(first, nullptr) << (View() ? View()->objectName().toStdString() : "no view");
        EXPECT_EQ(first->Kind(), c.firstKind);
        ASSERT_GT(first->Model().rowCount(), 0);
        EXPECT_FALSE(app->MainFrame()->CaptionText().trimmed().isEmpty());

        EXPECT_FALSE(Pane().HasItems());
        SelectRow(0);
        EXPECT_TRUE(Pane().HasItems());

        // Another list of the role: the same view takes the kind; the pane
        // is emptied for it.
        ASSERT_TRUE(app->Router().Route(c.otherListCommand));
        EXPECT_EQ(List(), first);
        EXPECT_EQ(first->Kind(), c.otherKind);
        EXPECT_GT(first->Model().rowCount(), 0);
        EXPECT_FALSE(Pane().HasItems());

        // A form replaces the list view.
        ASSERT_TRUE(app->Router().Route(c.formCommand));
        ASSERT_NE(View(), nullptr);
        EXPECT_EQ(View()->objectName(), QString::fromUtf8(c.form));
        EXPECT_EQ(List(), nullptr);

        // A list again: a new list view of that kind.
        ASSERT_TRUE(app->Router().Route(c.listCommand));
        ASSERT_NE(List(), nullptr);
        EXPECT_EQ(List()->Kind(), c.listKind);
    }
}

TEST_F(SessionWindow, RibbonCommandsReachTheListViewAndFollowItsSelection)
{
    LogInAs("operator");
    ASSERT_TRUE(app->Router().Route(1054));
    ASSERT_NE(List(), nullptr);
    ASSERT_GT(List()->Model().rowCount(), 0);
    QAction* show = app->Router().Action(1117);

    app->Router().UpdateAll();
    EXPECT_FALSE(show->isEnabled());
    SelectRow(0);
    app->Router().UpdateAll();
    EXPECT_TRUE(show->isEnabled());

    // Its dialog is not built yet: the list view's handler tells the operator.
    script.MessageBox(IDOK, GetResString(IDS_FUNCTION_NOT_AVAILABLE));
    show->trigger();
    script.CheckDone();
}

TEST_F(SessionWindow, TheContextRibbonRunsTheListsCommands)
{
    LogInAs("operator");
    ASSERT_TRUE(app->Router().Route(1051));
    ASSERT_NE(List(), nullptr);
    ASSERT_GT(List()->Model().rowCount(), 0);
    shell::CRibbonBar& ribbon = app->MainFrame()->Ribbon();
    EXPECT_TRUE(ribbon.IsContextVisible(2001));
    QToolButton* show = ribbon.FindButton(1268);
    ASSERT_NE(show, nullptr);
    SelectRow(0);
    app->Router().UpdateAll();
    ASSERT_TRUE(show->isEnabled());
    // Its dialog is not built yet: the button stays and the operator is told so.
    script.MessageBox(IDOK, GetResString(IDS_FUNCTION_NOT_AVAILABLE));
    QTest::mouseClick(show, Qt::LeftButton);
    script.CheckDone();
}

TEST_F(SessionWindow, TheExternalSubscriberListTakesTheRightPaneAndGivesItBack)
{
    LogInAs("operator");
    ASSERT_TRUE(app->Router().Route(1070));
    auto* ext = qobject_cast<CFormListExt*>(View());
    ASSERT_NE(ext, nullptr) << (View() ? View()->objectName().toStdString() : "no view");
    EXPECT_EQ(ext->Kind(), CFormListExt::kKind);
    // Chosen again: the same view keeps the kind.
    ASSERT_TRUE(app->Router().Route(1070));
    EXPECT_EQ(View(), ext);
    ASSERT_TRUE(app->Router().Route(1054));
    ASSERT_NE(List(), nullptr);
    EXPECT_GT(List()->Model().rowCount(), 0);
}

TEST_F(SessionWindow, TheExternalListsCommandsComeThroughTheRouter)
{
    LogInAs("operator");
    ASSERT_TRUE(app->Router().Route(1070));
    auto* ext = qobject_cast<CFormListExt*>(View());
    ASSERT_NE(ext, nullptr);
    QComboBox* profiles = gui::ctrl<QComboBox>(ext, 29599);
    profiles->setCurrentIndex(profiles->findText("Pracownik"));
    gui::ctrl<QComboBox>(ext, 11804)->setCurrentIndex(2); // PESEL
    gui::ctrl<QLineEdit>(ext, 11805)->setText("8001");
    QTest::mouseClick(gui::ctrl<QPushButton>(ext, 11814), Qt::LeftButton);
    ASSERT_EQ(ext->List()->topLevelItemCount(), 1);
    QAction* show = app->Router().Action(1488);

    app->Router().UpdateAll();
    EXPECT_FALSE(show->isEnabled());
    ext->List()->setCurrentItem(ext->List()->topLevelItem(0));
    app->Router().UpdateAll();
    EXPECT_TRUE(show->isEnabled()) << "the subscriber has a local copy";

    script.MessageBox(IDOK, GetResString(IDS_FUNCTION_NOT_AVAILABLE));
    show->trigger();
    script.CheckDone();
}

// The list view lends its kind's menu to the ribbon's item "Menu kontekstowe
// prawego widoku"; later updates keep it (it may be open), and a form in the
// list's place takes it back.
TEST_F(SessionWindow, TheListLendsItsKindsMenuToTheViewItem)
{
    LogInAs("operator");
    ASSERT_TRUE(app->Router().Route(1053));
    ASSERT_NE(List(), nullptr);
    QAction* item = app->Router().Action(shell::ID_VIEW_RIGHT_MENU);
    ASSERT_NE(item, nullptr);
    app->Router().UpdateAll();
    EXPECT_TRUE(item->isEnabled());
    QMenu* menu = item->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().isEmpty());
    app->Router().UpdateAll();
    EXPECT_EQ(item->menu(), menu);

    ASSERT_TRUE(app->Router().Route(1050));
    ASSERT_EQ(List(), nullptr);
    app->Router().UpdateAll();
    EXPECT_NE(item->menu(), menu);
}

// The status attributes the user stored reach the list after login: the
// options read them for the server's statuses and the list restyles its rows
// without a new search.
TEST_F(SessionWindow, StoredStatusAttributesStyleTheListAfterLogin)
{
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
    reg.WriteString(u"Statuses", u"Status_101", QStringLiteral("1,0,0x0000FF"));
    // The session opens on the role's first list, not on the last view an
    // earlier test left behind.
    CRegistry doc;
    doc.SetRoot(win::HKEY_CURRENT_USER);
    doc.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA"));
    doc.DeleteKey(u"CRovDoc");
    LogInAs("operator");
    const auto stored = app->GetOptions().GetStatusLines().FindStatusLine(101);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->IsBold());

    ASSERT_NE(List(), nullptr) << (View() ? View()->objectName().toStdString() : "no view");
    ASSERT_EQ(List()->Kind(), 0x2005);
    QCoreApplication::processEvents();
    int active = -1;
    for (int row = 0; row < List()->Model().rowCount() && active < 0; ++row)
        if (List()->Model().StatusOf(row) == 101)
            active = row;
    ASSERT_GE(active, 0);
    ASSERT_NE(List()->Model().RowStyle(active), nullptr);
    EXPECT_TRUE(List()->Model().RowStyle(active)->IsBold());
    reg.DeleteKey(u"Statuses");
}

// The subscriber list's stored group states open the properties pane's five
// groups, and the states the operator leaves are stored again.
TEST_F(SessionWindow, TheSubscriberPaneOpensItsGroupsAsStored)
{
    CRegistry doc;
    doc.SetRoot(win::HKEY_CURRENT_USER);
    doc.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA"));
    doc.DeleteKey(u"CRovDoc");
    CRegistry pane;
    pane.SetRoot(win::HKEY_CURRENT_USER);
    pane.SetBasePath(QString::fromUtf16(kListKeyBase) + "Client\\Oper");
    pane.WriteDword(u"", u"PROP_LABEL", 0);
    LogInAs("operator");
    ASSERT_NE(List(), nullptr);
    ASSERT_EQ(List()->Kind(), 0x2005);
    ASSERT_GT(List()->Model().rowCount(), 0);
    SelectRow(0);
    QTreeWidget* grid = Pane().Grid();
    ASSERT_EQ(grid->topLevelItemCount(), 5);
    EXPECT_TRUE(grid->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(grid->topLevelItem(2)->isExpanded());

    grid->topLevelItem(0)->setExpanded(false);
    grid->topLevelItem(2)->setExpanded(true);
    ASSERT_TRUE(app->Router().Route(1054));
    EXPECT_EQ(pane.ReadDword(u"", u"PROP_PARENT_NODE", 7), 0u);
    EXPECT_EQ(pane.ReadDword(u"", u"PROP_LABEL", 7), 1u);
    pane.DeleteKey(u"");
}
