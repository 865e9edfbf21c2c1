// The token personalization policy sheet against the demo server: a policy
// made on every page is stored as entered, the entry dialogs stop at the
// first bad field, a commit the server refuses half-way leaves no usable
// policy, and the token-policy list's commands run.
#include "../../session/tests/SessionFixture.h"

#include "policies/Commands.h"
#include "policies/TokenPolicyCommands.h"
#include "policies/TokenPolicySheet.h"

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui/PictureCtrl.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include <QTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTextEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using namespace policies;

namespace {

// Builds token policies through the real sheet, dialogs and list commands, addressing each control
// by its numeric id, and then reads the result back from the demo server with direct brix calls.
// Answers to modal windows and file choosers are queued in a Script before the click or call that
// opens them, and CheckDone afterwards confirms that the queue was used up. The fixture opens an
// admin session and fills a temporary folder with certificates, layouts and templates for every
// server test. The first test checks plain value rules and needs no server. Session options, list
// handlers and interface language outlive a test, so the fixture's TearDown resets them.
template <class T>
T* Ctl(QWidget* page, int id)
{
    T* w = gui::ctrl<T>(page, id);
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Chooses the entry as the user does (the list's activation follows).
void ChooseText(QWidget* page, int id, const QString& text)
{
    QComboBox* combo = Ctl<QComboBox>(page, id);
    // Matches part of the text in either letter case and takes the first hit, so a short text such
    // as "Numer" is enough.
    const int at = combo->findText(text, Qt::MatchContains);
    // A missing entry ends this helper alone. The calling test goes on, and the failure shows the
    // id and the text that was looked for.
    ASSERT_GE(at, 0) << id << " " << text.toStdString();
    combo->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so a handler
    // connected to that signal would not run without this line.
    emit combo->activated(at);
}

// Replaces the whole content of the field. The failing cases rely on this: they fill a dialog
// correctly first and then overwrite one field, with an empty string to clear it.
void TypeText(QWidget* page, int id, const QString& text)
{
    Ctl<QLineEdit>(page, id)->setText(text);
}

// Clicks only when the state differs, so the box's click handlers run as they do for a user.
// setChecked would change the box without emitting clicked. A box already in the wanted state
// fires nothing.
void Check(QWidget* page, int id, bool on)
{
    QAbstractButton* b = Ctl<QAbstractButton>(page, id);
    if (b->isChecked() != on)
        b->click();
}

// click() runs the connected handlers before it returns. A button that opens a modal window
// therefore comes back once that window is closed, and its scripted answer has to be queued
// beforehand. On a disabled button it does nothing.
void ClickBox(QWidget* page, int id)
{
    Ctl<QAbstractButton>(page, id)->click();
}

// Pending layout and paint events are handled before the grab, so that the picture shows the
// values just entered.
void ShotToken(QWidget& w, const std::string& name)
{
    QCoreApplication::processEvents();
    gui_test::SaveShot(w.grab(), name.c_str());
}

// Reads the buffer as UTF-16 up to its terminating zero. An unset buffer gives a null QString,
// which compares equal to an empty one; the check of the empty BCC field uses that.
QString Str(const CDynBuff& b)
{
    return b.GetString() ? QString::fromUtf16(b.GetString()) : QString();
}

// The length is passed explicitly because the content may hold zero bytes: data.bin starts with
// one and would come out empty if read as a C string.
QByteArray Bytes(const CDynBuff& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize());
}

// Binds a server record to the session of the given document and makes Out public, so that a test
// can read single output fields by name. Load comes first, then GetResult, where 0 means that the
// record was found, and then the fields.
template <class F>
class Record : public remote::CUlvRecord<F> {
public:
    explicit Record(IBrixDocument& doc) : remote::CUlvRecord<F>(BrixSource(doc)) {}
    using remote::CUlvRecord<F>::Out;
};

// Fetches the ids of one kind of entry of a policy; the kind is chosen by the brix function passed
// in. The result is empty both when the policy has no such entry and when the call fails, so
// callers check the size before they index it.
std::vector<int> EntryIds(CRovDoc& doc, int (*call)(brixapi_t*, uint32_t, uint32_t, int, void**, int*), int policy)
{
    const BrixHandles h = doc.GetHandles();
    CDynBuff ids;
    int length = 0;
    std::vector<int> out;
    if (call(h.connection, h.userContext, h.sessionContext, policy, ids.GetDataRef(), &length) != 0)
        return out;
    const uint8_t* b = ids.GetBytes();
    // length counts bytes, and each id takes four of them, highest byte first: 00 00 01 02 gives 1
    // * 256 + 2 = 258. The bound i + 4 <= length keeps an incomplete tail from being read.
    for (int i = 0; i + 4 <= length; i += 4)
        out.push_back(int(uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3]));
    return out;
}

// Gives the status the server holds for the policy, or -1 when the query is refused. The lock flag
// and the properties are fetched because the call has outputs for them, and are then dropped.
int PolicyStatus(CRovDoc& doc, int id)
{
    const BrixHandles h = doc.GetHandles();
    uint8_t locked = 0;
    int status = 0;
    CDynBuff properties;
    if (brix_TokenPolicyInfo(h.connection, h.userContext, h.sessionContext, id, &locked, &status,
                             reinterpret_cast<char16_t**>(properties.GetDataRef())) != 0)
        return -1;
    return status;
}

// Asks the server whether a policy of this name exists in the document's VSpace. The tests of
// refused input use it to show that nothing was created, since they have no id to look up.
bool NameTaken(CRovDoc& doc, const QString& name)
{
    const BrixHandles h = doc.GetHandles();
    int exists = 0;
    brix_CheckTokenPolicyName(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(),
                              reinterpret_cast<const char16_t*>(name.utf16()), &exists);
    return exists != 0;
}

// A small card layout with one text field. The fixture replaces %1 by "Awers" for the front and
// "Rewers" for the back, so a stored layout can be traced to the side it was made from.
const char kLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ulv:tokenLayout xmlns:ulv="urn:halvor:ulv-config:4.0.2">
	<header><name>Karta</name><resolution>300</resolution><width>1016</width><height>648</height></header>
	<text id="Nazwisko" x="380" y="80" width="500" height="60" fontName="DejaVu Sans" fontSize="20" fontStyle="bold" color="#000000" align="left">%1</text>
</ulv:tokenLayout>
)";

