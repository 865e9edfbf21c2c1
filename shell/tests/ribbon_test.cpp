#include "shell/RibbonBar.h"
#include "shell/RoleRibbons.h"

#include "gui/Commands.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace shell;

namespace {

struct RibbonFixture : testing::Test {
    gui::CommandRouter router;
    CRibbonBar ribbon{router};
    bool ctxView = true;
    CRoleRibbons roles{ribbon, [this] { return ctxView; }};
    RibbonFixture() { BuildRibbon(ribbon); }
};

}  // namespace

TEST_F(RibbonFixture, OnlyMainCategoryAtStart)
{
    EXPECT_EQ(ribbon.VisibleTabs(), QStringList{"Główna"});
    EXPECT_EQ(ribbon.ActiveCategory(), kCategoryMain);
    for (int c = kCategoryAdmin; c <= kCategorySecOff; ++c)
        EXPECT_FALSE(ribbon.IsCategoryVisible(c)) << c;
    for (const ContextCategory& c : ContextCategories())
        EXPECT_FALSE(ribbon.IsContextVisible(c.contextId)) << c.contextId;
    EXPECT_EQ(ribbon.CategoryCaption(kCategoryOper), "Eksploatacja");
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
    EXPECT_EQ(tools->SubItems(reprint),
              (QStringList{"Koperta z PIN'em", "Etykieta identyfikacyjna", "Dokumentacja"}));
    ASSERT_TRUE(reprint->menu());
    const QList<QAction*> items = reprint->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], router.Action(1411));
    EXPECT_EQ(items[2], router.Action(1413));
}

TEST_F(RibbonFixture, OperatorListShowsAndActivatesItsContext)
{
    roles.SetAccountType(7);
    roles.ShowOperRibbon(0x2005);
    EXPECT_EQ(ribbon.VisibleTabs(), (QStringList{"Główna", "Eksploatacja", "Subskrybenci"}));
    EXPECT_EQ(ribbon.VisibleContextTitles(), QStringList{"Subskrybenci"});
    EXPECT_EQ(ribbon.ActiveCategory(), ribbon.ContextCategory(2001));

    // The user goes to another tab; selecting a row brings the context back.
    ribbon.ActivateCategory(kCategoryMain);
    roles.UpdateContextTab(0x2005, true, false);
    EXPECT_EQ(ribbon.ActiveCategory(), ribbon.ContextCategory(2001));

    // A list without a context leaves none visible; the role category stays.
    roles.ShowOperRibbon(0x2009);
    EXPECT_EQ(ribbon.VisibleTabs(), (QStringList{"Główna", "Eksploatacja"}));
    EXPECT_TRUE(ribbon.IsCategoryVisible(kCategoryOper));
}

TEST_F(RibbonFixture, ContextNotActivatedWithoutTheOption)
{
    ctxView = false;
    roles.SetAccountType(7);
    ribbon.ActivateCategory(kCategoryMain);
    roles.ShowOperRibbon(0x2000);
    EXPECT_TRUE(ribbon.IsContextVisible(2004));
    EXPECT_EQ(ribbon.ActiveCategory(), kCategoryMain);
}

TEST_F(RibbonFixture, SharedContextAndAuditorWithoutContext)
{
    EXPECT_EQ(ContextOfKind(0x1002), 2013);
    EXPECT_EQ(ContextOfKind(0x2001), 2013);
    for (int kind : {0x100C, 0x100D, 0x100E, 0x1013, 0x2007, 0x2008, 0x2009, 0x200A, 0x2023, 0x3002, 0x4006})
        EXPECT_EQ(ContextOfKind(kind), 0) << std::hex << kind;

    roles.SetAccountType(5);
    roles.ShowAdminRibbon(0x1002);
    EXPECT_EQ(ribbon.VisibleTabs(), (QStringList{"Główna", "Administracja", "Certyfikaty CA"}));

    roles.SetAccountType(6);
    roles.ShowAuditRibbon(0x3002);
    EXPECT_TRUE(ribbon.VisibleContextTitles().isEmpty());
    EXPECT_TRUE(ribbon.IsCategoryVisible(kCategoryAudit));
    roles.UpdateContextTab(0x1002, true, true);
    EXPECT_TRUE(ribbon.VisibleContextTitles().isEmpty());

    roles.ShowNoSession();
    EXPECT_EQ(ribbon.VisibleTabs(), QStringList{"Główna"});
    EXPECT_EQ(ribbon.ActiveCategory(), kCategoryMain);
}

TEST_F(RibbonFixture, ButtonsRouteTheirCommands)
{
    gui::CCmdTarget frame;
    std::vector<int> ran;
    frame.OnCommandRange(1000, 2500, [&](int id) { ran.push_back(id); });
    router.SetLink(gui::CommandRouter::MainFrame, &frame);
    roles.ShowOperRibbon(0x2005);
    ribbon.ActivateCategory(kCategoryOper);
    CRibbonPanel* panel = ribbon.Panel(kCategoryOper, 0);
    ASSERT_NE(panel, nullptr);
    QToolButton* button = panel->FindButton(1051);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Subskrybenci");
    ribbon.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ran, std::vector<int>{1051});
    // The security officer's lists have no ribbon button.
    EXPECT_EQ(ribbon.Panel(kCategorySecOff, 0)->ElementCount(), 1);
}
