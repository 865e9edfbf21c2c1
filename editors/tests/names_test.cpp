/*
 * Covers entering name parts: the character check of a single text, the dialog that edits it, the
 * rule list, the plain list, and the two inputs that other editors call. The lists work directly
 * on the caller's vector, so a test can look at its rules while the dialog is still open. Handlers
 * script a nested picker or text input just before the double click that opens it. Two numberings
 * run through the tests: the index of a rule in the vector and its row on screen, which drift
 * apart once a rule is hidden.
 */
#include "editors/DlgInputRdn.h"
#include "editors/DlgInputString.h"
#include "editors/Commands.h"
#include "editors/EditorSupport.h"

#include "../../session/tests/RegistryFixture.h"
#include "EditorsTest.h"

#include "core/MessageBox.h"
#include "gui/Controls.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Script.h"
#include "vocabulary/Tables.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace editors;
using vocabulary::CDlgRDN_DATA;
using vocabulary::CDlgRDNBase_DATA;

namespace {

// The country picker and the attribute names rest on the vocabulary tables, loaded once for the
// suite.
class NameInputs : public RegistryTest {
protected:
    static void SetUpTestSuite() { vocabulary::LoadTypeTables(); }
};

// Builds a rule with the character set fixed to utf8, leaving the tests to vary the flags and the
// value.
CDlgRDN_DATA RdnRule(const char* label, const char* attribute, const char* value, bool editable, bool required,
                  bool hidden = false)
{
    CDlgRDN_DATA r;
    r.label = label;
    r.attributeName = attribute;
    r.defaultValue = value;
    r.charset = "utf8";
    r.editable = editable;
    r.required = required;
    r.hidden = hidden;
    return r;
}

} // namespace

TEST_F(NameInputs, StringChecksByType)
{
    // Control 0 with an empty message means the text passes; otherwise control is the field to
    // blame. An empty text passes even for the unknown type 99, while "x" with type 30 is refused,
    // so emptiness is decided before the type. Type 22 takes the @ but not Polish letters, type 12
    // takes those letters, and type 19 refuses the apostrophe.
    const struct {
        const char* text;
        int type;
        int control;
        const char* message;
    } cases[] = {
        {"", 19, 0, ""},
        {"", 99, 0, ""},
        {"Jan Kowalski-1", 19, 0, ""},
        {"O'Brien", 19, 22200, "O'Brien nie jest zgodna z zestawem znaków profilu"},
        {"Łódź", 22, 22200, "nie jest zgodna"},
        {"jan@example.pl", 22, 0, ""},
        {"Łódź", 12, 0, ""},
        {"x", 30, 22200, "Niewspierany zestaw znaków 30."},
    };
    for (const auto& c : cases) {
        // Names the failing text in the report, as the rows share one check.
        SCOPED_TRACE(c.text);
        editors_test::ExpectCheck(CDlgInputString::Check(QString::fromUtf8(c.text), c.type), c.control, c.message);
    }
}

TEST_F(NameInputs, StringInputWaitsForAChange)
{
    gui_test::Script script;
    script.Dialog("CDlgInputString", [&](QDialog& d) {
        auto* ok = gui::ctrl<QPushButton>(&d, IDOK);
        EXPECT_FALSE(ok->isEnabled());  // even though the text is valid
        auto* edit = gui::ctrl<QLineEdit>(&d, 22200);
        edit->clear();
        // Typing counts as an edit and unlocks OK, whereas clear() and setText() do not emit
        // textEdited. That is why one key is typed before the real text is set.
        QTest::keyClicks(edit, "L");
        edit->setText("Łódź");
        EXPECT_TRUE(ok->isEnabled());
        script.MessageBox(IDOK, "Łódź nie jest zgodna", MB_OK | MB_ICONERROR);
        ok->click();
        EXPECT_TRUE(d.isVisible());
        edit->setText("Lodz");
        ok->click();
        // Returns what the dialog's own OK decided, so the ASSERT on DoModal tests the dialog and
        // not the script.
        return d.result();
    });
    CDlgInputString dlg("Kraków", CDlgInputString::kIa5, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strText, "Lodz");
    script.CheckDone();
}

