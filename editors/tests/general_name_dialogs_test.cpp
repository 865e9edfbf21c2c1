// The general-name editors offscreen: layouts by kind, the flag rules,
// their checks at OK, the RDN list, and their pictures.
#include "editors/ExtDlgLists.h"
#include "editors/ExtEditors.h"
#include "editors/GeneralNameDialogs.h"
#include "editors/ItemEditors.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "vocabulary/Tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "DialogKit.h"

using namespace editors;
using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Selects a kind by its visible text. findText gives -1 for a text that is not in the list, which
// leaves the combo with no selection, so a misspelt kind shows up as failures in the checks that
// follow, not here.
void ChooseKind(QDialog& d, const QString& kind)
{
    auto* combo = Ctrl<QComboBox>(d, 4401);
    combo->setCurrentIndex(combo->findText(kind));
}

// isVisible is false while a parent is hidden too, so the answer means something just while the
// dialog itself is on screen, that is inside a script handler.
bool Shown(QDialog& d, int id)
{
    return Ctrl<QWidget>(d, id)->isVisible();
}

// Tables and editors are loaded once for the suite. The rdnRuleList hook is shared state that
// outlives a test, and one test sets it to a lambda holding references to its locals, so TearDown
// clears it even after a failed assertion.
class NameDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        LoadTypeTables();
        RegisterExtensionEditors();
    }
    void TearDown() override { ItemEditors().rdnRuleList = nullptr; }
};

