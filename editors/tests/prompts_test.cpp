/*
 * Exercises five small modal prompts in two ways: the input rules through static Check functions
 * that need no window, and the live windows through scripted handlers. A handler is queued under a
 * dialog's class name before DoModal, acts on the widgets by control number, and returns the
 * dialog's result. Message boxes are queued inside the handler, just ahead of the click that
 * raises them. After DoModal returns, the tests read the dialog's public members, so those must
 * outlive the widgets' contents.
 */
#include "editors/DlgEmptyFeeder.h"
#include "editors/DlgEvolisError.h"
#include "editors/DlgInputCspToken.h"
#include "editors/DlgInputP12Pass.h"
#include "editors/DlgInputTokenPin.h"

#include "../../session/tests/RegistryFixture.h"
#include "EditorsTest.h"

#include "gui/Controls.h"
#include "gui_test/Script.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace editors;

namespace {

class Prompts : public RegistryTest {};

QLineEdit* Edit(QDialog& d, int id)
{
    return gui::ctrl<QLineEdit>(&d, id);
}

void ClickId(QDialog& d, int id)
{
    gui::ctrl<QPushButton>(&d, id)->click();
}

// One row shared by two tables. The three strings are passed to Check in order, so their meaning
// depends on the dialog under test; flag matters only to the PKCS#12 table.
struct Case {
    const char* name;
    QString first, second, third;
    bool flag;
    int control;  // 0: accepted
    const char* message;
};

} // namespace

