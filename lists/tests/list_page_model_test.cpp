/*
 * Writes page texts by hand, feeds them to a CListPageModel and reads back cells, row ids, status
 * codes and paint roles. A page is a run of records joined by R, and a record is a run of fields
 * joined by F: the row's id, its status code, then the texts of the shown columns other than 0.
 * The tests call SetColumns first, then FillRows with the text, the number of rows to read and the
 * shown columns. RebuildRowStyles comes after the fill, because a row's style goes by its status.
 */
#include "lists/ListPageModel.h"

#include "core/Registry.h"

#include <QAbstractItemModelTester>
#include <QBrush>

#include <gtest/gtest.h>

using namespace lists;

namespace {

const QString F(1, kFieldSeparator);
const QString R(1, kRecordSeparator);

QString RecordText(std::initializer_list<const char*> fields)
{
    QStringList parts;
    for (const char* f : fields)
        parts << QString::fromUtf8(f);
    return parts.join(F);
}

QString Page(std::initializer_list<QString> records)
{
    return QStringList(records).join(R);
}

// An invalid variant also turns into an empty string, so an expected "" does not tell an empty
// text from no data.
QString Cell(const CListPageModel& m, int row, int column)
{
    return m.data(m.index(row, column), Qt::DisplayRole).toString();
}

} // namespace

TEST(ListPageModel, HeaderSplitSkipsEmptyNames)
{
    EXPECT_EQ(SplitHeader(QStringLiteral("ID\x1F\x1FNazwa\x1FStatus\x1F")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("Nazwa"), QStringLiteral("Status")}));
    EXPECT_TRUE(SplitHeader(u"").isEmpty());
    const int columns[] = {0, 3, 1};
    // The literal is cut after each \x1F because a hex escape takes in all the hex digits that
    // follow: "\x1F3" would be one character, not a separator and a 3.
    EXPECT_EQ(JoinColumns(columns), QStringLiteral("0\x1F" "3\x1F" "1"));
    EXPECT_EQ(JoinColumns({}), QString());
}

// The two layouts of the page text: column 0 shown (and sent first), whose
// text is field 0; or hidden, with the columns from field 2 on.
TEST(ListPageModel, CellsComeFromTheFieldsOfTheirColumns)
{
    struct Case {
        std::vector<int> shown;
        QString text;
        std::vector<QStringList> cells; // per row, columns 0..3
    };
    // The shown list gives the order of the fields. With {0, 2, 1} field 2, "b17", lands in column
    // 2 and field 3, "a17", in column 1; with {3, 1} field 2 goes to column 3. Columns left out
    // read as empty, and with nothing shown a record is just an id and a status.
    const Case cases[] = {
        {{0, 2, 1},
         Page({RecordText({"17", "35", "b17", "a17"}), RecordText({"18", "36", "b18", "a18"})}),
         {{"17", "a17", "b17", ""}, {"18", "a18", "b18", ""}}},
        {{3, 1},
         Page({RecordText({"17", "35", "d17", "a17"})}),
         {{"", "a17", "", "d17"}}},
        {{}, Page({RecordText({"5", "1"})}), {{"", "", "", ""}}},
    };
    for (const Case& c : cases) {
        CListPageModel m;
        m.SetColumns({"ID", "A", "B", "D"});
        ASSERT_EQ(m.FillRows(c.text, static_cast<int>(c.cells.size()), c.shown), CListPageModel::FillResult::Filled);
        ASSERT_EQ(m.rowCount(), static_cast<int>(c.cells.size()));
        for (int row = 0; row < m.rowCount(); ++row) {
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(Cell(m, row, col), c.cells[row][col]) << row << "," << col;
            EXPECT_EQ(m.RowId(row), c.cells[row][0].isEmpty() ? m.RowId(row) : c.cells[row][0].toInt());
        }
        // The id comes from field 0 even when column 0 is hidden: the {3, 1} page gives 17 while
        // its cell 0 is empty.
        EXPECT_EQ(m.RowId(0), c.text.section(F, 0, 0).toInt());
    }
}

// A record with the wrong number of fields stops the page there; a page
// with fewer records than reported keeps what it read.
TEST(ListPageModel, BadRecordsStopThePage)
{
    // Column 0 takes its text from the id field, so these two columns need exactly three fields:
    // id, status and the text of column 1.
    const std::vector<int> shown{0, 1};
    struct Case {
        QString text;
        int rows;
        CListPageModel::FillResult result;
        int kept;
    };
    // Four fields or two instead of three are a ParseError, and the good third record of the first
    // case is not read. Asking for 5 rows of a 2-record text is a ReadError that keeps both.
    // Asking for fewer rows than were sent just leaves the rest out, and an empty text counts as a
    // filled page of no rows, even with 4 reported.
    const Case cases[] = {
        {Page({RecordText({"1", "2", "a"}), RecordText({"2", "2", "b", "extra"}), RecordText({"3", "2", "c"})}), 3,
         CListPageModel::FillResult::ParseError, 1},
        {Page({RecordText({"1", "2", "a"}), RecordText({"2", "2"})}), 2, CListPageModel::FillResult::ParseError, 1},
        {Page({RecordText({"1", "2", "a"}), RecordText({"2", "2", "b"})}), 5, CListPageModel::FillResult::ReadError, 2},
        {Page({RecordText({"1", "2", "a"}), RecordText({"2", "2", "b"})}), 1, CListPageModel::FillResult::Filled, 1},
        {QString(), 4, CListPageModel::FillResult::Filled, 0},
        {Page({RecordText({"1", "2", "a"})}), 0, CListPageModel::FillResult::Filled, 0},
    };
    for (const Case& c : cases) {
        CListPageModel m;
        m.SetColumns({"ID", "A"});
        EXPECT_EQ(m.FillRows(c.text, c.rows, shown), c.result) << c.text.toStdString();
        EXPECT_EQ(m.rowCount(), c.kept) << c.text.toStdString();
        for (int row = 0; row < m.rowCount(); ++row)
            EXPECT_EQ(m.RowId(row), row + 1);
    }
}

