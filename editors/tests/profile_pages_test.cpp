// The extensions and identity fields pages on their own: rows, critical
// flags, the add menu, the section they write, and the rules' flag columns.
#include "editors/PageX509Ext.h"
#include "editors/PageX509Subject.h"
#include "editors/SheetNewX509.h"

#include "gui_test/Script.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace editors;
using vocabulary::CDlgRDN_DATA;
using vocabulary::CExtDlgGN_DATA;

namespace {

const QString kSan = u"\t\t<subjectAltName critical=\"0\">\n\t\t</subjectAltName>\n"_s;

// The section a page writes after collecting its rows.
QString Section(CPageX509Ext& page, const QString& san)
{
    EXPECT_TRUE(page.Collect());
    QString out;
    page.WriteSection(out, san);
    return out;
}

QAction* Entry(QMenu& menu, const char* name)
{
    for (QAction* a : menu.actions())
        if (a->text() == QLatin1String(name))
            return a;
    return nullptr;
}

} // namespace

TEST(ExtensionsPage, RowsFlagsAndMoves)
{
    gui_test::Script script;
    CSheetNewX509 sheet(-1, true, nullptr, u"Nowy profil"_s);
    CPageX509Ext& page = *sheet.CertExtPage();
    page.AddById(5);  // keyUsage: no editor here, nothing is added
    EXPECT_EQ(page.RowCount(), 0);
    page.AddById(3);  // privateKeyUsagePeriod
    page.AddById(9);  // subjectAltName
    EXPECT_EQ(page.CellText(0, 0), u"Nie"_s);

    // A listed entry is checked and disabled; removing it enables it again.
    auto menu = page.BuildAddMenu();
    ASSERT_TRUE(Entry(*menu, "privateKeyUsagePeriod"));
    EXPECT_TRUE(Entry(*menu, "privateKeyUsagePeriod")->isChecked());
    EXPECT_FALSE(Entry(*menu, "privateKeyUsagePeriod")->isEnabled());
    EXPECT_TRUE(Entry(*menu, "DER")->isEnabled());

    // Only subjectAltName and the fixed extension: the SAN element takes its place.
    EXPECT_EQ(Section(page, kSan), u"\t<certificateExtensions>\n\t\t<privateKeyUsagePeriod critical=\"0\"/>\n"_s + kSan +
                                       u"\t</certificateExtensions>\n"_s);

    // A critical row moved up stays critical.
    page.OnListClick(0, 0);
    EXPECT_EQ(page.CellText(0, 0), u"Tak"_s);
    page.OnListClick(1, 1);
    page.OnMoveUp();
    EXPECT_EQ(page.Row(0).m_strName, u"subjectAltName"_s);
    EXPECT_EQ(page.CellText(1, 0), u"Tak"_s);
    EXPECT_EQ(Section(page, kSan), u"\t<certificateExtensions>\n"_s + kSan +
                                       u"\t\t<privateKeyUsagePeriod critical=\"1\"/>\n\t</certificateExtensions>\n"_s);
    // Up on the first row changes nothing.
    page.OnMoveUp();
    EXPECT_EQ(page.Row(0).m_strName, u"subjectAltName"_s);

    page.OnRemove();  // the selected subjectAltName row
    EXPECT_FALSE(page.HasSanRow());
    menu = page.BuildAddMenu();
    EXPECT_TRUE(Entry(*menu, "subjectAltName")->isEnabled());
    // Without a subjectAltName row the element follows the last extension.
    EXPECT_EQ(Section(page, kSan), u"\t<certificateExtensions>\n\t\t<privateKeyUsagePeriod critical=\"1\"/>\n"_s + kSan +
                                       u"\t</certificateExtensions>\n"_s);
    EXPECT_EQ(Section(page, {}),
              u"\t<certificateExtensions>\n\t\t<privateKeyUsagePeriod critical=\"1\"/>\n\t</certificateExtensions>\n"_s);
    script.CheckDone();
}

TEST(ExtensionsPage, DeltaIndicatorStartsUndecidedAndClickMakesItCritical)
{
    CSheetNewX509 sheet(-1, true, nullptr, u"Nowy profil"_s);
    CPageX509Ext& crl = *sheet.CrlExtPage();
    crl.AddById(3);
    EXPECT_EQ(crl.CellText(0, 0), u"---"_s);
    EXPECT_EQ(Section(crl, {}), u"\t<cRLExtensions>\n\t\t<deltaCRLIndicator critical=\"0\"/>\n\t</cRLExtensions>\n"_s);
    crl.OnListClick(0, 0);
    EXPECT_EQ(crl.CellText(0, 0), u"Tak"_s);
    EXPECT_TRUE(crl.RowCritical(0));
}