TEST_F(Prompts, Pkcs12PasswordChecks)
{
    // The first failing rule decides the answer. The "empty" row also lacks a repeat and still
    // expects 5301, so the password is judged before its repetition. "abc1234" has seven
    // characters and a matching repeat, which leaves length as its only fault. The two friendly
    // name rows without a name differ just in the flag: true demands the name, false accepts its
    // absence.
    const Case cases[] = {
        {"empty", "", "", "", false, 5301, "Brak wartości hasła"},
        {"short", "abc1234", "abc1234", "", false, 5301, "co najmniej 8"},
        {"no repeat", "Secret-123", "", "", false, 5302, "Brak wartości powtórzonego hasła"},
        {"case differs", "Secret-123", "secret-123", "", false, 5302, "Nieprawidłowe powtórzenie"},
        {"no friendly name", "Secret-123", "Secret-123", "", true, 5303, "Brak wartości przyjaznej nazwy"},
        {"friendly name not asked", "Secret-123", "Secret-123", "", false, 0, ""},
        {"all given", "Secret-123", "Secret-123", "Jan", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editors_test::ExpectCheck(CDlgInputP12Pass::Check(c.first, c.second, c.third, c.flag), c.control, c.message);
    }
}

TEST_F(Prompts, PinAndCspTokenChecks)
{
    editors_test::ExpectCheck(CDlgInputTokenPin::Check(""), 23248, "Brak wartości PINu");
    editors_test::ExpectCheck(CDlgInputTokenPin::Check("123"), 23248, "co najmniej 4");
    editors_test::ExpectCheck(CDlgInputTokenPin::Check("1234"), 0, "");
    // The optional second argument raises the minimum: seven characters would pass the default
    // limit of four, but fail here against eight.
    editors_test::ExpectCheck(CDlgInputTokenPin::Check("1234567", kMinKeyPassword), 23248, "Hasło musi mieć co najmniej 8");

    // The flag is unused in this table. The last row shows that a single character per field is
    // enough.
    const Case cases[] = {
        {"no manufacturer", "", "T", "1", false, 23305, "Brak producenta tokenu"},
        {"no card type", "M", "", "1", false, 22201, "Brak typu karty"},
        {"no serial", "M", "T", "", false, 22202, "Brak numeru seryjnego karty"},
        {"one character each", "M", "T", "1", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editors_test::ExpectCheck(CDlgInputCspToken::Check(c.first, c.second, c.third), c.control, c.message);
    }
}

TEST_F(Prompts, Pkcs12PasswordDialogKeepsTheFocusOnTheFieldToCorrect)
{
    gui_test::Script script;
    script.Dialog("CDlgInputP12Pass", [&](QDialog& d) {
        // The dialog is constructed with false, which disables this group, and the friendly name
        // comes back empty after acceptance.
        EXPECT_FALSE(gui::ctrl<QGroupBox>(&d, 29710)->isEnabled());
        EXPECT_EQ(Edit(d, 5301)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Edit(d, 5302)->echoMode(), QLineEdit::Password);
        Edit(d, 5301)->setText("Secret-123");
        Edit(d, 5302)->setText("Secret-12");
        // Queue the box before clicking: click() runs the OK handling synchronously, so the
        // message appears before the next statement is reached.
        script.MessageBox(IDOK, "Nieprawidłowe powtórzenie", MB_OK | MB_ICONERROR);
        ClickId(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), Edit(d, 5302));
        // Only the repetition is retyped. The second OK succeeds because the refused attempt left
        // the first box as it was.
        Edit(d, 5302)->setText("Secret-123");
        ClickId(d, IDOK);
        // The typed secret does not stay in the window.
        EXPECT_TRUE(Edit(d, 5301)->text().isEmpty());
        EXPECT_TRUE(Edit(d, 5302)->text().isEmpty());
        return d.result();
    });
    CDlgInputP12Pass dlg(false, nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    // The boxes were already cleared when the dialog accepted, so the password has to be copied to
    // this member before they are emptied.
    EXPECT_EQ(dlg.m_strPassword, "Secret-123");
    EXPECT_TRUE(dlg.m_strFriendlyName.isEmpty());
}

TEST_F(Prompts, TokenPinDialogTakesTheCallersTexts)
{
    gui_test::Script script;
    script.Dialog("CDlgInputTokenPin", [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Wprowadź PIN dla tokenu");
        // With -1 and no caller texts, the group title is the literal "Slot %d".
        EXPECT_EQ(gui::ctrl<QGroupBox>(&d, 23249)->title(), "Slot %d");
        script.MessageBox(IDOK, "Brak wartości PINu");
        ClickId(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        // Key events go through the line edit's own input handling, such as a validator or length
        // limit, whereas setText would bypass a validator.
        QTest::keyClicks(Edit(d, 23248), "1234");
        ClickId(d, IDOK);
        return d.result();
    });
    CDlgInputTokenPin pin(-1, nullptr);
    ASSERT_EQ(pin.DoModal(), IDOK);
    EXPECT_EQ(pin.m_strPin, "1234");
    script.Dialog("CDlgInputTokenPin", [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Wprowadź hasło dla pliku PKCS#12");
        EXPECT_EQ(gui::ctrl<QGroupBox>(&d, 23249)->title(), "Hasło");
        // Cancelling must leave m_strPin empty, which is checked after DoModal.
        d.reject();
        return d.result();
    });
    CDlgInputTokenPin password(-1, nullptr, "Wprowadź hasło dla pliku PKCS#12", "Hasło");
    password.SetMinLength(kMinKeyPassword);
    EXPECT_EQ(password.DoModal(), QDialog::Rejected);
    EXPECT_TRUE(password.m_strPin.isEmpty());
    script.CheckDone();
}

TEST_F(Prompts, CspTokenDialogAsksForEachField)
{
    gui_test::Script script;
    script.Dialog("CDlgInputCspToken", [&](QDialog& d) {
        Edit(d, 23305)->setText("Halvor");
        Edit(d, 22201)->setText("Karta");
        // Two fields are filled, so the refusal can only concern the serial number, and the focus
        // must land on its box.
        script.MessageBox(IDOK, "Brak numeru seryjnego karty");
        ClickId(d, IDOK);
        EXPECT_EQ(d.focusWidget(), Edit(d, 22202));
        Edit(d, 22202)->setText("7");
        ClickId(d, IDOK);
        return d.result();
    });
    CDlgInputCspToken dlg(nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(dlg.m_strManufacturer, "Halvor");
    EXPECT_EQ(dlg.m_strCardType, "Karta");
    EXPECT_EQ(dlg.m_strSerial, "7");
}

TEST_F(Prompts, PrinterPromptsAnswerWithTheirButtons)
{
    // An operation number without a text of its own gets the fallback wording instead of an empty
    // string.
    EXPECT_EQ(CDlgEvolisError::OperationText(7), "Nieznana operacja");
    EXPECT_EQ(CDlgEvolisError::OperationText(2), "Pobranie karty z podajnika nowych kart");
    gui_test::Script script;
    // Button ids and dialog results are separate values: control 4 yields kRepeat, and IDCANCEL
    // ends in QDialog::Rejected, not in IDCANCEL itself.
    const struct {
        int button;
        int result;
    } answers[] = {{4, CDlgEvolisError::kRepeat}, {IDOK, IDOK}, {IDCANCEL, QDialog::Rejected}};
    for (const auto& a : answers) {
        // The handler captures the loop variable by reference. That is sound because DoModal runs
        // it within the same iteration.
        script.Dialog("CDlgEvolisError", [&](QDialog& d) {
            EXPECT_EQ(gui::ctrl<QLabel>(&d, 29051)->text(), "Wysunięcie karty do pojemnika z uszkodzonymi kartami");
            ClickId(d, a.button);
            return d.result();
        });
        CDlgEvolisError dlg(CDlgEvolisError::kEjectRejected, nullptr);
        EXPECT_EQ(dlg.DoModal(), a.result);
    }
    script.Dialog("CDlgEmptyFeeder", [&](QDialog& d) {
        // Escape reaches QDialog's standard reject path, so this prompt must not swallow the key.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    CDlgEmptyFeeder feeder(nullptr);
    EXPECT_EQ(feeder.DoModal(), QDialog::Rejected);
    script.CheckDone();
}

TEST_F(Prompts, Pictures)
{
    // Each call passes a factory, leaving the creation of the window to ShootBoth. The argument
    // true selects the variant that asks for a friendly name.
    editors_test::ShootBoth("p12_password", [] { return std::make_unique<CDlgInputP12Pass>(true, nullptr); });
    editors_test::ShootBoth("token_pin", [] { return std::make_unique<CDlgInputTokenPin>(-1, nullptr); });
    editors_test::ShootBoth("csp_token", [] { return std::make_unique<CDlgInputCspToken>(nullptr); });
    editors_test::ShootBoth("empty_feeder", [] { return std::make_unique<CDlgEmptyFeeder>(nullptr); });
    editors_test::ShootBoth("printer_error", [] { return std::make_unique<CDlgEvolisError>(2, nullptr); });
}
