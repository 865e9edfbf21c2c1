#include "gui/TreeCtrl.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TreeForm {
    TreeForm()
    {
        tree.resize(300, 300);
        a = new QTreeWidgetItem(&tree, {"Centrum"});
        b = new QTreeWidgetItem(&tree, {"Oddział"});
        child = new QTreeWidgetItem(b, {"Punkt"});
        c = new QTreeWidgetItem(&tree, {"Archiwum"});
        tree.show();
    }
    QPoint At(QTreeWidgetItem* item) { return tree.visualItemRect(item).center(); }
    void Move(QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), tree.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
    }
    NewGui_TreeCtrl tree;
    QTreeWidgetItem *a, *b, *child, *c;
};

TEST(TreeCtrl, RightClickSelectsAndReports)
{
    TreeForm f;
    QSignalSpy selected(&f.tree, &NewGui_TreeCtrl::SelectionChanged);
    QSignalSpy right(&f.tree, &NewGui_TreeCtrl::RightClicked);
    QTest::mouseClick(f.tree.viewport(), Qt::RightButton, {}, f.At(f.c));
    EXPECT_EQ(f.tree.currentItem(), f.c);
    EXPECT_TRUE(f.c->isSelected());
    ASSERT_EQ(selected.count(), 1);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right[0][1].value<QTreeWidgetItem*>(), f.c);
    EXPECT_EQ(right[0][0].toPoint(), f.At(f.c));

    QTest::mouseClick(f.tree.viewport(), Qt::RightButton, {}, QPoint(150, 290));  // empty space
    EXPECT_EQ(f.tree.currentItem(), f.c);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(f.tree.RightClickItem(), nullptr);
}

TEST(TreeCtrl, DragAndDropReportsTheItemsAndMovesNothing)
{
    TreeForm f;
    QSignalSpy begin(&f.tree, &NewGui_TreeCtrl::BeginDrag);
    QSignalSpy dropped(&f.tree, &NewGui_TreeCtrl::Dropped);
    QTest::mousePress(f.tree.viewport(), Qt::LeftButton, {}, f.At(f.a));
    f.Move(f.At(f.a) + QPoint(0, 20));
    ASSERT_EQ(begin.count(), 1);
    f.Move(f.At(f.b));
    EXPECT_EQ(f.tree.DropTarget(), f.b);
    EXPECT_TRUE(f.b->isExpanded());  // hovering a collapsed item opens it
    f.Move(f.At(f.c));
    QTest::mouseRelease(f.tree.viewport(), Qt::LeftButton, {}, f.At(f.c));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].value<QTreeWidgetItem*>(), f.a);
    EXPECT_EQ(dropped[0][1].value<QTreeWidgetItem*>(), f.c);
    EXPECT_EQ(f.tree.topLevelItem(0), f.a);

    // Released over no item: no drop.
    QTest::mousePress(f.tree.viewport(), Qt::LeftButton, {}, f.At(f.a));
    f.Move(QPoint(150, 280));
    QTest::mouseRelease(f.tree.viewport(), Qt::LeftButton, {}, QPoint(150, 280));
    EXPECT_EQ(begin.count(), 2);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_FALSE(f.tree.IsDragging());
}

TEST(TreeCtrl, AllItemsShowAnExpandButton)
{
    TreeForm f;
    f.tree.SetAllHaveChildren(true);
    auto* later = new QTreeWidgetItem(f.c, {"Nowy"});
    for (QTreeWidgetItem* item : {f.a, f.child, later})
        EXPECT_EQ(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    f.tree.SetAllHaveChildren(false);
    EXPECT_NE(f.a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

TEST(TransparentCtrl, ShowsWhatLiesBehindBetweenTheLetters)
{
    QWidget back;
    back.resize(200, 40);
    QPalette p = back.palette();
    p.setColor(QPalette::Window, QColor(0, 128, 0));
    back.setPalette(p);
    back.setAutoFillBackground(true);
    NewGui_TransparentCtrl label("Etykieta", &back);
    label.setGeometry(0, 0, 200, 40);
    const QImage shot = back.grab().toImage();
    EXPECT_EQ(shot.pixelColor(190, 5), QColor(0, 128, 0));  // beside the text
    bool letters = false;
    for (int x = 0; x < 80 && !letters; ++x)
        letters = shot.pixelColor(x, 20) != QColor(0, 128, 0);
    EXPECT_TRUE(letters);
}

}  // namespace
