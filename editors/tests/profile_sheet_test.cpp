// The profile editor against the demo server: a profile made on the pages is
// stored, read back by the profile reader equal to what was entered, and
// the document is well-formed XML.
#include "ProfileSession.h"

#include "editors/ExtDlgBase.h"
#include "editors/PageCVC.h"
#include "editors/PageX509Ext.h"
#include "editors/PageX509New.h"
#include "editors/PageX509Subject.h"
#include "editors/SheetNewX509.h"

#include "core/Format.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Shots.h"
#include "remote/BrixFunctions.h"
#include "vocabulary/ProfileXml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;
using namespace editors;
using namespace editorstest;
using vocabulary::CDlgRDN_DATA;
using vocabulary::CExtDlgBC_DATA;
using vocabulary::CExtDlgGN_DATA;

namespace {

// A basicConstraints editor as the extensions page drives one.
class TestBasicConstraints : public CExtDlgRecord<CExtDlgBC_DATA> {
public:
    explicit TestBasicConstraints(QWidget* parent) : CExtDlgRecord(parent, u"CExtDlgBC"_s) {}
    TARNEL_VERSION(CExtDlgBC, 1, 0)
    bool GetXml(QString& xml) override
    {
        // The elements carry the names that the profile reader turns back into a CExtDlgBC_DATA.
        // With cA 1 and path length "0" the body is <cA>1</cA> and
        // <pathLenConstraint>0</pathLenConstraint>.
        xml = ExtOpenTag(u"basicConstraints"_s, true) + u"\t\t\t<cA>%1</cA>\n"_s.arg(m_data.cA) +
              u"\t\t\t<pathLenConstraint>%1</pathLenConstraint>\n"_s.arg(m_data.pathLength) +
              ExtCloseTag(u"basicConstraints"_s, true);
        return true;
    }

protected:
    // There are no controls to fill: the scripted dialog step writes to Data() directly, and
    // GetXml takes the values from there.
    void FillDialog() override {}
};

// Sets the same charset and flags for every rule, so a test can keep the returned value and
// compare it whole with the rule read back from the stored document.
CDlgRDN_DATA SheetRule(const QString& label, const QString& name, const QString& value)
{
    CDlgRDN_DATA r;
    r.label = label;
    r.attributeName = name;
    r.defaultValue = value;
    r.charset = u"utf8"_s;
    r.required = 1;
    r.editable = 1;
    return r;
}

// The label has angle brackets and Polish letters, which must be escaped in the XML and come back
// unchanged. The value $(Email) is a placeholder and must be stored as typed, not filled in.
CExtDlgGN_DATA MailRule()
{
    CExtDlgGN_DATA gn;
    gn.kindName = u"rfc822Name"_s;
    gn.label = u"E-mail <służbowy>"_s;
    gn.value = u"$(Email)"_s;
    gn.editable = 1;
    return gn;
}

// Keeps one admin session open for the whole test. The sheets are local to the test bodies and
// take a plain pointer to this session, so they are gone before the fixture releases it.
class ProfileSheet : public ProfileServerTest {
protected:
    // The base starts first, because OpenAs needs the server. The basicConstraints editor is
    // registered before any sheet is made, so the extensions page finds one to open.
    void SetUp() override
    {
        ProfileServerTest::SetUp();
        doc = OpenAs("admin");
        ASSERT_TRUE(doc);
        RegisterExtEditor(u"basicConstraints"_s,
                          [](QWidget* parent) { return std::make_unique<TestBasicConstraints>(parent); });
    }
    // The profile reader object and the interface language are global, so a document or a language
    // left by one test would otherwise reach the next.
    void TearDown() override
    {
        vocabulary::g_RovX509Prof.Clear();
        gui::SetUiLanguage(kLangPolish);
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

} // namespace

// Fills the pages, builds the document, stores it with Finish, then fetches it and parses it with
// the profile reader. The values read are compared with the values entered, not with a fixed text.
TEST_F(ProfileSheet, CertificateProfileReadsBackAsEntered)
{
    // The name holds the characters that XML must escape. It is compared after the fetch, so
    // escaping it twice or not at all would show.
    const QString name = u"Profil testowy <&> \"A\""_s;
    CSheetNewX509 sheet(-1, true, doc.get(), u"Nowy profil"_s);
    sheet.resize(900, 700);
    sheet.show();
    FillCertificateBasics(sheet, name);
    ASSERT_TRUE(sheet.IsAttached(sheet.SubjectPage()));
    ASSERT_TRUE(sheet.IsAttached(sheet.CertExtPage()));

    CPageX509Subject* subject = sheet.SubjectPage();
    const CDlgRDN_DATA cn = SheetRule(u"Imię i nazwisko"_s, u"commonName"_s, u"$(Imie) $(Nazwisko)"_s);
    const CDlgRDN_DATA country = SheetRule(u"Kraj"_s, u"countryName"_s, u"PL"_s);
    subject->AddSubjectRule(cn);
    subject->AddSubjectRule(country);
    subject->AddNameRule(MailRule());
    // The first name rule lists subjectAltName among the extensions and locks the box.
    EXPECT_TRUE(sheet.CertExtPage()->HasSanRow());
    EXPECT_FALSE(gui::ctrl<QCheckBox>(sheet.BasicPage(), 21102)->isEnabled());

    CPageX509Ext* ext = sheet.CertExtPage();
    // This step has to be queued before AddById(2), which opens the editor window.
    script.Dialog(u"CExtDlgBC"_s, [](QDialog& d) {
        // A cast to a reference throws std::bad_cast if some other dialog came up, so the data
        // below is never written to a wrong type.
        auto& bc = dynamic_cast<TestBasicConstraints&>(d);
        bc.Data().cA = 1;
        bc.Data().pathLength = u"0"_s;
        return int(QDialog::Accepted);
    });
    ext->AddById(2);  // basicConstraints, critical
    ext->AddById(3);  // privateKeyUsagePeriod
    // The name rule put subjectAltName in row 0 before the two calls above, so basicConstraints is
    // row 1 and this extension row 2. A click in column 0 turns its flag from "Nie" to "Tak".
    ext->OnListClick(2, 0);  // privateKeyUsagePeriod becomes critical
    ASSERT_EQ(ext->RowCount(), 3);
    EXPECT_EQ(ext->CellText(0, 1), u"subjectAltName"_s);
    EXPECT_EQ(ext->CellText(1, 0), u"Tak"_s);
    EXPECT_EQ(ext->CellText(2, 0), u"Tak"_s);
    sheet.ActivatePage(ext);
    Shot(sheet, "profile_sheet_extensions_pl");
    sheet.ActivatePage(subject);
    Shot(sheet, "profile_sheet_subject_pl");
    sheet.ActivatePage(sheet.BasicPage());
    Shot(sheet, "profile_sheet_basic_pl");

    QString xml;
    // Building the text stores nothing, so it can be looked at here and built again by Finish. The
    // start is compared with its exact line breaks and tabs.
    ASSERT_TRUE(sheet.BuildDocument(xml));
    EXPECT_TRUE(xml.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<x509Profile>\n\t<header>\n"_s));
    // A leftover %d would mean that a format string went into the document without its number.
    EXPECT_FALSE(xml.contains(u"%d"_s));

    script.MessageBox(IDOK, u"Profil X509 zostal utworzony."_s);
    ASSERT_TRUE(sheet.Finish());
    script.CheckDone();

    const auto stored = Fetch(*doc, kNewProfile);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, name);
    EXPECT_EQ(stored->description, u"Opis & <uwagi> \"cytat\""_s);
    EXPECT_EQ(stored->type, 1);
    EXPECT_TRUE(XmllintAccepts(stored->xml));

    vocabulary::X509Elem read;
    vocabulary::CRovX509Prof reader;
    ASSERT_TRUE(reader.ParseText(read, stored->xml)) << reader.GetLastError().toStdString();
    EXPECT_EQ(read.m_iVersion, 3);
    EXPECT_EQ(read.m_strSignatureAlgorithm, u"sha256"_s);
    EXPECT_EQ(read.m_strAlgorithm, u"RSA"_s);
    EXPECT_EQ(read.m_iKeyLength, 2048);
    ASSERT_EQ(read.m_rdnRules.size(), 2u);
    // The whole rule is compared, so the label, charset and flags have to survive the trip along
    // with the name and value.
    EXPECT_EQ(read.m_rdnRules[0], cn);
    EXPECT_EQ(read.m_rdnRules[1], country);
    ASSERT_EQ(read.m_sanRules.size(), 1u);
    EXPECT_EQ(read.m_sanRules[0].label, MailRule().label);
    EXPECT_EQ(read.m_sanRules[0].kindName, u"rfc822Name"_s);
    EXPECT_EQ(read.m_sanRules[0].value, u"$(Email)"_s);
    EXPECT_EQ(read.m_sanRules[0].editable, 1);
    const std::vector<QString> names = {u"subjectAltName"_s, u"basicConstraints"_s, u"privateKeyUsagePeriod"_s};
    EXPECT_EQ(read.m_certExtensionNames, names);
    // Names, flags and extension data are parallel lists in the order of the page's rows:
    // subjectAltName 0, basicConstraints 1, privateKeyUsagePeriod 1. Index 1 below is therefore
    // basicConstraints.
    EXPECT_EQ(read.m_certExtensionCritical, (std::vector<uint8_t>{0, 1, 1}));
    // The pointer cast gives null when the data is of another type, and the assertion stops the
    // test before it is used.
    const auto* bc = dynamic_cast<const CExtDlgBC_DATA*>(read.m_certExtensions[1].get());
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->cA, 1);
    EXPECT_EQ(bc->pathLength, u"0"_s);
}

// Opens a stored profile, changes only its description and applies that, then checks that
// everything else in the document means the same as before.
TEST_F(ProfileSheet, ModifyKeepsTheNameAndApplyCommitsOnce)
{
    const QString stored =
        u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<x509Profile>\n\t<header>\n\t\t<type>1</type>\n"
        u"\t\t<name>Do zmiany</name>\n\t\t<description>Stary opis</description>\n\t</header>\n"
        u"\t<version>3</version>\n\t<signatureAlgorithm>sha384</signatureAlgorithm>\n\t<algorithm>ECDSA</algorithm>\n"
        u"\t<namedCurve>secp384r1</namedCurve>\n\t<subject>\n"
        u"\t\t<relativeDistinguishedName name=\"commonName\" charset=\"utf8\" label=\"CN\" editable=\"1\" "
        u"required=\"1\" hide=\"0\">x</relativeDistinguishedName>\n\t</subject>\n\t<certificateExtensions>\n"
        u"\t\t<basicConstraints critical=\"1\">\n\t\t\t<cA>0</cA>\n\t\t\t<pathLenConstraint></pathLenConstraint>\n"
        u"\t\t</basicConstraints>\n\t\t<privateKeyUsagePeriod critical=\"0\"/>\n\t</certificateExtensions>\n"
        u"</x509Profile>\n"_s;
    const BrixHandles h = doc->GetHandles();
    // The document is stored by the remote call, so the text the sheet loads was not written by
    // the sheet itself.
    ASSERT_EQ(brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, 1, 1, u"{guid}", u"Do zmiany",
                                  u"Stary opis", reinterpret_cast<const char16_t*>(stored.utf16())),
              0);
    {
        // With false, the sheet opens the stored profile of the given id for modifying; the tests
        // that start an empty one pass -1 and true.
        CSheetNewX509 sheet(kNewProfile, false, doc.get(), u"Edycja profilu X.509"_s);
        sheet.BasicPage()->SetNameReadOnly(true);
        sheet.show();
        CPageX509New* basic = sheet.BasicPage();
        EXPECT_EQ(gui::ctrl<QLineEdit>(basic, 18403)->text(), u"Do zmiany"_s);
        EXPECT_TRUE(gui::ctrl<QLineEdit>(basic, 18403)->isReadOnly());
        EXPECT_EQ(gui::ctrl<QComboBox>(basic, 18414)->currentText(), u"secp384r1"_s);
        ASSERT_TRUE(sheet.IsAttached(sheet.CertExtPage()));
        gui::ctrl<QPlainTextEdit>(basic, 18405)->setPlainText(u"Nowy opis"_s);
        // One message is queued for three calls that could commit. Only the first may store and
        // report; the others must return true without a message, as nothing has changed since.
        script.MessageBox(IDOK, u"Profil X.509 został zmodyfikowany."_s);
        ASSERT_TRUE(sheet.CheckAndCommit());
        // A second Apply and OK commit nothing more.
        ASSERT_TRUE(sheet.CheckAndCommit());
        ASSERT_TRUE(sheet.Finish());
        script.CheckDone();
    }
    const auto after = Fetch(*doc, kNewProfile);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->name, u"Do zmiany"_s);
    EXPECT_EQ(after->description, u"Nowy opis"_s);
    EXPECT_TRUE(XmllintAccepts(after->xml));
    vocabulary::CRovX509Prof reader;
    vocabulary::X509Elem was, now;
    // Both documents are parsed and compared by their contents, since the sheet writes its own
    // text and need not repeat the stored layout.
    ASSERT_TRUE(reader.ParseText(was, stored));
    ASSERT_TRUE(reader.ParseText(now, after->xml)) << reader.GetLastError().toStdString();
    EXPECT_EQ(now.m_strNamedCurve, was.m_strNamedCurve);
    EXPECT_EQ(now.m_strSignatureAlgorithm, was.m_strSignatureAlgorithm);
    EXPECT_EQ(now.m_rdnRules, was.m_rdnRules);
    EXPECT_EQ(now.m_certExtensionNames, was.m_certExtensionNames);
    EXPECT_EQ(now.m_certExtensionCritical, was.m_certExtensionCritical);
}

