/*
 * Tests the editor for qualified certificate statements, from its record and validation to the
 * window, together with the currency picker and the signature type prompt. A CDlgQcS_DATA record
 * goes in through SetData, is edited by a scripted handler during DoModal, and is read back
 * through GetData; the static Edit wraps the round trip for one record. Statement kinds come from
 * a shared vocabulary table, which must be loaded before any test looks up an id. Handlers for
 * nested windows are queued from within the outer handler, before the action that opens them.
 */
#include "editors/DlgQcS.h"

#include "../../session/tests/RegistryFixture.h"
#include "EditorsTest.h"

#include "core/MessageBox.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "vocabulary/Tables.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace editors;
using vocabulary::CDlgQcS_DATA;
using vocabulary::g_RovQcStatement;

namespace {

// The type tables are global, so loading them once per suite is enough. Without this step the
// lookups in g_RovQcStatement would have no entries loaded by this suite to find.
class QcStatements : public RegistryTest {
protected:
    static void SetUpTestSuite() { vocabulary::LoadTypeTables(); }
};

// Named statements in the checks all keep index 0, yet expect different outcomes, so it is
// kindName that steers Check there. Pass -1 with an empty name for a record without a chosen kind.
CDlgQcS_DATA Statement(const char* kind, int index = 0)
{
    CDlgQcS_DATA d;
    d.kind = index;
    d.kindName = QString::fromUtf8(kind);
    return d;
}

} // namespace