TEST_F(NameInputs, RuleListEditsOnlyEditableRules)
{
    // Rule 1 is hidden, so rules 0, 2 and 3 take rows 0, 1 and 2. Rule 2 is shown but locked.
    std::vector<CDlgRDN_DATA> rules{
        RdnRule("Kraj", "countryName", "PL", true, true),
        RdnRule("Ukryta", "serialNumber", "", true, false, true),
        RdnRule("Organizacja", "organizationName", "Halvor", false, true),
        RdnRule("Nazwisko", "commonName", "", true, true),
    };
    CDlgInputRdn dlg(&rules, nullptr);
    dlg.show();
    CSortedListCtrl* list = dlg.List();
    ASSERT_EQ(list->Model()->rowCount(), 3);
    // A hidden rule has no row, which is reported as -1.
    EXPECT_EQ(dlg.RowOfRule(1), -1);
    EXPECT_EQ(dlg.RowOfRule(3), 2);
    EXPECT_EQ(list->Model()->GetItemText(0, 4), "Edytowalne, Wymagane");
    EXPECT_EQ(list->Model()->GetItemText(1, 4), "Wymagane");

    // Editing moves past the locked row, and never onto it.
    int row = 1, column = 2;
    // The row is both input and result, and the last argument is the direction. With 0 the search
    // stays on row 1, which is locked, and fails; with 1 it moves on to row 2, and with -1 back to
    // row 0.
    EXPECT_FALSE(dlg.FindEditRow(row, column, 0));
    EXPECT_TRUE(dlg.FindEditRow(row, column, 1));
    EXPECT_EQ(row, 2);
    // The call above moved row to 2, so it is put back on the locked one.
    row = 1;
    EXPECT_TRUE(dlg.FindEditRow(row, column, -1));
    EXPECT_EQ(row, 0);
    // SetValue takes a row, not a rule index: row 1 is rules[2]. The locked rule refuses the
    // change and keeps its value.
    EXPECT_FALSE(dlg.SetValue(1, "Inna"));
    EXPECT_EQ(rules[2].defaultValue, "Halvor");
    // The value cell of the locked row, which is drawn in dark red.
    ListCellColors cell{1, 2, {}, {}};
    dlg.ColorRow1(cell);
    EXPECT_EQ(cell.text, QColor(128, 0, 0));

    // The first failing rule keeps the dialog open on its row.
    QString message;
    // Returns the index of the rule, 3, and not its row, 2. The hidden rule 1 is empty as well but
    // not required, so it is passed over. Once the last value is set, -1 means that no rule fails.
    EXPECT_EQ(dlg.CheckRules(message), 3);
    EXPECT_EQ(message, "Brak ustawionej wartości dla Nazwisko");
    EXPECT_TRUE(dlg.SetValue(2, "Jan Kowalski"));
    EXPECT_EQ(rules[3].defaultValue, "Jan Kowalski");
    EXPECT_EQ(dlg.CheckRules(message), -1);
}

