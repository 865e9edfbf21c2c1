// A row whose object took a new status shows it at once: its status field,
// its status cell and its style, the other rows untouched.
#include "lists/ListPageModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using namespace lists;

TEST(RowStatus, TheRowTakesTheNewStatusAndItsText)
{
    CListPageModel model;
    model.SetColumns({"ID", "Nazwa", "Status"});
    const std::vector<int> shown{0, 1, 2};
    // Records: id, status code, then the shown columns after the id.
    const QString text = QStringLiteral("7\x1F" "221\x1F" "Jan\x1F" "Nowy\x1E" "8\x1F" "222\x1F" "Anna\x1F" "Zaakceptowany");
    ASSERT_EQ(model.FillRows(text, 2, shown), CListPageModel::FillResult::Filled);
    ASSERT_EQ(model.CellText(0, 2), u"Nowy");
    QSignalSpy changed(&model, &CListPageModel::dataChanged);

    model.SetRowStatus(0, 2, 222, QStringLiteral("Zaakceptowany"));
    EXPECT_EQ(model.StatusOf(0), 222);
    EXPECT_EQ(model.Field(0, 1), u"222");
    EXPECT_EQ(model.CellText(0, 2), u"Zaakceptowany");
    EXPECT_EQ(model.CellText(0, 1), u"Jan");
    EXPECT_EQ(model.RowId(0), 7);
    EXPECT_EQ(model.CellText(1, 2), u"Zaakceptowany");
    EXPECT_EQ(model.StatusOf(1), 222);
    EXPECT_EQ(changed.count(), 1);

    // No status column, or no such row: only what exists changes.
    model.SetRowStatus(1, -1, 203, QStringLiteral("W produkcji"));
    EXPECT_EQ(model.StatusOf(1), 203);
    EXPECT_EQ(model.CellText(1, 2), u"Zaakceptowany");
    model.SetRowStatus(5, 2, 203, QStringLiteral("W produkcji"));
    EXPECT_EQ(model.rowCount(), 2);
}
