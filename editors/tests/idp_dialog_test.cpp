// The issuing distribution point editor offscreen.
#include "editors/ExtDlgIDP.h"
#include "editors/ExtEditors.h"
#include "editors/ItemEditors.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "vocabulary/Tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "DialogKit.h"

using namespace editors;
using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Loads the tables and registers the editors once, which CreateExtEditor needs to find an editor
// by name. The rdnValue hook is shared between tests, so TearDown removes it.
class IdpDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        LoadTypeTables();
        RegisterExtensionEditors();
    }
    void TearDown() override { ItemEditors().rdnValue = nullptr; }
};

TEST_F(IdpDialog, ANewExtensionConfirmedAtOnce)
{
    gui_test::Script script;
    script.Dialog(u"CExtDlgIDP"_s, [](QDialog& d) {
        // The choice of name form is locked until 22645 is ticked, and a new extension starts with
        // it clear.
        EXPECT_FALSE(Ctrl<QRadioButton>(d, 22646)->isEnabled());
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    auto editor = CreateExtEditor(u"issuingDistributionPoint"_s, nullptr);
    auto result = RunExtAdd(*editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    // An untouched editor writes an empty options element and leaves out the point's name and the
    // reasons. The critical attribute still holds the %d placeholder at this stage.
    EXPECT_EQ(result->xml, u"\t\t<issuingDistributionPoint critical=\"%d\">\n\t\t\t<options></options>\n"
                           "\t\t</issuingDistributionPoint>\n"_s);
}

TEST_F(IdpDialog, BothNameFormsAreKeptAndTheChosenOneWritten)
{
    // Stands in for the dialog that edits one relative name: it checks that a value is demanded
    // and hands back a ready one.
    ItemEditors().rdnValue = [](QWidget*, CDlgRDNBase_DATA& rdn, bool required) {
        EXPECT_TRUE(required);
        rdn = {u"commonName"_s, u"CRL 1"_s, u"utf8"_s};
        return true;
    };
    gui_test::Script script;
    script.Dialog(u"CExtDlgIDP"_s, [](QDialog& d) {
        // The order matters: 22645 unlocks the two name forms, 22646 shows the full-name group,
        // and 22649 opens the general name dialog scripted below. Then 22647 swaps the groups, and
        // 22666 calls the rdnValue hook.
        Click(d, 22645);
        Click(d, 22646);
        EXPECT_TRUE(Ctrl<QGroupBox>(d, 22648)->isVisible());
        EXPECT_FALSE(Ctrl<QGroupBox>(d, 22663)->isVisible());
        Click(d, 22649);
        Click(d, 22647);
        EXPECT_TRUE(Ctrl<QGroupBox>(d, 22663)->isVisible());
        Click(d, 22666);
        Click(d, 22653);  // reasons ticked, none chosen
        Click(d, 3614);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    // Runs nested, inside the click on 22649 above.
    script.Dialog(u"CExtDlgGNBase"_s, [](QDialog& d) {
        auto* kind = Ctrl<QComboBox>(d, 4401);
        kind->setCurrentIndex(kind->findText(u"uniformResourceIdentifier"_s));
        QTest::keyClicks(Ctrl<QLineEdit>(d, 4411), u"http://crl.example.pl/a.crl"_s);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgIDP editor(nullptr);
    auto result = RunExtAdd(editor);
    script.CheckDone();
    ASSERT_TRUE(result);
    // A cast to a reference throws if the record has another type, so a wrong record fails the
    // test here.
    const auto& idp = dynamic_cast<CExtDlgIDP_DATA&>(*result->record);
    EXPECT_EQ(idp.fullName.size(), 1u);
    EXPECT_EQ(idp.relativeName.size(), 1u);
    // The relative form was chosen last, so the address is missing from the XML although the
    // record still holds it in fullName.
    EXPECT_FALSE(result->xml.contains(u"crl.example.pl"_s));
    EXPECT_TRUE(result->xml.contains(u"CRL 1</relativeDistinguishedName>"_s));
    // Reasons ticked with none chosen give an empty element, not a missing one.
    EXPECT_TRUE(result->xml.contains(u"\t\t\t<onlySomeReasons></onlySomeReasons>\n"_s));
    EXPECT_TRUE(result->xml.contains(u"<options>indirectCRL</options>"_s));

    // Modify writes from the row's record; clearing the point keeps both lists.
    CExtension row(u"issuingDistributionPoint"_s, {}, 4, idp.Clone(), true);
    script.Dialog(u"CExtDlgIDP"_s, [](QDialog& d) {
        // The form chosen earlier comes back from the record. The next click unticks 22645, which
        // drops the name from the XML.
        EXPECT_TRUE(Ctrl<QRadioButton>(d, 22647)->isChecked());
        Click(d, 22645);
        Click(d, IDOK);
        return QDialog::Accepted;
    });
    CExtDlgIDP again(nullptr);
    ASSERT_TRUE(RunExtModify(again, row));
    script.CheckDone();
    // hasName alone decides what is written: it is now 0, yet fullName keeps its one entry, so
    // ticking the box again would not start from an empty list.
    const auto& stored = dynamic_cast<CExtDlgIDP_DATA&>(*row.m_record);
    EXPECT_EQ(stored.hasName, 0);
    EXPECT_EQ(stored.fullName.size(), 1u);
    EXPECT_FALSE(row.m_strXml.contains(u"distributionPointName"_s));
}

TEST_F(IdpDialog, Pictures)
{
    CExtDlgIDP_DATA idp;
    idp.hasName = 1;
    CExtDlgGNBase_DATA uri;
    uri.kindName = u"uniformResourceIdentifier"_s;
    uri.value = u"http://crl.example.pl/a.crl"_s;
    idp.fullName = {uri};
    // hasReasons goes with the array, so that the picture shows the reasons switched on with one
    // of them chosen.
    idp.hasReasons = 1;
    idp.reasons[1] = 1;
    for (uint16_t lang : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(lang);
        CExtDlgIDP editor(nullptr);
        editor.Load(&idp);
        editor.show();
        gui_test::SaveShot(editor.grab(), lang == kLangEnglish ? "ext_issuingDistributionPoint_en"
                                                               : "ext_issuingDistributionPoint_pl");
        // Closes the dialog opened with show() before it is destroyed at the end of the pass.
        editor.reject();
    }
    gui::SetUiLanguage(kLangPolish);
}

}  // namespace
