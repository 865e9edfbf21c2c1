// The ribbon's item "Menu kontekstowe prawego widoku": the active form lends
// it its context menu, a form without one gives the plain item back.
#include "ShellSession.h"

#include "gui/Commands.h"
#include "shell/FormOper.h"
#include "shell/MainFrame.h"
#include "shell/RibbonBar.h"
#include "gui_test/Shots.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace shell;

namespace {

// A form whose context menu cannot be made.
class CFormBrokenMenu : public CRovFormRight {
public:
    TARNEL_VERSION(CFormBrokenMenu, 1, 0)
    explicit CFormBrokenMenu(CRovDoc* doc) : m_doc(doc) { SetContextMenu(999); }
    ViewClass GetViewClass() const override { return ViewClass::FormOperInformation; }

protected:
    bool HasDocument() const override { return m_doc != nullptr; }
    void FillForm() override {}

private:
    CRovDoc* m_doc;
};

QList<int> Commands(const QMenu* menu)
{
    QList<int> ids;
    for (const QAction* a : menu->actions())
        ids << a->data().toInt();
    return ids;
}

}  // namespace

class RightViewMenu : public shelltest::AccountTest {};

TEST_F(RightViewMenu, TheActiveFormLendsItsContextMenuToTheRibbonItem)
{
    auto doc = OpenAs("operator");
    ASSERT_TRUE(doc);
    gui::CommandRouter router;
    CMainFrame main(router, {});
    auto* batch = new CFormOperBatch(doc.get());
    auto* info = new CFormOperInformation(doc.get());
    auto* broken = new CFormBrokenMenu(doc.get());
    for (CRovFormRight* form : std::initializer_list<CRovFormRight*>{batch, info, broken}) {
        main.Sessions().addTab(form, form->metaObject()->className());
        form->OnInitialUpdate();
    }
    main.resize(1000, 600);
    main.show();
    QAction* item = router.Action(ID_VIEW_RIGHT_MENU);
    QToolButton* button = main.Ribbon().FindButton(ID_VIEW_RIGHT_MENU);
    ASSERT_TRUE(button);
    const QString plain = QString::fromUtf8("Menu kontekstowe prawego widoku");
    auto activate = [&](CRovFormRight* form) {
        router.SetLink(gui::CommandRouter::ActiveView, form ? form->CommandTarget() : nullptr);
        router.UpdateAll();
    };
    // What a click on the ribbon item opens.
    auto clickOpens = [&] {
        QWidget* opened = nullptr;
        QTimer::singleShot(0, [&] {
            opened = QApplication::activePopupWidget();
            if (opened)
                opened->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return opened;
    };

    // No view: the plain item, which has no command.
    activate(nullptr);
    EXPECT_EQ(item->menu(), nullptr);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(button->text(), plain);

    activate(batch);
    ASSERT_NE(item->menu(), nullptr);
    EXPECT_EQ(item->menu(), batch->ContextMenu());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(Commands(item->menu()), (QList<int>{10021, 10022, 10028, 10024, 10025, 10023, 10026}));
    gui_test::SaveShot(main.grab(), "shell-p-right-menu");
    EXPECT_EQ(clickOpens(), batch->ContextMenu());

    // A form whose menu cannot be made leaves the item as it is.
    activate(broken);
    EXPECT_EQ(item->menu(), batch->ContextMenu());
    EXPECT_TRUE(item->isEnabled());

    // A form without a context menu: the plain item again.
    activate(info);
    EXPECT_EQ(item->menu(), nullptr);
    EXPECT_EQ(item->text(), plain);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(clickOpens(), nullptr);

    // A form that goes away takes its menu with it.
    activate(batch);
    delete batch;
    EXPECT_EQ(item->menu(), nullptr);
    activate(nullptr);
    EXPECT_FALSE(item->isEnabled());
}
