// The card face viewer and a policy's layout list: a policy's layouts
// rendered on the spot, one row per layout with its sides, the viewer
// opened for the selected one, and nothing shown for what the server or
// the cache does not have.
#include "AdminSession.h"

#include "policies/DlgTokenLayout.h"
#include "policies/TokenPolicyDialogs.h"

#include "gui/ControlHelpers.h"
#include "gui/PictureCtrl.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Shots.h"
#include "session/ObjectCaches.h"
#include "session/TokenPolicy.h"
#include "tarnel_paths.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QPushButton>

#include <filesystem>

using namespace Qt::Literals::StringLiterals;
using policies::CDlgTokenLayout;
using policies::CDlgTokenPolicyShowLayouts;

namespace {

// The picture ids come in pairs, front first and back second: 29315 and 29316 in the viewer, 23524
// and 23525 in the layout list.
bool Shown(QWidget* d, int id)
{
    return gui::ctrl<NewGui_PictureCtrl>(d, id)->HasPicture();
}

// The renderer's own sample layout.
QByteArray SampleLayout()
{
    QFile sample(QString::fromStdString((std::filesystem::path(TARNEL_DEMO_DATA_FILE).parent_path() /
                                         "../../../../card_layout/tests/data/golden_landscape.xml")
                                            .string()));
    // A file that cannot be opened gives an empty array. The tests assert on that before adding a
    // layout, because AddLayout would take an empty array as a side the layout does not have.
    return sample.open(QIODevice::ReadOnly) ? sample.readAll() : QByteArray();
}

// Layouts go in straight through the brix call, past the object caches. The tests therefore fetch
// policy 1 through ObjectCaches after adding them, and only then open a dialog, which is given
// just an id.
class TokenLayout : public policies_test::AdminSessionTest {
protected:
    // A layout of policy 1 for the printer type; its id, 0 when not added.
    int AddLayout(int printer, const QByteArray& front, const QByteArray& back)
    {
        const BrixHandles h = doc->GetHandles();
        int id = 0;
        // An empty side is sent as a null pointer with length 0, which is how a layout with only a
        // front or only a back is made. A non-zero result means failure and becomes id 0, so
        // callers must check for 0 before using the id.
        if (brix_AddTokenPolicyLayout(h.connection, h.userContext, h.sessionContext, 1, printer,
                                      front.isEmpty() ? nullptr : front.constData(), int(front.size()),
                                      back.isEmpty() ? nullptr : back.constData(), int(back.size()), &id) != 0)
            return 0;
        return id;
    }
    gui_test::Script script;
};

// Finds a row by the id shown as text in column 0, since the position of a layout in the list is
// not known beforehand. Returns -1 when no row has it, so callers check the result before indexing
// the model.
int RowOf(CSortedListCtrl* list, int id)
{
    for (int row = 0; row < list->Model()->rowCount(); ++row)
        if (list->Model()->GetItemText(row, 0) == QString::number(id))
            return row;
    return -1;
}

} // namespace

TEST_F(TokenLayout, ThePolicysLayoutIsRenderedAndAnUnknownOneShowsNothing)
{
    const QByteArray front = SampleLayout();
    ASSERT_FALSE(front.isEmpty());
    const int shownId = AddLayout(1, front, {});
    ASSERT_NE(shownId, 0);
    // Only the policy is requested here. The Find that follows expects its layouts to have come
    // into the layout cache with it, which is where the viewer's kPolicyLayout mode looks.
    ASSERT_TRUE(ObjectCaches(*doc).tokenPolicy.Get(*doc, 1));
    ASSERT_TRUE(ObjectCaches(*doc).tokenPolicyLayout.Find(shownId));
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        // Built inside the loop, after the language is set, so that its texts come up in that
        // language.
        CDlgTokenLayout dlg(doc.get(), shownId, CDlgTokenLayout::kPolicyLayout, nullptr);
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(Shown(&dlg, 29315));
        EXPECT_FALSE(Shown(&dlg, 29316));
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "token_layout_pl" : "token_layout_en");
    }
    // The language is set for the whole process, so it goes back to Polish before anything else
    // runs.
    gui::SetUiLanguage(kLangPolish);

    // Neither a layout the cache lacks nor an edition the server lacks shows a picture.
    for (const int mode : {CDlgTokenLayout::kPolicyLayout, CDlgTokenLayout::kLayoutEdition}) {
        CDlgTokenLayout dlg(doc.get(), 999999, mode, nullptr);
        dlg.show();
        EXPECT_FALSE(Shown(&dlg, 29315) || Shown(&dlg, 29316)) << mode;
    }
}