TEST_F(ProfileSheet, CrlProfileWritesItsSectionsAndRefusesWhatIsMissing)
{
    CSheetNewX509 sheet(-1, true, doc.get(), u"Nowy profil"_s);
    sheet.show();
    CPageX509New* basic = sheet.BasicPage();
    Choose(gui::ctrl<QComboBox>(basic, 18401), u"X.509/Lista CRL"_s);
    // Each choice in a combo box is followed by a direct call of its handler, so the kind, the
    // boxes and the pages are in step before the next choice is made.
    basic->OnTypeChanged();
    EXPECT_EQ(sheet.GetKind(), kProfileKindCrl);
    gui::ctrl<QLineEdit>(basic, 18403)->setText(u"CRL testowa"_s);
    Choose(gui::ctrl<QComboBox>(basic, 18407), u"2"_s);
    basic->OnVersionChanged();
    Choose(gui::ctrl<QComboBox>(basic, 18410), u"sha256"_s);
    QCheckBox* crlBox = gui::ctrl<QCheckBox>(basic, 21104);
    ASSERT_TRUE(crlBox->isEnabled());
    crlBox->click();
    ASSERT_TRUE(sheet.IsAttached(sheet.CrlExtPage()));

    // Version 2 without CRL extensions is refused.
    sheet.ActivatePage(sheet.CrlExtPage());
    script.MessageBox(IDOK, u"Brak rozszerzeń CRL."_s);
    // The refusal must leave the sheet usable: the same one is completed below and then committed
    // with success.
    EXPECT_FALSE(sheet.CheckAndCommit());
    script.CheckDone();

    CPageX509Ext* crl = sheet.CrlExtPage();
    crl->AddById(2);  // cRLNumber
    crl->AddById(3);  // deltaCRLIndicator: "---"
    EXPECT_EQ(crl->CellText(1, 0), u"---"_s);
    // A listed entry is checked and disabled in the add menu.
    const auto menu = crl->BuildAddMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->actions().at(1)->isChecked());
    EXPECT_FALSE(menu->actions().at(1)->isEnabled());
    EXPECT_TRUE(menu->actions().at(5)->isEnabled());  // DER
    Shot(sheet, "profile_sheet_crl_pl");

    script.MessageBox(IDOK, u"Profil X509 zostal utworzony."_s);
    ASSERT_TRUE(sheet.CheckAndCommit());
    script.CheckDone();
    const auto stored = Fetch(*doc, kNewProfile);
    ASSERT_TRUE(stored);
    // The type stored by the server comes from the entry chosen in the type box, here 5 for a CRL.
    EXPECT_EQ(stored->type, 5);
    // A flag still undecided, shown as "---", is written as critical="0".
    EXPECT_TRUE(stored->xml.contains(u"\t\t<deltaCRLIndicator critical=\"0\"/>\n"_s));
    // A CRL profile describes no key, so it has no algorithm element. The opening bracket in the
    // search matters: it keeps signatureAlgorithm, which must be present, from matching.
    EXPECT_FALSE(stored->xml.contains(u"<algorithm>"_s));
    EXPECT_TRUE(XmllintAccepts(stored->xml));
    vocabulary::CRovX509Prof reader;
    vocabulary::X509Elem read;
    ASSERT_TRUE(reader.ParseText(read, stored->xml)) << reader.GetLastError().toStdString();
    EXPECT_EQ(read.m_iVersion, 2);
    EXPECT_EQ(read.m_crlExtensionNames, (std::vector<QString>{u"cRLNumber"_s, u"deltaCRLIndicator"_s}));
}

