// The commands joined to a list view against the demo server: the selection
// records the command state from the server's information call and fills
// the properties pane; a double click runs the default command only when
// the operator may run it.
#include "SessionFixture.h"

#include "lists/CommandHandlers.h"
#include "lists/ContextMenus.h"
#include "lists/FormListBase.h"
#include "lists/ListHistories.h"
#include "lists/ListViewCommands.h"

#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/Controls.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"
#include "gui_test/Shots.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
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
    // options: the view's own (by default the session's).
    std::unique_ptr<CFormListBase> Shown(ListKind kind, const CRovOption* options = nullptr)
    {
        auto view = std::make_unique<CFormListBase>(doc.get(), true);
        if (options)
            view->SetOptions(options);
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

// A feature folder's registered handler takes the command's place: it runs
// with the view, the document and the selected row, and only while enabled.
TEST_F(ListViewCommands, ARegisteredHandlerRunsInPlaceOfNotAvailable)
{
    std::vector<std::pair<int, int32_t>> runs;
    RegisterListCommandHandler(1117, [&](ListCommandContext& context) {
        EXPECT_EQ(&context.doc, doc.get());
        ASSERT_TRUE(context.commands.GetSelectedId());
        runs.emplace_back(context.command, context.commands.State().m_nSelId);
    });
    struct Clear {
        ~Clear() { ClearListCommandHandlers(); }
    } clear;
    auto view = Shown(0x2001);
    ASSERT_GT(view->Model().rowCount(), 0);
    CListViewCommands commands(*view, *doc);
    EXPECT_FALSE(commands.Commands().Run(1117)) << "nothing selected";
    SelectRow(*view, 0);
    emit view->RowDoubleClicked(0, false);
    script.CheckDone();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, 1117);
    EXPECT_EQ(runs[0].second, view->GetRowId(0));
}

// With the option ShowListCheckBox the rows have check boxes: select all,
// none and invert mark them, and the checked identifiers come in row order.
// With the option off the commands are disabled and no row counts as
// checked.
TEST_F(ListViewCommands, CheckBoxCommandsMarkTheRows)
{
    CRovOption options = SessionOptions();
    options.SetShowListCheckBox(true);
    auto view = Shown(0x2001, &options);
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

// Each list kind's history commands open the history dialog of the right
// object kind, and only for a selected row.
TEST(ListHistories, EachKindsHistoryCommandOpensItsDialogKind)
{
    struct Case {
        ListKind kind;
        int command;
        int dialogKind;
    };
    // clang-format off
    const Case cases[] = {
        {0x1000, 1435, 4},  {0x1001, 1446, 3},  {0x1002, 1116, 15}, {0x1002, 1115, 17}, {0x1003, 1185, 16},
        {0x1004, 1135, 5},  {0x1005, 1145, 6},  {0x1006, 1163, 7},  {0x1007, 1428, 0},  {0x1008, 1194, 18},
        {0x1009, 1205, 1},  {0x100A, 1225, 2},  {0x100B, 1250, 20}, {0x100F, 1236, 21}, {0x2000, 1292, 14},
        {0x2000, 1293, 13}, {0x2000, 1301, 23}, {0x2001, 1116, 15}, {0x2003, 1340, 11}, {0x2003, 1341, 19},
        {0x2005, 1269, 8},  {0x2020, 1358, 9},  {0x2021, 1377, 10}, {0x2022, 1325, 22}, {0x3006, 1435, 4},
        {0x300B, 1116, 15}, {0x300C, 1185, 16}, {0x300F, 1340, 11}, {0x300F, 1341, 19}, {0x3012, 1358, 9},
        {0x3013, 1377, 10},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " " << c.command);
        EXPECT_EQ(HistoryDialogKind(c.command), c.dialogKind);
        const ContextMenu* menu = KindContextMenu(c.kind);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(std::ranges::any_of(menu->items, [&](const MenuItem& item) { return item.command == c.command; }));
        EnablingContext context;
        context.kind = c.kind;
        context.accountType = 2;
        CommandState state;
        EXPECT_FALSE(IsListCommandEnabled(c.command, state, context));
        state.m_nSelItem = 0;
        EXPECT_TRUE(IsListCommandEnabled(c.command, state, context)) << "read-only: an auditor may run it";
    }
    EXPECT_EQ(HistoryDialogKind(1268), -1);
}

