// The list view's context menus against the demo server: what a right click
// offers by kind, rows and Shift, item states from the enabling rules, the
// chosen item running its command, and the main menu's submenu.
#include "ListTestKit.h"
#include "SessionFixture.h"

#include "lists/FormListBase.h"
#include "lists/ListContextMenu.h"
#include "lists/ListViewCommands.h"

#include "core/ResString.h"
#include "core/RovOption.h"
#include "session/SessionOptions.h"
#include "gui/Commands.h"
#include "gui/Controls.h"
#include "resources/string_ids.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace sessiontest;
using namespace lists;
using listtest::ActionOf;
using listtest::Item;
using listtest::Items;

namespace {

using listtest::kCaCerts;

class ListContextMenu : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("menus", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("menus");
        ASSERT_TRUE(doc);
        view = std::make_unique<CFormListBase>(doc.get(), true);
        view->resize(1200, 600);
        view->show();
        view->OnInitialUpdate(kCaCerts);
        commands = std::make_unique<CListViewCommands>(*view, *doc);
        menus = &commands->ContextMenu();
    }
    void Search() { QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton); }
    void SelectRow(int row)
    {
        view->List()->selectionModel()->setCurrentIndex(view->Model().index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                                          QItemSelectionModel::Rows);
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::unique_ptr<CFormListBase> view;
    std::unique_ptr<CListViewCommands> commands;
    CListContextMenu* menus = nullptr;
};

} // namespace

TEST_F(ListContextMenu, WhatARightClickOffers)
{
    // An empty CA certificate list offers nothing; Shift always the check-box menu.
    EXPECT_FALSE(menus->BuildRightMenu(-1, false));
    // The three check-box commands follow the option that shows the boxes.
    CRovOption options;
    for (const bool shown : {false, true}) {
        options.SetShowListCheckBox(shown);
        view->SetOptions(&options);
        auto shift = menus->BuildRightMenu(-1, true);
        ASSERT_TRUE(shift);
        EXPECT_EQ(Items(*shift), (std::vector<Item>{{1472, shown}, {1473, shown}, {1474, shown}}));
    }
    view->SetOptions(&SessionOptions());

    Search();
    ASSERT_GT(view->Model().rowCount(), 0);
    EXPECT_FALSE(menus->BuildRightMenu(-1, false)); // below the rows
    ASSERT_TRUE(menus->BuildRightMenu(-1, true));

    // On a row, before it is selected: the commands that need a row are off.
    auto menu = menus->BuildRightMenu(0, false);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Items(*menu), (std::vector<Item>{{1117, false}, {1118, false}, {0, false}, {1116, false}}));
    EXPECT_EQ(ActionOf(*menu, 1117)->text(), QString::fromUtf8("Pokaż certyfikat CA...\tCtrl-S"));

    SelectRow(0);
    menu = menus->BuildRightMenu(0, false);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(ActionOf(*menu, 1117)->isEnabled());
    EXPECT_TRUE(ActionOf(*menu, 1118)->isEnabled());

    // Choosing an item runs its command through the view's commands.
    std::vector<int> ran;
    commands->Commands().SetHandler(1118, [&] { ran.push_back(1118); });
    ActionOf(*menu, 1118)->trigger();
    EXPECT_EQ(ran, std::vector<int>{1118});
    script.CheckDone();
}

TEST_F(ListContextMenu, TheMainMenuItemCarriesTheKindsMenu)
{
    QAction item("Menu kontekstowe prawego widoku");
    ASSERT_TRUE(menus->UpdateRightMenu(&item));
    EXPECT_TRUE(item.isEnabled());
    ASSERT_TRUE(item.menu());
    EXPECT_EQ(item.menu()->actions().size(), 4);
    EXPECT_EQ(ActionOf(*item.menu(), 1116)->text(), QString::fromUtf8("Historia zmian statusu...\tCtrl-H"));

    // The stock list offers a right-click menu but none under the main menu.
    view->SwitchKind(0x2015);
    EXPECT_FALSE(menus->UpdateRightMenu(&item));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.menu(), nullptr);
    auto menu = menus->BuildRightMenu(-1, false);
    ASSERT_TRUE(menu);
    // No handler exists for the stock items; their rules leave them off.
    EXPECT_EQ(ActionOf(*menu, 1451)->text(), QString::fromUtf8("Dodaj do magazynu...\tCtrl-N"));
}

// The card-verifiable authority's texts are chosen when the menu is built.
TEST(ContextMenuBuild, CvcTextsOfTheCaMenu)
{
    gui::CCmdTarget target;
    for (int format : {0, 2}) {
        auto menu = BuildContextMenu(*KindContextMenu(0x1001), 0x1001, format, target);
        EXPECT_EQ(ActionOf(*menu, 1449)->text(), format == 2 ? GetResString(IDS_CA_MENU_CVC_REQUEST)
                                                             : QString::fromUtf8("Generuj wniosek o certyfikat dla urzędu..."));
        EXPECT_EQ(ActionOf(*menu, 1440)->data().toInt(), 1440);
    }
}
