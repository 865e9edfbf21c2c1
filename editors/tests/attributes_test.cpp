/*
 * Tests the dialogs for single attribute values and the role editor that opens some of them. The
 * checks of the identifier and EDI dialogs are called directly with tables of input. The dialogs
 * themselves run modally, driven by a script that is queued before DoModal and holds the
 * expectations on the controls. After that the tests read the results from the dialog's members or
 * the caller's data, and CheckDone closes the script.
 */
#include "editors/DlgInputDER.h"
#include "editors/DlgInputData.h"
#include "editors/DlgInputEdi.h"
#include "editors/DlgInputPemID.h"
#include "editors/DlgInputRole.h"
#include "editors/DlgInputSex.h"

#include "../../session/tests/RegistryFixture.h"
#include "EditorsTest.h"

#include "core/MessageBox.h"
#include "gui/Controls.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Script.h"
#include "vocabulary/Tables.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace editors;
using vocabulary::CExtDlgGNBase_DATA;

namespace {

class AttributeInputs : public RegistryTest {
protected:
    // The tables are loaded once for the suite, before its first test, and shared by the tests.
    static void SetUpTestSuite() { vocabulary::LoadTypeTables(); }
};

// Builds a name with just the fields the role editor's tests need; form matters for an otherName,
// where 2 leads to the permanent identifier dialog.
CExtDlgGNBase_DATA Name(const char* kind, const char* value, int form = 0)
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = kind;
    gn.value = value;
    gn.otherNameForm = form;
    return gn;
}

} // namespace