// "Zmiany statusu" of a selected subscriber: the history dialog runs modally
// for its identifier and status, with the server's history in it.
TEST_F(ListViewCommands, StatusHistoryOfTheSelectedRow)
{
    auto view = Shown(0x2005);
    ASSERT_GT(view->Model().rowCount(), 1);
    CListViewCommands commands(*view, *doc);
    EXPECT_FALSE(commands.Commands().Run(1269)) << "nothing selected";
    EXPECT_FALSE(commands.GetSelectedId());

    SelectRow(*view, 1);
    const int id = view->GetRowId(1);
    const int status = commands.State().m_nStatus;
    ASSERT_NE(status, 0);
    QString header;
    int rows = 0;
    script.Dialog("CStatHist", [&](QDialog& dialog) {
        header = gui::ctrl<QLabel>(&dialog, 22362)->text();
        rows = gui::ctrl<QTreeView>(&dialog, 22363)->model()->rowCount();
        gui_test::SaveShot(dialog.grab(), "lists-x-stathist");
        return QDialog::Rejected;
    });
    EXPECT_TRUE(commands.Commands().Run(1269));
    script.CheckDone();
    EXPECT_EQ(commands.State().m_nSelId, id);
    EXPECT_EQ(server->gw->Calls("ClientStatHistory"), 1);
    EXPECT_TRUE(header.startsWith(QString::fromUtf8("Subskrybent: "))) << header.toStdString();
    EXPECT_TRUE(header.endsWith(
        QString::fromUtf8("(ID: %1), Status: %2.").arg(id).arg(doc->Dictionaries().status.GetName(status))))
        << header.toStdString();
    EXPECT_EQ(rows, 1);
}

// The keypad keys typed into the list without modifiers: + checks every row,
// - clears them, * inverts them; other plus keys and Ctrl leave the marks,
// and with the option off the keys do nothing.
TEST_F(ListViewCommands, KeypadKeysMarkTheRows)
{
    CRovOption options = SessionOptions();
    options.SetShowListCheckBox(true);
    auto view = Shown(0x2000, &options); // certificates: several rows
    const int rows = view->Model().rowCount();
    ASSERT_GT(rows, 1);
    CListViewCommands commands(*view, *doc);
    const auto marks = [&] {
        std::vector<bool> checked;
        for (int row = 0; row < rows; ++row)
            checked.push_back(view->Model().IsChecked(row));
        return checked;
    };
    const std::vector<bool> all(rows, true), none(rows, false);
    std::vector<bool> first(rows, false), allButFirst(rows, true);
    first[0] = true;
    allButFirst[0] = false;

    struct Step {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool option;
        std::vector<bool> expected;
    };
    const Step steps[] = {
        {"Num* inverts", Qt::Key_Asterisk, Qt::KeypadModifier, true, allButFirst},
        {"Num+ checks all", Qt::Key_Plus, Qt::KeypadModifier, true, all},
        {"Num- clears all", Qt::Key_Minus, Qt::KeypadModifier, true, none},
        {"Num* again", Qt::Key_Asterisk, Qt::KeypadModifier, true, all},
        {"Num- clears all", Qt::Key_Minus, Qt::KeypadModifier, true, none},
        {"the main keyboard's +", Qt::Key_Plus, Qt::NoModifier, true, none},
        {"the main keyboard's *", Qt::Key_Asterisk, Qt::NoModifier, true, none},
        {"Ctrl+Num+ has no command here", Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, true, none},
        {"Shift+Num+", Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier, true, none},
        {"no check boxes", Qt::Key_Plus, Qt::KeypadModifier, false, none},
    };
    view->Model().SetChecked(0, true);
    ASSERT_EQ(marks(), first);
    for (const Step& s : steps) {
        options.SetShowListCheckBox(s.option);
        QTest::keyClick(view->List(), s.key, s.modifiers);
        EXPECT_EQ(marks(), s.expected) << s.what;
    }
}

// The two export commands write the page on display and every page.
TEST_F(ListViewCommands, ExportCommandsWriteTheSearchResult)
{
    auto view = Shown(0x2001);
    ASSERT_GT(view->Model().rowCount(), 0);
    CListViewCommands commands(*view, *doc);
    for (int id : {1421, 1422}) {
        const QString path = QString::fromStdString(scratch("export-" + std::to_string(id) + ".txt"));
        script.SaveFile(path);
        EXPECT_TRUE(commands.Commands().Run(id)) << id;
        script.CheckDone();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << id;
        const QByteArray bytes = file.readAll();
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        EXPECT_TRUE(text.startsWith(QStringLiteral("View\n"))) << id;
        EXPECT_TRUE(text.contains(QStringLiteral("Demo CA"))) << id;
    }
}
