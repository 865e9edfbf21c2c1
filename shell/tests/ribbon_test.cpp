/*
 * Tests the ribbon: which tabs show for a role and an open list, which commands the buttons carry,
 * and their icons, label layout and language. BuildRibbon fills a CRibbonBar whose buttons use the
 * actions of a CommandRouter, and CRoleRibbons then shows and hides categories as lists are
 * opened. A list kind leads through ContextOfKind to a context id, and ContextCategory turns that
 * id into the category to look at. A pressed button goes through the router to the command target
 * linked as the main frame, after an update pass has been run.
 */
#include "shell/RibbonBar.h"
#include "shell/RoleRibbons.h"

#include "gui/Commands.h"
#include "gui/Icons.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/StaticTexts.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace shell;

namespace {

// The order of the members matters: the ribbon is built on the router and the roles on the ribbon,
// and they are destroyed in reverse.
struct RibbonFixture : testing::Test {
    gui::CommandRouter router;
    CRibbonBar ribbon{router};
    // The lambda given to roles reads this each time it is called, so a test can change the option
    // after the fixture is built.
    bool ctxView = true;
    CRoleRibbons roles{ribbon, [this] { return ctxView; }};
    RibbonFixture() { BuildRibbon(ribbon); }
};

}  // namespace

TEST_F(RibbonFixture, OnlyMainCategoryAtStart)
{
    EXPECT_EQ(ribbon.VisibleTabs(), QStringList{"Główna"});
    EXPECT_EQ(ribbon.ActiveCategory(), kCategoryMain);
    // Goes through the role categories by number, from the administrator's to the security
    // officer's; all of them start hidden.
    for (int c = kCategoryAdmin; c <= kCategorySecOff; ++c)
        EXPECT_FALSE(ribbon.IsCategoryVisible(c)) << c;
    for (const ContextCategory& c : ContextCategories())
        EXPECT_FALSE(ribbon.IsContextVisible(c.contextId)) << c.contextId;
    EXPECT_EQ(ribbon.CategoryCaption(kCategoryOper), "Eksploatacja");
    // The button must hold the router's own action object and not merely one with the same text,
    // so that the command's state reaches the button.
    EXPECT_EQ(ConnectButton(ribbon)->defaultAction(), router.Action(ID_FILE_NEW));
    EXPECT_EQ(LanguageButton(ribbon)->text(), "Język");
}

TEST_F(RibbonFixture, ReprintItemsOfTheToolsPanelRunTheirCommands)
{
    CRibbonPanel* tools = ribbon.Panel(kCategoryMain, 2);
    ASSERT_TRUE(tools);
    QToolButton* reprint = tools->Element(0);
    ASSERT_TRUE(reprint);
    EXPECT_EQ(reprint->text(), "Ponowny wydruk z pliku");
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(tools->SubItems(reprint),
              (QStringList{"Koperta z PIN'em", "Etykieta identyfikacyjna", "Dokumentacja"}));
    ASSERT_TRUE(reprint->menu());
    const QList<QAction*> items = reprint->menu()->actions();
    // Fatal, because fixed positions of the list are read next.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], router.Action(1411));
    EXPECT_EQ(items[2], router.Action(1413));
}

TEST_F(RibbonFixture, OperatorListShowsAndActivatesItsContext)
{
    roles.SetAccountType(7);
    // Kind 0x2005 belongs to context 2001, so two tabs join the main one: the operator's category
    // and the list's context. The context is also made the active tab.
    roles.ShowOperRibbon(0x2005);
    EXPECT_EQ(ribbon.VisibleTabs(), (QStringList{"Główna", "Eksploatacja", "Subskrybenci"}));
    // The title of a context and the caption of its tab are separate texts. They are the same here
    // but differ for context 2003, for example.
    EXPECT_EQ(ribbon.VisibleContextTitles(), QStringList{"Subskrybenci"});
    EXPECT_EQ(ribbon.ActiveCategory(), ribbon.ContextCategory(2001));

    // The user goes to another tab; selecting a row brings the context back.
    ribbon.ActivateCategory(kCategoryMain);
    roles.UpdateContextTab(0x2005, true, false);
    EXPECT_EQ(ribbon.ActiveCategory(), ribbon.ContextCategory(2001));

    // A list without a context leaves none visible; the role category stays.
    roles.ShowOperRibbon(0x2009);
    EXPECT_EQ(ribbon.VisibleTabs(), (QStringList{"Główna", "Eksploatacja"}));
    // Visible but not necessarily active: only the context goes when the list has none.
    EXPECT_TRUE(ribbon.IsCategoryVisible(kCategoryOper));
}

