// The external subscriber list against the demo server, whose external
// system knows a few people per subscriber profile.
#include "ListTestKit.h"
#include "SessionFixture.h"

#include "lists/FormListExt.h"

#include "core/Registry.h"
#include "gui/Controls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace sessiontest;
using namespace lists;

namespace {

class FormListExt : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("ext", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("ext");
        ASSERT_TRUE(doc);
        listtest::ClearListSettings();
    }
    std::unique_ptr<CFormListExt> NewView()
    {
        auto view = std::make_unique<CFormListExt>(doc.get());
        view->resize(1000, 500);
        view->show();
        view->OnInitialUpdate();
        return view;
    }
    static QComboBox* Combo(QWidget* view, int id) { return gui::ctrl<QComboBox>(view, id); }
    static QStringList Texts(QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
        return texts;
    }
    static QStringList Column(QTreeWidget* list, int column)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.append(list->topLevelItem(i)->text(column));
        return texts;
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

} // namespace

TEST_F(FormListExt, SearchesTheExternalSystemThroughAProfile)
{
    auto view = NewView();
    QComboBox* profiles = Combo(view.get(), 29599);
    EXPECT_EQ(Texts(profiles), (QStringList{"Jednostka", "Pracownik"}));
    EXPECT_EQ(profiles->currentIndex(), -1);
    EXPECT_EQ(view->Profile(), nullptr);
    QPushButton* search = gui::ctrl<QPushButton>(view.get(), 11814);
    EXPECT_FALSE(search->isEnabled());

    profiles->setCurrentIndex(profiles->findText("Pracownik"));
    ASSERT_TRUE(view->Profile());
    QTreeWidget* list = view->List();
    const QStringList titles{QString::fromUtf8("Imię"), "Nazwisko", "PESEL", "E-mail"};
    ASSERT_EQ(list->columnCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->headerItem()->text(i), titles[i]);
    EXPECT_FALSE(list->header()->sectionsMovable());
    EXPECT_EQ(Texts(Combo(view.get(), 11804)), titles);

    Combo(view.get(), 11804)->setCurrentIndex(1);
    QTest::keyClicks(gui::ctrl<QLineEdit>(view.get(), 11805), "Kowal");
    EXPECT_TRUE(search->isEnabled());
    QTest::keyClick(gui::ctrl<QLineEdit>(view.get(), 11805), Qt::Key_Return);
    script.CheckDone();
    EXPECT_EQ(Column(list, 1), (QStringList{"Kowalski", "Kowalczyk"}));
    EXPECT_EQ(Column(list, 2), (QStringList{"80010112345", "88070712345"}));
    view->grab().save("/tmp/lists-ext-formlistext.png");

    // Kowalski is a subscriber of the CA too; Kowalczyk only external.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(view->SelectedItem(), 0);
    EXPECT_TRUE(view->IsLocalCopy());
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_FALSE(view->IsLocalCopy());

    // Another profile: its own columns, no rows.
    profiles->setCurrentIndex(profiles->findText("Jednostka"));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 2);
    view->SaveState();

    // A fresh view comes back to the last profile; the first keeps its key and value.
    auto again = NewView();
    EXPECT_EQ(Combo(again.get(), 29599)->currentText(), "Jednostka");
    Combo(again.get(), 29599)->setCurrentIndex(Combo(again.get(), 29599)->findText("Pracownik"));
    EXPECT_EQ(Combo(again.get(), 11804)->currentText(), "Nazwisko");
    EXPECT_EQ(gui::ctrl<QLineEdit>(again.get(), 11805)->text(), "Kowal");
    script.CheckDone();
}

TEST_F(FormListExt, AKeyInOtherLetterCaseOrNoMatch)
{
    auto view = NewView();
    QComboBox* profiles = Combo(view.get(), 29599);
    profiles->setCurrentIndex(profiles->findText("Pracownik"));
    struct Case {
        int key;
        const char* value;
        int rows;
    };
    // Imię "Ewa" finds one person; a PESEL nobody has finds none.
    for (const Case& c : {Case{0, "Ewa", 1}, Case{2, "000", 0}, Case{3, "lucja", 1}}) {
        Combo(view.get(), 11804)->setCurrentIndex(c.key);
        gui::ctrl<QLineEdit>(view.get(), 11805)->setText(QString::fromUtf8(c.value));
        view->OnSearchButton();
        EXPECT_EQ(view->List()->topLevelItemCount(), c.rows) << c.value;
    }
    script.CheckDone();
}
