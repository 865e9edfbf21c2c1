// The program object in this process: start-up, login to the demo server as
// the operator through the program's own order, and the main window after it.
#include "DemoProgram.h"
#include "../../testing/gateway/demo/src/Store.h"

#include "core/ResString.h"
#include "gui/Commands.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "resources/string_ids.h"
#include "session/RequestWizards.h"
#include "session/RovDoc.h"
#include "gui/Language.h"
#include "shell/AppCommands.h"
#include "shell/ChildFrame.h"
#include "shell/CommandEnabling.h"
#include "shell/MainFrame.h"
#include "shell/RibbonBar.h"
#include "shell/RoleRibbons.h"
#include "shell/RovApp.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace shell;

namespace {

QWidget* Pane(CMainFrame& frame, int id)
{
    for (QWidget* w : frame.statusBar()->findChildren<QWidget*>())
        if (w->property("ctrlId").toInt() == id)
            return w;
    return nullptr;
}

struct AppSession : testing::Test {
    QTemporaryDir home;
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    shelltest::DemoProgramServer server;
    std::unique_ptr<CRovApp> app;

    AppSession() { qputenv("XDG_DATA_HOME", home.path().toLocal8Bit()); }
    ~AppSession() override
    {
        if (app)
            app->ExitInstance(0);
        app.reset();
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel"));
        reg.DeleteKey(u"");
        qputenv("XDG_DATA_HOME", dataHome);
    }
    // Starts the program, which logs in to the demo profile as the operator.
    void Start()
    {
        ASSERT_TRUE(home.isValid());
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        app = std::make_unique<CRovApp>();
        ASSERT_TRUE(app->InitInstance());
        if (app->DocumentCount() == 0)
            app->OpenConfiguration(QStringLiteral("Demo"), false);
        ASSERT_EQ(app->DocumentCount(), 1);
        QCoreApplication::sendPostedEvents();
        app->Router().UpdateAll();
    }
    bool Enabled(int id) { return app->Router().Action(id)->isEnabled(); }
};

}  // namespace

TEST_F(AppSession, OperatorGetsTheCommandsOfHisPrivileges)
{
    gui_test::Script script;
    Start();
    // The demo operator holds 48 to 58, 62 and 66: all but "Obsługa wniosków
    // CA/RA" and the four commands no privilege opens.
    std::set<int> enabled;
    int buttons = 0;
    for (const RoleCommand& c : RoleCommands()) {
        QToolButton* button = app->MainFrame()->Ribbon().FindButton(c.id);
        if (!button)
            continue;
        buttons += c.role == Role::Operator;
        if (button->isEnabled())
            enabled.insert(c.id);
    }
    EXPECT_EQ(buttons, 18);
    EXPECT_EQ(enabled,
              (std::set<int>{1050, 1070, 1051, 1052, 1073, 1053, 1054, 1055, 1057, 1056, 1058, 1061, 1067}));
    app->MainFrame()->resize(1100, 500);
    app->MainFrame()->Ribbon().ActivateCategory(kCategoryOper);
    gui_test::SaveShot(app->MainFrame()->grab(), "shell-app-operator");
    script.CheckDone();
}