// A control character typed in the name or the description is refused
// where it is typed, the message naming the field; nothing is sent.
TEST_F(ProfileSheet, ControlCharactersAreRefusedInTheFieldsThatHoldThem)
{
    // A QString carries its length, so the last name really is five characters: CRL, a NUL and x.
    // The remote functions take zero-terminated text, where such a name would end after CRL.
    const struct Case {
        const char* what;
        QString name, description, field;
    } cases[] = {
        {"name", u"CRL"_s + QChar(0x1), u"Opis"_s, u"Nazwa profilu"_s},
        {"description", u"CRL"_s, u"Op"_s + QChar(0x1B) + u"is"_s, u"Opis profilu"_s},
        {"a NUL in the name", u"CRL"_s + QChar(0) + u"x"_s, QString(), u"Nazwa profilu"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSheetNewX509 sheet(-1, true, doc.get(), u"Nowy profil"_s);
        sheet.show();
        CPageX509New* basic = sheet.BasicPage();
        Choose(gui::ctrl<QComboBox>(basic, 18401), u"X.509/Lista CRL"_s);
        basic->OnTypeChanged();
        gui::ctrl<QLineEdit>(basic, 18403)->setText(c.name);
        basic->findChild<QPlainTextEdit*>(u"descriptionEdit"_s)->setPlainText(c.description);
        // Version 1 is chosen because version 2 is refused when there are no CRL extensions. This
        // way the control character is the one thing left to stop the commit.
        Choose(gui::ctrl<QComboBox>(basic, 18407), u"1"_s);
        basic->OnVersionChanged();
        Choose(gui::ctrl<QComboBox>(basic, 18410), u"sha256"_s);
        script.MessageBox(IDOK, u"Pole „%1” zawiera znak sterujący, którego nie można zapisać."_s.arg(c.field));
        EXPECT_FALSE(sheet.CheckAndCommit());
        script.CheckDone();
        EXPECT_FALSE(Fetch(*doc, kNewProfile));
    }
}

// A stored profile opens with its hash shown and its extensions listed from
// the first column on, at a given size and at the sheet's own size in either
// language: the names fill the list's width, so nothing scrolls the first
// column away.
TEST_F(ProfileSheet, AStoredProfileOpensWithItsHashAndTheExtensionsInView)
{
    const struct Case {
        int lang;
        QSize size;  // empty: the sheet's own
        const char* shot;
    } cases[] = {
        {kLangPolish, {640, 480}, "profile_sheet_extensions_pl"},
        {kLangPolish, {}, "profile_sheet_extensions_own_size_pl"},
        {kLangEnglish, {}, "profile_sheet_extensions_own_size_en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        ASSERT_TRUE(gui::SetUiLanguage(c.lang));
        CSheetNewX509 sheet(1, false, doc.get(), u"Edycja profilu"_s);
        // A default QSize is -1 by -1 and counts as empty, so the last two cases keep the size the
        // sheet gives itself.
        if (!c.size.isEmpty())
            sheet.resize(c.size);
        sheet.show();
        EXPECT_EQ(sheet.BasicPage()->findChild<QComboBox*>(u"hashCombo"_s)->currentText(), u"sha256"_s);
        sheet.ActivatePage(sheet.CertExtPage());
        // Pending layout and resize events are run first; before that the scroll bar could still
        // hold the range of an earlier width.
        QCoreApplication::processEvents();
        auto* list = sheet.CertExtPage()->findChild<CSortedListCtrl*>(u"extensionList"_s);
        ASSERT_TRUE(list);
        // An empty list would pass the scroll checks below without proving anything, so there must
        // be rows.
        EXPECT_GT(list->model()->rowCount(), 0);
        EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
        // A value of 0 only says that the list stands at its left edge now; a maximum of 0 says
        // that there is nothing to scroll to.
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the list is " << list->viewport()->width() << " wide";
        Shot(sheet, c.shot);
    }
}

// A stored profile that the reader refuses opens with the reason, naming
// the element.
TEST_F(ProfileSheet, AStoredProfileTheReaderRefusesSaysWhy)
{
    // The value ABCD is hexadecimal but not complete DER. The demo server still takes the
    // document, which is what lets a stored profile exist that the reader refuses.
    const QString xml = u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<x509Profile>\n\t<version>3</version>\n"
                        "\t<signatureAlgorithm>sha256</signatureAlgorithm>\n\t<algorithm>RSA</algorithm>\n"
                        "\t<keyLength>2048</keyLength>\n\t<certificateExtensions>\n\t\t<extension critical=\"0\">"
                        "<name>x</name><objectId>1.2.3</objectId><value>ABCD</value></extension>\n"
                        "\t</certificateExtensions>\n</x509Profile>\n"_s;
    const BrixHandles h = doc->GetHandles();
    ASSERT_EQ(brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, 1, 1, u"{guid}", u"Zepsuty", u"",
                                  reinterpret_cast<const char16_t*>(xml.utf16())),
              0);
    // The message is queued before the sheet is made, because loading and parsing happen in the
    // constructor. The check comes right after it, without the sheet being shown.
    script.MessageBox(IDOK, u"Błąd parsowania XMLa profilu.\n/x509Profile/certificateExtensions/"_s);
    CSheetNewX509 sheet(kNewProfile, false, doc.get(), u"Edycja profilu"_s);
    script.CheckDone();
}

// Guards against losing rows that a page has not yet put on screen: the two CRL pages are attached
// but never activated, and saving must still write their extensions.
TEST_F(ProfileSheet, StoredCrlExtensionsStayWhenTheirTabsAreNotOpened)
{
    // The two entry extensions have different critical flags, 0 and 1, so swapped or reset flags
    // would be noticed after the save.
    const QString stored =
        u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<x509Profile>\n\t<header>\n\t\t<type>5</type>\n"
        u"\t\t<name>CRL</name>\n\t\t<description>Stary</description>\n\t</header>\n\t<version>2</version>\n"
        u"\t<signatureAlgorithm>sha256</signatureAlgorithm>\n\t<cRLExtensions>\n"
        u"\t\t<cRLNumber critical=\"0\"/>\n\t</cRLExtensions>\n\t<cRLEntryExtensions>\n"
        u"\t\t<cRLReason critical=\"0\"/>\n\t\t<invalidityDate critical=\"1\"/>\n\t</cRLEntryExtensions>\n"
        u"</x509Profile>\n"_s;
    const BrixHandles h = doc->GetHandles();
    ASSERT_EQ(brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, 1, 5, u"{guid}", u"CRL", u"Stary",
                                  reinterpret_cast<const char16_t*>(stored.utf16())),
              0);
    {
        CSheetNewX509 sheet(kNewProfile, false, doc.get(), u"Edycja profilu X.509"_s);
        sheet.show();
        ASSERT_TRUE(sheet.IsAttached(sheet.CrlExtPage()));
        ASSERT_TRUE(sheet.IsAttached(sheet.CrlEntryExtPage()));
        // Changing the description gives the sheet something to store. The extension pages are not
        // touched.
        gui::ctrl<QPlainTextEdit>(sheet.BasicPage(), 18405)->setPlainText(u"Nowy"_s);
        script.MessageBox(IDOK, u"Profil X.509 został zmodyfikowany."_s);
        ASSERT_TRUE(sheet.Finish());
        script.CheckDone();
    }
    const auto after = Fetch(*doc, kNewProfile);
    ASSERT_TRUE(after);
    vocabulary::CRovX509Prof reader;
    vocabulary::X509Elem read;
    ASSERT_TRUE(reader.ParseText(read, after->xml)) << reader.GetLastError().toStdString();
    EXPECT_EQ(read.m_crlExtensionNames, (std::vector<QString>{u"cRLNumber"_s}));
    EXPECT_EQ(read.m_crlEntryExtensionNames, (std::vector<QString>{u"cRLReason"_s, u"invalidityDate"_s}));
    EXPECT_EQ(read.m_crlEntryExtensionCritical, (std::vector<uint8_t>{0, 1}));
}

