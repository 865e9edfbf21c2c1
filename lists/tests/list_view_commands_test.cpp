// The commands joined to a list view against the demo server: the selection
// records the command state from the server's information call and fills
// the properties pane; a double click runs the default command only when
// the operator may run it.
#include "SessionFixture.h"

#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"

#include "core/ResString.h"
#include "gui/Controls.h"
#include "resources/string_ids.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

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