TEST_F(QcStatements, ChecksFollowTheKind)
{
    auto limit = [](const char* currency, const char* amount, const char* exponent) {
        CDlgQcS_DATA d = Statement("qcLimitValue");
        d.currency = QString::fromUtf8(currency);
        d.amount = QString::fromUtf8(amount);
        d.exponent = QString::fromUtf8(exponent);
        return d;
    };
    CDlgQcS_DATA signature = Statement("subjectSignatureType");
    CDlgQcS_DATA retention = Statement("qcRetentionPeriod");
    CDlgQcS_DATA retained = retention;
    retained.retentionPeriod = "20";
    // Each refused limit row spoils one field and keeps the other two valid, so the expected
    // control identifies the rule at work. Currency accepts an upper-case alphabetic code or a
    // numeric one: "PLN" and "985" denote the same currency in ISO 4217, while "pln" fails on case
    // alone. The amount must be a whole number, hence "12.5" is refused at 22288.
    const struct {
        const char* name;
        CDlgQcS_DATA data;
        int control;
        const char* message;
    } cases[] = {
        {"no kind", Statement("", -1), 22287, "Brak wybranego typu"},
        {"compliance", Statement("qcCompliance"), 0, ""},
        {"no signature type", signature, 22290, "Brak wybranego rodzaju."},
        {"no retention period", retention, 21175, "Brak wartości"},
        {"retention period", retained, 0, ""},
        {"no currency", limit("", "1000", "2"), 21170, "Brak wartości"},
        {"lower-case currency", limit("pln", "1000", "2"), 21170, "niezgodna z normą"},
        {"withdrawn text Nil", limit("Nil", "1000", "2"), 21170, "niezgodna z normą"},
        {"alphabetic code", limit("PLN", "1000", "2"), 0, ""},
        {"current code", limit("GHS", "1000", "2"), 0, ""},
        {"numeric code", limit("985", "1000", "2"), 0, ""},
        {"no amount", limit("PLN", "", "2"), 22288, "Brak wartości"},
        {"amount not a whole number", limit("PLN", "12.5", "2"), 22288, "niezgodna z normą"},
        {"no exponent", limit("PLN", "1000", ""), 22289, "Brak wartości"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editors_test::ExpectCheck(CDlgQcS::Check(c.data), c.control, c.message);
    }
}

TEST_F(QcStatements, DisplayTextByKind)
{
    // All fields are filled at once, so the text shows which of them a kind selects: "PLN 1000:2"
    // joins currency, amount and exponent, and leaves out the retention period and signature type.
    CDlgQcS_DATA d;
    d.currency = "PLN";
    d.amount = "1000";
    d.exponent = "2";
    d.retentionPeriod = "20";
    d.signatureType = "inPerson";
    const struct {
        const char* kind;
        const char* text;
    } cases[] = {{"qcLimitValue", "PLN 1000:2"}, {"qcRetentionPeriod", "20"}, {"subjectSignatureType", "inPerson"},
                 {"qcCompliance", ""}, {"qcSSCD", ""}};
    for (const auto& c : cases) {
        // Only the numeric id is set and kindName stays untouched, so the display text depends on
        // kind, unlike the outcomes of Check above.
        d.kind = g_RovQcStatement.GetIdByName(QString::fromUtf8(c.kind));
        EXPECT_EQ(d.GetDisplayText(), QString::fromUtf8(c.text)) << c.kind;
    }
    // An id matching none of the kinds above gives an empty text, not an error.
    d.kind = 99;
    EXPECT_EQ(d.GetDisplayText(), "");
}

TEST_F(QcStatements, EditorOffersUnusedKindsAndKeepsOtherFields)
{
    // Kinds already present, keyed by id, are withheld from the combo box. Two of the five are
    // marked here, which leaves the three expected below.
    const vocabulary::PresentKinds used{{g_RovQcStatement.GetIdByName("qcCompliance"), true},
                                        {g_RovQcStatement.GetIdByName("qcSSCD"), true}};
    // The exponent is left out on purpose: the first OK must be refused and put the focus on box
    // 22289.
    CDlgQcS_DATA record;
    record.kindName = "qcLimitValue";
    record.currency = "PLN";
    record.amount = "1000";

    gui_test::Script script;
    script.Dialog("CDlgQcS", [&](QDialog& d) {
        auto* kinds = gui::ctrl<QComboBox>(&d, 22287);
        QStringList offered;
        for (int i = 0; i < kinds->count(); ++i)
            offered << kinds->itemText(i);
        // Comparing whole lists also fixes the order of the entries and rules out extra ones.
        EXPECT_EQ(offered, (QStringList{"qcLimitValue", "qcRetentionPeriod", "subjectSignatureType"}));
        EXPECT_TRUE(gui::ctrl<QGroupBox>(&d, 22291)->isVisible());
        EXPECT_FALSE(gui::ctrl<QGroupBox>(&d, 22295)->isVisible());
        EXPECT_FALSE(gui::ctrl<QGroupBox>(&d, 22296)->isVisible());
        script.MessageBox(IDOK, "Brak wartości", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_EQ(d.focusWidget(), gui::ctrl<QLineEdit>(&d, 22289));
        // The exponent box takes digits only.
        QTest::keyClicks(gui::ctrl<QLineEdit>(&d, 22289), "x2");
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 22289)->text(), "2");
        // Switching the kind swaps the visible group. The currency and amount entered for the
        // former kind are hidden, not discarded, as the final record shows.
        kinds->setCurrentIndex(kinds->findText("qcRetentionPeriod"));
        EXPECT_FALSE(gui::ctrl<QGroupBox>(&d, 22291)->isVisible());
        EXPECT_TRUE(gui::ctrl<QGroupBox>(&d, 22296)->isVisible());
        QTest::keyClicks(gui::ctrl<QLineEdit>(&d, 21175), "20");
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgQcS dlg(&used, nullptr);
    ASSERT_TRUE(dlg.SetData(&record));
    // A null record is refused without disturbing the one already loaded: the handler, which runs
    // later, still finds the limit group showing.
    EXPECT_FALSE(dlg.SetData(nullptr));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    // GetData writes over the same record that was loaded, updating the kind and the retention
    // period.
    ASSERT_TRUE(dlg.GetData(&record));
    EXPECT_EQ(record.kind, g_RovQcStatement.GetIdByName("qcRetentionPeriod"));
    EXPECT_EQ(record.retentionPeriod, "20");
    EXPECT_EQ(record.currency, "PLN");  // the fields of other kinds stay
    // The record still carries currency and amount, but the text now follows the new kind and
    // shows the period alone.
    EXPECT_EQ(record.GetDisplayText(), "20");
}

TEST_F(QcStatements, EditChangesTheStatementOnlyWhenConfirmed)
{
    CDlgQcS_DATA statement;  // a new one
    const vocabulary::PresentKinds used{{g_RovQcStatement.GetIdByName("qcCompliance"), true}};
    gui_test::Script script;
    script.Dialog("CDlgQcS", [&](QDialog& d) {
        auto* kinds = gui::ctrl<QComboBox>(&d, 22287);
        EXPECT_EQ(kinds->findText("qcCompliance"), -1);
        kinds->setCurrentIndex(kinds->findText("qcSSCD"));
        // The selection has been changed by this point, but the handler answers with a rejection,
        // so Edit must return false and leave the statement equal to a default one.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(CDlgQcS::Edit(nullptr, statement, used));
    EXPECT_EQ(statement, CDlgQcS_DATA());
    script.Dialog("CDlgQcS", [&](QDialog& d) {
        auto* kinds = gui::ctrl<QComboBox>(&d, 22287);
        kinds->setCurrentIndex(kinds->findText("qcSSCD"));
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    // The same choice, now confirmed with OK, must reach the caller's record as both id and name.
    EXPECT_TRUE(CDlgQcS::Edit(nullptr, statement, used));
    EXPECT_EQ(statement.kind, g_RovQcStatement.GetIdByName("qcSSCD"));
    EXPECT_EQ(statement.kindName, "qcSSCD");
    script.CheckDone();
}

TEST_F(QcStatements, CurrencyPickerFillsTheCurrencyBox)
{
    gui_test::Script script;
    script.Dialog("CDlgQcS", [&](QDialog& d) {
        auto* kinds = gui::ctrl<QComboBox>(&d, 22287);
        kinds->setCurrentIndex(kinds->findText("qcLimitValue"));
        auto* currency = gui::ctrl<QLineEdit>(&d, 21170);
        currency->setText("PLN");
        // Queued from inside the outer handler because the picker opens on top of the editor. It
        // has to be in place before F11 is sent.
        script.Dialog("CDlgCurrencyCode", [](QDialog& picker) {
            // The picker starts on the code already typed in the currency box.
            EXPECT_EQ(gui::ctrl<QListWidget>(&picker, 22303)->currentItem()->text(), "PLN");
            auto* list = gui::ctrl<QListWidget>(&picker, 22303);
            list->setCurrentItem(list->findItems("EUR", Qt::MatchExactly).first());
            gui::ctrl<QPushButton>(&picker, IDOK)->click();
            return picker.result();
        });
        // The key event is delivered synchronously, so the picker has opened and closed by the
        // time this returns and the box can be read at once.
        QTest::keyClick(currency, Qt::Key_F11);
        EXPECT_EQ(currency->text(), "EUR");
        return int(QDialog::Rejected);
    });
    CDlgQcS dlg(nullptr, nullptr);
    dlg.DoModal();
    script.CheckDone();
}

TEST_F(QcStatements, SignatureTypeInputNeedsAChoice)
{
    gui_test::Script script;
    script.Dialog("CDlgInputQcS", [&](QDialog& d) {
        auto* combo = gui::ctrl<QComboBox>(&d, 22768);
        EXPECT_EQ(combo->currentIndex(), -1);  // no entry begins with the default
        // With index -1 nothing is selected, so OK must be refused, the window kept open and the
        // focus moved to the combo box.
        script.MessageBox(IDOK, "Brak wybranego typu", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), combo);
        combo->setCurrentIndex(combo->findText("organsMember"));
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgInputQcS input("xyz", nullptr);
    ASSERT_EQ(input.DoModal(), IDOK);
    EXPECT_EQ(input.m_strValue, "organsMember");
    script.Dialog("CDlgInputQcS", [&](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QComboBox>(&d, 22768)->currentText(), "qualifiedAgent");
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    // The default is matched as a prefix regardless of case: "QUALIFIED" selects "qualifiedAgent",
    // whereas "xyz" above matched nothing. OK therefore succeeds without the user choosing.
    CDlgInputQcS prefix("QUALIFIED", nullptr);
    ASSERT_EQ(prefix.DoModal(), IDOK);
    script.CheckDone();
}

TEST_F(QcStatements, Pictures)
{
    editors_test::ShootBoth("qc_statement", [] {
        // The record is loaded before the dialog is handed over, so the picture shows the limit
        // group with its values. SetData gets the address of a local, which ends with this lambda.
        auto d = std::make_unique<CDlgQcS>(nullptr, nullptr);
        CDlgQcS_DATA r;
        r.kindName = "qcLimitValue";
        r.currency = "PLN";
        r.amount = "1000";
        r.exponent = "2";
        d->SetData(&r);
        return d;
    });
    editors_test::ShootBoth("qc_signature_type", [] { return std::make_unique<CDlgInputQcS>("inPerson", nullptr); });
}
