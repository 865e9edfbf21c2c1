// The element editors driven as a user drives them (offscreen): good input
// gives the record on OK, bad input keeps the dialog open with its message
// and the focus on the field; every window saved as a picture in Polish and
// English.
#include "editors/DlgDP.h"
#include "editors/DlgInputClearance.h"
#include "editors/DlgRDN.h"
#include "editors/DlgRDNBase.h"
#include "editors/DlgRdnList.h"
#include "editors/DlgSdA.h"
#include "editors/DlgSecurityCategory.h"
#include "editors/ElementEditors.h"
#include "editors/ExtDlgGNBase.h"

#include "vocabulary/Tables.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace editors;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tests queue the scripted windows first and call DoModal after that, since it does not return
// until the window closes and the queued lambdas run inside it. CheckDone and the checks on the
// record follow. Where windows nest, the script lists them in the order they open, outer before
// inner, with message boxes in between.
class ElementDialogs : public ::testing::Test {
protected:
    // gtest runs this once, before the first test of the suite, so the tables are loaded before
    // any dialog here is constructed.
    static void SetUpTestSuite() { vocabulary::LoadTypeTables(); }
};

// EXPECT is used because the ASSERT macros return void and do not compile in a function that
// returns a value. The identifier goes into the failure text, so a wrong number is found quickly.
template <class T = QWidget>
T* CtrlOf(QDialog& d, int id)
{
    T* w = gui::ctrl<T>(&d, id);
    EXPECT_TRUE(w) << id;
    return w;
}

// Sends mouse events instead of calling click(), so a disabled button does not react, just as for
// a user. QAbstractButton covers push buttons, check boxes and radio buttons alike, so one helper
// serves them all.
void ClickButton(QDialog& d, int id)
{
    QTest::mouseClick(CtrlOf<QAbstractButton>(d, id), Qt::LeftButton);
}

// Replaces the whole text of the field and leaves the focus there. "PL" goes through the key
// branch; "Zakład" holds a character above 127 and takes the other one.
void Type(QDialog& d, int id, const QString& text)
{
    auto* edit = CtrlOf<QLineEdit>(d, id);
    edit->setFocus();
    edit->selectAll();
    // Key clicks know only ASCII; other text goes in as typed input.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; })) {
        // Delete removes the selected text first, so an empty argument, which also lands in this
        // branch, clears the field.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    } else {
        // setText emits textChanged but not textEdited, which Qt keeps for user input. The signal
        // is emitted by hand so that handlers waiting for an edit run as well.
        edit->setText(text);
        emit edit->textEdited(text);
    }
}