TEST_F(RibbonFixture, ContextNotActivatedWithoutTheOption)
{
    // Switched off after roles was built, which works because the option is asked for through the
    // callback.
    ctxView = false;
    roles.SetAccountType(7);
    ribbon.ActivateCategory(kCategoryMain);
    roles.ShowOperRibbon(0x2000);
    // The option governs only the jump to the tab. The context is still shown, but the user stays
    // on the main category.
    EXPECT_TRUE(ribbon.IsContextVisible(2004));
    EXPECT_EQ(ribbon.ActiveCategory(), kCategoryMain);
}

TEST_F(RibbonFixture, SharedContextAndAuditorWithoutContext)
{
    // The administrator's kind 0x1002 and the operator's kind 0x2001 share context 2013, so a
    // context id does not tell which role opened the list.
    EXPECT_EQ(ContextOfKind(0x1002), 2013);
    EXPECT_EQ(ContextOfKind(0x2001), 2013);
    // The result 0 means that a kind has no context category.
    for (int kind : {0x100C, 0x100D, 0x100E, 0x1013, 0x2007, 0x2008, 0x2009, 0x200A, 0x2023, 0x3002, 0x4006})
        EXPECT_EQ(ContextOfKind(kind), 0) << std::hex << kind;

    roles.SetAccountType(5);
    roles.ShowAdminRibbon(0x1002);
    EXPECT_EQ(ribbon.VisibleTabs(), (QStringList{"Główna", "Administracja", "Certyfikaty CA"}));

    roles.SetAccountType(6);
    roles.ShowAuditRibbon(0x3002);
    EXPECT_TRUE(ribbon.VisibleContextTitles().isEmpty());
    EXPECT_TRUE(ribbon.IsCategoryVisible(kCategoryAudit));
    // Kind 0x1002 does have a context, as shown above for the administrator, but for the auditor
    // even an update with that kind must not bring it up.
    roles.UpdateContextTab(0x1002, true, true);
    EXPECT_TRUE(ribbon.VisibleContextTitles().isEmpty());

    // Without a session the ribbon returns to its starting state: one tab, and that tab active.
    roles.ShowNoSession();
    EXPECT_EQ(ribbon.VisibleTabs(), QStringList{"Główna"});
    EXPECT_EQ(ribbon.ActiveCategory(), kCategoryMain);
}

TEST_F(RibbonFixture, ButtonsRouteTheirCommands)
{
    gui::CCmdTarget frame;
    std::vector<int> ran;
    // Records each command id that arrives, so that the test sees both which command ran and how
    // often.
    frame.OnCommandRange(1000, 2500, [&](int id) { ran.push_back(id); });
    // The router has to know the frame before the pass below, as the frame's handlers are what
    // make the commands available.
    router.SetLink(gui::CommandRouter::MainFrame, &frame);
    // The program runs a pass whenever its window is activated.
    router.UpdateAll();
    roles.ShowOperRibbon(0x2005);
    ribbon.ActivateCategory(kCategoryOper);
    CRibbonPanel* panel = ribbon.Panel(kCategoryOper, 0);
    ASSERT_NE(panel, nullptr);
    QToolButton* button = panel->FindButton(1051);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Subskrybenci");
    // Shown before the click, because simulated mouse input is meant for a visible widget.
    ribbon.show();
    QTest::mouseClick(button, Qt::LeftButton);
    // Comparing the whole vector also catches a command that runs twice.
    EXPECT_EQ(ran, std::vector<int>{1051});
    // The security officer's lists have no ribbon button.
    EXPECT_EQ(ribbon.Panel(kCategorySecOff, 0)->ElementCount(), 1);
}