TEST_F(NameDialogs, ARuleShowsTheValuesOfItsKind)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgGN"_s, [](QDialog& d) {
        // With no kind chosen yet, these value controls are hidden, though the kind list is
        // already filled.
        for (int id : {4411, 4414, 22866, 4402, 4406, 22865})
            EXPECT_FALSE(Shown(d, id)) << id;
        EXPECT_EQ(Ctrl<QComboBox>(d, 4401)->count(), 8);
        ChooseKind(d, u"otherName"_s);
        EXPECT_TRUE(Ctrl<QRadioButton>(d, 22865)->isChecked());
        EXPECT_TRUE(Shown(d, 4411));
        EXPECT_FALSE(Shown(d, 4414));
        Click(d, 22779);
        EXPECT_TRUE(Shown(d, 22866));
        EXPECT_EQ(Ctrl<QLabel>(d, 4413)->text(), u"ID:"_s);
        ChooseKind(d, u"ediPartyName"_s);
        EXPECT_TRUE(Shown(d, 4409));
        // The field 4406 stays disabled until the box 4405 is ticked.
        EXPECT_FALSE(Ctrl<QLineEdit>(d, 4406)->isEnabled());
        Click(d, 4405);
        EXPECT_TRUE(Ctrl<QLineEdit>(d, 4406)->isEnabled());
        // Editable and hidden exclude each other; required goes with either.
        Click(d, 21153);
        // After 21153, ticking 21154 and then 21155 leaves 21154 cleared and 21153 still set.
        // Ticking 21154 again clears 21155, and that last state is what Store later reports as
        // editable = 1.
        Click(d, 21154);
        Click(d, 21155);
        EXPECT_FALSE(Ctrl<QCheckBox>(d, 21154)->isChecked());
        EXPECT_TRUE(Ctrl<QCheckBox>(d, 21153)->isChecked());
        Click(d, 21154);
        EXPECT_FALSE(Ctrl<QCheckBox>(d, 21155)->isChecked());
        // An optional iPAddress still needs an address.
        Ctrl<QCheckBox>(d, 21153)->setChecked(false);
        ChooseKind(d, u"iPAddress"_s);
        EXPECT_EQ(Ctrl<QLabel>(d, 4412)->text(), u"iPAddress"_s);
        Click(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClicks(Ctrl<QLineEdit>(d, 4411), u"10.0.0.1"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    // Queued before DoModal, which blocks until the handler is done. The address was empty, so
    // nothing stands between the colon and the full stop.
    script.MessageBox(IDOK, u"Błędna wartości adresu IP: ."_s, MB_OK | MB_ICONERROR);
    CExtDlgGN dialog(nullptr);
    CExtDlgGN_DATA rule;
    ASSERT_TRUE(dialog.Load(&rule));
    ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
    script.CheckDone();
    ASSERT_TRUE(dialog.Store(&rule));
    EXPECT_EQ(rule.kindName, u"iPAddress"_s);
    EXPECT_EQ(rule.value, u"10.0.0.1"_s);
    EXPECT_EQ(rule.editable, 1);
    // A null record is refused with false.
    EXPECT_FALSE(dialog.Load(nullptr));
}

TEST_F(NameDialogs, TheRdnListOnlyForADirectoryName)
{
    // Counts the hook's calls. Button 4404 is clicked twice, first under dNSName and then under
    // directoryName, and a final count of 1 shows that the first click did not reach the hook.
    int calls = 0;
    ItemEditors().rdnRuleList = [&](QWidget*, std::vector<CDlgRDN_DATA>& rules) {
        ++calls;
        // The list row asserted below is the first four fields of this rule joined by commas.
        rules.push_back({u"Nazwa"_s, u"commonName"_s, u"$(ClientName)"_s, u"utf8"_s, 1, 1, 0, false});
        return true;
    };
    gui_test::Script script;
    script.Dialog(u"CExtDlgGN"_s, [](QDialog& d) {
        ChooseKind(d, u"dNSName"_s);
        Click(d, 4404);
        ChooseKind(d, u"directoryName"_s);
        EXPECT_EQ(Ctrl<QPushButton>(d, 4404)->text(), u"Name"_s);
        Click(d, 4404);
        EXPECT_EQ(Ctrl<QListWidget>(d, 4402)->item(0)->text(), u"Nazwa,commonName,$(ClientName),utf8"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgGN dialog(nullptr);
    ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
    script.CheckDone();
    EXPECT_EQ(calls, 1);
    CExtDlgGN_DATA rule;
    dialog.Store(&rule);
    // An ASSERT, because the next line dereferences directoryName.
    ASSERT_TRUE(rule.directoryName);
    EXPECT_EQ(rule.directoryName->size(), 1u);
}

TEST_F(NameDialogs, AnAccessDescriptionThroughItsList)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgAIA"_s, [](QDialog& d) {
        // Opens the nested CDlgAD, whose handler runs inside this click. The OK below therefore
        // comes after the access description has been entered.
        Click(d, 22365);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    script.Dialog(u"CDlgAD"_s, [](QDialog& d) {
        auto* method = Ctrl<QComboBox>(d, 22370);
        EXPECT_EQ(method->count(), 2);
        EXPECT_EQ(method->itemText(1), u"ocsp"_s);
        method->setCurrentIndex(1);
        ChooseKind(d, u"uniformResourceIdentifier"_s);
        Click(d, IDOK);  // the location is required
        EXPECT_TRUE(d.isVisible());
        QTest::keyClicks(Ctrl<QLineEdit>(d, 4411), u"http://ocsp.example.pl"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    // Answers the first OK in CDlgAD, pressed while the location is still empty.
    script.MessageBox(IDOK, u"Brak wartości"_s);
    CExtDlgAIA editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->xml.contains(u"<accessMethod>ocsp</accessMethod>"_s));
    EXPECT_TRUE(
        result->xml.contains(u"<uniformResourceIdentifier>http://ocsp.example.pl</uniformResourceIdentifier>"_s));
}

TEST_F(NameDialogs, Pictures)
{
    CExtDlgGN_DATA rule;
    rule.label = u"Identyfikator"_s;
    rule.kindName = u"otherName"_s;
    // Form 3 is drawn with value, secondValue and derValue filled in, so the picture has text for
    // the three of them.
    rule.otherNameForm = 3;
    rule.value = u"Własny"_s;
    rule.secondValue = u"1.3.6.1.4.1.99999.7"_s;
    rule.derValue = u"0C03313233"_s;
    rule.required = rule.editable = 1;
    for (uint16_t lang : {kLangPolish, kLangEnglish}) {
        // Set before the dialog is built, so that its texts are made in this language.
        gui::SetUiLanguage(lang);
        const std::string suffix = lang == kLangEnglish ? "_en" : "_pl";
        CExtDlgGN gn(nullptr);
        gn.Load(&rule);
        gn.show();
        gui_test::SaveShot(gn.grab(), ("gn_rule" + suffix).c_str());
    }
    // The language is shared by the whole process, and other tests compare Polish texts, so it is
    // put back.
    gui::SetUiLanguage(kLangPolish);
}

}  // namespace
