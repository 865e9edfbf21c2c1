/*
 * Tests the country and currency pickers as modal dialogs run by a script, and the country
 * picker's static conversions between codes and list rows. A caller sets the codes, DoModal runs
 * the scripted steps, and the codes are read back after OK. Rows of the country list are rows of
 * the country table, which is loaded before the first test. The country picker keeps its display
 * mode in the registry, so the dialogs within one test build on each other in order; the currency
 * picker begins with alphabetic codes again each time.
 */
#include "editors/DlgCountryCode.h"
#include "editors/DlgCurrencyCode.h"

#include "../../session/tests/RegistryFixture.h"
#include "EditorsTest.h"

#include "core/MessageBox.h"
#include "core/Registry.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "vocabulary/IsoTables.h"
#include "vocabulary/Tables.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace editors;
using vocabulary::g_RovIsoCountry;

namespace {

class Pickers : public RegistryTest {
protected:
    static void SetUpTestSuite() { vocabulary::LoadTypeTables(); }
};

// Gives the row of a two-letter code in the country table, or -1 when it is not there. The tests
// use it instead of fixed numbers, so new countries in the table do not break them.
int RowOf(const char* code)
{
    const auto countries = g_RovIsoCountry.GetCountries();
    for (size_t i = 0; i < countries.size(); ++i)
        if (countries[i].alpha2 == QLatin1String(code))
            return static_cast<int>(i);
    return -1;
}

QListWidget* List(QDialog& d, int id)
{
    return gui::ctrl<QListWidget>(&d, id);
}

// Collects the rows from top to bottom, so the result is ascending whatever the order of selection
// was.
std::vector<int> Selected(QListWidget* list)
{
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

} // namespace

TEST_F(Pickers, CodesSelectRowsOfTheCountryTable)
{
    const int pl = RowOf("PL"), de = RowOf("DE");
    ASSERT_GE(pl, 0);
    // The cases below need DE to stand before PL in the table, so that table order and the order
    // "PL,DE" can be told apart.
    ASSERT_LT(de, pl);
    // Rows come back in the order of the codes. Case counts, so "pl" finds nothing. In "PL,,XX,PL"
    // the empty and the unknown piece are skipped and the repeated PL counts once, which leaves
    // one row.
    const struct {
        const char* codes;
        bool single;
        std::vector<int> rows;
    } cases[] = {
        {"PL,DE", false, {pl, de}},
        {"pl", false, {}},
        {"DE, PL", false, {de}},  // the second piece begins with a blank
        {"PL,DE", true, {de}},
        {"PL,,XX,PL", false, {pl}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes);
        EXPECT_EQ(CDlgCountryCode::RowsOfCodes(QString::fromUtf8(c.codes), c.single), c.rows);
    }
    // CodesOfRows sorts into table order, whereas TextsOfRows keeps the order of the rows it is
    // given: the same two rows give "DE,PL" here and "PL,DE" below.
    EXPECT_EQ(CDlgCountryCode::CodesOfRows({pl, de}), "DE,PL");
    EXPECT_EQ(CDlgCountryCode::TextsOfRows({pl, de}, CDlgCountryCode::kCodes), "PL,DE");
    EXPECT_EQ(CDlgCountryCode::TextsOfRows({pl}, CDlgCountryCode::kCodesAndNames),
              "(PL) " + g_RovIsoCountry.GetNameByAlpha2("PL"));
}

TEST_F(Pickers, CountryPickerReturnsCodesInTableOrderAndKeepsItsMode)
{
    gui_test::Script script;
    script.Dialog("CDlgCountryCode", [&](QDialog& d) {
        EXPECT_TRUE(gui::ctrl<QRadioButton>(&d, 21031)->isChecked());
        EXPECT_EQ(Selected(List(d, 21149)), (std::vector<int>{RowOf("DE"), RowOf("PL")}));
        // The text box shows the codes in the order they were set, although the codes returned
        // after OK follow the table.
        EXPECT_EQ(gui::ctrl<QPlainTextEdit>(&d, 21150)->toPlainText(), "PL,DE");
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        // The click on OK has already ended the dialog, so its own result is passed on.
        return d.result();
    });
    CDlgCountryCode first(nullptr);
    first.SetCodes("PL,DE");
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(first.GetCodes(), "DE,PL");

    // Names: the selection is lost; OK then refuses and keeps the dialog open.
    script.Dialog("CDlgCountryCode", [&](QDialog& d) {
        EXPECT_EQ(Selected(List(d, 21149)), (std::vector<int>{RowOf("PL")}));
        // Changing the display mode drops the selection, which leaves OK with nothing to return.
        gui::ctrl<QRadioButton>(&d, 21035)->click();
        EXPECT_TRUE(Selected(List(d, 21149)).empty());
        // Queued before the click because the message box opens while the click is being handled.
        script.MessageBox(IDOK, "Brak wybranych opcji.", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), List(d, 21149));
        List(d, 21149)->item(RowOf("DE"))->setSelected(true);
        EXPECT_EQ(gui::ctrl<QPlainTextEdit>(&d, 21150)->toPlainText(), g_RovIsoCountry.GetNameByAlpha2("DE"));
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgCountryCode second(nullptr);
    second.SetSingleSelect(true);
    second.SetCodes("PL");
    ASSERT_EQ(second.DoModal(), IDOK);
    // The list showed names, yet the result is still the two-letter code.
    EXPECT_EQ(second.GetCodes(), "DE");

    // The mode confirmed last time is the one shown; Cancel does not store one.
    script.Dialog("CDlgCountryCode", [&](QDialog& d) {
        EXPECT_TRUE(gui::ctrl<QRadioButton>(&d, 21035)->isChecked());
        // Chooses another mode and then cancels; the 1 read below is still the mode of button
        // 21035, confirmed by the second dialog.
        gui::ctrl<QRadioButton>(&d, 21046)->click();
        return int(QDialog::Rejected);
    });
    CDlgCountryCode third(nullptr);
    EXPECT_EQ(third.DoModal(), QDialog::Rejected);
    CRegistry reg;
    EXPECT_EQ(reg.ReadDword(u"Software\\Halvor\\Tarnel\\DATA\\CDlgCountryCode", u"m_iBtnCodeAndName", 9), 1u);
    script.CheckDone();
}

TEST_F(Pickers, CountryPickerWithAnUnknownModeShowsCodes)
{
    CRegistry reg;
    // Written before the dialog is built. No button stands for 7, so none is checked, and the list
    // falls back to plain codes.
    ASSERT_TRUE(reg.WriteDword(u"Software\\Halvor\\Tarnel\\DATA\\CDlgCountryCode", u"m_iBtnCodeAndName", 7));
    CDlgCountryCode dlg(nullptr);
    dlg.show();
    const QListWidget* list = gui::ctrl<QListWidget>(&dlg, 21149);
    EXPECT_EQ(list->item(RowOf("PL"))->text(), "PL");
    for (int id : {21031, 21035, 21046})
        EXPECT_FALSE(gui::ctrl<QRadioButton>(&dlg, id)->isChecked()) << id;
}

TEST_F(Pickers, CurrencyPickerOpensWithAlphabeticCodes)
{
    gui_test::Script script;
    script.Dialog("CDlgCurrencyCode", [&](QDialog& d) {
        QListWidget* list = List(d, 22303);
        EXPECT_TRUE(Selected(list).empty());  // 985 is a numeric code
        // Switches the list to numeric codes, where 985 can be found. The code returned is in the
        // form shown at OK, so numeric goes in and numeric comes out.
        gui::ctrl<QRadioButton>(&d, 22305)->click();
        const auto found = list->findItems("985", Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        found.first()->setSelected(true);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgCurrencyCode numeric(nullptr);
    numeric.m_strCode = "985";
    ASSERT_EQ(numeric.DoModal(), IDOK);
    EXPECT_EQ(numeric.m_strCode, "985");

    // The dialog before was confirmed with numeric codes, yet this one shows PLN and EUR: the
    // currency picker does not carry its mode over.
    script.Dialog("CDlgCurrencyCode", [&](QDialog& d) {
        QListWidget* list = List(d, 22303);
        const std::vector<int> rows = Selected(list);
        EXPECT_EQ(rows.size(), 1u);
        EXPECT_EQ(list->currentItem()->text(), "PLN");
        const auto eur = list->findItems("EUR", Qt::MatchExactly).first();
        list->setCurrentItem(eur);
        // Sends the signal directly instead of a real double click, so no mouse position is
        // needed; the dialog has to close without OK.
        emit list->itemDoubleClicked(eur);  // confirms at once
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    CDlgCurrencyCode alpha(nullptr);
    alpha.m_strCode = "PLN";
    ASSERT_EQ(alpha.DoModal(), IDOK);
    EXPECT_EQ(alpha.m_strCode, "EUR");
    script.CheckDone();
}

TEST_F(Pickers, Pictures)
{
    editors_test::ShootBoth("country_picker", [] {
        auto d = std::make_unique<CDlgCountryCode>(nullptr);
        // Set so that the picture shows the picker with a country selected.
        d->SetCodes("PL");
        return d;
    });
    editors_test::ShootBoth("currency_picker", [] {
        auto d = std::make_unique<CDlgCurrencyCode>(nullptr);
        d->m_strCode = "PLN";
        return d;
    });
}