// Assistive technology presses a ribbon button as AT-SPI does, through the
// accessible action interface: the command runs, and the button is a push
// button, also for a command whose update marks it checked.
TEST_F(RibbonFixture, AButtonPressedThroughAccessibilityRunsItsCommand)
{
    gui::CCmdTarget frame;
    std::vector<int> ran;
    frame.OnCommandRange(1000, 2500, [&](int id) { ran.push_back(id); });
    // Marks 1051 as checked and 1053 as unchecked, so that the loop below meets both states.
    frame.OnUpdateRange(1000, 2500, [](gui::CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(ui.m_nID == 1051 ? 1 : 0);
    });
    router.SetLink(gui::CommandRouter::MainFrame, &frame);
    router.UpdateAll();
    roles.ShowOperRibbon(0x2005);
    ribbon.ActivateCategory(kCategoryOper);
    ribbon.show();
    // Switches Qt's accessibility on by hand, since a test run has no assistive program that would
    // do so.
    QAccessible::setActive(true);
    for (const int id : {1051, 1053}) {
        SCOPED_TRACE(id);
        QToolButton* button = ribbon.Panel(kCategoryOper, 0)->FindButton(id);
        ASSERT_NE(button, nullptr);
        // The interface belongs to Qt's accessibility cache, so the test must not delete it.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::PushButton);
        QAccessibleActionInterface* actions = face->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << actions->actionNames().join(u", ").toStdString();
        // Cleared for each button; otherwise the record of 1051 would end the wait for 1053 at
        // once.
        ran.clear();
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Qt carries out such a press as a timed click, so doAction can return before the command
        // has run. The wait keeps the event loop going and ends as soon as an id arrives, after 30
        // seconds at the latest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ran.empty(); }, 30000));
        EXPECT_EQ(ran, std::vector<int>{id});
        // The update pass marked 1051 as checked, yet the button may not have become checkable, or
        // it would stop being a plain push button.
        EXPECT_FALSE(button->isCheckable());
    }
}