TEST_F(ProfileSheet, NewProfilesAreNotOfferedWeakAlgorithms)
{
    CSheetNewX509 fresh(-1, true, doc.get(), u"Nowy profil"_s);
    fresh.show();
    // The basics are filled first so that the choices in the hash and key length boxes belong to a
    // certificate profile.
    FillCertificateBasics(fresh, u"Nowy"_s);
    // findText gives -1 when there is no such entry.
    EXPECT_EQ(gui::ctrl<QComboBox>(fresh.BasicPage(), 18410)->findText(u"sha1"_s), -1);
    EXPECT_EQ(gui::ctrl<QComboBox>(fresh.BasicPage(), 18410)->findText(u"md5"_s), -1);
    EXPECT_EQ(gui::ctrl<QComboBox>(fresh.BasicPage(), 18412)->findText(u"1024"_s), -1);
    // A missing entry would also be reported by an empty box, so one strong hash has to be found.
    EXPECT_GE(gui::ctrl<QComboBox>(fresh.BasicPage(), 18410)->findText(u"sha512"_s), 0);
}

// Walks one sheet through several types and versions to check that boxes, version and attached
// pages move together, then tries the name check with a taken and a free name.
TEST_F(ProfileSheet, BoxesFollowTheVersionAndTheNameIsCheckedTrimmed)
{
    CSheetNewX509 sheet(-1, true, doc.get(), u"Nowy profil"_s);
    sheet.show();
    CPageX509New* basic = sheet.BasicPage();
    Choose(gui::ctrl<QComboBox>(basic, 18401), u"X.509/Certyfikat użytkownika"_s);
    basic->OnTypeChanged();
    QCheckBox* certBox = gui::ctrl<QCheckBox>(basic, 21102);
    QComboBox* version = gui::ctrl<QComboBox>(basic, 18407);
    // No version has been chosen for the type yet, so the extensions box cannot be ticked.
    EXPECT_FALSE(certBox->isEnabled());
    Choose(version, u"1"_s);
    basic->OnVersionChanged();
    ASSERT_TRUE(certBox->isEnabled());
    // X.509 certificates have extensions from version 3 on, so ticking the box raises the version
    // from 1 to 3 and attaches the page. Unticking it must bring back the earlier 1 and detach the
    // page.
    certBox->click();
    EXPECT_EQ(version->currentText(), u"3"_s);
    EXPECT_TRUE(sheet.IsAttached(sheet.CertExtPage()));
    certBox->click();
    EXPECT_EQ(version->currentText(), u"1"_s);
    EXPECT_FALSE(sheet.IsAttached(sheet.CertExtPage()));

    Choose(gui::ctrl<QComboBox>(basic, 18401), u"X.509/Lista CRL przyrostowa"_s);
    basic->OnTypeChanged();
    Choose(version, u"2"_s);
    basic->OnVersionChanged();
    QCheckBox* crlBox = gui::ctrl<QCheckBox>(basic, 21104);
    QCheckBox* entryBox = gui::ctrl<QCheckBox>(basic, 21106);
    crlBox->click();
    entryBox->click();
    EXPECT_TRUE(sheet.IsAttached(sheet.CrlEntryExtPage()));
    // CRL extensions need version 2. Going back to 1 with both boxes ticked must untick and
    // disable them and take both pages away, or the document could hold sections its version does
    // not allow.
    Choose(version, u"1"_s);
    basic->OnVersionChanged();
    EXPECT_FALSE(crlBox->isChecked() || entryBox->isChecked() || crlBox->isEnabled() || entryBox->isEnabled());
    EXPECT_FALSE(sheet.IsAttached(sheet.CrlExtPage()) || sheet.IsAttached(sheet.CrlEntryExtPage()));

    QLineEdit* name = gui::ctrl<QLineEdit>(basic, 18403);
    // The demo server already has a profile of this name without the spaces. The check has to trim
    // before asking, and it puts the trimmed name back in the field.
    name->setText(u"  Certyfikat osobisty "_s);
    script.MessageBox(IDOK, u"już istnieje"_s);
    basic->OnCheckName();
    EXPECT_EQ(name->text(), u"Certyfikat osobisty"_s);
    name->setText(u"Inny"_s);
    script.MessageBox(IDOK, u"Brak profilu X509"_s);
    basic->OnCheckName();
    script.CheckDone();
}