// A required rule counts even when it is hidden. There is no row to select or to type a value
// into, so OK must report it without one, and the handler ends by cancelling.
TEST_F(NameInputs, HiddenRequiredRuleFailsWithoutARow)
{
    std::vector<CDlgRDN_DATA> rules{RdnRule("Ukryta", "serialNumber", "", true, true, true)};
    gui_test::Script script;
    script.Dialog("CDlgInputRdn", [&](QDialog& d) {
        EXPECT_EQ(gui::ctrl<CSortedListCtrl>(&d, 22202)->Model()->rowCount(), 0);
        script.MessageBox(IDOK, "Brak ustawionej wartości dla Ukryta", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_TRUE(d.isVisible());
        return int(QDialog::Rejected);
    });
    CDlgInputRdn dlg(&rules, nullptr);
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    script.CheckDone();
}

TEST_F(NameInputs, DoubleClickOpensTheCountryPickerOrTheTextInput)
{
    std::vector<CDlgRDN_DATA> rules{RdnRule("Kraj", "countryName", "PL", true, true),
                                    RdnRule("Nazwisko", "commonName", "Jan", true, true)};
    gui_test::Script script;
    script.Dialog("CDlgInputRdn", [&](QDialog& d) {
        auto* list = gui::ctrl<CSortedListCtrl>(&d, 22202);
        // Cancelled picker: the value stays.
        script.Dialog("CDlgCountryCode", [](QDialog& picker) {
            // The picker opens on the current value of the rule.
            auto* countries = gui::ctrl<QListWidget>(&picker, 21149);
            EXPECT_EQ(countries->selectionMode(), QAbstractItemView::SingleSelection);
            EXPECT_EQ(countries->currentItem()->text(), "PL");
            return int(QDialog::Rejected);
        });
        // The signal is emitted directly, so no mouse is needed offscreen. The attribute of the
        // row picks the dialog, countryName the list of countries and commonName the text input;
        // the column clicked, here 2, then 1 and 0, makes no difference.
        emit list->doubleClicked(list->Model()->index(0, 2));
        EXPECT_EQ(rules[0].defaultValue, "PL");
        script.Dialog("CDlgCountryCode", [](QDialog& picker) {
            auto* countries = gui::ctrl<QListWidget>(&picker, 21149);
            countries->setCurrentItem(countries->findItems("DE", Qt::MatchExactly).first());
            gui::ctrl<QPushButton>(&picker, IDOK)->click();
            return picker.result();
        });
        emit list->doubleClicked(list->Model()->index(0, 1));
        EXPECT_EQ(list->Model()->GetItemText(0, 2), "DE");
        script.Dialog("CDlgInputString", [](QDialog& input) {
            auto* edit = gui::ctrl<QLineEdit>(&input, 22200);
            EXPECT_EQ(edit->text(), "Jan");
            edit->setText("Anna Nowak");
            // setText does not emit textEdited, and without that signal OK would stay disabled and
            // the click below would do nothing.
            emit edit->textEdited(edit->text());
            gui::ctrl<QPushButton>(&input, IDOK)->click();
            return input.result();
        });
        emit list->doubleClicked(list->Model()->index(1, 0));
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgInputRdn dlg(&rules, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(rules[0].defaultValue, "DE");
    EXPECT_EQ(rules[1].defaultValue, "Anna Nowak");
}

TEST_F(NameInputs, PlainRdnsAreCheckedOnOk)
{
    // An unknown country code in front of an empty name: the first must stop OK, the second must
    // not.
    std::vector<CDlgRDNBase_DATA> rdns{{"countryName", "XX", "printable"}, {"commonName", "", "utf8"}};
    gui_test::Script script;
    script.Dialog("CDlgInputRdnBase", [&](QDialog& d) {
        auto* list = gui::ctrl<CSortedListCtrl>(&d, 22202);
        EXPECT_EQ(list->Model()->rowCount(), 2);
        EXPECT_EQ(list->Model()->GetItemText(0, 1), "XX");
        script.MessageBox(IDOK, "Niewłaściwy kod kraju: XX", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_TRUE(d.isVisible());
        // The failing entry becomes the current row.
        EXPECT_EQ(list->currentIndex().row(), 0);
        // The cast holds because the dialog running under this name is the CDlgInputRdnBase built
        // below.
        auto& dlg = static_cast<CDlgInputRdnBase&>(d);
        EXPECT_TRUE(dlg.SetValue(0, "PL"));
        gui::ctrl<QPushButton>(&d, IDOK)->click();  // an empty value passes
        return d.result();
    });
    CDlgInputRdnBase dlg(&rdns, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(rdns[0].value, "PL");
}

TEST_F(NameInputs, Pictures)
{
    // Static, so that the lambda can use the rules without capturing them.
    static std::vector<CDlgRDN_DATA> rules{RdnRule("Kraj", "countryName", "PL", true, true),
                                           RdnRule("Organizacja", "organizationName", "Halvor", false, true),
                                           RdnRule("Nazwisko", "commonName", "", true, true)};
    editors_test::ShootBoth("rdn_rules_input", [] { return std::make_unique<CDlgInputRdn>(&rules, nullptr); });
    editors_test::ShootBoth("text_input", [] { return std::make_unique<CDlgInputString>("Jan", 12, nullptr); });
}

TEST_F(NameInputs, ElementEditorsOpenThePickerAndTheTextInput)
{
    // Connects the two dialogs to PickCountryCode and InputString, which the rest of the test
    // calls in place of the dialogs themselves.
    editors::RegisterValueInputs();
    gui_test::Script script;
    script.Dialog("CDlgCountryCode", [](QDialog& picker) {
        auto* countries = gui::ctrl<QListWidget>(&picker, 21149);
        EXPECT_EQ(countries->currentItem()->text(), "PL");
        countries->setCurrentItem(countries->findItems("DE", Qt::MatchExactly).first());
        gui::ctrl<QPushButton>(&picker, IDOK)->click();
        return picker.result();
    });
    EXPECT_EQ(editors::PickCountryCode(nullptr, "PL"), QString("DE"));
    script.Dialog("CDlgInputString", [](QDialog&) { return int(QDialog::Rejected); });
    // A cancelled input gives nullopt, which the caller can tell from a text that was confirmed
    // empty.
    EXPECT_EQ(editors::InputString(nullptr, "Jan", 12), std::nullopt);
    script.CheckDone();
    // Removes both inputs again, so that they do not carry over into later tests. The checks above
    // are EXPECTs, which let the test run on to this point after a failure.
    SetCountryPicker({});
    SetStringInput({});
}