TEST_F(AppSession, StatusPanesShowAfterLoginAndTheLineIsBlankAfterClose)
{
    gui_test::Script script;
    Start();
    CMainFrame& frame = *app->MainFrame();
    for (int id : {ID_STATUS_MAIN, ID_CONNECTION_STATISTICS, ID_USER_INFO, ID_STATUS_LOGGED_IN}) {
        QWidget* pane = Pane(frame, id);
        ASSERT_TRUE(pane) << id;
        EXPECT_TRUE(pane->isVisible()) << id;
    }
    EXPECT_TRUE(Pane(frame, ID_STATUS_LOGGED_IN)->isEnabled());

    emit frame.Sessions().tabCloseRequested(0);
    ASSERT_EQ(app->DocumentCount(), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(frame.StatusInfo().trimmed().isEmpty()) << frame.StatusInfo().toStdString();
    EXPECT_TRUE(Pane(frame, ID_STATUS_MAIN)->isVisible());
    script.CheckDone();
}

// The title names the profile of the session logged in, and no other: not
// after its window is closed, nor for a profile whose login is refused.
TEST_F(AppSession, TitleNamesTheLoggedInProfileOnly)
{
    gui_test::Script script;
    Start();
    CMainFrame& frame = *app->MainFrame();
    EXPECT_EQ(frame.windowTitle().toStdString(), "Demo - Tarnel");
    // With two sessions (a second one opens with left Shift and Ctrl held)
    // it follows the tab chosen.
    script.SetLeftShiftCtrl(true);
    ASSERT_TRUE(app->OpenConfiguration(QStringLiteral("Demo-auditor"), false));
    script.SetLeftShiftCtrl(false);
    ASSERT_EQ(app->DocumentCount(), 2);
    for (const int tab : {0, 1, 0}) {
        frame.Sessions().setCurrentIndex(tab);
        EXPECT_EQ(frame.windowTitle().toStdString(), tab == 0 ? "Demo - Tarnel" : "Demo-auditor - Tarnel") << tab;
    }
    emit frame.Sessions().tabCloseRequested(1);
    emit frame.Sessions().tabCloseRequested(0);
    ASSERT_EQ(app->DocumentCount(), 0);
    EXPECT_EQ(frame.windowTitle().toStdString(), "Tarnel");
    script.MessageBox(IDOK);
    EXPECT_FALSE(app->OpenConfiguration(QStringLiteral("Demo-blocked"), false));
    script.CheckDone();
    EXPECT_EQ(app->DocumentCount(), 0);
    EXPECT_EQ(frame.windowTitle().toStdString(), "Tarnel");
}

TEST_F(AppSession, LoggedInPaneFollowsTheLinkWithoutUserInput)
{
    gui_test::Script script;
    Start();
    CRovDoc* doc = app->Document(0);
    ASSERT_TRUE(doc);
    QWidget* logged = Pane(*app->MainFrame(), ID_STATUS_LOGGED_IN);
    ASSERT_TRUE(logged);
    EXPECT_TRUE(logged->isEnabled());
    // The connection monitor sees the dropped link, then the one made again.
    ASSERT_TRUE(doc->CloseConnection());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !logged->isEnabled(); }, 20000));
    doc->GetHandles();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged->isEnabled(); }, 20000));
    script.CheckDone();
}

// "Rozłącz" closes the session, and the logged-in pane then shows nothing.
TEST_F(AppSession, DisconnectClosesTheActiveSession)
{
    gui_test::Script script;
    Start();
    auto* logged = qobject_cast<QLabel*>(Pane(*app->MainFrame(), ID_STATUS_LOGGED_IN));
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->text(), GetResString(IDS_LOGGED_IN));
    const std::string lang = gui::UiLanguage() == kLangEnglish ? "-en" : "-pl";
    gui_test::SaveShot(app->MainFrame()->statusBar()->grab(), ("shell-status-connected" + lang).c_str());
    EXPECT_TRUE(Enabled(ID_FILE_CLOSE));
    EXPECT_TRUE(app->Router().Route(ID_FILE_CLOSE));
    EXPECT_EQ(app->DocumentCount(), 0);
    app->Router().UpdateAll();
    EXPECT_FALSE(Enabled(ID_FILE_CLOSE));
    EXPECT_TRUE(logged->text().isEmpty()) << logged->text().toStdString();
    gui_test::SaveShot(app->MainFrame()->statusBar()->grab(), ("shell-status-disconnected" + lang).c_str());
    script.CheckDone();
}

