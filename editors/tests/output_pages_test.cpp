/*
 * Tests the pages that ask where to put a key, a certificate and a PKCS#12 file, and the writer
 * that makes those files. Page data first goes through the page's static Check, which either
 * accepts it or names a control and a message; for the key page it also turns combo box indexes
 * into formats. The writer then works from the checked data and a newly generated key with its
 * certificate, and the openssl command line opens the result, so that tool must be installed.
 * Other tests drive live pages by control number and follow their choices through the registry.
 */
#include "editors/DlgKeyCert.h"
#include "editors/KeyFileWriter.h"

#include "../../session/tests/RegistryFixture.h"
#include "EditorsTest.h"

#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/StrReplacer.h"
#include "session/SessionOptions.h"
#include "gui/Controls.h"
#include "gui_test/Script.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <sys/stat.h>

using namespace editors;

namespace {

// Builds on the registry fixture because the pages tested here save to and load from the registry.
class OutputPages : public RegistryTest {};

// The ł takes this password outside ASCII, so the writer and the openssl command line have to
// agree on its encoding.
const QString kPassword = QStringLiteral("Tajne-Hasło-1");

// A P-256 key and a self-signed certificate, as DER.
KeyMaterial MakeMaterial()
{
    // Both members stay empty until signing has worked, so callers test for an empty array before
    // they go on.
    KeyMaterial m;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert)
        return m;
    // The version field counts from zero: 2 stands for an X.509 v3 certificate.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    // The offsets are seconds from now, so the certificate is valid for one hour.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    // This is the certificate's own name object, not a copy, so the entry added below changes the
    // subject directly. X509_set_issuer_name then copies it, which makes issuer and subject equal,
    // as a self-signed certificate needs.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Jan Kowalski"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    // Signing comes last because the signature covers the fields set above; a later change to them
    // would make it invalid.
    if (X509_sign(cert, key, EVP_sha256()) > 0) {
        unsigned char* der = nullptr;
        // Plain PKCS#8 without encryption; the password comes in only when the writer stores the
        // key.
        PKCS8_PRIV_KEY_INFO* p8 = EVP_PKEY2PKCS8(key);
        // With der null, the function allocates the buffer itself and returns its length.
        // QByteArray copies the bytes, so the buffer can be freed at once.
        int len = i2d_PKCS8_PRIV_KEY_INFO(p8, &der);
        m.privateKey = QByteArray(reinterpret_cast<char*>(der), len);
        OPENSSL_free(der);
        PKCS8_PRIV_KEY_INFO_free(p8);
        // Must be null again before the next call: given a non-null pointer, i2d_X509 would write
        // into the buffer just freed instead of allocating one.
        der = nullptr;
        len = i2d_X509(cert, &der);
        m.certificate = QByteArray(reinterpret_cast<char*>(der), len);
        OPENSSL_free(der);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return m;
}

// The exit code of the openssl command line, -1 when it cannot run.
int OpenSsl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // False both when openssl cannot start and when it runs longer than 30 seconds. The -1 also
    // satisfies a check for a non-zero code, so a wrong-password check means something only beside
    // one that expects 0.
    if (!p.waitForFinished(30000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Gives the permission bits without the file type. A file that cannot be examined gives -1, which
// no real mode equals, so a missing file fails the comparison with 0600.
int ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Gives the data as they are before Check: the combo fields are list indexes, one less than the
// format constants passed in. The three names differ, so the checks for identical names let them
// pass.
CDlgKeyCert::DATA KeyCertPage(int keyFormat, int certFormat)
{
    CDlgKeyCert::DATA d;
    d.m_iCbxPkFormat = keyFormat - 1;
    d.m_strEdPkName = "$(ClientID)/klucz.key";
    d.m_iCbxCertFormat = certFormat - 1;
    d.m_strEdCertName = "$(ClientID)/cert.cer";
    d.m_bBtnPub = 1;
    d.m_iCbxPubFormat = 1;
    d.m_strEdPubName = "$(ClientID)/pub.pem";
    return d;
}

} // namespace

TEST_F(OutputPages, KeyAndCertificateChecks)
{
    // Starts from data that pass Check, with the public key switched off and its fields blank,
    // then applies the change of one case. A row therefore differs from good data just in what its
    // lambda touches.
    auto page = [](auto change) {
        CDlgKeyCert::DATA d = KeyCertPage(kFormatPem, kFormatDer);
        d.m_bBtnPub = 0;
        d.m_iCbxPubFormat = -1;
        d.m_strEdPubName.clear();
        change(d);
        return d;
    };
    using D = CDlgKeyCert::DATA;
    // Control 0 with an empty message means that Check accepts the data. The name clashes all
    // point at 28913, the private key's name field, even the one between public key and
    // certificate. Names are compared without regard to case, so KLUCZ.KEY clashes with klucz.key.
    const struct {
        const char* name;
        D data;
        int control;
        const char* message;
    } cases[] = {
        {"no key format", page([](D& d) { d.m_iCbxPkFormat = -1; }), 28916, "Brak formatu"},
        {"no key name", page([](D& d) { d.m_strEdPkName.clear(); }), 28913, "Brak nazwy pliku z kluczem prywatnym"},
        {"no certificate format", page([](D& d) { d.m_iCbxCertFormat = -1; }), 28917, "Brak formatu"},
        {"no certificate name", page([](D& d) { d.m_strEdCertName.clear(); }), 28914, "z kluczem certyfikatem"},
        {"certificate is the key in other case", page([](D& d) { d.m_strEdCertName = "$(CLIENTID)/KLUCZ.KEY"; }), 28913,
         "certyfikatu i klucza prywatego jest identyczna"},
        {"public key off ignores its fields", page([](D&) {}), 0, ""},
        {"public key without format", page([](D& d) { d.m_bBtnPub = 1; d.m_strEdPubName = "p"; }), 28915, "Brak formatu"},
        {"public key without name", page([](D& d) { d.m_bBtnPub = 1; d.m_iCbxPubFormat = 0; }), 28944,
         "z kluczem publicznym"},
        {"public key is the key", page([](D& d) { d.m_bBtnPub = 1; d.m_iCbxPubFormat = 0; d.m_strEdPubName = d.m_strEdPkName; }),
         28913, "klucza publicznego i klucza prywatego"},
        {"public key is the certificate",
         page([](D& d) { d.m_bBtnPub = 1; d.m_iCbxPubFormat = 0; d.m_strEdPubName = d.m_strEdCertName; }), 28913,
         "klucza publicznego i certyfikatu"},
        {"chain without format", page([](D& d) { d.m_bBtnExt = 1; }), 28943, "Brak formatu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the table is const and Check rewrites the data it is given.
        D d = c.data;
        editors_test::ExpectCheck(CDlgKeyCert::Check(d), c.control, c.message);
    }
    // Index 0 of the chain format becomes kFormatDer, one step up from list index to constant; the
    // certificate goes the same way, from kFormatDer - 1 to kFormatDer.
    D good = page([](D& d) { d.m_bBtnExt = 1; d.m_iCbxExtFormat = 0; });
    ASSERT_FALSE(CDlgKeyCert::Check(good));
    EXPECT_EQ(good.m_iCbxPkFormat, kFormatPem);  // indexes became formats
    EXPECT_EQ(good.m_iCbxCertFormat, kFormatDer);
    EXPECT_EQ(good.m_iCbxExtFormat, kFormatDer);
}

TEST_F(OutputPages, Pkcs12Checks)
{
    using D = CDlgP12::DATA;
    auto page = [](int protection, auto change) {
        D d;
        d.m_iNUSPass = protection;
        d.m_strEdFileName = "plik.p12";
        change(d);
        return d;
    };
    // Data for a generated password that pass Check: a kind, a length of 12 and a template. The
    // change runs last, so a row can spoil one of them and leave the others good.
    auto generated = [&](auto change) {
        return page(CDlgP12::kGeneratedPassword, [&](D& d) {
            d.m_iCbxPassType = 1;
            d.m_iEdPassCount = 12;
            d.m_strCbxPassTemplate = "Koperta.rtf";
            change(d);
        });
    };
    // Kind, length and template count only for a generated password: a typed one passes with
    // length 0 and no template. For a generated one, 0 has its own message about a missing length,
    // while 1 and 51 get the message that gives the range 8 to 50.
    const struct {
        const char* name;
        D data;
        int control;
        const char* message;
    } cases[] = {
        {"no password", page(CDlgP12::kNoPassword, [](D&) {}), 5124, "musi być zabezpieczony hasłem"},
        {"typed password", page(CDlgP12::kUserPassword, [](D& d) { d.m_iEdPassCount = 0; }), 0, ""},
        {"typed password, no file", page(CDlgP12::kUserPassword, [](D& d) { d.m_strEdFileName.clear(); }), 5136,
         "Brak nazwy pliku PKCS#12"},
        {"generated", generated([](D&) {}), 0, ""},
        {"no kind", generated([](D& d) { d.m_iCbxPassType = -1; }), 5128, "Brak typu hasła automatycznego"},
        {"length 0", generated([](D& d) { d.m_iEdPassCount = 0; }), 5130, "Brak okreslonej długości hasła"},
        {"length 1", generated([](D& d) { d.m_iEdPassCount = 1; }), 5130, "od 8 do 50"},
        {"length 51", generated([](D& d) { d.m_iEdPassCount = 51; }), 5130, "od 8 do 50"},
        {"no template", generated([](D& d) { d.m_strCbxPassTemplate.clear(); }), 5133, "Brak wybranego szablonu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D d = c.data;
        editors_test::ExpectCheck(CDlgP12::Check(d), c.control, c.message);
    }
}

TEST_F(OutputPages, PagesRememberTheirChoicesPerPolicy)
{
    CRegistry reg;
    // Save and Load work below this path, in a subkey named after the policy, here 17. The PKCS#12
    // page further down uses the same path and policy.
    reg.SetBasePath("Software\\Halvor\\Tarnel\\DATA\\CDlgReqKeyCert");
    {
        CDlgKeyCert page(nullptr);
        page.show();
        // First use: no formats, empty names; the public-key controls follow their box.
        EXPECT_EQ(gui::ctrl<QComboBox>(&page, 28916)->currentIndex(), -1);
        EXPECT_FALSE(gui::ctrl<QLineEdit>(&page, 28944)->isEnabled());
        gui::ctrl<QComboBox>(&page, 28916)->setCurrentText("PEM");
        gui::ctrl<QLineEdit>(&page, 28913)->setText("k.key");
        gui::ctrl<QComboBox>(&page, 28917)->setCurrentText("DER");
        // Differs from k.key in case only, so a Save with checks has to refuse it.
        gui::ctrl<QLineEdit>(&page, 28914)->setText("K.KEY");
        gui_test::Script script;
        // The answer must be waiting before Save runs, because the message box opens inside that
        // call.
        script.MessageBox(IDOK, "jest identyczna", MB_OK | MB_ICONERROR);
        EXPECT_FALSE(page.Save(reg, "17", true));
        script.CheckDone();
        gui::ctrl<QLineEdit>(&page, 28914)->setText("k.cer");
        EXPECT_TRUE(page.Save(reg, "17", true));
        // After a successful Save with checks, the page's data hold formats, not combo indexes.
        EXPECT_EQ(page.Data().m_iCbxPkFormat, kFormatPem);
    }
    {
        // A new page, so the values it shows can come only from the registry.
        CDlgKeyCert page(nullptr);
        page.Load(reg, "17");
        page.show();
        EXPECT_EQ(gui::ctrl<QComboBox>(&page, 28916)->currentText(), "PEM");
        EXPECT_EQ(gui::ctrl<QComboBox>(&page, 28917)->currentText(), "DER");
        EXPECT_EQ(gui::ctrl<QLineEdit>(&page, 28914)->text(), "k.cer");
    }
    {
        CDlgP12 page(0, nullptr);
        // Only the key page has saved under 17 so far, so this page finds no values of its own and
        // shows its defaults: button 5123, length 0 and a disabled template list.
        page.Load(reg, "17");
        page.show();
        EXPECT_TRUE(gui::ctrl<QRadioButton>(&page, 5123)->isChecked());
        EXPECT_EQ(gui::ctrl<QSpinBox>(&page, 5130)->value(), 0);
        EXPECT_FALSE(gui::ctrl<QComboBox>(&page, 5133)->isEnabled());
        // 5125 chooses the generated password, which enables the template list. The length is
        // still 0, and that is what the Save with checks objects to.
        gui::ctrl<QRadioButton>(&page, 5125)->setChecked(true);
        EXPECT_TRUE(gui::ctrl<QComboBox>(&page, 5133)->isEnabled());
        gui::ctrl<QComboBox>(&page, 5128)->setCurrentIndex(1);
        gui_test::Script script;
        script.MessageBox(IDOK, "Brak okreslonej długości hasła");
        EXPECT_FALSE(page.Save(reg, "17", true));
        script.CheckDone();
        // Without checks everything is stored as it stands.
        EXPECT_TRUE(page.Save(reg, "17", false));
        // 2 is the stored form of button 5125. The kind of password is stored as the text of the
        // chosen item, not as its index 1.
        EXPECT_EQ(reg.ReadDword(u"17", u"m_iNUSPass", 9), 2u);
        EXPECT_EQ(reg.ReadString(u"17", u"m_strCbxPassType"), "ASCII Alpha");
    }
}

TEST_F(OutputPages, KeyAndCertificateFilesOpenWithTheirPassword)
{
    const KeyMaterial material = MakeMaterial();
    ASSERT_FALSE(material.privateKey.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CStrReplacer tags;
    tags.Add("$(ClientID)", "../../etc");  // a subscriber value cannot climb out
    // The second round asks for the same names in the same folder, so the writer has to cope with
    // what the first round left there.
    for (int format : {kFormatPem, kFormatDer}) {
        SCOPED_TRACE(format);
        CDlgKeyCert::DATA page = KeyCertPage(format, format);
        // Needed for writing as well as tested: Check turns the indexes in the page data into
        // formats.
        ASSERT_FALSE(CDlgKeyCert::Check(page));
        CKeyFileWriter writer(dir.path(), &tags);
        QString error;
        ASSERT_TRUE(writer.WriteKeyAndCertificate(page, material, kPassword, error)) << error.toStdString();
        // The order is private key, certificate, public key, and the indexes below rely on it.
        ASSERT_EQ(writer.Written().size(), 3u);
        const QString key = writer.Written()[0], cert = writer.Written()[1], pub = writer.Written()[2];
        EXPECT_TRUE(key.startsWith(dir.path() + "/")) << key.toStdString();
        EXPECT_EQ(ModeOf(key), 0600);
        const QString inform = format == kFormatPem ? "PEM" : "DER";
        EXPECT_EQ(OpenSsl({"pkey", "-in", key, "-inform", inform, "-passin", "pass:" + kPassword, "-noout"}), 0);
        // The same command has to fail with another password; otherwise the key would be stored
        // without real protection.
        EXPECT_NE(OpenSsl({"pkey", "-in", key, "-inform", inform, "-passin", "pass:wrong-password", "-noout"}), 0);
        EXPECT_EQ(OpenSsl({"x509", "-in", cert, "-inform", inform, "-noout"}), 0);
        EXPECT_EQ(OpenSsl({"pkey", "-pubin", "-in", pub, "-noout"}), 0);
    }
}

TEST_F(OutputPages, Pkcs12FileOpensWithItsPasswordOnly)
{
    KeyMaterial material = MakeMaterial();
    ASSERT_FALSE(material.certificate.isEmpty());
    // The chain is a second, unrelated self-signed certificate; nothing here needs it to have
    // issued the first.
    material.chain.push_back(MakeMaterial().certificate);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CDlgP12::DATA page;
    page.m_iNUSPass = CDlgP12::kUserPassword;
    page.m_bBtnAddCerts = 1;
    page.m_strEdFileName = "wyniki/jan.p12";
    page.m_strEdFriendlyName = "Jan Kowalski";
    ASSERT_FALSE(CDlgP12::Check(page));
    CKeyFileWriter writer(dir.path(), nullptr);
    QString error;
    ASSERT_TRUE(writer.WritePkcs12(page, material, kPassword, error)) << error.toStdString();
    // The test does not make the folder wyniki, so the writer has to create it.
    const QString file = dir.filePath("wyniki/jan.p12");
    EXPECT_EQ(ModeOf(file), 0600);
    EXPECT_EQ(OpenSsl({"pkcs12", "-info", "-in", file, "-passin", "pass:" + kPassword, "-nokeys", "-noout"}), 0);
    // Unpacks the private key too, which the call above leaves out with -nokeys.
    EXPECT_EQ(OpenSsl({"pkcs12", "-in", file, "-passin", "pass:" + kPassword, "-nodes", "-out", dir.filePath("x.pem")}), 0);
    EXPECT_NE(OpenSsl({"pkcs12", "-info", "-in", file, "-passin", "pass:inne-haslo", "-noout"}), 0);
    // No file without a password, nor outside the folder.
    EXPECT_FALSE(writer.WritePkcs12(page, material, QString(), error));
    // A password of seven letters is refused as well: the writer judges it itself and does not
    // rely on the page.
    EXPECT_FALSE(writer.WritePkcs12(page, material, "krotkie", error));
    // In turn: a step up from the folder, an absolute path, a path that goes down into a and then
    // up twice, ending one level above the folder, and an empty name. Check is not called for
    // these, so the refusal has to come from the writer.
    for (const char* name : {"../jan.p12", "/tmp/jan.p12", "a/../../jan.p12", ""}) {
        page.m_strEdFileName = name;
        EXPECT_FALSE(writer.WritePkcs12(page, material, kPassword, error)) << name;
    }
}

TEST_F(OutputPages, NamesTakeTagsAndTemplatesComeFromTheirFolder)
{
    QTemporaryDir templates;
    ASSERT_TRUE(templates.isValid());
    for (const char* name : {"Koperta.rtf", "Inna.rtf"}) {
        // Empty files are enough, since the page is only asked for their names.
        QFile f(templates.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto options = std::make_shared<CRovOption>();
    options->SetPassTemplateDir(templates.path());
    // The options must be in place before the page is built and are withdrawn right after it, so
    // the page has to take them up in its constructor.
    SetSessionOptions(options);
    CDlgP12 p12(0, nullptr);
    SetSessionOptions(nullptr);
    p12.show();
    auto* list = gui::ctrl<QComboBox>(&p12, 5133);
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->itemText(i);
    // Sorting makes the comparison independent of the order in which the page lists the files.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Inna.rtf", "Koperta.rtf"}));

    CDlgKeyCert page(nullptr);
    page.show();
    gui::ctrl<QLineEdit>(&page, 28913)->setText("klucz.key");
    gui_test::Script script;
    // Runs when the click below opens the dialog. The dialog has to start with the present text of
    // the name field, and after Accepted the edited rule goes back into that field.
    script.Dialog("CTagDlg", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Nazwa pliku");
        auto* rule = d.findChild<QPlainTextEdit*>("ruleEdit");
        EXPECT_EQ(rule->toPlainText(), "klucz.key");
        rule->setPlainText("$(ClientID).key");
        return int(QDialog::Accepted);
    });
    gui::ctrl<QToolButton>(&page, 28918)->click();
    script.CheckDone();
    EXPECT_EQ(gui::ctrl<QLineEdit>(&page, 28913)->text(), "$(ClientID).key");
}

TEST_F(OutputPages, Pictures)
{
    // The helper gets a function instead of a finished page, so the page is built only when the
    // helper asks for it.
    editors_test::ShootBoth("key_cert_page", [] { return std::make_unique<CDlgKeyCert>(nullptr); });
    editors_test::ShootBoth("p12_page", [] { return std::make_unique<CDlgP12>(0, nullptr); });
}
