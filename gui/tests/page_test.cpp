#include "gui/TreePropSheet.h"
#include "gui_test/Script.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A page with one edit that must not be empty when it is left going forward.
class CPageName : public CRovPropertyPage {
public:
    TARNEL_VERSION(CPageName, 1, 0)
    explicit CPageName(const QString& title, bool checkAlways = false) : CRovPropertyPage(nullptr, nullptr, title)
    {
        new QVBoxLayout(this);
        m_edit = new QLineEdit(this);
        layout()->addWidget(m_edit);
        SetGoingForward(checkAlways);
    }
    QLineEdit* m_edit;
    QString m_saved;
    int m_fills = 0;

protected:
    void FillPage() override { ++m_fills; }
    bool SaveData() override
    {
        if (m_edit->text().isEmpty())
            return false;
        m_saved = m_edit->text();
        return true;
    }
};

TEST(WizardTest, RefusesNextOnAnInvalidPageAndLeavesByBackWithoutSaving)
{
    gui_test::Script script;
    CRovPropertySheet wizard("Kreator", nullptr, CRovPropertySheet::Mode::Wizard);
    auto* first = new CPageName("Pierwsza");
    auto* second = new CPageName("Druga");
    auto* third = new CPageName("Trzecia");
    for (auto* p : {first, second, third})
        wizard.AddPage(p);
    wizard.show();
    first->m_edit->setText("x");
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    EXPECT_FALSE(wizard.Next());  // the second page is empty
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    second->m_edit->setText("draft");
    EXPECT_TRUE(wizard.Back());
    EXPECT_EQ(wizard.GetActiveIndex(), 0);
    EXPECT_EQ(second->m_saved, "");  // Back takes nothing over
    EXPECT_EQ(third->m_fills, 0);    // never shown, never filled
    EXPECT_EQ(first->m_fills, 1);
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(first->m_fills, 1);  // filled once only
}

TEST(SheetTest, APageThatChecksEveryChangeVetoesLeaving)
{
    gui_test::Script script;
    CRovPropertySheet sheet("Właściwości");
    auto* strict = new CPageName("Ogólne", true);
    auto* other = new CPageName("Inne");
    sheet.AddPage(strict);
    sheet.AddPage(other);
    sheet.show();
    auto* tabs = sheet.findChild<QTabBar*>();
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    strict->m_edit->setText("ok");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(strict->m_saved, "ok");
    tabs->setCurrentIndex(0);  // the other page checks only going forward
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
}

TEST(TreeSheetTest, TakesPathComponentsWithTheirEscapes)
{
    struct Case {
        QString path, first, rest;
    };
    const Case cases[] = {
        {"A::B::C", "A", "B::C"},
        {"A\\::B::C", "A::B", "C"},
        {"A\\::B", "A\\::B", ""},  // a last component keeps its backslashes
        {"A\\\\::B", "A\\", "B"},
        {"A\\\\\\::B::C", "A\\::B", "C"},
        {"Wydruki::Dokumenty", "Wydruki", "Dokumenty"},
        {"::A", "::A", ""},  // no separator at the very start
        {"", "", ""},
    };
    for (const Case& c : cases) {
        QString path = c.path;
        EXPECT_EQ(NewGui_TreePropSheet::TakeFirstPathPart(path), c.first) << c.path.toStdString();
        EXPECT_EQ(path, c.rest) << c.path.toStdString();
    }
}

// The tree as text: a node's text, '#' and its page index when it has a
// page, its children in parentheses.
QString Shape(QTreeWidgetItem* parent)
{
    QStringList parts;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* item = parent->child(i);
        QString text = item->text(0);
        int page = item->data(0, Qt::UserRole).toInt();
        if (page >= 0)
            text += QString("#%1").arg(page);
        if (item->childCount())
            text += "(" + Shape(item) + ")";
        parts << text;
    }
    return parts.join(',');
}

TEST(TreeSheetTest, BuildsTheTreeOfThePagePaths)
{
    const std::pair<QStringList, QString> cases[] = {
        {{"A", "A::B", "A::C"}, "A#0(B#1,C#2)"},
        {{"A::B", "A::C", "A"}, "A#2(B#0,C#1)"},
        {{"A::B", "A::C"}, "A(B#0,C#1)"},
        {{"A\\::B::C"}, "A::B(C#0)"},
        {{"A\\::B"}, "A\\::B#0"},
        {{"A\\\\::B"}, "A\\(B#0)"},
        {{"X::Y", "X::Y"}, "X(Y#1)"},  // the later page takes the shared node
        {{"a::x", "A::y"}, "a(x#0),A(y#1)"},
        {{"Aplikacja::Główne okno", "Wydruki::Dokumenty", "Wydruki::Karty"},
         "Aplikacja(Główne okno#0),Wydruki(Dokumenty#1,Karty#2)"},
    };
    for (const auto& [titles, shape] : cases) {
        NewGui_TreePropSheet sheet("Opcje");
        for (const QString& t : titles)
            sheet.AddPage(new CPageName(t));
        EXPECT_EQ(Shape(sheet.GetTree()->invisibleRootItem()), shape) << titles.join('|').toStdString();
    }
}

TEST(TreeSheetTest, CtrlTabWalksTheTreeInPreOrderAndWraps)
{
    gui_test::Script script;
    NewGui_TreePropSheet sheet("Opcje");
    for (const char* t : {"A", "A::B", "A::B::C", "D"})
        sheet.AddPage(new CPageName(t));
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QTreeWidget* tree = sheet.GetTree();
    QStringList seen;
    seen << tree->currentItem()->text(0);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&sheet, Qt::Key_Tab, Qt::ControlModifier);
        seen << tree->currentItem()->text(0);
    }
    EXPECT_EQ(seen.join(' ').toStdString(), "A B C D A");
    sheet.GoToPreviousPage();  // from the first root item to the deepest last item
    EXPECT_EQ(tree->currentItem()->text(0), "D");
    sheet.GoToPreviousPage();
    EXPECT_EQ(tree->currentItem()->text(0), "C");
    EXPECT_EQ(sheet.GetCaption(), "C");
}

TEST(TreeSheetTest, ARefusingPageKeepsTheSelectionAndAnInnerNodeShowsItsCaption)
{
    gui_test::Script script;
    NewGui_TreePropSheet sheet("Opcje");
    auto* strict = new CPageName("Karty::Drukarka", true);
    sheet.AddPage(strict);
    sheet.AddPage(new CPageName("Wydruki"));
    sheet.SetShowPageCaption(true);
    sheet.show();
    QTreeWidget* tree = sheet.GetTree();
    tree->setCurrentItem(sheet.FindPageItem(0));
    ASSERT_EQ(sheet.GetActiveIndex(), 0);
    tree->setCurrentItem(sheet.FindPageItem(1));
    EXPECT_EQ(tree->currentItem(), sheet.FindPageItem(0));
    strict->m_edit->setText("Evolis");
    tree->setCurrentItem(tree->topLevelItem(0));  // the inner node "Karty"
    EXPECT_FALSE(strict->isVisible());
    EXPECT_EQ(sheet.GetCaption(), "Karty");
}

}  // namespace