// A rule entered for a certificate must not survive a change to a CRL and back. The page returns,
// but it returns empty, so nothing from the earlier kind slips into the new document.
TEST_F(ProfileSheet, SwitchingKindsEmptiesTheCertificatePages)
{
    CSheetNewX509 sheet(-1, true, doc.get(), u"Nowy profil"_s);
    sheet.show();
    FillCertificateBasics(sheet, u"Profil"_s);
    sheet.SubjectPage()->AddSubjectRule(SheetRule(u"CN"_s, u"commonName"_s, u"x"_s));
    CPageX509New* basic = sheet.BasicPage();
    Choose(gui::ctrl<QComboBox>(basic, 18401), u"X.509/Lista CRL"_s);
    basic->OnTypeChanged();
    EXPECT_FALSE(sheet.IsAttached(sheet.SubjectPage()));
    Choose(gui::ctrl<QComboBox>(basic, 18401), u"X.509/Certyfikat użytkownika"_s);
    basic->OnTypeChanged();
    EXPECT_TRUE(sheet.IsAttached(sheet.SubjectPage()));
    EXPECT_TRUE(sheet.SubjectPage()->SubjectRules().empty());
}

TEST_F(ProfileSheet, SubCaProfileNeedsBasicConstraints)
{
    CSheetNewX509 sheet(-1, true, doc.get(), u"Nowy profil"_s);
    sheet.show();
    FillCertificateBasics(sheet, u"SubCA"_s);
    Choose(gui::ctrl<QComboBox>(sheet.BasicPage(), 18401), u"X.509/Certyfikat SubCA"_s);
    // The type is changed after the basics were filled for a user certificate, so version, hash,
    // algorithm and curve are all chosen again for the new type.
    sheet.BasicPage()->OnTypeChanged();
    Choose(gui::ctrl<QComboBox>(sheet.BasicPage(), 18407), u"3"_s);
    sheet.BasicPage()->OnVersionChanged();
    Choose(gui::ctrl<QComboBox>(sheet.BasicPage(), 18410), u"sha256"_s);
    Choose(gui::ctrl<QComboBox>(sheet.BasicPage(), 18408), u"ECDSA"_s);
    sheet.BasicPage()->OnAlgorithmChanged();
    Choose(gui::ctrl<QComboBox>(sheet.BasicPage(), 18414), u"secp384r1"_s);
    // With a subject rule in place, the missing basicConstraints extension is what the commit
    // stops at.
    sheet.SubjectPage()->AddSubjectRule(SheetRule(u"CN"_s, u"commonName"_s, u"x"_s));
    script.MessageBox(IDOK, u"basicConstraints"_s);
    EXPECT_FALSE(sheet.CheckAndCommit());
    script.CheckDone();
    EXPECT_FALSE(Fetch(*doc, kNewProfile));
}

