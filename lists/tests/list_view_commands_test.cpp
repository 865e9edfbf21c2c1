// The commands joined to a list view against the demo server: the selection
// records the command state from the server's information call and fills
// the properties pane; a double click runs the default command only when
// the operator may run it.
#include "SessionFixture.h"

#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"

#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/Controls.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <algorithm>

using namespace sessiontest;
using namespace lists;

namespace {

class ListViewCommands : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("cmds", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("cmds");
        ASSERT_TRUE(doc);
    }
    std::unique_ptr<CFormListBase> Shown(ListKind kind)
    {
        auto view = std::make_unique<CFormListBase>(doc.get(), true);
        view->resize(1200, 600);
        view->show();
        view->OnInitialUpdate(kind);
        QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        return view;
    }
    static void SelectRow(CFormListBase& view, int row)
    {
        view.List()->selectionModel()->setCurrentIndex(view.Model().index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

} // namespace

TEST_F(ListViewCommands, SelectionRecordsTheServersStateAndFillsThePane)
{
    auto view = Shown(0x2001);
    ASSERT_GT(view->Model().rowCount(), 0);
    CListViewCommands commands(*view, *doc);
    std::vector<PaneContent> panes;
    QObject::connect(&commands, &CListViewCommands::PropertiesChanged, [&](const PaneContent& p) { panes.push_back(p); });

    SelectRow(*view, 0);
    ASSERT_FALSE(panes.empty());
    EXPECT_FALSE(panes.back().empty);
    EXPECT_FALSE(panes.back().text.isEmpty());
    EXPECT_FALSE(panes.back().text.startsWith(QString::fromUtf8("Błąd")));
    EXPECT_EQ(commands.State().m_nSelItem, 0);
    EXPECT_TRUE(commands.State().m_bShowable);
    EXPECT_TRUE(commands.Commands().IsEnabled(1117));

    // Its dialog is not built yet: the operator is told so.
    script.MessageBox(IDOK, GetResString(IDS_FUNCTION_NOT_AVAILABLE));
    emit view->RowDoubleClicked(0, false);
    script.CheckDone();

    view->List()->selectionModel()->clearSelection();
    view->List()->selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear);
    EXPECT_FALSE(commands.Commands().IsEnabled(1117));
}

// With the option ShowListCheckBox the rows have check boxes: select all,
// none and invert mark them, and the checked identifiers come in row order.
// With the option off the commands are disabled and no row counts as
// checked.
TEST_F(ListViewCommands, CheckBoxCommandsMarkTheRows)
{
    CRovOption options = SessionOptions();
    options.SetShowListCheckBox(true);
    auto view = std::make_unique<CFormListBase>(doc.get(), true);
    view->SetOptions(&options);
    view->resize(1200, 600);
    view->show();
    view->OnInitialUpdate(0x2001);
    QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    const int rows = view->Model().rowCount();
    ASSERT_GT(rows, 0);
    EXPECT_TRUE(view->Model().HasCheckBoxes());
    CListViewCommands commands(*view, *doc);
    std::vector<int32_t> all;
    for (int row = 0; row < rows; ++row)
        all.push_back(view->GetRowId(row));

    EXPECT_FALSE(view->GetCheckedIds());
    ASSERT_TRUE(commands.Commands().Run(ID_VIEW_SELECT_ALL));
    ASSERT_TRUE(view->GetCheckedIds());
    EXPECT_EQ(view->CheckedIds(), all);
    ASSERT_TRUE(commands.Commands().Run(ID_VIEW_SELECT_INVERT));
    EXPECT_FALSE(view->GetCheckedIds());
    ASSERT_TRUE(commands.Commands().Run(ID_VIEW_SELECT_INVERT));
    ASSERT_TRUE(view->GetCheckedIds());
    EXPECT_EQ(view->CheckedIds(), all);
    ASSERT_TRUE(commands.Commands().Run(ID_VIEW_SELECT_NONE));
    EXPECT_FALSE(view->GetCheckedIds());

    view->Model().SetChecked(0, true);
    options.SetShowListCheckBox(false);
    EXPECT_FALSE(commands.Commands().IsEnabled(ID_VIEW_SELECT_ALL));
    EXPECT_FALSE(view->GetCheckedIds());
    EXPECT_FALSE(commands.AnyRowChecked() && commands.ShowCheckBoxes());
}