TEST_F(AppSession, CommandsOpenTheirDialogs)
{
    gui_test::Script script;
    Start();
    server.demo.WithoutKaCertificate();
    const struct {
        int id;
        const char* dialog;
        const char* shot;
    } cases[] = {
        {ID_CONNECTION_STATISTICS, "CDlgInfoBrixStat", "shell-connection-statistics"},
        {ID_USER_INFO, "CDlgInfoBrixUser", "shell-user-info"},
        {CChildFrame::ID_LOGIN_CERT_INFO, "CRovCertInfo", "shell-login-certificates"},
        {ID_WINDOWS_DIALOG, "CWindowsDialog", "shell-windows"},
        {ID_FILE_PRINT_SETUP, "printSetup", "shell-print-setup"},
    };
    // The texts are cached per process: a picture in the language the program took.
    const char* lang = gui::UiLanguage() == kLangEnglish ? "-en" : "-pl";
    for (const auto& c : cases) {
        app->Router().UpdateAll();
        EXPECT_TRUE(Enabled(c.id)) << c.id;
        bool shown = false;
        script.Dialog(c.dialog, [&](QDialog& dialog) {
            shown = true;
            // A list has no text of its own: a screen reader says its name.
            for (QListWidget* list : dialog.findChildren<QListWidget*>())
                EXPECT_FALSE(list->accessibleName().isEmpty()) << c.dialog;
            gui_test::SaveShot(dialog.grab(), (std::string(c.shot) + lang).c_str());
            return static_cast<int>(QDialog::Rejected);
        });
        EXPECT_TRUE(app->Router().Route(c.id)) << c.id;
        EXPECT_TRUE(shown) << c.id;
        script.CheckDone();
    }
}

TEST_F(AppSession, UnbuiltSessionDialogsSaySo)
{
    gui_test::Script script;
    Start();
    for (int id : {1060, 1080, 1390, 1391}) {
        script.MessageBox(IDOK, GetResString(IDS_FUNCTION_NOT_AVAILABLE));
        EXPECT_TRUE(app->Router().Route(id)) << id;
        script.CheckDone();
    }
}