TEST_F(TokenLayout, ThePolicysLayoutsAreListedAndTheSelectedOneOpensInTheViewer)
{
    const QByteArray sample = SampleLayout();
    ASSERT_FALSE(sample.isEmpty());
    const int frontOnly = AddLayout(1, sample, {});
    // The counterpart of frontOnly, with the other printer value and only a back. Together the two
    // rows show yes and no in both side columns.
    const int backOnly = AddLayout(0, {}, sample);
    ASSERT_NE(frontOnly, 0);
    ASSERT_NE(backOnly, 0);
    ASSERT_TRUE(ObjectCaches(*doc).tokenPolicy.Get(*doc, 1));

    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        CDlgTokenPolicyShowLayouts dlg(doc.get(), 1);
        dlg.resize(700, 480);
        dlg.show();
        QCoreApplication::processEvents();
        auto* list = gui::ctrl<CSortedListCtrl>(&dlg, 23522);
        auto* details = gui::ctrl<QPushButton>(&dlg, 23523);
        ASSERT_TRUE(list && details);
        ASSERT_EQ(list->GetColumnCount(), 4);
        // Both rows are looked up by id and checked for -1 before their cells are read.
        const int front = RowOf(list, frontOnly), back = RowOf(list, backOnly);
        ASSERT_GE(front, 0);
        ASSERT_GE(back, 0);
        EXPECT_LT(front, back);  // the policy's order
        EXPECT_EQ(list->Model()->GetItemText(front, 2), GetResString(IDS_YES));
        EXPECT_EQ(list->Model()->GetItemText(front, 3), GetResString(IDS_NO));
        EXPECT_EQ(list->Model()->GetItemText(back, 2), GetResString(IDS_NO));
        EXPECT_EQ(list->Model()->GetItemText(back, 3), GetResString(IDS_YES));
        EXPECT_FALSE(list->Model()->GetItemText(front, 1).isEmpty());
        EXPECT_FALSE(details->isEnabled());
        // With nothing selected the id is -1, and the details button is disabled to match.
        EXPECT_EQ(dlg.GetSelectedLayoutId(), -1);

        // A row selected: its sides previewed and the details enabled.
        list->selectionModel()->setCurrentIndex(list->Model()->index(front, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_EQ(dlg.GetSelectedLayoutId(), frontOnly);
        EXPECT_TRUE(details->isEnabled());
        EXPECT_TRUE(Shown(&dlg, 23524));
        EXPECT_FALSE(Shown(&dlg, 23525));
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "token_policy_layouts_pl" : "token_policy_layouts_en");
    }
    gui::SetUiLanguage(kLangPolish);

    CDlgTokenPolicyShowLayouts dlg(doc.get(), 1);
    dlg.show();
    QCoreApplication::processEvents();
    auto* list = gui::ctrl<CSortedListCtrl>(&dlg, 23522);
    const int back = RowOf(list, backOnly);
    ASSERT_GE(back, 0);
    list->selectionModel()->setCurrentIndex(list->Model()->index(back, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(Shown(&dlg, 23524));
    EXPECT_TRUE(Shown(&dlg, 23525));
    // The details, a double click on the row and on either picture open the viewer of that layout.
    const auto viewer = [](QDialog& d) {
        EXPECT_FALSE(Shown(&d, 29315));
        EXPECT_TRUE(Shown(&d, 29316));
        return int(QDialog::Accepted);
    };
    // The expected dialog is queued before the click, because the click does not return until the
    // viewer has closed. CheckDone then shows that the viewer did open.
    script.Dialog(u"CDlgTokenLayout"_s, viewer);
    gui::ctrl<QPushButton>(&dlg, 23523)->click();
    script.CheckDone();
    script.Dialog(u"CDlgTokenLayout"_s, viewer);
    emit list->doubleClicked(list->Model()->index(back, 1));
    script.CheckDone();
    // 23524 is empty for this layout, yet a double click on it must open the viewer just as one on
    // the filled 23525 does.
    for (const int picture : {23524, 23525}) {
        script.Dialog(u"CDlgTokenLayout"_s, viewer);
        QTest::mouseDClick(gui::ctrl<QWidget>(&dlg, picture), Qt::LeftButton);
        script.CheckDone();
    }

    // Deselected: nothing previewed, nothing to open.
    list->selectionModel()->clearSelection();
    EXPECT_EQ(dlg.GetSelectedLayoutId(), -1);
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 23523)->isEnabled());
    EXPECT_FALSE(Shown(&dlg, 23524) || Shown(&dlg, 23525));
    // No dialog is queued for this double click, so with no layout selected it must open nothing.
    QTest::mouseDClick(gui::ctrl<QWidget>(&dlg, 23525), Qt::LeftButton);
    script.CheckDone();

    // A policy the cache does not have lists nothing.
    CDlgTokenPolicyShowLayouts none(doc.get(), 999999);
    none.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gui::ctrl<CSortedListCtrl>(&none, 23522)->Model()->rowCount(), 0);
    EXPECT_FALSE(gui::ctrl<QPushButton>(&none, 23523)->isEnabled());
}