TEST(ExtensionsPage, SubjectAltNameAskedBeforeTheFirstShowComesOnce)
{
    CSheetNewX509 sheet(-1, true, nullptr, u"Nowy profil"_s);
    CPageX509Ext& page = *sheet.CertExtPage();
    EXPECT_FALSE(sheet.CrlExtPage()->EnsureSanRow());  // no such name among CRL extensions
    ASSERT_TRUE(page.EnsureSanRow());
    EXPECT_TRUE(page.HasSanRow());
    EXPECT_EQ(page.RowCount(), 0);
    page.EnsureFilled();
    page.OnSetActive();
    EXPECT_EQ(page.RowCount(), 1);
    EXPECT_TRUE(page.HasSanRow());
}

TEST(IdentityPage, FlagColumnsKeepRulesSound)
{
    gui_test::Script script;
    CSheetNewX509 sheet(-1, true, nullptr, u"Nowy profil"_s);
    CPageX509Subject& page = *sheet.SubjectPage();
    CDlgRDN_DATA withDefault;
    withDefault.attributeName = u"organizationName"_s;
    withDefault.defaultValue = u"Firma"_s;
    withDefault.editable = 1;
    CDlgRDN_DATA empty;
    empty.attributeName = u"commonName"_s;
    page.AddSubjectRule(withDefault);
    page.AddSubjectRule(empty);
    // Hiding an editable rule with a value clears editable; editable again shows it.
    page.OnDoubleClick(false, 0, 6);
    EXPECT_EQ(page.SubjectRules()[0].hidden, 1);
    EXPECT_EQ(page.SubjectRules()[0].editable, 0);
    page.OnDoubleClick(false, 0, 5);
    EXPECT_EQ(page.SubjectRules()[0].editable, 1);
    EXPECT_EQ(page.SubjectRules()[0].hidden, 0);
    // A rule without a value cannot become required and not editable, nor hidden.
    script.MessageBox(IDOK, u"wymagany i nieedytowalny"_s);
    page.OnDoubleClick(false, 1, 4);
    EXPECT_EQ(page.SubjectRules()[1].required, 0);
    script.MessageBox(IDOK, u"niewidoczny bez domyślnej"_s);
    page.OnDoubleClick(false, 1, 6);
    EXPECT_EQ(page.SubjectRules()[1].hidden, 0);
    script.CheckDone();

    // Rules are written in the order shown.
    CExtDlgGN_DATA mail;
    mail.kindName = u"rfc822Name"_s;
    mail.value = u"a@b.pl"_s;
    page.AddNameRule(mail);
    QString out, san;
    page.WriteXml(out, san);
    EXPECT_LT(out.indexOf(u"organizationName"_s), out.indexOf(u"commonName"_s));
    EXPECT_TRUE(san.startsWith(u"\t\t<subjectAltName critical=\"0\">\n\t\t\t<generalName type=\"rfc822Name\""_s));
    // With SAN only the subject rules are not written.
    sheet.SetSanOnly(true);
    out.clear();
    page.WriteXml(out, san);
    EXPECT_FALSE(out.contains(u"<subject>"_s));
}

TEST(IdentityPage, AddOpensTheRdnRuleEditor)
{
    gui_test::Script script;
    CSheetNewX509 sheet(-1, true, nullptr, u"Nowy profil"_s);
    CPageX509Subject& page = *sheet.SubjectPage();
    page.EnsureFilled();
    script.Dialog(u"CDlgRDN"_s, [](QDialog&) { return int(QDialog::Rejected); });
    page.OnAddSubject();
    EXPECT_TRUE(page.SubjectRules().empty());
    script.Dialog(u"CDlgRDN"_s, [](QDialog& d) {
        d.findChild<QLineEdit*>(u"labelEdit"_s)->setText(u"Firma"_s);
        auto* type = d.findChild<QComboBox*>(u"typeCombo"_s);
        type->setCurrentIndex(type->findText(u"organizationName"_s));
        d.findChild<QLineEdit*>(u"valueEdit"_s)->setText(u"ACME"_s);
        auto* charset = d.findChild<QComboBox*>(u"charsetCombo"_s);
        charset->setCurrentIndex(charset->findText(u"utf8"_s));
        d.findChild<QPushButton*>(u"okButton"_s)->click();
        return d.result();
    });
    page.OnAddSubject();
    ASSERT_EQ(page.SubjectRules().size(), 1u);
    EXPECT_EQ(page.SubjectRules()[0].attributeName, u"organizationName"_s);
    EXPECT_EQ(page.SubjectRules()[0].defaultValue, u"ACME"_s);
    script.CheckDone();
}
