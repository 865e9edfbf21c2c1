// The page delegate against Qt's offscreen platform: what it keeps between
// frames never shows a page or a width that is gone, and the check boxes of
// the rows answer the mouse and the space bar.
#include "lists/ListPageModel.h"
#include "lists/ListPageView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <numeric>

using namespace lists;

namespace {

constexpr int kColumns = 4;

QString PageText(int rows, const char* word)
{
    QStringList records;
    for (int r = 0; r < rows; ++r) {
        QStringList fields{QString::number(100 + r), QStringLiteral("35")};
        for (int c = 1; c < kColumns; ++c)
            fields << QStringLiteral("%1 %2/%3 zażółć gęślą jaźń").arg(QLatin1String(word)).arg(r).arg(c);
        // Some cells need the shaper: a combining accent, Hebrew.
        fields[2] += r % 3 ? QStringLiteral(" e\u0301") : QStringLiteral(" \u05E9\u05DC\u05D5\u05DD");
        records << fields.join(kFieldSeparator);
    }
    return records.join(kRecordSeparator);
}

struct PageView {
    PageView()
    {
        model.SetColumns({QStringLiteral("ID"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        delegate = SetUpPageView(view, model);
        view.setFocusPolicy(Qt::NoFocus); // no focus frame in the pictures
        view.resize(500, 300);
        view.show();
    }
    void Fill(const QString& text, int rows)
    {
        std::vector<int> shown(kColumns);
        std::iota(shown.begin(), shown.end(), 0);
        ASSERT_EQ(model.FillRows(text, rows, shown), CListPageModel::FillResult::Filled);
    }
    QImage Picture() { return view.grab().toImage(); }

    CListPageModel model;
    QTreeView view;
    CListPageDelegate* delegate = nullptr;
};

} // namespace

// A frame drawn from kept layouts looks like one drawn afresh, after a new
// page, a narrower or wider column, and row colours turned on.
TEST(ListPageView, KeptLayoutsNeverShowWhatIsGone)
{
    PageView v;
    v.Fill(PageText(30, "stary"), 30);
    const QImage oldPage = v.Picture();
    ASSERT_GT(v.delegate->KeptCells(), 0);

    v.Fill(PageText(30, "nowy"), 30);
    const QImage newPage = v.Picture();
    EXPECT_NE(newPage, oldPage);
    v.delegate->Forget();
    EXPECT_EQ(newPage, v.Picture());

    for (int width : {30, 260}) {
        v.Picture();
        v.view.header()->resizeSection(2, width);
        const QImage resized = v.Picture();
        v.delegate->Forget();
        EXPECT_EQ(resized, v.Picture()) << width;
    }

    v.Picture();
    RowPaintOptions paint;
    paint.rowColor = true;
    paint.rowColorOdd = 0x00C0FFC0;
    v.model.SetPaintOptions(paint);
    const QImage coloured = v.Picture();
    v.delegate->Forget();
    EXPECT_EQ(coloured, v.Picture());
}

// Scrolling through a long page keeps the kept layouts within bounds.
TEST(ListPageView, ScrollingKeepsAFewScreensOfCells)
{
    PageView v;
    v.Fill(PageText(2000, "w"), 2000);
    QScrollBar* bar = v.view.verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        v.Picture();
    }
    EXPECT_GT(v.delegate->KeptCells(), 0);
    EXPECT_LE(v.delegate->KeptCells(), 6000);
}

// Check boxes: a click on a row's box turns it over without selecting the
// row, Space turns over the current row's box, a new page starts with none
// and the model stays sound with them.
TEST(ListPageView, CheckBoxesAnswerTheMouseAndTheSpaceBar)
{
    PageView v;
    v.Fill(PageText(5, "w"), 5);
    QAbstractItemModelTester tester(&v.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(v.model.flags(v.model.index(1, 0)).testFlag(Qt::ItemIsUserCheckable));
    v.model.SetCheckBoxes(true);
    EXPECT_TRUE(v.model.flags(v.model.index(1, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(v.model.flags(v.model.index(1, 1)).testFlag(Qt::ItemIsUserCheckable));

    QStyleOptionViewItem option;
    option.initFrom(&v.view);
    option.rect = v.view.visualRect(v.model.index(1, 0));
    const QRect box = v.delegate->CheckRect(option, v.model.index(1, 0));
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(v.model.IsChecked(1));
    EXPECT_EQ(v.model.data(v.model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(v.view.selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(v.model.AnyChecked());

    // A click beside the box selects the row and leaves the box.
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, v.view.visualRect(v.model.index(3, 2)).center());
    EXPECT_FALSE(v.model.IsChecked(3));
    EXPECT_TRUE(v.view.selectionModel()->isRowSelected(3, {}));

    v.view.setFocusPolicy(Qt::StrongFocus);
    v.view.setFocus();
    QTest::keyClick(&v.view, Qt::Key_Space);
    EXPECT_TRUE(v.model.IsChecked(3));
    QTest::keyClick(&v.view, Qt::Key_Space);
    EXPECT_FALSE(v.model.IsChecked(3));

    v.model.SetCheckBoxes(false);
    EXPECT_FALSE(v.model.setData(v.model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(v.model.IsChecked(2));
    v.model.SetCheckBoxes(true);
    v.Fill(PageText(5, "x"), 5);
    EXPECT_FALSE(v.model.AnyChecked());
}
