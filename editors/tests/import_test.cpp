/*
 * Checks how a profile document is recognised and imported through CDlgImportX509. Format
 * detection is tested on plain strings, while the dialog tests need a server and an open
 * administrator's document, which the fixture prepares. Opening that document raises a message of
 * its own, and the fixture waits for it so that it cannot mix with the dialogs a test scripts.
 * Inside a handler, a message box is scripted just before the click that raises it, and the
 * dialog's public members are read after DoModal returns.
 */
#include "editors/DlgImportX509.h"

#include "../../session/tests/SessionFixture.h"
#include "EditorsTest.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "resources/string_ids.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace editors;

namespace {

// Profiles are imported by an administrator.
class ProfileImport : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        // Must come first, since the next line takes the port and the credentials from the server.
        ServerTest::SetUp();
        sessiontest::WriteProfile("admin", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        // The administrator's session looks for the personalization token, which the profile does not name.
        script.MessageBox(IDOK, GetResString(IDS_NO_WORK_TOKEN));
        doc = Open("admin");
        // It asks from the session's thread: wait for it before the test's own dialogs.
        for (int i = 0; i < 2000 && script.Seen().empty(); ++i) {
            // Processing events lets the session's message be shown and answered here. The loop
            // waits 5 ms up to 2000 times, at least ten seconds in all, before the ASSERT below
            // gives up.
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        ASSERT_EQ(script.Seen().size(), 1u);
    }
    // Declared before doc, so it is destroyed after it and can still answer while the document
    // closes.
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

const QString kDocument = QStringLiteral("<x509Profile>\n<header><type>1</type></header>\n</x509Profile>\n");

} // namespace

// The root element decides: an x509Profile nested in a cvcProfile still counts as CVC. An unclosed
// element or an empty text gives 0, which means no format.
TEST(ProfileImportFormat, FromTheDocumentsRoot)
{
    EXPECT_EQ(CDlgImportX509::DocumentFormat(kDocument), CDlgImportX509::kFormatX509);
    EXPECT_EQ(CDlgImportX509::DocumentFormat("<cvcProfile><x509Profile></x509Profile></cvcProfile>"),
              CDlgImportX509::kFormatCvc);
    EXPECT_EQ(CDlgImportX509::DocumentFormat("<x509Profile>"), 0);
    EXPECT_EQ(CDlgImportX509::DocumentFormat(""), 0);
}

TEST_F(ProfileImport, ChecksTheNameInTheSpaceAndNeedsATypeAndAName)
{
    script.Dialog("CDlgImportX509", [&](QDialog& d) {
        auto* types = gui::ctrl<QComboBox>(&d, 22554);
        QStringList entries;
        for (int i = 0; i < types->count(); ++i)
            entries << types->itemText(i);
        // Formats by types, as the server's dictionaries give them; CRL types are X.509 only.
        EXPECT_EQ(entries.size(), 12);
        // EXPECT does not stop the handler, and ASSERT cannot be used in a lambda that returns a
        // value, so this return keeps the indexing below within the list.
        if (entries.size() != 12)
            return int(QDialog::Rejected);
        EXPECT_EQ(entries[1], QString::fromUtf8("X.509/Certyfikat użytkownika"));
        EXPECT_EQ(entries[7], QString::fromUtf8("CVC/Certyfikat główny CA"));
        EXPECT_FALSE(entries.contains("CVC/Lista CRL"));
        EXPECT_EQ(types->currentIndex(), -1);  // type 9 is not offered
        EXPECT_TRUE(gui::ctrl<QPlainTextEdit>(&d, 22558)->isReadOnly());
        auto* name = gui::ctrl<QLineEdit>(&d, 22555);
        auto* check = gui::ctrl<QToolButton>(&d, 22556);
        EXPECT_TRUE(check->isEnabled());
        // The dialog opens with the name given to the constructor, Certyfikat osobisty, which is
        // already taken in the space.
        script.MessageBox(IDOK, "już istnieje w przestrzeni", MB_OK | MB_ICONWARNING);
        check->click();
        name->setText("  Nowy profil ");
        // The surrounding spaces are trimmed before the lookup: the message quotes the bare name,
        // and the field is rewritten to match.
        script.MessageBox(IDOK, "Brak profilu X509\n'Nowy profil'", MB_OK | MB_ICONINFORMATION);
        check->click();
        EXPECT_EQ(name->text(), "Nowy profil");
        // From here on, one thing is wrong at a time, first the type and then the name, so that a
        // refused OK has one possible message.
        script.MessageBox(IDOK, "Brak wybranego typu profilu.", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        EXPECT_EQ(d.focusWidget(), types);
        types->setCurrentIndex(1);
        name->clear();
        EXPECT_FALSE(check->isEnabled());
        script.MessageBox(IDOK, "Brak nazwy profilu.", MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        name->setText("Nowy profil");
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CDlgImportX509 dlg(9, CDlgImportX509::kFormatX509, "Certyfikat osobisty", "Opis", kDocument, doc.get(), nullptr);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    script.CheckDone();
    // Not the list index, nor the 9 passed in, but a packed number: entry 1 gives (1 << 8) | 1 =
    // 257.
    EXPECT_EQ(dlg.m_iType, (1 << 8) | 1);
    EXPECT_EQ(dlg.m_strName, "Nowy profil");
    EXPECT_EQ(dlg.m_strDocument, kDocument);
}

TEST_F(ProfileImport, CvcProfileHasItsCaptionAndItsType)
{
    script.Dialog("CDlgImportX509", [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Import Profilu CVC");
        // Type 2 in the CVC format is on offer, so it comes preselected, unlike type 9 in the test
        // above.
        EXPECT_EQ(gui::ctrl<QComboBox>(&d, 22554)->currentText(), "CVC/Certyfikat SubCA");
        // The pictures are taken of X.509 dialogs made by this factory, not of the CVC dialog that
        // is open.
        editors_test::ShootBoth("profile_import", [&] {
            return std::make_unique<CDlgImportX509>(1, 1, "Certyfikat osobisty", "Podpis i uwierzytelnienie osoby",
                                                    kDocument, doc.get(), nullptr);
        });
        return int(QDialog::Rejected);
    });
    CDlgImportX509 dlg(2, CDlgImportX509::kFormatCvc, "CVC", "", "<cvcProfile></cvcProfile>", doc.get(), nullptr);
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    script.CheckDone();
}