// Every test gets a fresh fixture object, and with it its own folder and its own open document.
class TokenPolicies : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        // The base class comes first: the profile written below needs the port and the admin
        // credentials of the server it provides.
        ServerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        sessiontest::WriteProfile(u"token-policies-admin"_s, server->gw->Port(), BRIXAPI_LOGIN_FILES,
                                  &server->Cred("admin"));
        {
            // This session raises a warning about the missing work token. A script of its own,
            // limited to this block, answers it, so the fixture's script starts each test with
            // nothing queued or seen.
            core_test::Script warning;
            warning.MessageBox(IDOK, GetResString(IDS_NO_WORK_TOKEN));
            doc = Open(u"token-policies-admin"_s);
            // The warning may come after Open has returned. The loop keeps events running until it
            // has been seen, for at most 2000 waits of 5 ms, about 10 seconds.
            for (int i = 0; i < 2000 && warning.Seen().empty(); ++i)
                QTest::qWait(5);
        }
        ASSERT_TRUE(doc);
        // Files a policy takes: certificate, data, layouts, printout templates.
        QProcess openssl;
        // Makes a self-signed certificate on a P-256 key, valid for one day. The openssl program
        // must be on the path; each run gets up to 20 seconds.
        openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                                     u"ec_paramgen_curve:P-256"_s, u"-nodes"_s, u"-subj"_s, u"/CN=Obiekt tokenu"_s,
                                     u"-days"_s, u"1"_s, u"-keyout"_s, Path(u"key.pem"_s), u"-out"_s,
                                     Path(u"cert.pem"_s)});
        ASSERT_TRUE(openssl.waitForFinished(20000) && openssl.exitCode() == 0) << "openssl req failed";
        // Converts the certificate just made, so it has to follow the first run. The DER copy is
        // not entered in any dialog: it is the expected value for the object that is uploaded from
        // the PEM file.
        openssl.start(u"openssl"_s, {u"x509"_s, u"-in"_s, Path(u"cert.pem"_s), u"-outform"_s, u"DER"_s, u"-out"_s,
                                     Path(u"cert.der"_s)});
        ASSERT_TRUE(openssl.waitForFinished(20000) && openssl.exitCode() == 0) << "openssl x509 failed";
        // The explicit length keeps all four bytes. Without it the array would end at the leading
        // zero and be empty.
        Write(u"data.bin"_s, QByteArray("\x00\x01\x02\xff", 4));
        Write(u"text.txt"_s, "to nie certyfikat");
        Write(u"front.xml"_s, QString::fromLatin1(kLayout).arg(u"Awers"_s).toUtf8());
        Write(u"back.xml"_s, QString::fromLatin1(kLayout).arg(u"Rewers"_s).toUtf8());
        // Well-formed XML with a foreign root element, so it is refused as a layout and not as
        // broken markup.
        Write(u"broken.xml"_s, "<nie-karta/>");
        // Opening a file for writing does not create its folder, so the three template folders
        // must exist before the templates are written.
        for (const char* folder : {"pin", "label", "doc"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
        Write(u"pin/koperta.txt"_s, "PIN: $(PIN)");
        Write(u"label/etykieta.rtf"_s, "{\\rtf1 etykieta}");
        Write(u"doc/umowa.rtf"_s, "{\\rtf1 umowa}");
        // Works on a copy of the current options and then installs it, which leaves the former
        // object unchanged. The dialogs offer the templates found in these three folders, one file
        // in each.
        auto options = std::make_shared<CRovOption>(SessionOptions());
        options->SetTemplatesPin(Path(u"pin"_s));
        options->SetLabelTemplateDir(Path(u"label"_s));
        options->SetDocTemplateDir(Path(u"doc"_s));
        SetSessionOptions(options);
        policies::RegisterCommands();
    }
    // Undoes what would otherwise reach the next test: the registered handlers, the English
    // interface of the last test and the options that point into this test's temporary folder.
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        gui::SetUiLanguage(kLangPolish);
        SetSessionOptions(std::make_shared<CRovOption>());
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    // Replaces an existing file completely. The file is closed when the function returns, so its
    // content is on disk for whatever reads it next; one test uses this to spoil a layout while a
    // dialog is open.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an empty array when the file cannot be opened.
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A configuration of certificate policy 1 of the demo CA under the handle.
    static TokenCertConf Cert(int handle)
    {
        TokenCertConf c;
        c.ca = 1;
        c.certPolicy = 1;
        c.handle = handle;
        // The key is valid for one year and the certificate for two; both periods are kept as a
        // number text with a unit, as the dialog enters them.
        c.keyValidity = {u"1"_s, kPeriodYears};
        c.certValidity = {u"2"_s, kPeriodYears};
        c.keyGen = 1;
        c.pkcs11Id = u"$(hash)"_s;
        c.pkcs11Label = u"Podpis"_s;
        c.keyUsage[0] = 1;
        c.cspContainer = u"$(empty)"_s;
        c.cspType = 0;
        return c;
    }

    // Declared first and so destroyed last: the temporary folder goes first, then the document
    // closes while the script still exists.
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    QTemporaryDir dir;
};

} // namespace