// The text must match an entry exactly, case included. When it is missing, the ASSERT leaves only
// this helper, with the selection unchanged and a failure recorded.
void Choose(QDialog& d, int id, const QString& text)
{
    auto* combo = CtrlOf<QComboBox>(d, id);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // A change made in code emits currentIndexChanged, and only if the index differs; activated is
    // for user choices alone. Emitting it here also covers picking the entry that is already
    // current.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Clicks OK in the active dialog; the control with the identifier must then have the focus.
void OkRefused(QDialog& d, int focus)
{
    // hasFocus() is true only in the active window, and a nested dialog or message box may have
    // taken the activation. The events are processed so that the activation arrives before the
    // click.
    d.activateWindow();
    QApplication::processEvents();
    ClickButton(d, IDOK);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(CtrlOf(d, focus)->hasFocus()) << focus;
}

// The counterpart of OkRefused: OK must close the window. The result is returned so that a script
// lambda can hand it straight on as its own answer.
int Accepted(QDialog& d)
{
    ClickButton(d, IDOK);
    EXPECT_FALSE(d.isVisible());
    return d.result();
}

// Item views take mouse events on their viewport, and visualRect is in viewport coordinates, so
// the click goes there. With twice set, a plain click selects the row before the double click
// arrives.
void ClickRow(QDialog& d, int listId, int row, bool twice = false)
{
    auto* list = CtrlOf<QAbstractItemView>(d, listId);
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Reads the display texts from the model, not from the screen, so rows scrolled out of view are
// included.
QStringList Column(QDialog& d, int listId, int column)
{
    QStringList texts;
    auto* model = CtrlOf<QAbstractItemView>(d, listId)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

// The plain RDN editor given countryName PL.
int CountryRdn(QDialog& d)
{
    // In this window 4801 is the attribute, 4803 the charset and 4802 the value. CDlgRDN has the
    // same three under 4702, 4704 and 4703.
    Choose(d, 4801, u"countryName"_s);
    Choose(d, 4803, u"printable"_s);
    Type(d, 4802, u"PL"_s);
    return Accepted(d);
}

// F11 is pressed twice in the value field, under surname and then under countryName. Only the
// second press may reach the picker, so the list of calls must hold exactly one entry.
TEST_F(ElementDialogs, F11PicksACountryOnlyForCountryName)
{
    QStringList asked;
    // The picker gets the current text of the field, and the code it returns replaces that text.
    SetCountryPicker([&](QWidget*, const QString& codes) -> std::optional<QString> {
        asked << codes;
        return u"DE"_s;
    });
    CDlgRDN dlg;
    gui_test::Script script;
    script.Dialog(u"CDlgRDN"_s, [](QDialog& d) {
        Choose(d, 4702, u"surname"_s);
        Type(d, 4703, u"pl"_s);
        QTest::keyClick(CtrlOf(d, 4703), Qt::Key_F11);
        EXPECT_EQ(CtrlOf<QLineEdit>(d, 4703)->text(), u"pl"_s);
        // Changing the attribute leaves the typed "pl" in place, which is why the picker is later
        // asked with "pl".
        Choose(d, 4702, u"countryName"_s);
        QTest::keyClick(CtrlOf(d, 4703), Qt::Key_F11);
        EXPECT_EQ(CtrlOf<QLineEdit>(d, 4703)->text(), u"DE"_s);
        return QDialog::Rejected;
    });
    dlg.DoModal();
    script.CheckDone();
    // The installed picker refers to the local list asked, so it must be taken out before this
    // test ends; later tests also count on having no picker.
    SetCountryPicker({});
    EXPECT_EQ(asked, QStringList{u"pl"_s});
}

// A three-letter country code is refused and the two-letter one passes. The flags are then
// clicked, and the record must agree with what the boxes showed.
TEST_F(ElementDialogs, RdnRuleRefusesThenGivesTheRule)
{
    CDlgRDN dlg;
    gui_test::Script script;
    script.Dialog(u"CDlgRDN"_s, [](QDialog& d) {
        Type(d, 4701, u"Kraj"_s);
        Choose(d, 4702, u"countryName"_s);
        Choose(d, 4704, u"printable"_s);
        Type(d, 4703, u"POL"_s);
        OkRefused(d, 4703);
        Type(d, 4703, u"PL"_s);
        ClickButton(d, 4705);
        // 4707 is the hidden flag and 4706 the editable one. Turning hidden on must turn editable
        // off, so the record ends as required 1, editable 0, hidden 1.
        ClickButton(d, 4707);
        EXPECT_FALSE(CtrlOf<QCheckBox>(d, 4706)->isChecked());
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"Niewłaściwy kod kraju \"POL\""_s, MB_OK | MB_ICONERROR);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    const CDlgRDN_DATA r = dlg.Data();
    EXPECT_EQ(r.label, u"Kraj"_s);
    EXPECT_EQ(r.defaultValue, u"PL"_s);
    EXPECT_EQ((std::array{r.required, r.editable, r.hidden}), (std::array{1, 0, 1}));
}

// Editable and hidden exclude each other in the window. A click on hidden clears editable, but a
// record loaded with both set is resolved the other way: editable stays and hidden is dropped.
TEST_F(ElementDialogs, RdnRuleLoadedEditableAndHiddenOpensEditable)
{
    CDlgRDN_DATA rule;
    rule.attributeName = u"surname"_s;
    rule.charset = u"utf8"_s;
    rule.defaultValue = u"Nowak"_s;
    rule.editable = rule.hidden = 1;
    CDlgRDN dlg;
    dlg.SetData(&rule);
    gui_test::Script script;
    script.Dialog(u"CDlgRDN"_s, [](QDialog& d) {
        EXPECT_TRUE(CtrlOf<QCheckBox>(d, 4706)->isChecked());
        EXPECT_FALSE(CtrlOf<QCheckBox>(d, 4707)->isChecked());
        return QDialog::Rejected;
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    script.CheckDone();
}

TEST_F(ElementDialogs, RuleListAddsMovesAndRefusesAnEmptyList)
{
    CDlgRdnList dlg;
    // A lambda called on the spot builds the single rule, so the starting list can be const.
    const CDlgRdnList_DATA start = {[] {
        CDlgRDN_DATA r;
        r.label = u"Nazwisko"_s;
        r.attributeName = u"surname"_s;
        r.charset = u"utf8"_s;
        r.editable = 1;
        return r;
    }()};
    dlg.SetData(&start);
    gui_test::Script script;
    script.Dialog(u"CDlgRdnList"_s, [&](QDialog& d) {
        // The remove button works on the selected row, so the row is clicked first. The list is
        // then empty and OK must put the focus on the list itself.
        ClickRow(d, 18702, 0);
        ClickButton(d, 18704);  // remove the only rule
        OkRefused(d, 18702);
        // Each click opens one CDlgRDN, answered in turn by the two queued in the loop below:
        // commonName first, countryName second.
        ClickButton(d, 18703);
        ClickButton(d, 18703);
        EXPECT_EQ(Column(d, 18702, 1), (QStringList{u"commonName"_s, u"countryName"_s}));
        // Row 1 is selected and moved up. The selection has to travel with the rule: if it stayed
        // on row 1, the second click on 18705 would swap the two back instead of changing nothing.
        ClickRow(d, 18702, 1);
        ClickButton(d, 18705);
        EXPECT_EQ(Column(d, 18702, 1), (QStringList{u"countryName"_s, u"commonName"_s}));
        ClickButton(d, 18705);  // the first row stays first
        EXPECT_EQ(Column(d, 18702, 1), (QStringList{u"countryName"_s, u"commonName"_s}));
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"Brak elementów na liście."_s);
    // The attribute is captured by value because the lambda runs later, inside DoModal, when the
    // loop variable is gone. The pointer stays valid since it points to a string literal.
    for (const char16_t* attribute : {u"commonName", u"countryName"})
        script.Dialog(u"CDlgRDN"_s, [attribute](QDialog& d) {
            Choose(d, 4702, QString::fromUtf16(attribute));
            Choose(d, 4704, u"printable"_s);
            ClickButton(d, 4706);
            return Accepted(d);
        });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    CDlgRdnList_DATA rules;
    dlg.GetData(&rules);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].attributeName, u"countryName"_s);
}

// Columns 4, 5 and 6 show required, editable and hidden as "Nie" or "Tak". A double click flips a
// cell under the same rules as the boxes of the rule editor.
TEST_F(ElementDialogs, RuleListFlagCellsToggleOnDoubleClick)
{
    CDlgRDN_DATA empty, filled;
    empty.attributeName = filled.attributeName = u"surname"_s;
    empty.charset = filled.charset = u"utf8"_s;
    filled.defaultValue = u"Nowak"_s;
    filled.editable = 1;
    const CDlgRdnList_DATA rules = {empty, filled};
    CDlgRdnList dlg;
    dlg.SetData(&rules);
    gui_test::Script script;
    script.Dialog(u"CDlgRdnList"_s, [](QDialog& d) {
        auto* list = CtrlOf<QAbstractItemView>(d, 18702);
        auto dblClick = [&](int row, int column) {
            const QModelIndex cell = list->model()->index(row, column);
            // Scrolled into view first, because the click goes to the cell's visible position and
            // would miss a column outside the viewport.
            list->scrollTo(cell);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
        };
        dblClick(0, 4);  // required, not editable, no value: refused
        EXPECT_EQ(Column(d, 18702, 4), (QStringList{u"Nie"_s, u"Nie"_s}));
        // Row 1 starts as editable 1, hidden 0. After the double click it is editable 0, hidden 1,
        // which is also what GetData must give after OK.
        dblClick(1, 6);  // hidden takes editable away
        EXPECT_EQ(Column(d, 18702, 5), (QStringList{u"Nie"_s, u"Nie"_s}));
        EXPECT_EQ(Column(d, 18702, 6), (QStringList{u"Nie"_s, u"Tak"_s}));
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"Element wymagany i nieedytowalny, brak domyślnej wartości."_s);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    CDlgRdnList_DATA out;
    dlg.GetData(&out);
    EXPECT_EQ((std::array{out[1].required, out[1].editable, out[1].hidden}), (std::array{0, 0, 1}));
}

// The true given to the list makes the editor opened from it insist on a value, so OK with an
// empty 4802 is refused. CDlgSecurityCategory opens the same editor without that demand.
TEST_F(ElementDialogs, PlainRdnListHandsItsRequiredFlagOn)
{
    CDlgRdnBaseList dlg(true);
    gui_test::Script script;
    script.Dialog(u"CDlgRdnBaseList"_s, [](QDialog& d) {
        ClickButton(d, 18703);
        return Accepted(d);
    });
    script.Dialog(u"CDlgRDNBase"_s, [](QDialog& d) {
        Choose(d, 4801, u"organizationName"_s);
        Choose(d, 4803, u"utf8"_s);
        OkRefused(d, 4802);
        Type(d, 4802, u"Zakład"_s);
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"Brak domyslnej wartości"_s);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    CDlgRdnBaseList_DATA rdns;
    dlg.GetData(&rdns);
    EXPECT_EQ(rdns, (CDlgRdnBaseList_DATA{{u"organizationName"_s, u"Zakład"_s, u"utf8"_s}}));
}

// OK checks the kind first and the value after it, so the first refusal puts the focus on 4401 and
// the second on 4411.
TEST_F(ElementDialogs, GeneralNameStoresTheCanonicalAddress)
{
    CExtDlgGNBase dlg(1);
    gui_test::Script script;
    script.Dialog(u"CExtDlgGNBase"_s, [](QDialog& d) {
        OkRefused(d, 4401);
        Choose(d, 4401, u"iPAddress"_s);
        // The kind decides which input is shown: for iPAddress the text field 4411 is visible and
        // 4409 is not.
        EXPECT_TRUE(CtrlOf(d, 4411)->isVisible());
        EXPECT_FALSE(CtrlOf(d, 4409)->isVisible());
        Type(d, 4411, u"10.1"_s);
        OkRefused(d, 4411);
        // The address is valid but not in its shortest form. The record must hold "2001:db8::1",
        // with lower-case digits and the single zero group merged into "::".
        Type(d, 4411, u"2001:DB8:0::1"_s);
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"Brak typu."_s).MessageBox(IDOK, u"Błędna wartość adresu 10.1."_s);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(dlg.Data().kindName, u"iPAddress"_s);
    EXPECT_EQ(dlg.Data().value, u"2001:db8::1"_s);
}

// Three windows deep: the general name opens the RDN list, which opens the RDN editor. The value
// must travel back through both OKs into directoryName.
TEST_F(ElementDialogs, GeneralNameDirectoryNameThroughTheRdnList)
{
    CExtDlgGNBase dlg(0);
    gui_test::Script script;
    script.Dialog(u"CExtDlgGNBase"_s, [](QDialog& d) {
        Choose(d, 4401, u"directoryName"_s);
        EXPECT_EQ(CtrlOf<QPushButton>(d, 4404)->text(), u"Name"_s);
        ClickButton(d, 4404);
        return Accepted(d);
    });
    script.Dialog(u"CDlgRdnBaseList"_s, [](QDialog& d) {
        ClickButton(d, 18703);
        return Accepted(d);
    });
    script.Dialog(u"CDlgRDNBase"_s, CountryRdn);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    // ASSERT, because the next line dereferences directoryName and must not run when it is empty.
    ASSERT_TRUE(dlg.Data().directoryName);
    EXPECT_EQ(dlg.Data().directoryName->at(0).value, u"PL"_s);
}

// This window has the general name controls 4401 and 4411 too. With both filled in correctly the
// missing method is the only reason for refusal, so the focus must go to 22370.
TEST_F(ElementDialogs, AccessDescriptionNeedsAMethod)
{
    CDlgAD dlg(0);
    gui_test::Script script;
    script.Dialog(u"CDlgAD"_s, [](QDialog& d) {
        auto* methods = CtrlOf<QComboBox>(d, 22370);
        EXPECT_EQ(methods->count(), 2);
        EXPECT_EQ(methods->itemText(1), u"ocsp"_s);
        Choose(d, 4401, u"uniformResourceIdentifier"_s);
        Type(d, 4411, u"http://ocsp.example.pl"_s);
        OkRefused(d, 22370);
        Choose(d, 22370, u"ocsp"_s);
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"accessMethod"_s);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(dlg.Data().accessMethod, u"ocsp"_s);
    EXPECT_EQ(dlg.Data().value, u"http://ocsp.example.pl"_s);
}

// Parts of the window stay disabled or hidden until their box or radio button is clicked, so the
// order of the clicks matters here.
TEST_F(ElementDialogs, DistributionPointBoxesDriveTheirParts)
{
    CDlgDP dlg;
    gui_test::Script script;
    script.Dialog(u"CDlgDP"_s, [](QDialog& d) {
        EXPECT_FALSE(CtrlOf(d, 22282)->isEnabled());
        EXPECT_FALSE(CtrlOf(d, 3605)->isEnabled());
        ClickButton(d, 3603);
        EXPECT_TRUE(CtrlOf(d, 22282)->isEnabled());
        EXPECT_TRUE(CtrlOf(d, 22283)->isEnabled());
        ClickButton(d, 3601);
        // 22280 picks the name given relative to the issuer, so the RDN list 18702 appears in
        // place of 18808, and nameKind becomes 1 in the record.
        ClickButton(d, 22280);
        EXPECT_TRUE(CtrlOf(d, 18702)->isVisible());
        EXPECT_FALSE(CtrlOf(d, 18808)->isVisible());
        ClickButton(d, 18703);
        // 3602 has to come before 3605 and 3610: the reason boxes are disabled until it is
        // checked, and a disabled box ignores the click.
        ClickButton(d, 3602);
        ClickButton(d, 3605);
        ClickButton(d, 3610);
        return Accepted(d);
    });
    script.Dialog(u"CDlgRDNBase"_s, [](QDialog& d) {
        Choose(d, 4801, u"commonName"_s);
        Choose(d, 4803, u"utf8"_s);
        Type(d, 4802, u"CRL1"_s);
        return Accepted(d);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    const CDlgDP_DATA& dp = dlg.Data();
    // Each of the boxes 3601, 3602 and 3603 sets one of the has flags. The reasons 3605 and 3610
    // are then read back as a comma-separated text.
    EXPECT_EQ((std::array{dp.hasName, dp.nameKind, dp.hasReasons, dp.hasCrlIssuer}), (std::array{1, 1, 1, 1}));
    EXPECT_EQ(GetReasonsText(dp), u"keyCompromise,certificateHold"_s);
    ASSERT_EQ(dp.relativeName.size(), 1u);
    EXPECT_EQ(dp.relativeName[0].value, u"CRL1"_s);
}

// The issuer list 28003 starts empty, so the first OK is refused. 28004 then opens the RDN editor
// to add one.
TEST_F(ElementDialogs, SecurityCategoryNeedsAnIssuer)
{
    CDlgSecurityCategory dlg;
    gui_test::Script script;
    script.Dialog(u"CDlgSecurityCategory"_s, [](QDialog& d) {
        OkRefused(d, 28003);
        ClickButton(d, 28004);
        CtrlOf<QDateEdit>(d, 28010)->setDate(QDate(2024, 3, 31));
        CtrlOf<QTimeEdit>(d, 28011)->setTime(QTime(23, 30));
        Type(d, 28014, u"kancelaria@example.pl"_s);
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"Brak elementów na liście."_s);
    script.Dialog(u"CDlgRDNBase"_s, [](QDialog& d) {
        Choose(d, 4801, u"countryName"_s);
        Choose(d, 4803, u"printable"_s);
        return Accepted(d);  // no value needed here
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    const CDlgSecurityCategory_DATA& c = dlg.Data();
    // Date and time are typed in separate fields and joined by ValidFrom without any shift. At
    // 23:30 on 31 March, even one hour more would give 1 April.
    EXPECT_EQ(ValidFrom(c), QDateTime(QDate(2024, 3, 31), QTime(23, 30)));
    EXPECT_EQ(c.secretOfficeEmail, u"kancelaria@example.pl"_s);
    ASSERT_EQ(c.clearanceIssuer.size(), 1u);
}

CDlgSecurityCategory_DATA Category()
{
    CDlgSecurityCategory_DATA c = NewSecurityCategory();
    c.secretOfficeEmail = u"stary@example.pl"_s;
    // The second issuer breaks its own charset: "ą" in "Urząd" is not an IA5 character. A test
    // that needs OK to pass in the category editor must change the charset or the text first.
    c.clearanceIssuer = {{u"countryName"_s, u"PL"_s, u"printable"_s}, {u"organizationName"_s, u"Urząd"_s, u"ia5"_s}};
    return c;
}

// The nested editor ends as accepted and the outer window is then cancelled. The row already shows
// the new address, yet the caller's vector must stay as it was.
TEST_F(ElementDialogs, ClearanceInputCancelKeepsTheCategories)
{
    std::vector<CDlgSecurityCategory_DATA> categories = {Category()};
    const auto before = categories;
    CDlgInputClearance dlg(u"1.2.3"_s, {0, 1, 0, 0, 0, 0}, &categories);
    gui_test::Script script;
    script.Dialog(u"CDlgInputClearance"_s, [](QDialog& d) {
        ClickRow(d, 22728, 0, true);
        EXPECT_EQ(Column(d, 22728, 0), (QStringList{u"nowy@example.pl"_s}));
        return QDialog::Rejected;
    });
    script.Dialog(u"CDlgInputSecurityCategory"_s, [](QDialog& d) {
        Type(d, 22739, u"nowy@example.pl"_s);
        OkRefused(d, 22731);  // Urząd is no IA5 text
        // The row at fault becomes the current one: row 1, the issuer with "Urząd", not the valid
        // country in row 0.
        EXPECT_EQ(CtrlOf<QAbstractItemView>(d, 22731)->currentIndex().row(), 1);
        // OK would be refused again for the same value, so the script ends the window as accepted
        // without clicking it.
        return QDialog::Accepted;
    });
    script.MessageBox(IDOK, u"ia5"_s);
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    script.CheckDone();
    EXPECT_EQ(categories, before);
}

TEST_F(ElementDialogs, ClearanceInputTakesThePolicyAndTheEditedCategory)
{
    std::vector<CDlgSecurityCategory_DATA> categories = {Category()};
    // With utf8 the name "Urząd" is allowed, so OK in the category editor passes here.
    categories[0].clearanceIssuer[1].charset = u"utf8"_s;
    CDlgInputClearance dlg(QString(), {0, 1, 0, 0, 0, 0}, &categories);
    gui_test::Script script;
    script.Dialog(u"CDlgInputClearance"_s, [](QDialog& d) {
        // Two separate rules on the policy: it may not be empty, and "12" fails because an
        // identifier needs at least one dot.
        OkRefused(d, 22721);
        Type(d, 22721, u"12"_s);
        OkRefused(d, 22721);
        Type(d, 22721, u"1.2.616.1"_s);
        // This box drives index 4 of the six class flags, so {0, 1, 0, 0, 0, 0} becomes {0, 1, 0,
        // 0, 1, 0}. The box 22722, used in a later test, drives index 0.
        ClickButton(d, 22726);
        ClickRow(d, 22728, 0, true);
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"Brak identyfikatora polityki"_s).MessageBox(IDOK, u"(kropka)"_s);
    script.Dialog(u"CDlgInputSecurityCategory"_s, [](QDialog& d) {
        ClickRow(d, 22731, 0, true);  // countryName: the country picker, none here
        Type(d, 22739, u"nowy@example.pl"_s);
        return Accepted(d);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(dlg.m_policyId, u"1.2.616.1"_s);
    EXPECT_EQ(dlg.m_classes, (std::array<int32_t, 6>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(categories.at(0).secretOfficeEmail, u"nowy@example.pl"_s);
}

// Only column 1, the value, opens an editor in the cell; a click on the attribute name in column 0
// must not.
TEST_F(ElementDialogs, IssuerValuesAreEditedInTheirCellOnly)
{
    CDlgSecurityCategory_DATA category = Category();
    CDlgInputSecurityCategory dlg(category);
    gui_test::Script script;
    // The return type is spelled out because the branches return different types, a QDialog
    // enumerator and an int, which a deduced type does not allow.
    script.Dialog(u"CDlgInputSecurityCategory"_s, [](QDialog& d) -> int {
        auto* list = CtrlOf<QAbstractItemView>(d, 22731);
        // Clicks a cell of row 1 and lets pending events run before looking for the editor. The
        // result is null when no editor was opened.
        auto click = [&](int column) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, column)).center());
            QApplication::processEvents();
            return d.findChild<NewGui_ListEdit*>();
        };
        EXPECT_FALSE(click(0));
        NewGui_ListEdit* editor = click(1);
        EXPECT_TRUE(editor);
        // EXPECT does not stop the lambda and ASSERT cannot be used in one that returns int, so a
        // missing editor is handled by hand.
        if (!editor)
            return QDialog::Rejected;
        // Plain ASCII now, so the value fits the issuer's ia5 charset and OK is accepted.
        editor->setText(u"Urzad"_s);
        // Return commits the cell editor; the new text is then read from the model to show that it
        // arrived there.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(list->model()->index(1, 1).data().toString(), u"Urzad"_s);
        return Accepted(d);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(category.clearanceIssuer[1].value, u"Urzad"_s);
}

// These functions wrap building, showing and reading the dialog in one call. They return true only
// on OK, and after a cancel the record must equal its earlier copy.
TEST_F(ElementDialogs, OneCallEditorsChangeTheRecordOnlyOnOk)
{
    CDlgSdA_DATA clearance;
    clearance.attributeName = u"clearance"_s;
    clearance.policyId = u"1.2.3"_s;
    // The category holds an issuer that does not fit its charset, but no test step opens it, so OK
    // on the clearance window still passes.
    clearance.securityCategories = {Category()};
    const CDlgSdA_DATA before = clearance;
    gui_test::Script script;
    script.Dialog(u"CDlgInputClearance"_s, [](QDialog& d) {
        Type(d, 22721, u"1.2.4"_s);
        return QDialog::Rejected;
    });
    EXPECT_FALSE(InputClearance(nullptr, clearance));
    EXPECT_EQ(clearance, before);
    script.Dialog(u"CDlgInputClearance"_s, [](QDialog& d) {
        Type(d, 22721, u"1.2.4"_s);
        ClickButton(d, 22722);
        return Accepted(d);
    });
    EXPECT_TRUE(InputClearance(nullptr, clearance));
    EXPECT_EQ(clearance.policyId, u"1.2.4"_s);
    EXPECT_EQ(clearance.classList, (std::array<int32_t, 6>{1, 0, 0, 0, 0, 0}));

    CExtDlgGNBase_DATA name;
    name.kindName = u"dNSName"_s;
    name.value = u"stary.example.pl"_s;
    script.Dialog(u"CExtDlgGNBase"_s, [](QDialog& d) {
        EXPECT_EQ(CtrlOf<QLineEdit>(d, 4411)->text(), u"stary.example.pl"_s);
        Type(d, 4411, u"nowy.example.pl"_s);
        return Accepted(d);
    });
    EXPECT_TRUE(EditGeneralName(nullptr, name, true));
    script.CheckDone();
    EXPECT_EQ(name.value, u"nowy.example.pl"_s);
}

// The list of types depends on the kinds passed in: with these, title is left out and email is
// still offered. Choosing a type then swaps the controls, 22684 for gender and 22688 for text
// values.
TEST_F(ElementDialogs, AttributeEditorShowsTheKindsControls)
{
    const vocabulary::PresentKinds used = {{1, true}, {8, true}};
    CDlgSdA dlg(&used);
    gui_test::Script script;
    script.Dialog(u"CDlgSdA"_s, [](QDialog& d) {
        auto* types = CtrlOf<QComboBox>(d, 22681);
        EXPECT_LT(types->findText(u"title"_s), 0);
        EXPECT_GE(types->findText(u"email"_s), 0);
        EXPECT_TRUE(CtrlOf<QCheckBox>(d, 22703)->isChecked());
        EXPECT_FALSE(CtrlOf<QCheckBox>(d, 22702)->isChecked());
        Choose(d, 22681, u"gender"_s);
        EXPECT_EQ(CtrlOf<QGroupBox>(d, 22687)->title(), u"Płeć"_s);
        EXPECT_TRUE(CtrlOf(d, 22684)->isVisible());
        EXPECT_FALSE(CtrlOf(d, 22688)->isVisible());
        OkRefused(d, 22684);  // no message box
        Choose(d, 22681, u"placeOfBirth"_s);
        EXPECT_FALSE(CtrlOf(d, 22684)->isVisible());
        // The checks run in order: without a charset the focus goes to 22682. With printable,
        // "Łódź" has letters outside that set and the focus goes to the text. With utf8 it passes.
        Type(d, 22688, u"Łódź"_s);
        OkRefused(d, 22682);
        Choose(d, 22682, u"printable"_s);
        OkRefused(d, 22688);
        Choose(d, 22682, u"utf8"_s);
        return Accepted(d);
    });
    script.MessageBox(IDOK, u"Brak wybranego typu kodowania"_s)
        .MessageBox(IDOK, u"Łódź nie jest zgodna z określonym zestawem znaków: printable"_s);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    EXPECT_EQ(dlg.Data().attributeName, u"placeOfBirth"_s);
    EXPECT_EQ(dlg.Data().value, u"Łódź"_s);
    EXPECT_EQ(GetDisplayText(dlg.Data()), u"Łódź (utf8)"_s);
}

// Role and clearance are filled in one session. Switching the type keeps what was entered before,
// so the final record is a clearance that still carries one role name.
TEST_F(ElementDialogs, AttributeEditorRoleAndClearanceLists)
{
    CDlgSdA dlg(nullptr);
    gui_test::Script script;
    script.Dialog(u"CDlgSdA"_s, [](QDialog& d) {
        Choose(d, 22681, u"role"_s);
        ClickButton(d, 22271);
        ClickButton(d, 22271);  // edits the one role name
        EXPECT_EQ(Column(d, 22686, 1), (QStringList{u"urn:role:b"_s}));
        Choose(d, 22681, u"clearance"_s);
        ClickButton(d, 22694);
        ClickButton(d, 22694);
        // The two categories were added as a, b. Row 1 is moved up, giving b, a, and the record
        // must keep that order.
        ClickRow(d, 22693, 1);
        ClickButton(d, 22695);
        EXPECT_EQ(Column(d, 22693, 0), (QStringList{u"b@example.pl"_s, u"a@example.pl"_s}));
        Type(d, 22701, u"1.2.3"_s);
        return Accepted(d);
    });
    for (const char16_t* urn : {u"urn:role:a", u"urn:role:b"})
        script.Dialog(u"CExtDlgGNBase"_s, [urn](QDialog& d) {
            Choose(d, 4401, u"uniformResourceIdentifier"_s);
            Type(d, 4411, QString::fromUtf16(urn));
            return Accepted(d);
        });
    // Adding a category takes two windows, and 28004 opens the second while the first is still
    // running. Each pass therefore queues the category dialog followed by its RDN editor.
    for (const char16_t* mail : {u"a@example.pl", u"b@example.pl"})
        script.Dialog(u"CDlgSecurityCategory"_s, [mail](QDialog& d) {
            ClickButton(d, 28004);
            Type(d, 28014, QString::fromUtf16(mail));
            return Accepted(d);
        }).Dialog(u"CDlgRDNBase"_s, CountryRdn);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    const CDlgSdA_DATA& sda = dlg.Data();
    EXPECT_EQ(sda.attributeName, u"clearance"_s);
    ASSERT_EQ(sda.roleName.size(), 1u);
    ASSERT_EQ(sda.securityCategories.size(), 2u);
    EXPECT_EQ(sda.securityCategories[0].secretOfficeEmail, u"b@example.pl"_s);
    QString summary;
    EXPECT_TRUE(sda.GetSummaryLine(summary)) << summary.toStdString();
}

// Every window once, as its user sees it. The numbered texts keep the
// language of their first use in a process, so each language has its own test.
void ShowEveryWindow(uint16_t language)
{
    // Both records are captured by reference in the table below, so they must outlive every dialog
    // built from it.
    std::vector<CDlgSecurityCategory_DATA> categories = {Category()};
    CDlgSecurityCategory_DATA category = Category();
    // Each entry holds a factory, not a finished dialog, so that construction waits until the
    // language is set. An empty prepare means the window is pictured just as it opens.
    const struct {
        const char* name;
        std::function<std::unique_ptr<CRovDialog>()> make;
        std::function<void(QDialog&)> prepare;
    } windows[] = {
        {"CDlgRDN", [] { return std::make_unique<CDlgRDN>(); }, {}},
        {"CDlgRdnList", [] { return std::make_unique<CDlgRdnList>(); }, {}},
        {"CDlgRDNBase", [] { return std::make_unique<CDlgRDNBase>(true); }, {}},
        {"CDlgRdnBaseList", [] { return std::make_unique<CDlgRdnBaseList>(true); }, {}},
        {"CExtDlgGNBase", [] { return std::make_unique<CExtDlgGNBase>(1); },
         [](QDialog& d) { Choose(d, 4401, u"otherName"_s); ClickButton(d, 22779); }},
        {"CDlgAD", [] { return std::make_unique<CDlgAD>(0); }, [](QDialog& d) { Choose(d, 4401, u"ediPartyName"_s); }},
        {"CDlgDP", [] { return std::make_unique<CDlgDP>(); }, [](QDialog& d) { ClickButton(d, 3601); ClickButton(d, 3603); }},
        {"CDlgSecurityCategory", [] { return std::make_unique<CDlgSecurityCategory>(); }, {}},
        {"CDlgInputClearance",
         [&] { return std::make_unique<CDlgInputClearance>(u"1.2.3"_s, std::array<int32_t, 6>{0, 1, 0, 0, 0, 0}, &categories); },
         {}},
        {"CDlgInputSecurityCategory", [&] { return std::make_unique<CDlgInputSecurityCategory>(category); }, {}},
        {"CDlgSdA", [] { return std::make_unique<CDlgSdA>(nullptr); },
         [](QDialog& d) { Choose(d, 22681, u"clearance"_s); }},
    };
    {
        // Must come before the first window is made, since texts fetched earlier would keep the
        // other language.
        ASSERT_TRUE(gui::SetUiLanguage(language));
        for (const auto& w : windows) {
            std::unique_ptr<CRovDialog> dlg = w.make();
            gui_test::Script script;
            QString title;
            script.Dialog(QString::fromLatin1(w.name), [&](QDialog& d) {
                if (w.prepare)
                    w.prepare(d);
                // Lets the changes made by prepare take effect in layout and visibility before the
                // picture is taken.
                QApplication::processEvents();
                title = d.windowTitle();
                // The class name serves both to match the window and to name the picture: CDlgRDN
                // gives CDlgRDN_pl or CDlgRDN_en.
                const std::string shot = std::string(w.name) + (language == kLangPolish ? "_pl" : "_en");
                gui_test::SaveShot(d.grab(), shot.c_str());
                return QDialog::Rejected;
            });
            dlg->DoModal();
            script.CheckDone();
            EXPECT_FALSE(title.isEmpty()) << w.name;
        }
    }
    // Polish is restored because the other tests compare Polish texts, such as "Brak typu.".
    gui::SetUiLanguage(kLangPolish);
}

TEST_F(ElementDialogs, EveryWindowInPolish)
{
    ShowEveryWindow(kLangPolish);
}

// To give English pictures this needs a process in which no Polish test has run before it.
TEST_F(ElementDialogs, EveryWindowInEnglish)
{
    ShowEveryWindow(kLangEnglish);
}

} // namespace