TEST_F(ProfileSheet, CvcProfileReadsBack)
{
    CSheetNewX509 sheet(-1, true, doc.get(), u"Nowy profil"_s);
    // The kind and the page are set directly instead of through the type box.
    sheet.SetKind(kProfileKindCvc);
    sheet.ShowCvcPage(true);
    sheet.resize(900, 700);
    sheet.show();
    CPageCVC* cvc = sheet.CvcPage();
    sheet.ActivatePage(cvc);
    // This button selects the tr03110 form, which the reader reports as the type further down.
    gui::ctrl<QRadioButton>(cvc, 11927)->click();
    Choose(gui::ctrl<QComboBox>(cvc, 22793), gui::ctrl<QComboBox>(cvc, 22793)->itemText(1));
    // Called after the terminal type is chosen and before the rights are read; two entries are
    // needed below to test their order.
    cvc->OnTerminalType();
    auto* rights = gui::ctrl<QListWidget>(cvc, 29165);
    ASSERT_GE(rights->count(), 2);
    // The second right is selected before the first on purpose, so the order of selection differs
    // from the order in the list.
    rights->item(1)->setSelected(true);
    rights->item(0)->setSelected(true);
    gui::ctrl<QComboBox>(cvc, 29161)->setCurrentIndex(0);
    gui::ctrl<QLineEdit>(cvc, 29159)->setText(u"PL"_s);
    gui::ctrl<QLineEdit>(cvc, 29157)->setText(u"TARNEL"_s);
    gui::ctrl<QLineEdit>(cvc, 29158)->setText(u"0001a"_s);
    // A lower-case letter in the sequence number is refused.
    script.MessageBox(IDOK, u"5 znaków"_s);
    EXPECT_FALSE(cvc->CheckPage());
    script.CheckDone();
    gui::ctrl<QLineEdit>(cvc, 29158)->setText(u"0001A"_s);
    ASSERT_TRUE(cvc->CheckPage());
    // The rights in list order, whatever the order of selection.
    EXPECT_EQ(cvc->AccessRights().count(u','), 1);
    Shot(sheet, "profile_sheet_cvc_pl");

    QString xml;
    ASSERT_TRUE(sheet.BuildDocument(xml));
    EXPECT_TRUE(XmllintAccepts(xml));
    vocabulary::CRovXmlParseInterface reader;
    // Load and Parse must both succeed before the getters are asked. The 1 passed throughout names
    // the same loaded profile.
    ASSERT_TRUE(reader.Load(1, xml));
    ASSERT_TRUE(reader.Parse(1)) << reader.GetLastError().toStdString();
    EXPECT_EQ(reader.GetKind(1), vocabulary::ProfileCvc);
    EXPECT_EQ(reader.GetCvcType(1), u"tr03110"_s);
    EXPECT_EQ(reader.GetCvcCountryCode(1), u"PL"_s);
    EXPECT_EQ(reader.GetCvcHolderMnemonic(1), u"TARNEL"_s);
    EXPECT_EQ(reader.GetCvcSequenceNumber(1), u"0001A"_s);

    // No function of the editor stores a CVC profile.
    script.MessageBox(IDOK, u"Błąd utworzenia profilu."_s);
    EXPECT_FALSE(sheet.Commit());
    script.CheckDone();
}