TEST_F(AppSession, ConnectionToggleAsksBeforeClosingAndReconnectsWithout)
{
    gui_test::Script script;
    Start();
    CRovDoc* doc = app->Document(0);
    ASSERT_TRUE(doc);
    app->Router().UpdateAll();
    EXPECT_TRUE(Enabled(CChildFrame::ID_CONNECT_TOGGLE));
    ASSERT_EQ(doc->GetConnectionState(), 1);
    script.MessageBox(IDNO, GetResString(IDS_CLOSE_CONNECTION_QUESTION), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    EXPECT_TRUE(app->Router().Route(CChildFrame::ID_CONNECT_TOGGLE));
    script.CheckDone();
    EXPECT_EQ(doc->GetConnectionState(), 1);
    script.MessageBox(IDYES, GetResString(IDS_CLOSE_CONNECTION_QUESTION));
    app->Router().Route(CChildFrame::ID_CONNECT_TOGGLE);
    script.CheckDone();
    EXPECT_EQ(doc->GetConnectionState(), 0);
    app->Router().Route(CChildFrame::ID_CONNECT_TOGGLE);
    EXPECT_EQ(doc->GetConnectionState(), 1);
    script.CheckDone();
}

TEST_F(AppSession, OperatorSeesNoSecurityOfficerCommandsAndTheListShownChecked)
{
    gui_test::Script script;
    Start();
    // Asked for after the last update pass, without a button on the ribbon.
    for (int id = 1074; id <= 1080; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    // The session window is in the chain: its updater marks the list shown.
    const int nav = app->MainFrame()->GetCurrentNavCommand();
    ASSERT_NE(nav, 0);
    EXPECT_TRUE(app->Router().Action(nav)->isChecked()) << nav;
    const int next = nav == 1053 ? 1051 : 1053;
    app->Router().Route(next);
    app->Router().UpdateAll();
    EXPECT_EQ(app->MainFrame()->GetCurrentNavCommand(), next);
    EXPECT_TRUE(app->Router().Action(next)->isChecked());
    EXPECT_FALSE(app->Router().Action(nav)->isChecked()) << nav;
    script.CheckDone();
}

TEST_F(AppSession, SubscriberListShowsItsContextCommands)
{
    gui_test::Script script;
    Start();
    ASSERT_TRUE(app->Router().Route(1051));
    CRibbonBar& ribbon = app->MainFrame()->Ribbon();
    EXPECT_TRUE(ribbon.IsContextVisible(2001));
    ASSERT_TRUE(ribbon.ActivateContext(2001));
    QToolButton* add = ribbon.FindButton(1264);
    ASSERT_NE(add, nullptr);
    app->MainFrame()->resize(1100, 500);
    gui_test::SaveShot(app->MainFrame()->grab(), "shell-app-subscriber-context");
    // A window narrower than the ribbon scrolls it; no label is cut.
    for (int category : {ribbon.ContextCategory(2001), int(kCategoryOper)}) {
        ribbon.ActivateCategory(category);
        gui_test::SaveShot(app->MainFrame()->grab(), ("shell-app-ribbon-" + std::to_string(category)).c_str());
        for (int p = 0; p < ribbon.PanelCount(category); ++p) {
            CRibbonPanel* panel = ribbon.Panel(category, p);
            for (int e = 0; e < panel->ElementCount(); ++e) {
                QToolButton* button = panel->Element(e);
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->accessibleName().toStdString();
            }
        }
    }
    script.CheckDone();
}

// A task form's kind reaches the document's driver of its wizard.
TEST_F(AppSession, TaskKindsRunTheDocumentsWizards)
{
    gui_test::Script script;
    Start();
    CRovDoc* doc = app->Document(0);
    ASSERT_TRUE(doc);
    std::vector<int> ran;
    for (int kind : {int(kP10Request), int(kP12Batch)})
        RegisterRequestDriver(kind, [&ran, doc, kind](CRovDoc& d) {
            EXPECT_EQ(&d, doc);
            ran.push_back(kind);
        });
    ASSERT_EQ(doc->ShowOperList(0x2007), 1);
    doc->ShowOperList(kP10Request);
    ASSERT_EQ(doc->ShowOperList(0x2008), 1);
    doc->ShowOperList(kP12Batch);
    RegisterRequestDriver(kP10Request, nullptr);
    RegisterRequestDriver(kP12Batch, nullptr);
    EXPECT_EQ(ran, (std::vector<int>{kP10Request, kP12Batch}));
    script.CheckDone();
}

// The first list of an operator's session is one he may open, whatever list
// another account of his type viewed last; the information form, shown to an
// operator who may open none or for a list he may not open, comes with his
// role's ribbon and is never remembered as the last list.
TEST_F(AppSession, AnOperatorStartsOnAListHeMayOpenAndTheInformationFormKeepsHisRibbon)
{
    gui_test::Script script;
    ASSERT_TRUE(home.isValid());
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    app = std::make_unique<CRovApp>();
    ASSERT_TRUE(app->InitInstance());
    while (app->DocumentCount() > 0)
        emit app->MainFrame()->Sessions().tabCloseRequested(0);

    constexpr int kInformation = 0x2023;
    const struct {
        const char* credential;
        int remembered;                                // the last list of the account type
        std::optional<std::vector<int>> privileges;  // none: the demo account's own
        int navigate;                                  // then asked for (0: none)
        int shown;
        std::vector<const char*> tabs;
        int rememberedAfter;
        const char* shot;
        std::set<int> enabled;  // with the information form: the ribbon's list commands enabled
    } cases[] = {
        // The trainer lacks 54 for "Certyfikaty CA": the first list of the
        // ribbon he holds, request registration.
        {"trainer", 0x2001, {}, 0, 0x2007, {"Główna", "Eksploatacja"}, 0x2007, "shell-first-list-trainer", {}},
        // The case operator lacks 48 for request registration, the first
        // list when the information form was remembered: his subscribers.
        {"caseoper", kInformation, {}, 0, 0x2005, {"Główna", "Eksploatacja", "Subskrybenci"}, 0x2005, nullptr, {}},
        // No list privilege at all: the information form with the ribbon.
        {"trainer", 0x2005, std::vector<int>{1, 2, 3, 4}, 0, kInformation, {"Główna", "Eksploatacja"}, 0x2005,
         "shell-first-list-none", {}},
        // The ribbon's order ("Dokumenty" before "Certyfikaty subskrybentów").
        {"raoperator", 0x2001, std::vector<int>{51, 53}, 0, 0x2006, {"Główna", "Eksploatacja", "Dokumenty"}, 0x2006,
         nullptr, {}},
        {"operator", 0x2001, {}, 0, 0x2001, {"Główna", "Eksploatacja", "Certyfikaty CA"}, 0x2001, nullptr, {}},
        // The RA operator's lists that never come first: request registration
        // (his point permits no requests), MIFARE and bulk processing.
        {"raoperator", 0x2001, std::vector<int>{48, 59, 64}, 0, kInformation, {"Główna", "Eksploatacja"}, 0x2001,
         nullptr, {1050}},
        // A list he may not open: the information form, with the ribbon.
        {"trainer", 0x2005, {}, 0x2001, kInformation, {"Główna", "Eksploatacja"}, 0x2005, nullptr,
         {1050, 1051, 1052, 1053, 1055, 1056, 1057}},
    };
    const char* lang = gui::UiLanguage() == kLangEnglish ? "-en" : "-pl";
    gateway_demo::Store& store = server.demo.store();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credential + (" remembering 0x" + QString::number(c.remembered, 16).toStdString()) +
                     (c.navigate ? " asking for 0x" + QString::number(c.navigate, 16).toStdString() : std::string()));
        const gateway_demo::Credential* cred = nullptr;
        for (const gateway_demo::Credential& d : server.demo.Credentials())
            if (d.name == c.credential)
                cred = &d;
        ASSERT_NE(cred, nullptr);
        const std::vector<int32_t> own = store.Privileges(cred->account);
        const auto grant = [&](const std::vector<int32_t>& privileges) {
            for (int32_t p : store.Privileges(cred->account))
                store.RemovePrivilege(cred->account, p);
            for (int32_t p : privileges)
                store.AddPrivilege(cred->account, p);
        };
        if (c.privileges)
            grant(*c.privileges);
        CRegistry last;
        last.SetRoot(win::HKEY_CURRENT_USER);
        last.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\CRovDoc"));
        const QString type = QString::number(cred->account_type);
        ASSERT_TRUE(last.WriteDword(type, u"LastUserContext", static_cast<uint32_t>(c.remembered)));

        const QString profile = c.credential == std::string("operator")
                                    ? QStringLiteral("Demo")
                                    : QStringLiteral("Demo-") + QLatin1String(c.credential);
        ASSERT_TRUE(app->OpenConfiguration(profile, false));
        ASSERT_EQ(app->DocumentCount(), 1);
        CRovDoc* doc = app->Document(0);
        if (c.privileges) {
            std::vector<int> held(doc->GetPrivileges().keyBegin(), doc->GetPrivileges().keyEnd());
            std::sort(held.begin(), held.end());
            ASSERT_EQ(held, *c.privileges);
        }
        if (c.navigate != 0) {
            EXPECT_EQ(doc->ShowOperList(c.navigate), 1);
        }
        EXPECT_EQ(doc->GetOperListKind(), c.shown);
        QStringList tabs;
        for (const char* tab : c.tabs)
            tabs << QCoreApplication::translate("Ribbon", tab);
        EXPECT_EQ(app->MainFrame()->Ribbon().VisibleTabs().join(u',').toStdString(), tabs.join(u',').toStdString());
        QCoreApplication::sendPostedEvents();
        app->Router().UpdateAll();
        if (c.shown == kInformation) {
            std::set<int> enabled;
            for (const RoleCommand& command : RoleCommands())
                if (QToolButton* button = app->MainFrame()->Ribbon().FindButton(command.id))
                    if (command.role == Role::Operator && button->isEnabled())
                        enabled.insert(command.id);
            EXPECT_EQ(enabled, c.enabled);
        }
        if (c.shot) {
            app->MainFrame()->resize(1100, 500);
            gui_test::SaveShot(app->MainFrame()->grab(), (std::string(c.shot) + lang).c_str());
            app->MainFrame()->Ribbon().ActivateCategory(kCategoryOper);
            gui_test::SaveShot(app->MainFrame()->grab(), (std::string(c.shot) + "-ribbon" + lang).c_str());
        }
        emit app->MainFrame()->Sessions().tabCloseRequested(0);
        ASSERT_EQ(app->DocumentCount(), 0);
        EXPECT_EQ(last.ReadDword(type, u"LastUserContext", 0), static_cast<uint32_t>(c.rememberedAfter));
        if (c.privileges)
            grant(own);
    }
    script.CheckDone();
}
