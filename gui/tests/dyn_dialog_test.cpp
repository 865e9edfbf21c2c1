/*
 * Builds dialogs at run time from class names or kind numbers and checks their layout, automatic
 * identifiers, unit conversion and the exchange with bound variables. Controls are added first,
 * and DoModal then creates the widgets and runs a scripted handler that plays the user. On OK the
 * values go back into the caller's variables. Identifiers come from a counter shared by all
 * dialogs, so the tests keep the returned numbers instead of assuming them.
 */
#include "gui/Controls.h"
#include "gui/DynDialogEx.h"
#include "gui_test/Script.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kShown = kWsChild | kWsVisible | kWsTabStop;

TEST(DynDialog, KindsOfClassNames)
{
    struct Case {
        QString name;
        int kind;
    };
    // Case matters, so "BUTTON" is known and "Button" is not. Text after a known name is
    // tolerated, as "EDITx" shows, yet "ComboBoxEx32" must keep its own kind.
    const Case cases[] = {{"BUTTON", 128},        {"Button", 0},          {"SysListView32", 138},
                          {"EDITx", 129},         {"ComboBoxEx32", 146},  {"COMBOBOX", 133},
                          {"msctls_updown32", 134}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CDynDialogItemEx::KindOfClassName(c.name), c.kind) << c.name.toStdString();
    EXPECT_EQ(CDynDialogItemEx::ClassNameOfKind(142), "RICHEDIT");
    EXPECT_EQ(CDynDialogItemEx::ClassNameOfKind(147), "");
    EXPECT_EQ(CDynDialogItemEx::ClassNameOfKind(0), "");
}

TEST(DynDialog, RowsExtentAndAutomaticIdentifiers)
{
    CDynDialogEx dlg;
    // The last argument 0 asks for an automatic identifier, and a null rectangle asks for a place
    // in the next row.
    const int first = dlg.AddControlOfKind(130, "a", kShown, 0, nullptr, nullptr, 0);
    EXPECT_EQ(dlg.AddControl("EDIT", "", kShown, 0, nullptr, nullptr, 0), first + 1);
    const QRect explicitRect(200, 5, 40, 100);
    EXPECT_EQ(dlg.AddControl("STATIC", "b", kShown, 0, &explicitRect, nullptr, 77), 77);
    EXPECT_EQ(dlg.GetNextRow(), 10 + 3 * 12);  // an explicit rectangle still moves the row
    // Rows start at (10, 10) and are 12 high, so the second begins at 22. The width depends on the
    // kind: 110 for the first control, 260 for the edit.
    EXPECT_EQ(dlg.GetItems()[0]->GetRect(), QRect(10, 10, 110, 12));
    EXPECT_EQ(dlg.GetItems()[1]->GetRect(), QRect(10, 22, 260, 12));
    // The extent is the farthest edge plus a margin of 5. The edit ends at 10 + 260 = 270, which
    // gives 275, and the explicit rectangle ends at 5 + 100 = 105, which gives 110.
    EXPECT_EQ(dlg.GetDialogRect(), QRect(0, 0, 275, 110));
    EXPECT_EQ(dlg.GetTemplateItemCount(), 0);
    dlg.AddTemplateControl("BUTTON", "t", kShown, 0, nullptr, 0);
    EXPECT_EQ(dlg.GetTemplateItemCount(), 1);

    CDynDialogEx next;
    // The first dialog used first, first + 1 and, for the template control, first + 2; the
    // explicit 77 took nothing from the counter. An unknown kind is still added, with an empty
    // class name.
    EXPECT_EQ(next.AddControlOfKind(999, "", 0, 0, nullptr, nullptr, 0), first + 3);  // never reset
    EXPECT_EQ(next.GetItems()[0]->GetClassName(), "");
}