// Fills the page once with good values, then varies only the key usage identifier and the data, so
// each refusal comes from the pair under test.
TEST_F(ProfileSheet, CwaChecksRefuseBadIdentifiers)
{
    CSheetNewX509 sheet(-1, true, doc.get(), u"Nowy profil"_s);
    sheet.SetKind(kProfileKindCvc);
    sheet.ShowCvcPage(true);
    sheet.show();
    CPageCVC* cvc = sheet.CvcPage();
    sheet.ActivatePage(cvc);
    gui::ctrl<QRadioButton>(cvc, 11928)->click();
    gui::ctrl<QRadioButton>(cvc, 29522)->click();
    gui::ctrl<QLineEdit>(cvc, 29509)->setText(u"ID"_s);
    gui::ctrl<QLineEdit>(cvc, 29166)->setText(u"1.2.3"_s);
    struct Case {
        const char16_t* keyUsage;
        const char16_t* data;
        const char16_t* message;  // empty: accepted
    };
    // The first three identifiers fail on their dots: one leads, one trails, and "12" has none.
    // They are paired with good data. "ABC" has three digits, which cannot form whole bytes, while
    // "aBcD" has four and shows that mixed case is accepted.
    const Case cases[] = {
        {u".1.2", u"ABCD", u"kropka"},  {u"1.2.", u"ABCD", u"kropka"}, {u"12", u"ABCD", u"kropka"},
        {u"1.2.3", u"ABC", u"parzystej"}, {u"1.2.3", u"aBcD", u""},
    };
    for (const Case& c : cases) {
        gui::ctrl<QLineEdit>(cvc, 29167)->setText(QString::fromUtf16(c.keyUsage));
        gui::ctrl<QLineEdit>(cvc, 29168)->setText(QString::fromUtf16(c.data));
        // The accepted mark is cleared so that a result from an earlier case does not stand in for
        // checking this one.
        cvc->SetAccepted(false);
        const QString message = QString::fromUtf16(c.message);
        if (!message.isEmpty())
            script.MessageBox(IDOK, message);
        // An empty message marks the case that must pass, so the same test gives both the queued
        // message and the expected result.
        EXPECT_EQ(cvc->CheckPage(), message.isEmpty()) << QString::fromUtf16(c.keyUsage).toStdString();
        script.CheckDone();
    }
}

TEST_F(ProfileSheet, EnglishWindows)
{
    // Set before the sheet is made, so the pages are built with English texts.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    CSheetNewX509 sheet(1, true, doc.get(), u"Profile"_s);
    sheet.resize(900, 700);
    sheet.show();
    Shot(sheet, "profile_sheet_basic_en");
    sheet.ActivatePage(sheet.CertExtPage());
    Shot(sheet, "profile_sheet_extensions_en");
    sheet.ActivatePage(sheet.SubjectPage());
    Shot(sheet, "profile_sheet_subject_en");
    sheet.SetKind(kProfileKindCvc);
    sheet.ShowCvcPage(true);
    sheet.ActivatePage(sheet.CvcPage());
    Shot(sheet, "profile_sheet_cvc_en");
    // Two pages are left after the change to the CVC kind, although the extensions and subject
    // pages were both open just before.
    EXPECT_EQ(sheet.GetPageCount(), 2);
}