TEST(ListPageModel, StatusCodesStopAtRow2000)
{
    QStringList records;
    // Rows whose index divides by 3 get status 36, the others 35, so row 0 has 36 and row 1999
    // (remainder 1) has 35.
    for (int i = 0; i < 2001; ++i)
        records << QStringLiteral("%1\x1F%2\x1Fx").arg(i + 1).arg(i % 3 ? 35 : 36);
    CListPageModel m;
    m.SetColumns({"ID", "X"});
    ASSERT_EQ(m.FillRows(records.join(R), 2001, std::vector<int>{0, 1}), CListPageModel::FillResult::Filled);
    EXPECT_EQ(m.rowCount(), 2001);
    EXPECT_EQ(m.StatusOf(0), 36);
    EXPECT_EQ(m.StatusOf(1999), 35);
    // This row was sent with status 35, but past the first 2000 rows the answer is -1, the same as
    // for a negative row. Only the status is lost; the id is still there.
    EXPECT_EQ(m.StatusOf(2000), -1);
    EXPECT_EQ(m.RowId(2000), 2001);
    EXPECT_EQ(m.StatusOf(-1), -1);
}

// Each model styles its own rows, so two lists on different pages do not
// paint each other's statuses; the options switch the styles and the row
// colours on and off.
TEST(ListPageModel, RowStylesBelongToTheirModel)
{
    CStatusLineList lines;
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
    // The first two numbers come back as bold and italic, the third as the text colour in RRGGBB
    // order: status 35 is bold, upright and QColor(255, 0, 0). Both values must be written before
    // Reload, so that the list finds them.
    reg.WriteString(u"Statuses", u"Status_35", QStringLiteral("1,0,0xFF0000"));
    reg.WriteString(u"Statuses", u"Status_36", QStringLiteral("1,1,0x00FF00"));
    const uint32_t ids[] = {35, 36};
    lines.Reload(true, ids);
    ASSERT_TRUE(lines.FindStatusLine(35));
    ASSERT_TRUE(lines.FindStatusLine(36));

    const int styled[] = {35, 36};
    CListPageModel first, second;
    for (CListPageModel* m : {&first, &second})
        m->SetColumns({"ID", "X"});
    // Status 9 of the second row is not among the styled ids, so that row gets a null style and no
    // foreground.
    first.FillRows(Page({RecordText({"1", "35", "a"}), RecordText({"2", "9", "b"})}), 2, std::vector<int>{0, 1});
    second.FillRows(Page({RecordText({"1", "36", "a"})}), 1, std::vector<int>{0, 1});
    first.RebuildRowStyles(lines, styled);
    second.RebuildRowStyles(lines, styled);
    ASSERT_NE(first.RowStyle(0), nullptr);
    EXPECT_EQ(first.RowStyle(0)->GetStatusId(), 35);
    EXPECT_EQ(first.RowStyle(1), nullptr);
    EXPECT_EQ(second.RowStyle(0)->GetStatusId(), 36);

    const QModelIndex cell = first.index(0, 1);
    // The styles are already built here; the default paint options keep them out of data().
    EXPECT_FALSE(first.data(cell, Qt::ForegroundRole).isValid()); // statuses off
    EXPECT_FALSE(first.data(cell, Qt::BackgroundRole).isValid());
    // Odd and even count rows from 1: index 0 takes rowColorOdd and index 1 takes rowColorEven.
    first.SetPaintOptions({.rowColor = true, .rowColorEven = 0x0000FF, .rowColorOdd = 0xFF0000, .enableStatuses = true});
    EXPECT_EQ(first.data(cell, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_TRUE(first.data(cell, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(first.data(cell, Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(first.data(cell, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(first.data(first.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_FALSE(first.data(first.index(1, 1), Qt::ForegroundRole).isValid());
    second.SetPaintOptions({.enableStatuses = true});
    const QFont font = second.data(second.index(0, 0), Qt::FontRole).value<QFont>();
    EXPECT_TRUE(font.bold() && font.italic());
    EXPECT_EQ(first.RowStyle(0)->GetStatusId(), 35);
}

TEST(ListPageModel, PassesTheModelTester)
{
    CListPageModel m;
    // Attached while the model is still empty, the tester watches each later change, and Fatal
    // ends the run at the first broken rule.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.SetColumns({"ID", "A", "B"});
    m.FillRows(Page({RecordText({"1", "35", "a", "b"}), RecordText({"2", "35", "c", "d"})}), 2, std::vector<int>{0, 1, 2});
    m.SetPaintOptions({.rowColor = true, .enableStatuses = true});
    // Three shown columns need four fields and the second record has three, so this fill stops
    // early and the page shrinks from two rows to one.
    m.FillRows(Page({RecordText({"1", "35", "a", "b"}), RecordText({"2", "35", "c"})}), 2, std::vector<int>{0, 1, 2});
    m.ClearRows();
    m.SetColumns({"ID"});
    // A page with no shown columns still makes its row, with an empty cell although the id is 4.
    m.FillRows(Page({RecordText({"4", "1"})}), 1, std::vector<int>{});
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(Cell(m, 0, 0), QString());
}