TEST(DynDialog, EmptyDialogGetsTheTwoButtons)
{
    gui_test::Script script;
    CDynDialogEx dlg;
    QFont font("DejaVu Sans", 10);
    dlg.SetDialogFont(font);
    script.Dialog({}, [&](QDialog& d) {
        EXPECT_EQ(dlg.GetDialogRect(), QRect(0, 0, 120, 35));
        const QRect pixels = MapDialogRect(QRect(0, 0, 120, 35), font);
        EXPECT_EQ(d.size(), pixels.size());
        auto* ok = gui::ctrl<QPushButton>(&d, IDOK);
        auto* cancel = gui::ctrl<QPushButton>(&d, IDCANCEL);
        EXPECT_NE(ok, nullptr);
        EXPECT_NE(cancel, nullptr);
        // The checks above do not stop the handler, and ASSERT cannot be used in a lambda that
        // returns a value, so null must be caught here.
        if (ok && cancel) {
            EXPECT_EQ(ok->geometry(), MapDialogRect(QRect(10, 16, 50, 14), font));
            EXPECT_EQ(cancel->text(), "Annuleren");
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        return QDialog::Accepted;  // the click decides
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetFontPointSize(), 10);
}

// Four horizontal dialog units are one average character, eight vertical ones the font's height.
TEST(DynDialog, DialogUnitsFollowTheFont)
{
    for (int points : {8, 10, 16}) {
        QFont font("DejaVu Sans", points);
        const QFontMetrics fm(font);
        const int average = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
        const QSize base = DialogBaseUnits(font);
        // The average is rounded in both calculations, so they may differ by one pixel.
        EXPECT_NEAR(base.width(), average, 1) << points;
        EXPECT_EQ(base.height(), fm.height());
        // 100 horizontal units are 25 characters and 24 vertical units are 3 font heights.
        EXPECT_EQ(MapDialogRect(QRect(0, 0, 4 * 25, 8 * 3), font).size(), QSize(25 * base.width(), 3 * base.height()));
    }
    EXPECT_GT(DialogBaseUnits(QFont("DejaVu Sans", 16)).width(), DialogBaseUnits(QFont("DejaVu Sans", 8)).width());
}

TEST(DynDialog, VariablesFilledAndReadBackOnOk)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        gui_test::Script script;
        QString text = "stary";
        int check = 5;  // not 0, 1 or 2: shown as 0
        int radio = 1;
        CDynDialogEx dlg;
        const int editId = dlg.AddControl("EDIT", "", kShown, 0, nullptr, &text, 0);
        const int checkId = dlg.AddControlOfKind(128, "znacznik", kShown | 0x3, 0, nullptr, &check, 0);
        // The variable bound to the first button of the group holds the index of the chosen one. 1
        // therefore checks r1 and leaves r0 clear, and choosing r2 gives 2 on OK.
        const int radioId = dlg.AddControlOfKind(128, "r0", kShown | 0x9 | kWsGroup, 0, nullptr, &radio, 0);
        const int radio1 = dlg.AddControlOfKind(128, "r1", kShown | 0x9, 0, nullptr, nullptr, 0);
        const int radio2 = dlg.AddControlOfKind(128, "r2", kShown | 0x9, 0, nullptr, nullptr, 0);
        script.Dialog({}, [&](QDialog& d) {
            auto* edit = gui::ctrl<QLineEdit>(&d, editId);
            auto* box = gui::ctrl<QCheckBox>(&d, checkId);
            EXPECT_EQ(edit->text(), "stary");
            EXPECT_EQ(box->checkState(), Qt::Unchecked);
            EXPECT_TRUE(gui::ctrl<QRadioButton>(&d, radio1)->isChecked());
            EXPECT_FALSE(gui::ctrl<QRadioButton>(&d, radioId)->isChecked());
            edit->setText(QString::fromUtf16(u"nowy tekst ż"));
            box->setChecked(true);
            gui::ctrl<QRadioButton>(&d, radio2)->setChecked(true);
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, ok ? IDOK : IDCANCEL), Qt::LeftButton);
            return QDialog::Rejected;
        });
        EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
        EXPECT_EQ(text, ok ? QString::fromUtf16(u"nowy tekst ż") : QString("stary"));
        // Cancel does not bring the 5 back: the invalid value is already replaced by 0 when the
        // dialog is filled.
        EXPECT_EQ(check, ok ? 1 : 0);
        EXPECT_EQ(radio, ok ? 2 : 1);
    }
}

TEST(DynDialog, TheCallersControlIsTheLiveControlAndOutlivesTheDialog)
{
    // Lives outside the inner block, so the checks after it show what remains once the dialog is
    // gone.
    QListWidget list;
    list.addItem("pozycja");
    {
        gui_test::Script script;
        CDynDialogEx dlg;
        const int id = dlg.AddControlOfKind(131, "", kShown, 0, nullptr, &list, 0);
        script.Dialog({}, [&](QDialog& d) {
            EXPECT_EQ(gui::ctrl<QListWidget>(&d, id), &list);
            // For the time of the dialog the list is its child. It must be released before the
            // dialog is destroyed, because Qt deletes children and this one is on the stack.
            EXPECT_EQ(list.parentWidget(), &d);
            return QDialog::Rejected;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(list.parentWidget(), nullptr);
    EXPECT_EQ(list.count(), 1);
}

TEST(DynDialog, AnUnknownClassIsReportedAndTheDialogGoesOn)
{
    gui_test::Script script;
    CDynDialogEx dlg;
    dlg.SetAutoButtons(false);
    // Written in mixed case, this class name is not recognised, so no control can be created for
    // it.
    dlg.AddControl("Button", "x", kShown, 0, nullptr, nullptr, 0);
    const int edit = dlg.AddControl("EDIT", "e", kShown, 0, nullptr, nullptr, 0);
    // Scripted before the dialog, because the report comes while the controls are being created.
    script.MessageBox(IDOK, "Failed SetWindowPos for control Button.");
    script.Dialog({}, [&](QDialog& d) {
        EXPECT_NE(gui::ctrl<QLineEdit>(&d, edit), nullptr);
        return QDialog::Rejected;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