// The expected value is the string id of the message for the broken rule, or 0 when the value is
// accepted. The rules for $(hash) and $(empty) apply only with tags set, while those for BIN:
// apply either way.
TEST(TokenPolicyValues, RulesOfTheNamesATokenStores)
{
    // The cases fix the order of the BIN: checks too. "BIN:0a fF" has five characters after the
    // colon, an odd number, yet it is reported as not hexadecimal. A blank directly after the
    // colon is accepted, a blank between digits is not.
    const struct {
        const char16_t* value;
        bool tags;
        uint32_t broken;
    } cases[] = {
        {u"$(hash)", true, 0},
        {u"$(empty)", true, 0},
        {u"x$(hash)", true, IDS_TP_HASH_ALONE},
        {u"$(hash) ", true, IDS_TP_HASH_ALONE},
        {u"$(empty)1", true, IDS_TP_EMPTY_ALONE},
        {u"$(HASH)x", true, 0},  // another letter case is plain text
        {u"$(hash)x", false, 0}, // objects do not check the tags
        {u"Podpis $(Nazwisko)", true, 0},
        {u"BIN:", true, IDS_TP_BIN_NO_DIGITS},
        {u"BIN: 0aFf", true, 0},
        {u"BIN:0aF", true, IDS_TP_BIN_ODD},
        {u"BIN:0a fF", true, IDS_TP_BIN_NOT_HEX},
        {u"BIN:0g", true, IDS_TP_BIN_NOT_HEX},
        {u" BIN:00", true, IDS_TP_BIN_FIRST},
        {u"xBIN:00", false, IDS_TP_BIN_FIRST},
        {u"BIN:12", false, 0},
        {u"BIN:123", false, IDS_TP_BIN_ODD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckTokenValue(QString::fromUtf16(c.value), c.tags), c.broken) << QString::fromUtf16(c.value).toStdString();
    EXPECT_TRUE(TagCharsAllowed(u"nr1"_s));
    // These three characters make up the $(tag) notation itself, so a tag that contained one could
    // not be told from its surroundings.
    for (const char16_t* bad : {u"$nr", u"nr(", u"nr)"})
        EXPECT_FALSE(TagCharsAllowed(QString::fromUtf16(bad)));
    TokenCertConf c;
    // Position i of the array becomes bit i of the mask. Positions 0, 1 and 8 are set, which gives
    // 1 + 2 + 256 = 259, or 0x103.
    c.keyUsage = {1, 1, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(c.KeyUsageMask(), 0x103);
}

// Fills the three pages in order, opening the entry dialogs from them, confirms once, and compares
// every kind of stored entry with what was typed. The entered values differ from the defaults
// where possible, so that a default cannot pass for an entry.
TEST_F(TokenPolicies, PolicyMadeOnEveryPageIsStoredAsEntered)
{
    CSheetNewTokenPol sheet(doc.get(), GetResString(IDS_TP_NEW_CAPTION));
    sheet.resize(1000, 760);
    sheet.show();
    QCoreApplication::processEvents();
    QWidget* main = sheet.MainPage();
    EXPECT_FALSE(Ctl<QPushButton>(main, 22247)->isEnabled());  // no configuration before a profile
    ChooseText(main, 22794, u"Pracownik"_s);
    EXPECT_TRUE(Ctl<QPushButton>(main, 22247)->isEnabled());
    TypeText(main, 22234, u"Legitymacja studencka"_s);
    // Characters that are special in markup are entered on purpose: they must come back unchanged
    // and not escaped.
    TypeText(main, 22236, u"Karta <studenta> & \"opis\""_s);
    TypeText(main, 29229, u"3"_s);
    Ctl<QComboBox>(main, 29231)->setCurrentIndex(kPeriodYears);
    // The page shows the period in seconds and counts a year as 365 days: 3 * 365 * 86400 =
    // 94608000.
    EXPECT_EQ(Ctl<QLabel>(main, 29232)->text(), u"94608000"_s);
    // The pattern refers to the tag nr, which the number dialog defines in the next step.
    TypeText(main, 22253, u"STU-$(nr)"_s);

    // The function runs while the dialog is open. Its return value counts only if the dialog is
    // still open afterwards; here the click on OK has already closed it as accepted, so Rejected
    // does not undo the entry.
    script.Dialog(u"CDlgNewTokenPolicyNumber"_s, [](QDialog& d) {
        ChooseText(&d, 29243, u"Numer legitymacji"_s);
        TypeText(&d, 11106, u"nr"_s);
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    ClickBox(main, 22265);
    script.CheckDone();

    script.Dialog(u"CDlgNewTokenPolicyConf"_s, [](QDialog& d) {
        ChooseText(&d, 22241, u"Demo CA"_s);
        ChooseText(&d, 22242, u"Certyfikaty osobiste"_s);
        // The certificate policy's validities come with it.
        EXPECT_EQ(Ctl<QLineEdit>(&d, 29251)->text(), u"2"_s);
        EXPECT_EQ(Ctl<QComboBox>(&d, 29253)->currentIndex(), kPeriodYears);
        ChooseText(&d, 22246, u"Podpis"_s);
        ChooseText(&d, 29441, u"na tokenie"_s);
        TypeText(&d, 22245, u"$(hash)"_s);
        TypeText(&d, 22244, u"BIN: 0aFF"_s);
        // The nine boxes stand for bits 0 to 8 of the key usage. Each one is set explicitly,
        // whatever it showed before; with the first two on, the stored mask is 1 + 2 = 0x3.
        for (int id = 5093; id <= 5101; ++id)
            Check(&d, id, id == 5093 || id == 5094);
        // Switching this box on makes both the name and the type below it required, as the cases
        // of the failing dialogs show.
        Check(&d, 29552, true);
        TypeText(&d, 29439, u"Kontener $(Nazwisko)"_s);
        ChooseText(&d, 29440, u"AT_SIGNATURE"_s);
        ShotToken(d, "token_policy_conf_pl");
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    ClickBox(main, 22247);
    script.CheckDone();

    // Each entry takes a handle of its own. The configuration has taken "Podpis", so the two
    // objects use the next ones and are expected further down with handles 2 and 3.
    script.Dialog(u"CDlgNewTokenPolicyObject"_s, [this](QDialog& d) {
        // The handle of the configuration is taken.
        EXPECT_LT(Ctl<QComboBox>(&d, 22252)->findText(u"Podpis"_s), 0);
        ChooseText(&d, 22250, u"Certyfikat"_s);
        ChooseText(&d, 22252, u"Uwierzytelnienie"_s);
        TypeText(&d, 21169, Path(u"cert.pem"_s));
        ChooseText(&d, 22244, u"Publiczny"_s);
        TypeText(&d, 22245, u"$(hash) certyfikatu"_s);
        ShotToken(d, "token_policy_object_pl");
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    ClickBox(main, 22242);
    script.Dialog(u"CDlgNewTokenPolicyObject"_s, [this](QDialog& d) {
        ChooseText(&d, 22250, u"Dane binarne"_s);
        ChooseText(&d, 22252, u"Szyfrowanie"_s);
        TypeText(&d, 21169, Path(u"data.bin"_s));
        ChooseText(&d, 22244, u"Prywatny"_s);
        TypeText(&d, 22245, u"BIN:00ff"_s);
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    ClickBox(main, 22242);
    script.CheckDone();
    // The default certificate is named by its handle. The list can offer "Podpis" because the
    // configuration made above uses it, and handle 1 is what the server has to store.
    Check(main, 23252, true);
    ChooseText(main, 22793, u"Podpis"_s);
    // Control ids are unique only within one page or dialog. This 29552 belongs to the main page
    // and is not the box with the same id in the configuration dialog.
    Check(main, 29552, true);
    ShotToken(sheet, "token_policy_main_pl");

    ASSERT_TRUE(sheet.SetActivePage(1));
    QWidget* ext = sheet.ExtPage();
    Check(ext, 29241, true);
    ChooseText(ext, 29242, u"koperta.txt"_s);
    Check(ext, 29233, true);
    // No template is chosen for the label or for the document below. Each folder holds a single
    // file, and the checks at the end expect exactly that file to be stored.
    Ctl<QSpinBox>(ext, 29235)->setValue(2);
    Check(ext, 29237, true);
    Ctl<QSpinBox>(ext, 29239)->setValue(3);
    Check(ext, 29342, false);
    Check(ext, 29346, true);
    // A policy with untouched options is stored with 10 and 5 here, as the list test shows, so 7
    // and 4 prove that the entered values were sent.
    Ctl<QSpinBox>(ext, 29243)->setValue(7);
    Ctl<QSpinBox>(ext, 29245)->setValue(4);
    Check(ext, 29344, false);
    Check(ext, 29554, false);
    script.Dialog(u"CDlgNewTokenPolicyLayout"_s, [](QDialog& d) {
        ChooseText(&d, 22793, u"Evolis"_s);
        // The first button asks for the front and the second for the back. The file answers queued
        // below are used in the same order, so swapping the clicks would swap the sides.
        ClickBox(&d, 29218);
        ClickBox(&d, 20606);
        EXPECT_TRUE(Ctl<NewGui_PictureCtrl>(&d, 29217)->HasPicture());
        EXPECT_TRUE(Ctl<NewGui_PictureCtrl>(&d, 20605)->HasPicture());
        ShotToken(d, "token_policy_layout_pl");
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    // Queued after the dialog because the choosers appear while it is open; the whole queue has to
    // be ready before the click that opens it.
    script.OpenFile(Path(u"front.xml"_s)).OpenFile(Path(u"back.xml"_s));
    ClickBox(ext, 22246);
    script.CheckDone();
    EXPECT_EQ(Ctl<QTreeWidget>(ext, 22240)->topLevelItem(0)->text(1), GetResString(IDS_TP_LAYOUT_DEFINED));
    ShotToken(sheet, "token_policy_ext_pl");

    ASSERT_TRUE(sheet.SetActivePage(2));
    QWidget* mail = sheet.EmailPage();
    Check(mail, 29347, true);
    TypeText(mail, 29639, u"ca@example.org"_s);
    TypeText(mail, 29640, u"$(Email)"_s);
    TypeText(mail, 29641, u"kopia@example.org"_s);
    TypeText(mail, 29643, u"Kody karty"_s);
    // The line break is part of the test: the body must come back with both lines. BCC is left
    // empty and must come back empty.
    Ctl<QPlainTextEdit>(mail, 29644)->setPlainText(u"PIN: $(PIN)\nPUK: $(PUK)"_s);
    ShotToken(sheet, "token_policy_email_pl");

    // All three pages have been shown by now. Otherwise the confirmation would bring an unvisited
    // page to the front and create nothing.
    ASSERT_TRUE(sheet.Finish());
    script.CheckDone();
    const int id = sheet.CreatedId();
    // The demo server already holds policies 1 and 2, so a new one has a higher id. The assertion
    // is fatal because everything below reads the policy by this id.
    ASSERT_GT(id, 2);

    // The policy as stored.
    Record<brixfn::GetTokenPolicyByID> p(*doc);
    p.Load(id);
    ASSERT_EQ(p.GetResult(), 0);
    EXPECT_EQ(Str(p.Out<"name">()), u"Legitymacja studencka"_s);
    EXPECT_EQ(Str(p.Out<"description">()), u"Karta <studenta> & \"opis\""_s);
    EXPECT_EQ(Str(p.Out<"tokenIdPattern">()), u"STU-$(nr)"_s);
    EXPECT_EQ(Str(p.Out<"mailFrom">()), u"ca@example.org"_s);
    EXPECT_EQ(Str(p.Out<"mailTo">()), u"$(Email)"_s);
    EXPECT_EQ(Str(p.Out<"mailCc">()), u"kopia@example.org"_s);
    EXPECT_EQ(Str(p.Out<"mailBcc">()), QString());
    EXPECT_EQ(Str(p.Out<"mailSubject">()), u"Kody karty"_s);
    EXPECT_EQ(Str(p.Out<"mailBody">()), u"PIN: $(PIN)\nPUK: $(PUK)"_s);
    EXPECT_EQ(Bytes(p.Out<"pinEnvelopeTemplate">().buffer), Read(u"pin/koperta.txt"_s));
    EXPECT_EQ(Bytes(p.Out<"labelTemplate">().buffer), Read(u"label/etykieta.rtf"_s));
    EXPECT_EQ(Bytes(p.Out<"docTemplate">().buffer), Read(u"doc/umowa.rtf"_s));
    // Only XML layouts were entered, so these pictures were rendered from them on the way to the
    // server.
    EXPECT_TRUE(Bytes(p.Out<"frontPreview">().buffer).startsWith("\xff\xd8"));  // a JPEG
    EXPECT_TRUE(Bytes(p.Out<"backPreview">().buffer).startsWith("\xff\xd8"));
    // The outputs are widened to one integer type so that a single loop can compare them and name
    // the field that differs.
    const struct {
        const char* field;
        int64_t got, want;
    } fields[] = {
        {"clientProfileId", p.Out<"clientProfileId">(), 1},
        {"defaultCertHandle", p.Out<"defaultCertHandle">(), 1},
        {"tokenValidity", p.Out<"tokenValidity">(), 94608000},
        {"printPinEnvelope", p.Out<"printPinEnvelope">(), 1},
        {"labelCopies", p.Out<"labelCopies">(), 2},
        {"docCopies", p.Out<"docCopies">(), 3},
        {"singlePersonalization", p.Out<"singlePersonalization">(), 1},
        {"stockCardsOnly", p.Out<"stockCardsOnly">(), 1},
        {"remoteBlock", p.Out<"remoteBlock">(), 0},
        {"remoteUnblock", p.Out<"remoteUnblock">(), 1},
        {"remoteRenew", p.Out<"remoteRenew">(), 1},
        {"bindToClient", p.Out<"bindToClient">(), 1},
        {"maxRemoteUnblocks", p.Out<"maxRemoteUnblocks">(), 7},
        {"maxErrors", p.Out<"maxErrors">(), 4},
        {"centralRequestInPortal", p.Out<"centralRequestInPortal">(), 1},
        {"selfRequestInPortal", p.Out<"selfRequestInPortal">(), 1},
        {"centralRequestNeedsAcceptance", p.Out<"centralRequestNeedsAcceptance">(), 1},
        {"selfRequestNeedsAcceptance", p.Out<"selfRequestNeedsAcceptance">(), 0},
        {"mailCodes", p.Out<"mailCodes">(), 1},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.got, f.want) << f.field;

    const std::vector<int> certs = EntryIds(*doc, brix_GetTokenPolicyCertID, id);
    // Fatal, because the next lines index the first element.
    ASSERT_EQ(certs.size(), 1u);
    Record<brixfn::GetTokenPolicyCert> c(*doc);
    c.Load(certs[0]);
    ASSERT_EQ(c.GetResult(), 0);
    // Both validities are 2 * 365 * 86400 = 63072000 seconds. They were not typed: the dialog took
    // them over with the chosen certificate policy.
    const struct {
        const char* field;
        int64_t got, want;
    } certFields[] = {
        {"caId", c.Out<"caId">(), 1},
        {"certPolicyId", c.Out<"certPolicyId">(), 1},
        {"handleId", c.Out<"handleId">(), 1},
        {"keyGenKind", c.Out<"keyGenKind">(), 1},
        {"proofOfPossession", c.Out<"proofOfPossession">(), 1},
        {"keyValidity", c.Out<"keyValidity">(), 63072000},
        {"keyUsage", c.Out<"keyUsage">(), 0x3},
        {"certValidity", c.Out<"certValidity">(), 63072000},
        {"cspKeyType", c.Out<"cspKeyType">(), 1},
    };
    for (const auto& f : certFields)
        EXPECT_EQ(f.got, f.want) << f.field;
    EXPECT_EQ(Str(c.Out<"pkcs11Id">()), u"$(hash)"_s);
    // The label is stored as the text that was typed, blank and letter case included, and not as
    // the bytes it describes.
    EXPECT_EQ(Str(c.Out<"pkcs11Label">()), u"BIN: 0aFF"_s);
    EXPECT_EQ(Str(c.Out<"cspContainer">()), u"Kontener $(Nazwisko)"_s);

    const std::vector<int> objects = EntryIds(*doc, brix_GetTokenPolicyObjID, id);
    ASSERT_EQ(objects.size(), 2u);
    // Listed in the order of entry, which the server keeps. The columns are the object kind,
    // public (1) or private (2) access, and the handle.
    const struct {
        int type, acl, handle;
        const char16_t* label;
        QByteArray value;
    } wantObjects[] = {{1, 1, 2, u"$(hash) certyfikatu", Read(u"cert.der"_s)},  // the PEM file is sent as DER
                       {2, 2, 3, u"BIN:00ff", Read(u"data.bin"_s)}};
    for (size_t i = 0; i < objects.size(); ++i) {
        Record<brixfn::GetTokenPolicyObject> o(*doc);
        o.Load(objects[i]);
        ASSERT_EQ(o.GetResult(), 0);
        EXPECT_EQ(o.Out<"objectType">(), wantObjects[i].type) << i;
        EXPECT_EQ(o.Out<"aclClass">(), wantObjects[i].acl) << i;
        EXPECT_EQ(o.Out<"handleId">(), wantObjects[i].handle) << i;
        EXPECT_EQ(Str(o.Out<"label">()), QString::fromUtf16(wantObjects[i].label)) << i;
        EXPECT_EQ(Bytes(o.Out<"value">().buffer), wantObjects[i].value) << i;
    }
    const std::vector<int> numbers = EntryIds(*doc, brix_GetTokenPolicyNumberID, id);
    ASSERT_EQ(numbers.size(), 1u);
    Record<brixfn::GetTokenPolicyNumber> n(*doc);
    n.Load(numbers[0]);
    EXPECT_EQ(n.Out<"numberId">(), 1);
    EXPECT_EQ(Str(n.Out<"tag">()), u"nr"_s);
    const std::vector<int> layouts = EntryIds(*doc, brix_GetTokenPolicyLayoutID, id);
    ASSERT_EQ(layouts.size(), 1u);
    Record<brixfn::GetTokenPolicyLayout> l(*doc);
    l.Load(layouts[0]);
    EXPECT_EQ(l.Out<"printerType">(), 1);
    // The stored layouts are not compared with the files byte for byte, because the dialog fills
    // them in before they are sent. It is enough that both exist and differ.
    const QByteArray front = Bytes(l.Out<"frontLayout">().buffer), back = Bytes(l.Out<"backLayout">().buffer);
    EXPECT_FALSE(front.isEmpty());
    EXPECT_FALSE(back.isEmpty());
    EXPECT_NE(front, back);

    // A second confirmation makes no second policy.
    ASSERT_TRUE(sheet.Finish());
    EXPECT_EQ(sheet.CreatedId(), id);
    // Ids are given out one after another, so a second policy would be found directly behind the
    // first.
    Record<brixfn::GetTokenPolicyByID> next(*doc);
    next.Load(id + 1);
    EXPECT_NE(next.GetResult(), 0);
}

// Each round expects one message, mends just that field and confirms again, so the sequence fixes
// the order of the checks and shows that the first failure ends the confirmation.
TEST_F(TokenPolicies, ConfirmationShowsThePagesNeverVisitedAndTheFirstBadField)
{
    CSheetNewTokenPol sheet(doc.get(), GetResString(IDS_TP_NEW_CAPTION));
    sheet.show();
    QCoreApplication::processEvents();
    QWidget* main = sheet.MainPage();
    // The main page's checks in their order.
    script.MessageBox(IDOK, GetResString(IDS_TP_NO_CLIENT_PROFILE));
    EXPECT_FALSE(sheet.Finish());
    ChooseText(main, 22794, u"Pracownik"_s);
    script.MessageBox(IDOK, GetResString(IDS_TP_NO_NAME));
    EXPECT_FALSE(sheet.Finish());
    // The message alone is not enough: the cursor must also stand in the field that has to be
    // mended.
    EXPECT_EQ(sheet.focusWidget(), Ctl<QLineEdit>(main, 22234));
    TypeText(main, 22234, u"   "_s);  // blanks pass: no trimming
    script.MessageBox(IDOK, GetResString(IDS_TP_NO_PATTERN));
    EXPECT_FALSE(sheet.Finish());
    TypeText(main, 22253, u"X"_s);
    Check(main, 23252, true);
    script.MessageBox(IDOK, GetResString(IDS_TP_NO_DEFAULT_CERT));
    EXPECT_FALSE(sheet.Finish());
    // Switched off again, since no configuration exists that could be the default certificate. The
    // main page then has nothing left to complain about.
    Check(main, 23252, false);
    // The pages never shown come to front, one after the other, and nothing is made.
    EXPECT_FALSE(sheet.Finish());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_FALSE(sheet.Finish());
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    QWidget* mail = sheet.EmailPage();
    Check(mail, 29347, true);
    // Filled so that a recipient in CC is present while the sender and TO are still missing; it
    // replaces neither of them.
    TypeText(mail, 29641, u"kopia@example.org"_s);
    script.MessageBox(IDOK, GetResString(IDS_CP_NOTIFY_NO_FROM));
    EXPECT_FALSE(sheet.Finish());
    TypeText(mail, 29639, u"ca@example.org"_s);
    script.MessageBox(IDOK, GetResString(IDS_CP_NOTIFY_NO_TO));
    EXPECT_FALSE(sheet.Finish());
    script.CheckDone();
    EXPECT_EQ(sheet.CreatedId(), -1);
    // The three blanks had passed the name check, so they are the name a policy would have had.
    EXPECT_FALSE(NameTaken(*doc, u"   "_s));

    // A change of profile empties the e-mail texts made for the former one.
    ChooseText(main, 22794, u"Jednostka"_s);
    EXPECT_TRUE(Ctl<QLineEdit>(mail, 29639)->text().isEmpty());
}

// Every case fills one dialog, presses OK and expects one message, the dialog still open and the
// focus in the offending field. The dialogs are run directly, without the sheet.
TEST_F(TokenPolicies, EntryDialogsStopAtTheFirstBadField)
{
    // focus is the id of the control that must hold the focus after the message.
    struct Case {
        const char* dialog;
        std::function<void(QDialog&)> fill;
        uint32_t message;
        int focus;
    };
    // Fills in a complete, acceptable configuration and then lets the case spoil one field. The
    // expected message can thus come only from that field and not from another one left empty.
    const auto conf = [](std::function<void(QDialog&)> more) {
        return [more](QDialog& d) {
            ChooseText(&d, 22241, u"Demo CA"_s);
            ChooseText(&d, 22242, u"Certyfikaty osobiste"_s);
            ChooseText(&d, 22246, u"Podpis"_s);
            ChooseText(&d, 29441, u"na tokenie"_s);
            TypeText(&d, 22245, u"$(hash)"_s);
            TypeText(&d, 22244, u"Podpis"_s);
            more(d);
        };
    };
    // The same for an object. It captures the fixture because the certificate's path lies in this
    // test's folder.
    const auto object = [this](std::function<void(QDialog&)> more) {
        return [this, more](QDialog& d) {
            ChooseText(&d, 22250, u"Certyfikat"_s);
            ChooseText(&d, 22252, u"Podpis"_s);
            TypeText(&d, 21169, Path(u"cert.pem"_s));
            ChooseText(&d, 22244, u"Prywatny"_s);
            TypeText(&d, 22245, u"etykieta"_s);
            more(d);
        };
    };
    const Case cases[] = {
        {"CDlgNewTokenPolicyConf", [](QDialog&) {}, IDS_TP_NO_CA, 22241},
        {"CDlgNewTokenPolicyConf", [](QDialog& d) { ChooseText(&d, 22241, u"Demo CA"_s); }, IDS_TP_NO_CERT_POLICY, 22242},
        {"CDlgNewTokenPolicyConf", conf([](QDialog& d) { TypeText(&d, 22245, u""_s); }), IDS_TP_NO_IDENTIFIER, 22245},
        {"CDlgNewTokenPolicyConf", conf([](QDialog& d) { TypeText(&d, 22245, u"a$(hash)"_s); }), IDS_TP_HASH_ALONE, 22245},
        {"CDlgNewTokenPolicyConf", conf([](QDialog& d) { TypeText(&d, 22244, u""_s); }), IDS_TP_NO_LABEL, 22244},
        {"CDlgNewTokenPolicyConf", conf([](QDialog& d) { TypeText(&d, 22244, u"BIN:abc"_s); }), IDS_TP_BIN_ODD, 22244},
        {"CDlgNewTokenPolicyConf",
         conf([](QDialog& d) {
             for (int id = 5093; id <= 5101; ++id)
                 Check(&d, id, false);
         }),
         IDS_TP_NO_KEY_USAGE, 5093},
        {"CDlgNewTokenPolicyConf", conf([](QDialog& d) { Check(&d, 29552, true); }), IDS_TP_NO_LABEL, 29439},
        {"CDlgNewTokenPolicyConf",
         conf([](QDialog& d) {
             Check(&d, 29552, true);
             TypeText(&d, 29439, u"kontener"_s);
         }),
         IDS_TP_NO_TYPE, 29440},
        {"CDlgNewTokenPolicyConf",
         conf([](QDialog& d) {
             // 69 years of 365 days are 2175984000 seconds, more than a signed 32-bit number can
             // hold; 68 years, 2144448000 seconds, would still fit.
             TypeText(&d, 29247, u"69"_s);
             Ctl<QComboBox>(&d, 29249)->setCurrentIndex(kPeriodYears);
         }),
         IDS_TP_PERIOD_TOO_LONG, 29247},
        {"CDlgNewTokenPolicyObject", [](QDialog&) {}, IDS_TP_NO_OBJECT_TYPE, 22250},
        {"CDlgNewTokenPolicyObject", object([](QDialog& d) { TypeText(&d, 21169, u""_s); }), IDS_TP_NO_OBJECT_PATH, 21169},
        {"CDlgNewTokenPolicyObject", object([](QDialog& d) { TypeText(&d, 22245, u""_s); }), IDS_TP_NO_OBJECT_LABEL,
         22245},
        {"CDlgNewTokenPolicyObject", object([](QDialog& d) { TypeText(&d, 22245, u"BIN:123"_s); }), IDS_TP_BIN_ODD, 22245},
        {"CDlgNewTokenPolicyNumber", [](QDialog&) {}, IDS_TP_NO_NUMBER, 29243},
        {"CDlgNewTokenPolicyNumber", [](QDialog& d) { ChooseText(&d, 29243, u"Numer"_s); }, IDS_TP_NO_TAG, 11106},
        {"CDlgNewTokenPolicyNumber",
         [](QDialog& d) {
             ChooseText(&d, 29243, u"Numer"_s);
             // The tag is entered bare, as nr. The $( ) around it belongs to the places that refer
             // to it.
             TypeText(&d, 11106, u"$(nr)"_s);
         },
         IDS_TP_TAG_CHARS, 11106},
        {"CDlgNewTokenPolicyLayout", [](QDialog&) {}, IDS_TP_NO_PRINTER, 22793},
    };
    const HandleList handles = {{1, u"Podpis"_s}, {2, u"Uwierzytelnienie"_s}};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.dialog);
        // Capturing the case by reference is sound because DoModal runs the function within the
        // same turn of the loop.
        script.Dialog(name, [&c](QDialog& d) {
            c.fill(d);
            ClickBox(&d, IDOK);
            EXPECT_TRUE(d.isVisible()) << c.dialog << " " << c.message;
            EXPECT_EQ(d.focusWidget() ? gui::CtrlId(d.focusWidget()) : 0, c.focus) << c.dialog << " " << c.message;
            return int(QDialog::Rejected);
        });
        // Queued after the dialog because the message appears while the dialog is open, during the
        // click on OK.
        script.MessageBox(IDOK, GetResString(c.message));
        std::unique_ptr<CRovDialog> dlg;
        if (name == u"CDlgNewTokenPolicyConf")
            dlg = std::make_unique<CDlgNewTokenPolicyConf>(1, handles, doc.get());
        else if (name == u"CDlgNewTokenPolicyObject")
            dlg = std::make_unique<CDlgNewTokenPolicyObject>(handles, doc.get());
        else if (name == u"CDlgNewTokenPolicyNumber")
            dlg = std::make_unique<CDlgNewTokenPolicyNumber>(doc.get());
        else
            dlg = std::make_unique<CDlgNewTokenPolicyLayout>(doc.get());
        // OK was refused, so the dialog ends with the value the scripted function returned.
        EXPECT_EQ(dlg->DoModal(), QDialog::Rejected);
        script.CheckDone();
    }
}

// Loads a configuration that has only a CSP part, confirms it unchanged and expects the same data
// back.
TEST_F(TokenPolicies, ConfigurationKeepsItsCspPartWhenEdited)
{
    TokenCertConf stored = Cert(1);
    // With $(empty) for both names the dialog shows its PKCS #11 part switched off. OK then
    // accepts a configuration without any key usage, which it refuses when that part is on.
    stored.pkcs11Id = stored.pkcs11Label = u"$(empty)"_s;
    stored.keyUsage = {};
    stored.cspContainer = u"Kontener"_s;
    stored.cspType = 1;
    CDlgNewTokenPolicyConf dlg(1, {{1, u"Podpis"_s}}, doc.get());
    // The data has to be set before DoModal, since the dialog is confirmed as it opens; ToData is
    // read after it has closed.
    dlg.FromData(stored);
    script.Dialog(u"CDlgNewTokenPolicyConf"_s, [](QDialog& d) {
        EXPECT_FALSE(Ctl<QAbstractButton>(&d, 29713)->isChecked());
        EXPECT_TRUE(Ctl<QAbstractButton>(&d, 29552)->isChecked());
        EXPECT_EQ(Ctl<QLineEdit>(&d, 29439)->text(), u"Kontener"_s);
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
    const TokenCertConf back = dlg.ToData();
    EXPECT_EQ(back.cspContainer, u"Kontener"_s);
    EXPECT_EQ(back.cspType, 1);
    EXPECT_EQ(back.pkcs11Id, u"$(empty)"_s);
    EXPECT_EQ(back.keyGen, 1);
}

// Each case spoils an otherwise acceptable definition in one place. That the name is still free
// after the refusal shows that the server had not been asked to create anything.
TEST_F(TokenPolicies, CommitReadsEveryFileBeforeTheFirstCall)
{
    // The period of 100 years comes to 3153600000 seconds, beyond a signed 32-bit number. It
    // stands among the file cases because it too must be found before the first call.
    const struct {
        const char* what;
        std::function<void(TokenPolicyDefinition&)> change;
        QString message;
    } cases[] = {
        {"text as certificate",
         [this](TokenPolicyDefinition& p) {
             p.objects.push_back({kObjectCertificate, {}, 2, {}, Path(u"text.txt"_s), 1, {}, u"x"_s});
         },
         FormatRes(IDS_TP_FILE_LOAD_FAILED, Path(u"text.txt"_s))},
        {"layout that does not render",
         [this](TokenPolicyDefinition& p) { p.layouts.push_back({1, u"Evolis"_s, Path(u"broken.xml"_s), {}}); },
         FormatRes(IDS_TP_FILE_LOAD_FAILED, Path(u"broken.xml"_s))},
        {"template outside its folder",
         [](TokenPolicyDefinition& p) {
             p.ext.pin = 1;
             // Seen from the pin folder this path leads to a file that exists, so the refusal is
             // due to the name leaving the folder and not to a missing file.
             p.ext.pinTemplate = u"../label/etykieta.rtf"_s;
         },
         FormatRes(IDS_TP_BAD_TEMPLATE_NAME, u"../label/etykieta.rtf"_s)},
        {"token validity beyond the server's range",
         [](TokenPolicyDefinition& p) { p.main.validity = {u"100"_s, kPeriodYears}; },
         GetResString(IDS_TP_PERIOD_TOO_LONG)},
    };
    for (const auto& c : cases) {
        TokenPolicyDefinition p;
        p.main.profile = 1;
        p.main.name = u"Niepełna"_s;
        p.main.pattern = u"N"_s;
        p.certs.push_back(Cert(1));
        c.change(p);
        // The folders are given in the order PIN envelope, label, document.
        TokenPolicyCommit commit(*doc, {Path(u"pin"_s), Path(u"label"_s), Path(u"doc"_s)});
        script.MessageBox(IDOK, c.message);
        EXPECT_FALSE(commit.Run(p)) << c.what;
        script.CheckDone();
        EXPECT_FALSE(NameTaken(*doc, u"Niepełna"_s)) << c.what;
    }
}

// The number generator is known to be wrong only to the server, so the local checks pass and the
// failure comes after the policy itself has been created.
TEST_F(TokenPolicies, ServerRefusalHalfWayWithdrawsThePolicy)
{
    TokenPolicyDefinition p;
    p.main.profile = 1;
    p.main.name = u"Połowiczna"_s;
    p.main.pattern = u"P"_s;
    p.certs.push_back(Cert(1));
    p.numbers.push_back({999, u"brak"_s, u"nr"_s});  // no such number generator
    // The definition asks for no printouts, so no template folders are needed.
    TokenPolicyCommit commit(*doc, {});
    // Two messages in this order: the failure of the call, then the notice that the policy was
    // withdrawn.
    script.MessageBox(IDOK, GetResString(IDS_REMOTE_FUNCTION_FAILED));
    script.MessageBox(IDOK, u"wycofany"_s);
    EXPECT_FALSE(commit.Run(p));
    script.CheckDone();
    EXPECT_EQ(commit.CreatedId(), -1);
    // The half-made policy is withdrawn and takes no further entry.
    int withdrawn = -1;
    // The commit reports no id after a failure, so the policy is looked up by its name. The search
    // starts at 3 because the demo server's own policies have the ids 1 and 2.
    for (int id = 3; id < 20 && withdrawn < 0; ++id) {
        Record<brixfn::GetTokenPolicyByID> r(*doc);
        r.Load(id);
        if (r.GetResult() == 0 && Str(r.Out<"name">()) == u"Połowiczna"_s)
            withdrawn = id;
    }
    ASSERT_GT(withdrawn, 0);
    EXPECT_EQ(PolicyStatus(*doc, withdrawn), kTokenPolicyBlocked);
    const BrixHandles h = doc->GetHandles();
    int entry = 0;
    // Generator 1 and the tag nr are accepted for an ordinary policy, as the first test shows, so
    // this refusal comes from the blocked status.
    EXPECT_NE(brix_AddTokenPolicyNumber(h.connection, h.userContext, h.sessionContext, withdrawn, 1, u"nr", &entry), 0);
}

// Creates a policy without the sheet and runs the commands on it one after another. The steps
// build on each other: later ones expect the graphics, printouts and options that earlier ones
// stored.
TEST_F(TokenPolicies, ListCommandsRunOnTheSelectedPolicy)
{
    // A policy with templates and card graphics of one printer.
    TokenPolicyDefinition p;
    p.main.profile = 1;
    p.main.name = u"Do poleceń"_s;
    p.main.description = u"Opis profilu do poleceń"_s;
    p.main.pattern = u"C"_s;
    p.ext.pin = 1;
    p.ext.pinTemplate = u"koperta.txt"_s;
    // Only the front side is given, so the entry starts with an empty back. The replacement
    // further down turns this round.
    p.layouts.push_back({1, u"Evolis Primacy"_s, Path(u"front.xml"_s), {}});
    TokenPolicyCommit commit(*doc, {Path(u"pin"_s), Path(u"label"_s), Path(u"doc"_s)});
    ASSERT_TRUE(commit.Run(p));
    const int id = commit.CreatedId();

    auto view = std::make_unique<lists::CFormListBase>(doc.get(), true);
    view->resize(1000, 500);
    view->show();
    view->OnInitialUpdate(0x1006);
    QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    lists::CListViewCommands commands(*view, *doc);
    // Without a selection only a new policy can be made.
    EXPECT_TRUE(commands.Commands().IsEnabled(kTokenPolicyNew));
    for (const int command : {1160, 1163, 1164, 1165, 1167, 1168, 1169, 1170, 1471})
        EXPECT_FALSE(commands.Commands().IsEnabled(command)) << command;
    script.Dialog(u"CSheetNewTokenPol"_s, [](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(commands.Commands().Run(kTokenPolicyNew));
    script.CheckDone();

    bool selected = false;
    // The position of the policy in the list is not fixed, so its row is found by id.
    for (int row = 0; row < view->Model().rowCount() && !selected; ++row)
        if (view->GetRowId(row) == id) {
            // Selects the whole row, as a click by the user would; the commands take the policy to
            // work on from this selection.
            view->List()->selectionModel()->setCurrentIndex(view->Model().index(row, 0),
                                                            QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
            selected = true;
        }
    ASSERT_TRUE(selected);
    for (const int command : {1160, 1163, 1166, 1168, 1169, 1170, 1471, 1167})
        EXPECT_TRUE(commands.Commands().IsEnabled(command)) << command;

    // Its status history (the lists' own command).
    script.Dialog({}, [](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(commands.Commands().Run(1163));
    script.CheckDone();

    // Its description.
    script.Dialog({}, [](QDialog& d) {
        // Accepts either kind of text widget, so the check depends only on the description being
        // shown in one.
        EXPECT_TRUE(d.findChildren<QPlainTextEdit*>().size() + d.findChildren<QTextEdit*>().size() > 0);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(commands.Commands().Run(kTokenPolicyShow));
    script.CheckDone();

    // Its one template exported; a cancelled choice writes nothing.
    script.SaveFile(std::nullopt);
    ASSERT_TRUE(commands.Commands().Run(kTokenPolicyExportForms));
    script.CheckDone();
    script.SaveFile(Path(u"wzorzec.txt"_s)).MessageBox(IDOK, GetResString(IDS_TP_EXPORT_DONE));
    ASSERT_TRUE(commands.Commands().Run(kTokenPolicyExportForms));
    script.CheckDone();
    EXPECT_EQ(Read(u"wzorzec.txt"_s), Read(u"pin/koperta.txt"_s));

    // Card graphics: the printer's entry is replaced, another printer's is added.
    const auto layouts = [&] {
        std::map<int, std::pair<QByteArray, QByteArray>> out;
        for (const int entry : EntryIds(*doc, brix_GetTokenPolicyLayoutID, id)) {
            Record<brixfn::GetTokenPolicyLayout> l(*doc);
            l.Load(entry);
            out[l.Out<"printerType">()] = {Bytes(l.Out<"frontLayout">().buffer), Bytes(l.Out<"backLayout">().buffer)};
        }
        return out;
    };
    const auto before = layouts();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_TRUE(before.at(1).second.isEmpty());
    // The policy already has an entry for the first printer, which is changed, and none for the
    // second, which is added. The second is stored under printer type 0.
    for (const auto& [printer, message] : {std::pair{u"Evolis"_s, IDS_TP_LAYOUT_CHANGED},
                                           std::pair{u"Brak drukarki"_s, IDS_TP_LAYOUT_ADDED}}) {
        script.Dialog(u"CDlgNewTokenPolicyLayout"_s, [printer](QDialog& d) {
            ChooseText(&d, 22793, printer);
            ClickBox(&d, 20606);
            ClickBox(&d, IDOK);
            return int(QDialog::Rejected);
        });
        script.OpenFile(Path(u"back.xml"_s));
        // Only the text up to the first placeholder is expected; the value filled in behind it is
        // not compared.
        script.MessageBox(IDOK, GetResString(message).section(u'%', 0, 0));
        ASSERT_TRUE(commands.Commands().Run(kTokenPolicyLayouts));
        script.CheckDone();
    }
    const auto after = layouts();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after.at(1).first.isEmpty());  // both sides as the dialog gave them
    EXPECT_TRUE(after.at(1).second.contains("Rewers"));  // the filled-in layout
    EXPECT_TRUE(after.at(0).second.contains("Rewers"));
    // The graphics listed printer by printer, the first previewed once selected.
    script.Dialog(u"CDlgTokenPolicyShowLayouts"_s, [](QDialog& d) {
        CSortedListCtrl* printers = Ctl<CSortedListCtrl>(&d, 23522);
        EXPECT_EQ(printers->Model()->rowCount(), 2);
        // By now both entries have a back side only, so the two checks below hold whichever
        // printer is sorted first.
        printers->selectionModel()->setCurrentIndex(printers->Model()->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_FALSE(Ctl<NewGui_PictureCtrl>(&d, 23524)->HasPicture());
        EXPECT_TRUE(Ctl<NewGui_PictureCtrl>(&d, 23525)->HasPicture());
        ShotToken(d, "token_policy_show_layouts_pl");
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(commands.Commands().Run(kTokenPolicyShowLayouts));
    script.CheckDone();
    // A file that no longer renders when it is sent changes nothing.
    script.Dialog(u"CDlgNewTokenPolicyLayout"_s, [this](QDialog& d) {
        ChooseText(&d, 22793, u"Evolis"_s);
        ClickBox(&d, 29218);
        // The picture was rendered when the file was chosen, so the dialog still accepts it. The
        // file is read again for sending, and that is where it fails. front.xml stays spoiled for
        // the rest of this test.
        Write(u"front.xml"_s, "<nie-karta/>");
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    script.OpenFile(Path(u"front.xml"_s));
    script.MessageBox(IDOK, GetResString(IDS_TP_LAYOUT_NOT_CHANGED).section(u'%', 0, 0));
    ASSERT_TRUE(commands.Commands().Run(kTokenPolicyLayouts));
    script.CheckDone();
    // Compares all printers and both sides, so a partly carried out replacement would show as
    // well.
    EXPECT_EQ(layouts(), after);
    // Changing the graphics must leave the other parts of the policy alone.
    Record<brixfn::GetTokenPolicyByID> kept(*doc);
    kept.Load(id);
    EXPECT_EQ(Str(kept.Out<"description">()), u"Opis profilu do poleceń"_s);
    EXPECT_EQ(Bytes(kept.Out<"pinEnvelopeTemplate">().buffer), Read(u"pin/koperta.txt"_s));

    // Its printouts: a label is added, the envelope keeps its template.
    script.Dialog(u"CDlgTokenPolicyModForms"_s, [](QDialog& d) {
        EXPECT_TRUE(Ctl<QAbstractButton>(&d, 29241)->isChecked());
        // The envelope's entry is left as the dialog opened it. The stored template must
        // afterwards be the same bytes as before.
        EXPECT_EQ(Ctl<QComboBox>(&d, 29242)->currentIndex(), 0);
        EXPECT_FALSE(Ctl<QAbstractButton>(&d, 29233)->isChecked());
        Check(&d, 29233, true);
        ChooseText(&d, 29234, u"etykieta.rtf"_s);
        Ctl<QSpinBox>(&d, 29235)->setValue(2);
        ShotToken(d, "token_policy_forms_pl");
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(commands.Commands().Run(kTokenPolicyModForms));
    script.CheckDone();
    Record<brixfn::GetTokenPolicyByID> forms(*doc);
    forms.Load(id);
    EXPECT_EQ(forms.Out<"printPinEnvelope">(), 1);
    EXPECT_EQ(Bytes(forms.Out<"pinEnvelopeTemplate">().buffer), Read(u"pin/koperta.txt"_s));
    EXPECT_EQ(forms.Out<"labelCopies">(), 2);
    EXPECT_EQ(Bytes(forms.Out<"labelTemplate">().buffer), Read(u"label/etykieta.rtf"_s));
    // The document printout was not switched on, which is stored as zero copies.
    EXPECT_EQ(forms.Out<"docCopies">(), 0);

    // Its options: what the dialog did not touch stays.
    script.Dialog(u"CDlgTokenPolicyModOptions"_s, [](QDialog& d) {
        EXPECT_TRUE(Ctl<QAbstractButton>(&d, 29342)->isChecked());
        // 5 is the stored value, loaded by the dialog; it is changed to 9 below, while the limit
        // of remote unblocks stays at its 10.
        EXPECT_EQ(Ctl<QSpinBox>(&d, 29245)->value(), 5);
        Ctl<QSpinBox>(&d, 29245)->setValue(9);
        Check(&d, 29347, true);
        TypeText(&d, 29639, u"ca@example.org"_s);
        // The first OK finds a sender without a recipient. The message queued below answers it,
        // and the dialog must stay open with its entries so that the second OK can succeed.
        ClickBox(&d, IDOK);  // no TO yet
        EXPECT_TRUE(d.isVisible());
        TypeText(&d, 29640, u"$(Email)"_s);
        TypeText(&d, 29643, u"Kody"_s);
        Ctl<QPlainTextEdit>(&d, 29644)->setPlainText(u"PIN: $(PIN)"_s);
        ShotToken(d, "token_policy_options_pl");
        ClickBox(&d, IDOK);
        return int(QDialog::Rejected);
    });
    script.MessageBox(IDOK, GetResString(IDS_CP_NOTIFY_NO_TO));
    ASSERT_TRUE(commands.Commands().Run(kTokenPolicyModOptions));
    script.CheckDone();
    Record<brixfn::GetTokenPolicyByID> changed(*doc);
    changed.Load(id);
    EXPECT_EQ(changed.Out<"maxErrors">(), 9);
    EXPECT_EQ(changed.Out<"maxRemoteUnblocks">(), 10);
    EXPECT_EQ(changed.Out<"mailCodes">(), 1);
    EXPECT_EQ(Str(changed.Out<"mailSubject">()), u"Kody"_s);
    EXPECT_EQ(Str(changed.Out<"name">()), u"Do poleceń"_s);
    // The templates and the two printer entries are not part of this dialog and must survive its
    // update.
    EXPECT_EQ(Bytes(changed.Out<"pinEnvelopeTemplate">().buffer), Read(u"pin/koperta.txt"_s));
    EXPECT_EQ(EntryIds(*doc, brix_GetTokenPolicyLayoutID, id).size(), 2u);

    // Activation and blocking, each enabled by the status (a new policy is new):
    // activated, blocked, activated again.
    const struct {
        int command;
        uint32_t message;
        int status;
    } steps[] = {{kTokenPolicyActivate, IDS_TP_ACTIVATED, kTokenPolicyActive},
                 {kTokenPolicyDisable, IDS_TP_DISABLED, kTokenPolicyBlocked},
                 {kTokenPolicyActivate, IDS_TP_ACTIVATED, kTokenPolicyActive}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.status);
        // Checked before the command runs: exactly one of the two is enabled at each step. From
        // the second step on this also shows that the list has taken over the status the previous
        // command set.
        EXPECT_EQ(commands.Commands().IsEnabled(kTokenPolicyActivate), step.command == kTokenPolicyActivate);
        EXPECT_EQ(commands.Commands().IsEnabled(kTokenPolicyDisable), step.command == kTokenPolicyDisable);
        script.MessageBox(IDOK, FormatRes(step.message, id));
        ASSERT_TRUE(commands.Commands().Run(step.command));
        script.CheckDone();
        EXPECT_EQ(PolicyStatus(*doc, id), step.status);
    }
}

// Opens each page and dialog once for a picture in English; nothing is confirmed, so no policy is
// made or changed.
TEST_F(TokenPolicies, WindowsInEnglish)
{
    // Set before the first window is built, because the captions are taken from the resources
    // while the windows are being made. TearDown switches back to Polish.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    CSheetNewTokenPol sheet(doc.get(), GetResString(IDS_TP_NEW_CAPTION));
    sheet.resize(1000, 760);
    sheet.show();
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(sheet.SetActivePage(page));
        ShotToken(sheet, "token_policy_page" + std::to_string(page) + "_en");
    }
    const HandleList handles = {{1, u"Podpis"_s}};
    CDlgNewTokenPolicyConf conf(1, handles, doc.get());
    CDlgNewTokenPolicyObject object(handles, doc.get());
    CDlgNewTokenPolicyNumber number(doc.get());
    CDlgNewTokenPolicyLayout layout(doc.get());
    CDlgTokenPolicyModOptions options(1, doc.get());
    CDlgTokenPolicyModForms forms(1, doc.get());
    CDlgTokenPolicyShowLayouts layouts(doc.get(), 1);
    // The dialogs are of different classes and are handled through their common base. They are
    // opened with show() and not as modal windows, so no scripted answers are needed.
    for (auto [dlg, name] : {std::pair<QDialog*, const char*>{&conf, "token_policy_conf_en"},
                             {&options, "token_policy_options_en"},
                             {&forms, "token_policy_forms_en"},
                             {&layouts, "token_policy_show_layouts_en"},
                             {&object, "token_policy_object_en"},
                             {&number, "token_policy_number_en"},
                             {&layout, "token_policy_layout_en"}}) {
        dlg->show();
        ShotToken(*dlg, name);
        EXPECT_FALSE(dlg->windowTitle().isEmpty());
    }
    // A title that is merely not empty could still be Polish, so one is compared word for word.
    EXPECT_EQ(conf.windowTitle(), u"Configuration of the objects placed on the token"_s);
}