// Compares each context category with a table of its texts and buttons, then opens the lists that
// lead to it and checks that its tab comes up.
TEST_F(RibbonFixture, EveryListKindShowsItsContextCategory)
{
    struct Case {
        int contextId;
        QString title, caption;
        // A kind of 0 means that the role has no list with this context; the loop below then
        // leaves that role out.
        int adminKind, operKind;
        // Panels in order, each its caption and its buttons' commands.
        QString panels;
    };
    // A row reads like this: 2005 is reached only by the operator's kind 0x2002 and has one panel,
    // "Lista CRL", with the buttons 1311, 1312 and 1310 from left to right. A change to a panel of
    // a context category needs the same change here.
    const Case cases[] = {
        {2001, "Subskrybenci", "Subskrybenci", 0, 0x2005,
         "Subskrybent: 1264 1265 1268 1782 | Status: 1266 1267 | Wydanie certyfikatu: 1260 1261 1262 1263 1767 | Wniosek: 1272 | Historia: 1269 1273 | Eksport: 1421 1422"},
        {2003, "Subskrybenci przez API", "Subskrybenci", 0, 0x2016,
         "Subskrybent: 1488 1489 1781 | Wydanie certyfikatu: 1761 1762 1763 1764 1768 | Wniosek: 1481"},
        {2004, "Certyfikaty subskrybentów", "Certyfikaty", 0, 0x2000,
         "Certyfikat: 1294 1295 1291 | Odnowienie: 1290 1302 | Unieważnienie: 1296 1297 1469 1476 | Historia: 1292 1293 1301"},
        {2005, "Listy CRL", "CRL", 0, 0x2002,
         "Lista CRL: 1311 1312 1310"},
        {2006, "Dokumenty", "Dokumenty", 0, 0x2006,
         "Dokument: 1280 1281"},
        {2007, "Wiadomości e-mail", "Wiadomości", 0, 0x2017,
         "Wiadomość: 1779 | Status: 1482 1483 1765 | Grupowo: 1766"},
        {2008, "Wnioski o wydanie tokenu", "Wnioski", 0, 0x2022,
         "Wniosek: 1326 1780 | Obsługa: 1490 1491 1492 1493 1494 | Produkcja: 1495 1496 | Grupowo: 1497 1498 | Historia: 1325"},
        {2009, "Magazyn", "Magazyn", 0, 0x2015,
         "Magazyn: 1451 | Towar: 1455 1456 1457 1458 1459 1460 | Token: 1461 1462 1463 1464 1465 1466 1467 1468 | Historia: 1452 1453 1454"},
        {2010, "Tokeny", "Tokeny", 0, 0x2003,
         "Status: 1331 1332 1333 1334 1335 1336 | Token: 1337 1339 | Historia: 1340 1342 | Dystrybucja: 1338 1341"},
        {2011, "CHIP", "CHIP", 0, 0x2020,
         "Status: 1350 1351 1352 1353 1354 1355 1356 | CHIP: 1357 1360 1359 | Historia: 1358"},
        {2012, "MIFARE", "MIFARE", 0, 0x2021,
         "Status: 1370 1371 1372 1373 1374 1375 1376 | Historia: 1377"},
        {2013, "Certyfikaty CA", "Certyfikaty CA", 0x1002, 0x2001,
         "Certyfikat: 1117 1118 | Historia: 1116"},
        {2015, "Wnioski CA/RA", "Wnioski", 0x1010, 0x2004,
         "Wniosek: 1380"},
        {2016, "Przestrzenie", "Przestrzenie", 0x1007, 0,
         "Przestrzeń: 1424 1425 1429 | Status: 1426 1427 | Konta: 1477 1478 | Historia: 1428"},
        {2017, "Profile X.509, CVC", "Profile", 0x1000, 0,
         "Profil: 1430 1431 1432 | Status: 1433 1434 | Pokaż: 1438 1439 | Plik: 1436 1437 | Historia: 1435"},
        {2018, "Urzędy CA", "Urzędy CA", 0x1001, 0,
         "Urząd: 1440 1442 1443 | Status: 1444 1445 | Certyfikat urzędu: 1448 1449 1441 1447 | Historia: 1446"},
        {2019, "Polityki wydawania CRL", "Polityki", 0x1004, 0,
         "Polityka: 1130 1131 1132 | Status: 1133 1134 | Publikacja: 1137 | Historia: 1135"},
        {2020, "Polityki wydawania certyfikatów", "Polityki", 0x1005, 0,
         "Polityka: 1140 1141 1142 | Status: 1143 1144 | Powiadomienia: 1148 | Publikacja: 1147 1149 1150 | Historia: 1145"},
        {2021, "Profile personalizacji tokenów", "Profile", 0x1006, 0,
         "Profil: 1166 1471 1167 1168 | Status: 1164 1165 | Pokaż: 1160 1169 1170 | Historia: 1163"},
        {2022, "Certyfikaty KA", "Certyfikaty KA", 0x1003, 0,
         "Certyfikat KA: 1183 1181 1182 | Status: 1180 1184 | Historia: 1185"},
        {2023, "Punkty rejestracji", "RA", 0x1008, 0,
         "Punkt rejestracji: 1190 1191 | Status: 1192 1193 | Historia: 1194"},
        {2024, "Modele tokenów", "Modele tokenów", 0x100F, 0,
         "Model tokenu: 1230 1237 | Status: 1234 1235 | Historia: 1236"},
        {2025, "Kanały publikacji", "Kanały publikacji", 0x100B, 0,
         "Nowy kanał: 1240 1241 1242 1243 1244 1245 | Kanał: 1246 1249 | Status: 1247 1248 | Historia: 1250"},
        {2026, "Autonumeratory", "Autonumeratory", 0x1011, 0,
         "Autonumerator: 1384 | Status: 1385 1386"},
        {2027, "Profile obiektów struktury", "Profile", 0x1012, 0,
         "Profil: 1393 1394 | Status: 1776 1777"},
        {2028, "Konta", "Konta", 0x1009, 0,
         "Konto: 1200 1202 | Status: 1203 1204 1206 | Certyfikat: 1207 1209 1210 1211 1212 1214 1475 | Historia: 1205"},
        {2029, "Grupy", "Grupy", 0x100A, 0,
         "Grupa: 1220 1221 1222 | Status: 1223 1224 | Historia: 1225"},
    };
    // Ties the table to the program: a context added without a row here fails this check instead
    // of going untested.
    EXPECT_EQ(ContextCategories().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contextId);
        const int category = ribbon.ContextCategory(c.contextId);
        EXPECT_EQ(ribbon.CategoryCaption(category), c.caption);
        // Writes the category in the notation of the table, so that a single string comparison
        // covers the panel captions, the commands and the order of both.
        QStringList panels;
        for (int p = 0; p < ribbon.PanelCount(category); ++p) {
            CRibbonPanel* panel = ribbon.Panel(category, p);
            QStringList ids;
            for (int e = 0; e < panel->ElementCount(); ++e)
                ids << QString::number(panel->Element(e)->property("ctrlId").toInt());
            panels << panel->Caption() + ": " + ids.join(' ');
        }
        EXPECT_EQ(panels.join(" | "), c.panels);
        const struct {
            int accountType, kind;
            Role role;
        } shown[] = {{5, c.adminKind, Role::Administrator}, {7, c.operKind, Role::Operator}};
        // Up to two passes: account type 5 for the administrator and 7 for the operator. Context
        // 2013 has kinds for both and is opened twice, while 2016 is opened by the administrator
        // alone.
        for (const auto& s : shown) {
            if (s.kind == 0)
                continue;
            SCOPED_TRACE(s.kind);
            EXPECT_EQ(ContextOfKind(s.kind), c.contextId);
            roles.SetAccountType(s.accountType);
            if (s.role == Role::Administrator)
                roles.ShowAdminRibbon(s.kind);
            else
                roles.ShowOperRibbon(s.kind);
            // The list must hold this one title, so the context left visible by the previous pass
            // has to be hidden again.
            EXPECT_EQ(ribbon.VisibleContextTitles(), QStringList{c.title});
            // The context tab comes after the main and the role tabs, so it is the last one.
            EXPECT_EQ(ribbon.VisibleTabs().back(), c.caption);
            EXPECT_EQ(ribbon.ActiveCategory(), ribbon.ContextCategory(c.contextId));
        }
    }
}