TEST_F(AttributeInputs, PermanentIdentifierChecks)
{
    // Control is the edit the refusal points to, 22201 for the assigner and 22867 for the value; 0
    // means the input passes. Value and assigner must be both present or both empty. The assigner
    // "12" fails because it has no dot.
    const struct {
        const char* value;
        const char* assigner;
        int control;
        const char* message;
    } cases[] = {
        {"", "", 0, ""},
        {"A-1", "", 22201, "Brak wartości"},
        {"", "1.2.3", 22867, "Brak wartości"},
        {"A-1", "1.2.616.1", 0, ""},
        {"A-1", "1..2", 0, ""},  // only the characters, the ends and a dot are asked for
        {"A-1", ".1.2", 22201, "Identyfikator musi"},
        {"A-1", "1.2.", 22201, "Identyfikator musi"},
        {"A-1", "12", 22201, "Identyfikator musi"},
        {"A-1", "1.a", 22201, "Identyfikator musi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.assigner);
        editors_test::ExpectCheck(CDlgInputPemID::Check(c.value, c.assigner), c.control, c.message);
    }
}

TEST_F(AttributeInputs, EdiPartyNameChecks)
{
    // Two empty names pass even when the assigner is needed, but one alone is refused, with the
    // focus on the empty one. The numbers beside the names select the character set: "Łódź" fails
    // under 19 when the assigner is needed, and 99 is not supported at all.
    const struct {
        const char* assigner;
        int assignerType;
        bool needed;
        const char* party;
        int partyType;
        int control;
        const char* message;
    } cases[] = {
        {"", 12, true, "", 12, 0, ""},
        {"", 19, false, "Strona", 19, 0, ""},
        {"Łódź", 19, false, "Strona", 19, 0, ""},  // not asked for, not checked
        {"", 12, true, "Strona", 12, 29111, "dla nameAssigner"},
        {"Urząd", 12, true, "", 12, 29112, "dla partyName"},
        {"Łódź", 19, true, "Strona", 12, 29111, "Łódź nie jest zgodna"},
        {"Urząd", 12, true, "Strona", 99, 29112, "Niewspierany zestaw znaków 99."},
        {"Urząd", 12, true, "Strona", 22, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        editors_test::ExpectCheck(CDlgInputEdi::Check(QString::fromUtf8(c.assigner), c.assignerType, c.needed,
                                                      QString::fromUtf8(c.party), c.partyType),
                                  c.control, c.message);
    }
}

TEST_F(AttributeInputs, DerValueWaitsForAnEdit)
{
    gui_test::Script script;
    script.Dialog("CDlgInputDER", [&](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 23162)->text(), "Rozszerzenie");
        EXPECT_FALSE(gui::ctrl<QPushButton>(&d, IDOK)->isEnabled());
        auto* value = gui::ctrl<QPlainTextEdit>(&d, 23164);
        // Clearing counts as an edit, so OK becomes enabled although the value is now empty. The
        // refusal comes only when OK is pressed.
        value->clear();
        EXPECT_TRUE(gui::ctrl<QPushButton>(&d, IDOK)->isEnabled());
        // Queued before the click, because the click opens the message box and does not return
        // until it has been answered.
        script.MessageBox(IDOK, "Brak wartości DER", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_EQ(d.focusWidget(), value);
        value->setPlainText("0500");
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgInputDER dlg("Rozszerzenie", "1.2.3.4", "0101ff", nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(dlg.m_strName, "Rozszerzenie");
    EXPECT_EQ(dlg.m_strId, "1.2.3.4");
    // The accepted text replaces the initial "0101ff", while name and id come back unchanged.
    EXPECT_EQ(dlg.m_strValue, "0500");
}

TEST_F(AttributeInputs, PermanentIdentifierAndEdiDialogsAcceptBothEmpty)
{
    gui_test::Script script;
    script.Dialog("CDlgInputPemID", [&](QDialog& d) {
        auto* assigner = gui::ctrl<QLineEdit>(&d, 22201);
        assigner->clear();
        // QLineEdit does not emit textEdited when its text is changed by code, so the test emits
        // it to stand for a user's edit.
        emit assigner->textEdited({});
        gui::ctrl<QLineEdit>(&d, 22867)->clear();
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgInputPemID pem("A-1", "1.2", nullptr);
    ASSERT_EQ(pem.DoModal(), IDOK);
    EXPECT_TRUE(pem.m_strValue.isEmpty());
    EXPECT_TRUE(pem.m_strAssigner.isEmpty());

    script.Dialog("CDlgInputEdi", [&](QDialog& d) {
        auto* party = gui::ctrl<QLineEdit>(&d, 29112);
        // A party name alone is refused because the assigner is needed here, and the focus goes to
        // the empty assigner edit.
        QTest::keyClicks(party, "Strona");
        script.MessageBox(IDOK, "dla nameAssigner", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_EQ(d.focusWidget(), gui::ctrl<QLineEdit>(&d, 29111));
        // The refusal leaves the dialog open, so the script ends it with this result, which
        // DoModal then returns.
        return int(QDialog::Rejected);
    });
    CDlgInputEdi edi("", 12, true, "", 12, nullptr);
    EXPECT_EQ(edi.DoModal(), QDialog::Rejected);
    script.CheckDone();
}

TEST_F(AttributeInputs, GenderByPrefixAndDateRoundTrip)
{
    gui_test::Script script;
    // "M" selects the entry that begins with it, and an empty initial value falls to "Kobieta".
    // Each case also expects the id that belongs to the chosen entry, although -1 was passed in.
    const struct {
        const char* initial;
        const char* chosen;
        int id;
    } cases[] = {{"M", "Mężczyzna", 77}, {"", "Kobieta", 70}};
    for (const auto& c : cases) {
        script.Dialog("CDlgInputSex", [&](QDialog& d) {
            EXPECT_EQ(gui::ctrl<QComboBox>(&d, 22697)->currentText(), QString::fromUtf8(c.chosen));
            gui::ctrl<QPushButton>(&d, IDOK)->click();
            return d.result();
        });
        CDlgInputSex dlg(c.initial, -1, nullptr);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strSex, QString::fromUtf8(c.chosen));
        EXPECT_EQ(dlg.m_iSex, c.id);
    }
    // "X" is the beginning of neither entry, so nothing is selected. OK then has to give a message
    // and leave the dialog open.
    script.Dialog("CDlgInputSex", [&](QDialog& d) {
        script.MessageBox(IDOK, "Brak wybranej płci");
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_TRUE(d.isVisible());
        return int(QDialog::Rejected);
    });
    CDlgInputSex none("X", -1, nullptr);
    EXPECT_EQ(none.DoModal(), QDialog::Rejected);

    script.Dialog("CDlgInputData", [&](QDialog& d) {
        auto* date = gui::ctrl<QDateEdit>(&d, 22698);
        EXPECT_EQ(date->date(), QDate(1980, 3, 15));
        date->setDate(QDate(1981, 4, 16));
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgInputData data(nullptr);
    // Set before DoModal, since the dialog shows this date when it opens and writes the chosen one
    // back to the same member.
    data.m_date = QDateTime(QDate(1980, 3, 15), QTime(0, 0));
    ASSERT_EQ(data.DoModal(), IDOK);
    EXPECT_EQ(data.m_date.date(), QDate(1981, 4, 16));
    script.CheckDone();
}

TEST_F(AttributeInputs, RoleEditorListsBothArraysAndEditsByKind)
{
    // The list shows the authorities first and then the roles, so rows 0 and 1 are authorities,
    // and rows 2 and 3 are roles.
    CDlgInputRole::Names authorities{Name("uniformResourceIdentifier", "http://ra.example/"), Name("ediPartyName", "")};
    CDlgInputRole::Names roles{Name("rfc822Name", ""), Name("otherName", "A-1", 2)};
    roles[1].secondValue = "1.2.3";
    authorities[1].partyName = "Strona";
    authorities[1].partyNameCharset = "utf8";
    gui_test::Script script;
    script.Dialog("CDlgInputRole", [&](QDialog& d) {
        auto& dlg = static_cast<CDlgInputRole&>(d);
        CSortedListCtrl* list = dlg.List();
        EXPECT_EQ(list->Model()->rowCount(), 4);
        EXPECT_EQ(list->Model()->GetItemText(1, 0), "Authority");
        EXPECT_EQ(list->Model()->GetItemText(2, 0), "Role");
        EXPECT_EQ(list->Model()->GetItemText(3, 2), "");  // an otherName's cell starts empty
        // Row and column are passed in and changed by the search. Step 0 asks about the given row
        // itself; step 1 goes on from row 1 and stops at row 2, the e-mail name.
        int row = 1, column = 2;
        EXPECT_FALSE(dlg.FindEditRow(row, column, 0));  // ediPartyName is not typed in place
        EXPECT_TRUE(dlg.FindEditRow(row, column, 1));
        EXPECT_EQ(row, 2);
        emit list->doubleClicked(list->Model()->index(1, 2));  // ediPartyName: nothing opens
        // The missing e-mail keeps the dialog open on its row.
        script.MessageBox(IDOK, "Brak ustawionej wartości dla rfc822Name", MB_OK | MB_ICONERROR);
        // Row 0 has its address and row 1 its party name, so the empty e-mail in row 2 is the
        // first to be refused.
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_EQ(list->currentIndex().row(), 2);
        script.Dialog("CDlgInputString", [](QDialog& input) {
            auto* edit = gui::ctrl<QLineEdit>(&input, 22200);
            QTest::keyClicks(edit, "jan@example.pl");
            gui::ctrl<QPushButton>(&input, IDOK)->click();
            return input.result();
        });
        // The script for the input dialog is queued above, as the double click runs that dialog to
        // its end before the cell can be read.
        emit list->doubleClicked(list->Model()->index(2, 0));
        EXPECT_EQ(list->Model()->GetItemText(2, 2), "jan@example.pl");
        script.Dialog("CDlgInputPemID", [](QDialog& input) {
            EXPECT_EQ(gui::ctrl<QLineEdit>(&input, 22201)->text(), "1.2.3");
            auto* assigner = gui::ctrl<QLineEdit>(&input, 22201);
            QTest::keyClicks(assigner, ".4");
            gui::ctrl<QPushButton>(&input, IDOK)->click();
            return input.result();
        });
        emit list->doubleClicked(list->Model()->index(3, 0));
        return int(QDialog::Rejected);
    });
    // The dialog works on the caller's two arrays through pointers, so they must outlive it.
    CDlgInputRole dlg(&authorities, &roles, nullptr);
    dlg.DoModal();
    script.CheckDone();
    // The caller's names changed at once, whatever the end.
    EXPECT_EQ(roles[0].value, "jan@example.pl");
    EXPECT_EQ(roles[1].secondValue, "1.2.3.4");
}

// Saves pictures of the six dialogs in both languages. ShootBoth calls each builder once per
// language, so every picture comes from a newly built dialog.
TEST_F(AttributeInputs, Pictures)
{
    // Static, so that the lambda can use them without a capture and they outlast each dialog that
    // points to them.
    static CDlgInputRole::Names authorities{Name("uniformResourceIdentifier", "http://ra.example/")};
    static CDlgInputRole::Names roles{Name("rfc822Name", "jan@example.pl"), Name("directoryName", "")};
    editors_test::ShootBoth("role_input", [] { return std::make_unique<CDlgInputRole>(&authorities, &roles, nullptr); });
    editors_test::ShootBoth("der_input", [] { return std::make_unique<CDlgInputDER>("Rozszerzenie", "1.2.3.4", "0500", nullptr); });
    editors_test::ShootBoth("pemid_input", [] { return std::make_unique<CDlgInputPemID>("A-1", "1.2.616", nullptr); });
    editors_test::ShootBoth("edi_input", [] { return std::make_unique<CDlgInputEdi>("Urząd", 12, true, "Strona", 12, nullptr); });
    editors_test::ShootBoth("sex_input", [] { return std::make_unique<CDlgInputSex>("K", 70, nullptr); });
    editors_test::ShootBoth("date_input", [] { return std::make_unique<CDlgInputData>(nullptr); });
}