// Walks through every button of every category, the hidden ones included, and through the items of
// their menus.
TEST_F(RibbonFixture, EveryButtonShowsTheIconOfItsCommand)
{
    for (int category = 0; category < ribbon.CategoryCount(); ++category) {
        for (int p = 0; p < ribbon.PanelCount(category); ++p) {
            CRibbonPanel* panel = ribbon.Panel(category, p);
            for (int e = 0; e < panel->ElementCount(); ++e) {
                QToolButton* button = panel->Element(e);
                const int id = button->property("ctrlId").toInt();
                // Names the button in a failure message, as the checks below are the same for all
                // of them.
                SCOPED_TRACE(button->accessibleName().toStdString() + " " + std::to_string(id));
                EXPECT_FALSE(button->icon().isNull());
                // A button without a ctrlId property also reads as 0, since an invalid QVariant
                // converts to 0. Such a button has no command to look a name up for and only needs
                // an icon.
                if (id != 0) {
                    const QString name = QLatin1String(gui::CommandIconName(id));
                    EXPECT_FALSE(name.isEmpty()) << "no icon for the command";
                    // The name has to be found in the icon theme itself; a non-null icon on the
                    // button alone would not show that.
                    EXPECT_TRUE(QIcon::hasThemeIcon(name)) << name.toStdString();
                }
                if (button->menu()) {
                    for (QAction* item : button->menu()->actions()) {
                        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
                    }
                }
            }
        }
    }
}

// Measures with the button's own font, so the checks hold for whatever font the test runs with.
TEST_F(RibbonFixture, LongLabelsTakeTwoLines)
{
    QToolButton* button = ribbon.FindButton(1302);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Zeruj licznik prób odnowień");
    const QFontMetrics fm = button->fontMetrics();
    // Narrower than the full text on one line, so the label must have been broken.
    EXPECT_LT(button->sizeHint().width(), fm.horizontalAdvance(button->text()));
    // Yet wide enough for "prób odnowień", so these two words can stand together on the second
    // line below "Zeruj licznik".
    EXPECT_GE(button->sizeHint().width(), fm.horizontalAdvance("prób odnowień"));
    // The height has to hold the icon and two lines of text; less would cut the second line off.
    EXPECT_GE(button->sizeHint().height(), button->iconSize().height() + 2 * fm.height());
    // A short label keeps one line.
    QToolButton* add = ribbon.FindButton(1264);
    // Compares two buttons of the same ribbon, so no fixed pixel height is needed.
    EXPECT_LT(add->sizeHint().height(), button->sizeHint().height());
}

// Does not use the fixture, whose constructor builds the ribbon before the test body could change
// the language.
TEST(RibbonLanguage, TheEnglishRibbonSpeaksEnglish)
{
    // Comes before BuildRibbon, because the texts are taken in the language that is set while the
    // ribbon is being built.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    gui::CommandRouter router;
    CRibbonBar ribbon{router};
    BuildRibbon(ribbon);
    // Set back at once, so that a failing check below can't leave later tests in English. The
    // ribbon already built keeps its English texts.
    gui::SetUiLanguage(kLangPolish);
    // No own text of any category, panel or button stays Polish.
    const QStringList polish = gui_test::PolishOwnTexts(ribbon);
    EXPECT_TRUE(polish.isEmpty()) << polish.join(u'\n').toStdString();
    EXPECT_EQ(ribbon.CategoryCaption(kCategoryMain), "Home");
    EXPECT_EQ(ribbon.CategoryCaption(ribbon.ContextCategory(2001)), "Subscribers");
    EXPECT_EQ(ribbon.Panel(ribbon.ContextCategory(2001), 0)->Caption(), "Subscriber");
    // The same button as in the label test above, found by its command id, which does not depend
    // on the language.
    EXPECT_EQ(ribbon.FindButton(1302)->text(), "Reset the renewal counter");
    EXPECT_EQ(ribbon.FindButton(1051)->text(), "Subscribers");
}
