// The classic new-account dialog: its type, space and validation rules as
// tables, and against the demo server a terminal account whose certificate
// comes from a PKCS#10 request file, saved and read back with openssl.
#include "administration/DlgNewAccount.h"

#include "../../session/tests/SessionFixture.h"
#include "AdminTestKit.h"

#include "core/ResString.h"
#include "core/XmlChars.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "core/KypP7.h"
#include "core/Registry.h"
#include "kyp/asn1.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "testpki/process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace sessiontest;
using namespace administration;
using namespace admintest;

namespace {

using Effect = NewAccountClassic::TypeEffect;
using Space = Effect::Space;
using Form = NewAccountClassic::Form;
using Field = NewAccountClassic::Field;

// Fixture for the tests that drive the dialog or its flow without a token of their own. Each test
// gets its own server session in doc, and script holds the answers to the message boxes and file
// choosers the dialog will open.
class NewAccountDialog : public ServerTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the next lines need its server: the gateway's port
        // and the credentials go into the profile, which Open then looks up by name. The trust and
        // the profile's key must be in place before Open as well.
        ServerTest::SetUp();
        WriteProfile("classic", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        TrustDemoCa("classic", *server);
        // The personalization token's library is there; no reader holds it.
        ProfileKey("classic").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        doc = Open("classic");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests use
        // doc without checking it again.
        ASSERT_TRUE(doc);
    }
    // The interface language is shared by the whole process. A test that stops in its English pass
    // would otherwise leave English on for the tests after it.
    void TearDown() override { gui::SetUiLanguage(kLangPolish); }

    // A PKCS#10 request file of a new key with the subject (openssl's form).
    std::string Request(const std::string& name, const std::string& subject)
    {
        // The private key stays beside the request as name.key, so a test can later compare it
        // with the certificate. The -utf8 switch makes openssl read the subject as UTF-8, which a
        // name such as "Północ" needs.
        const std::string path = scratch(name + ".p10");
        std::string out, err;
        // EXPECT and not ASSERT, since a fatal assertion can only stand in a function returning
        // void. After a failure the path is still returned and the caller goes on.
        EXPECT_EQ(testpki::Run({"openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                scratch(name + ".key"), "-utf8", "-subj", subject, "-out", path},
                               &out, &err),
                  0)
            << err;
        return path;
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

// The dialog's flow with a private copy of the test token.
class NewAccountToken : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("classic-token", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        TrustDemoCa("classic-token", *server);
        ProfileKey("classic-token").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        // The copy comes before the administrator's login, whose work-token thread must see only the copy.
        copy = std::make_unique<testpki::TokenCopy>(Pki());
        doc = Open("classic-token");
        ASSERT_TRUE(doc);
        // The slot is looked up by the token's label because its number is not fixed; a negative
        // result means no token with that label was found.
        const int slot = testpki::FindSlot(Pki().module, Pki().token_label);
        ASSERT_GE(slot, 0);
        ASSERT_EQ(pkcs11_new(&token, KYP_P11_LOGIN | KYP_P11_CACHE_PIN, Pki().module.c_str(), slot), 0);
        // The PIN is supplied by a callback, so the token's login during key generation and
        // certificate writing needs no user.
        pkcs11_set_pin_cb(token, PinAnswer, nullptr);
    }
    void TearDown() override
    {
        // The order matters: the test's own token handle goes first, then the session that may
        // still be using the token, and the copy beneath both last.
        pkcs11_free(&token);
        doc.reset();
        copy.reset();
    }

    // Members are destroyed in reverse order of declaration, so left to themselves copy would go
    // before doc. The explicit resets in TearDown prevent that.
    std::unique_ptr<CRovDoc> doc;
    std::unique_ptr<testpki::TokenCopy> copy;
    // Starts as null because TearDown runs even when SetUp stopped at an assertion before
    // pkcs11_new; it must not then pass on an uninitialised pointer.
    pkcs11_t* token = nullptr;
};

} // namespace

TEST(NewAccountClassicRules, TypesOfferedAndTypeRules)
{
    // The argument is the operator's own account type and the result the types he may create, in
    // list order. For operator type 3 only the number is checked, and type 7 may create none.
    EXPECT_EQ(NewAccountClassic::OfferedTypes(1), (std::vector<int>{3, 9, 10}));
    EXPECT_EQ(NewAccountClassic::OfferedTypes(5), (std::vector<int>{5, 6, 7, 9, 10, 11}));
    EXPECT_EQ(NewAccountClassic::OfferedTypes(3).size(), 13u);
    EXPECT_TRUE(NewAccountClassic::OfferedTypes(7).empty());

    // Each row gives the operator's type, the account type just chosen and the space selected at
    // that moment (-1 for none), then the expected effect on the other fields. For operator type 3
    // in space 1, choosing type 5 clears the space, type 9 keeps it, and type 3 gives a default
    // Effect.
    const struct {
        int operatorType, type, space;
        Effect effect;
    } cases[] = {
        {1, 3, -1, {Space::ChooseFirst, false, false, false}},
        {3, 5, 1, {Space::Clear, true, {}, false}},
        {3, 9, 1, {Space::Keep, true, {}, false}},
        {3, 3, 1, {}},
        {3, 14, 2, {Space::ChooseFirst, false, {}, false}},
        {3, 21, -1, {Space::Keep, true, {}, false}},
        {3, 8, 2, {}},
        {5, 11, 1, {Space::Keep, {}, true, false}},
        {5, 7, 1, {Space::Keep, {}, false, true}},
        {7, 3, 1, {}},
    };
    // The effects are compared as a whole with their own equality, so a failure prints the three
    // inputs to identify the row.
    for (const auto& c : cases)
        EXPECT_TRUE(NewAccountClassic::TypeRules(c.operatorType, c.type, c.space) == c.effect)
            << c.operatorType << " " << c.type << " " << c.space;

    // The opposite direction: whether choosing a space drops the type already chosen. Type 3 is
    // dropped by space 2 but not by space 1, type 7 the other way round. With -1 on either side
    // there is nothing to conflict, so nothing is cleared.
    const struct {
        int type, space;
        bool clears;
    } spaces[] = {{3, 2, true}, {3, 1, false}, {15, 2, true}, {18, 2, false}, {7, 1, true}, {7, 2, false},
                  {9, 1, false}, {-1, 1, false}, {3, -1, false}};
    for (const auto& s : spaces)
        EXPECT_EQ(NewAccountClassic::SpaceClearsType(s.type, s.space), s.clears) << s.type << " " << s.space;
}

TEST(NewAccountClassicRules, CheckStopsAtTheFirstFault)
{
    // A form that passes, from which each row departs. Its second value, -1, means no registration
    // point: accepted for type 9, but a fault once a row changes the type to 8.
    const Form full{9, -1, 1, QStringLiteral("Kasa"), QStringLiteral("T-1"), NewAccountClassic::Mode::FromRequest,
                    QStringLiteral("/tmp/r.p10")};
    // Two rows break two fields at once to fix the order of the checks. With type and space both
    // missing the type is reported, and with space and name both missing the space is.
    const struct {
        const char* what;
        std::function<void(Form&)> change;
        uint32_t message;
        Field field;
    } cases[] = {
        {"complete", [](Form&) {}, 0, Field::None},
        {"no type", [](Form& f) { f.type = -1; f.spaceId = -1; }, IDS_ACCOUNT_TYPE_MISSING, Field::Type},
        {"registration-point operator without a point", [](Form& f) { f.type = 8; }, IDS_ACCOUNT_RA_MISSING, Field::Ra},
        {"a point for another type is not asked", [](Form& f) { f.type = 3; }, 0, Field::None},
        {"no space", [](Form& f) { f.spaceId = -1; f.name.clear(); }, IDS_ACCOUNT_SPACE_MISSING, Field::Space},
        {"no name", [](Form& f) { f.name.clear(); }, IDS_ACCOUNT_NAME_MISSING, Field::Name},
        {"no identifier", [](Form& f) { f.identifier.clear(); }, IDS_ACCOUNT_IDENT_MISSING, Field::Identifier},
        {"no request file", [](Form& f) { f.path.clear(); }, IDS_P10_FILE_MISSING, Field::Path},
        {"no file needed for a card", [](Form& f) { f.path.clear(); f.mode = NewAccountClassic::Mode::Personalize; },
         0, Field::None},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row, so one row's damage does not carry over to the next.
        Form f = full;
        c.change(f);
        // Message and field are compared together: the first is what the user reads, the second
        // where the focus goes. A faultless form gives 0 with Field::None.
        EXPECT_EQ(NewAccountClassic::Check(f), std::make_pair(c.message, c.field)) << c.what;
    }
}

// An administrator's dialog: the first space chosen and locked, the point
// locked, the request mode taking the name from the file.
TEST_F(NewAccountDialog, OpensWithTheAdministratorsRulesAndSwitchesModes)
{
    for (const uint16_t language : {kLangEnglish, kLangPolish}) {
        ASSERT_TRUE(gui::SetUiLanguage(language));
        // The log must exist before the dialog is built, or texts shown while the dialog loads its
        // lists could be missed.
        StatusLog status;
        CDlgNewAccount dlg(doc.get(), nullptr);
        dlg.show();
        QApplication::processEvents();
        EXPECT_TRUE(status.ShownInOrder({IDS_VSPACES_LOADING}));
        // The status line is emptied by writing a single space. If that never happened lastIndexOf
        // would give -1 and the comparison would fail.
        EXPECT_GT(status.Texts().lastIndexOf(QStringLiteral(" ")), status.Texts().indexOf(Res(IDS_VSPACES_LOADING)))
            << "the text goes when done";
        auto* type = Find<QComboBox>(dlg, "typeCombo");
        auto* space = Find<QComboBox>(dlg, "spaceCombo");
        EXPECT_EQ(type->count(), 3);  // administrator of the space and the two terminals
        EXPECT_EQ(type->currentIndex(), -1);
        // The combo's item data carries the space's id, which is what is compared here, not its
        // position in the list.
        EXPECT_EQ(space->currentData().toInt(), 1);
        EXPECT_FALSE(space->isEnabled());
        EXPECT_FALSE(Find<QComboBox>(dlg, "raCombo")->isEnabled());
        // The list of points is filled although it is locked, so a disabled combo does not mean
        // that loading was skipped.
        EXPECT_GT(Find<QComboBox>(dlg, "raCombo")->count(), 0);
        EXPECT_FALSE(Find<QPushButton>(dlg, "personalizeButton")->isEnabled());
        EXPECT_FALSE(Find<QToolButton>(dlg, "showCertButton")->isEnabled());
        // In request mode the name comes from the file and no card is written, so the name field
        // and the token-clearing box are locked while the path opens. The same button then sends
        // the request, hence its other caption.
        Find<QRadioButton>(dlg, "requestRadio")->click();
        EXPECT_FALSE(Find<QLineEdit>(dlg, "nameEdit")->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(dlg, "clearTokenCheck")->isEnabled());
        EXPECT_TRUE(Find<QLineEdit>(dlg, "pathEdit")->isEnabled());
        EXPECT_EQ(Find<QPushButton>(dlg, "personalizeButton")->text(), Res(IDS_SEND_P10_REQUEST));
        QApplication::processEvents();
        gui_test::SaveShot(dlg.grab(), language == kLangEnglish ? "new_account_classic_en" : "new_account_classic_pl");
        // Switching back must undo the request mode's changes, both the locked name and the
        // button's caption.
        Find<QRadioButton>(dlg, "personalizeRadio")->click();
        EXPECT_TRUE(Find<QLineEdit>(dlg, "nameEdit")->isEnabled());
        EXPECT_EQ(Find<QPushButton>(dlg, "personalizeButton")->text(), Res(IDS_PERSONALIZE_CARD));

        // Nothing chosen: the first fault is told and has the focus.
        script.MessageBox(IDOK, Res(IDS_ACCOUNT_TYPE_MISSING));
        // The expected box is scripted before the click, because click() runs the handler to its
        // end before returning and a modal box opened there would block the test.
        Find<QPushButton>(dlg, "createButton")->click();
        script.CheckDone();
        EXPECT_EQ(QApplication::focusWidget(), type);
        dlg.SetChanged(false);
        dlg.reject();
    }
}

// A name with a NUL, which would cut it on the wire, is refused before the
// account exists.
TEST_F(NewAccountDialog, ANameWithANulIsRefusedBeforeTheAccountExists)
{
    CDlgNewAccount dlg(doc.get(), nullptr);
    dlg.show();
    QApplication::processEvents();
    Choose(Find<QComboBox>(dlg, "typeCombo"), 3);
    auto* name = Find<QLineEdit>(dlg, "nameEdit");
    // QString keeps its own length, so the whole text stays in the field; read as a C string it
    // would end after "Jan".
    name->setText(QStringLiteral("Jan") + QChar(0) + QStringLiteral("Kowal"));
    // Type and identifier are filled in and the space is preselected, so the name is the only
    // field left to refuse.
    Find<QLineEdit>(dlg, "identifierEdit")->setText(QStringLiteral("JK-9"));
    script.MessageBox(IDOK, GetResString(kMsgFieldNotStorable).arg(QStringLiteral("Nazwa")), MB_OK | MB_ICONERROR);
    Find<QPushButton>(dlg, "createButton")->click();
    script.CheckDone();
    EXPECT_EQ(QApplication::focusWidget(), name);
    // No call reached the server and the flow holds no account: an AccountId of 0 means nothing
    // has been created.
    EXPECT_EQ(server->gw->Calls("CreateAccount"), 0);
    EXPECT_EQ(dlg.Flow().AccountId(), 0);
    dlg.SetChanged(false);
    dlg.reject();
}

// A request of another organisation is refused with the values compared,
// one of the space is taken with its common name.
TEST_F(NewAccountDialog, RequestFileIsCheckedAgainstTheSpace)
{
    // The flow is used without its dialog, since the check returns its verdict, the name and the
    // message directly.
    NewAccountClassic flow(*doc);
    QString name, message;
    // Each refused row changes or drops one part of the accepted subject. In the expected messages
    // the request's value comes first and the space's second, as in "Inna" against "Tarnel Demo".
    const struct {
        const char* what;
        std::string subject;
        bool ok;
        QString message;
    } cases[] = {
        {"the space's", "/C=PL/O=Tarnel Demo/OU=Centrum certyfikacji/CN=Kasa 1", true, {}},
        {"another organisation", "/C=PL/O=Inna/OU=Centrum certyfikacji/CN=Kasa 1", false,
         QString::asprintf(Res(IDS_P10_ORGANIZATION_DIFFERS_F).toUtf8().constData(), "Inna", "Tarnel Demo")},
        {"another country", "/C=DE/O=Tarnel Demo/OU=Centrum certyfikacji/CN=Kasa 1", false,
         QString::asprintf(Res(IDS_P10_COUNTRY_DIFFERS_F).toUtf8().constData(), "DE", "PL")},
        {"no common name", "/C=PL/O=Tarnel Demo/OU=Centrum certyfikacji", false, Res(IDS_P10_COMMON_NAME_EMPTY)},
    };
    int n = 0;
    for (const auto& c : cases) {
        name.clear();
        // The counter gives each row its own files, r1.p10 to r4.p10 with their keys.
        const std::string path = Request("r" + std::to_string(++n), c.subject);
        EXPECT_EQ(flow.CheckRequestFile(QString::fromStdString(path), name, message), c.ok) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        if (c.ok) {
            EXPECT_EQ(name, QStringLiteral("Kasa 1"));
        }
    }
    // A file that does not exist is refused without a message. The variable still holds the last
    // row's text here, so finding it empty shows that the check clears it.
    EXPECT_FALSE(flow.CheckRequestFile(QString::fromStdString(scratch("none.p10")), name, message));
    EXPECT_TRUE(message.isEmpty());
}

// A terminal account from a request file: the name is the request's, the
// account is created, the certificate sent back is saved in the format
// of the filter chosen.
TEST_F(NewAccountDialog, TerminalAccountFromARequestFile)
{
    // Country, organisation and unit are those the space accepts; the Polish letters in the common
    // name test the encoding all the way from the file to the issued certificate.
    const std::string request = Request("kasa", "/C=PL/O=Tarnel Demo/OU=Centrum certyfikacji/CN=Kasa Północ");
    CDlgNewAccount dlg(doc.get(), nullptr);
    dlg.show();
    QApplication::processEvents();
    Choose(Find<QComboBox>(dlg, "typeCombo"), 9);
    Find<QRadioButton>(dlg, "requestRadio")->click();
    script.OpenFile(QString::fromStdString(request));
    Find<QToolButton>(dlg, "chooseFileButton")->click();
    script.CheckDone();
    EXPECT_EQ(Find<QLineEdit>(dlg, "nameEdit")->text(), QStringLiteral("Kasa Północ"));
    EXPECT_TRUE(Find<QToolButton>(dlg, "showRequestButton")->isEnabled());
    Find<QLineEdit>(dlg, "identifierEdit")->setText(QStringLiteral("KASA-1"));

    script.MessageBox(IDOK, Res(IDS_ACCOUNT_NEXT_P10));
    Find<QPushButton>(dlg, "createButton")->click();
    script.CheckDone();
    // The id comes from the dialog's flow, but the account is then loaded afresh from the server,
    // so name and type are checked as stored and not as typed.
    const int32_t account = dlg.Flow().AccountId();
    ASSERT_GT(account, 0);
    CUlvAccount created(*doc);
    created.Load(account);
    ASSERT_EQ(created.GetResult(), 0);
    EXPECT_EQ(QString::fromUtf16(created.GetName()), QStringLiteral("Kasa Północ"));
    EXPECT_EQ(created.GetAccountTypeID(), 9);
    ASSERT_TRUE(Find<QPushButton>(dlg, "personalizeButton")->isEnabled());

    // Started only now, so the log holds the messages of the sending and not those of the loading
    // or creation.
    StatusLog status;
    Find<QPushButton>(dlg, "personalizeButton")->click();
    ASSERT_TRUE(dlg.Flow().HasCertificate());
    EXPECT_TRUE(status.ShownInOrder({IDS_P10_FROM_FILE, IDS_SENDING_P10_REQUEST, IDS_REQUEST_ACCEPTED}));
    // Once the certificate is there the request cannot be sent again from the button; saving it
    // and putting it on a token become possible instead.
    EXPECT_FALSE(Find<QPushButton>(dlg, "personalizeButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dlg, "saveButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dlg, "tokenButton")->isEnabled());

    for (const char* file : {"kasa.der", "kasa.pem"}) {
        const std::string path = scratch(file);
        script.SaveFile(QString::fromStdString(path));
        script.MessageBox(IDOK, Res(IDS_CERT_SAVED_TO_FILE));
        Find<QPushButton>(dlg, "saveButton")->click();
        script.CheckDone();
        const bool der = std::string(file).ends_with(".der");
        std::string out, err;
        // With -nameopt utf8 openssl prints the Polish letters as they are; its default form would
        // escape them and the search below would not match.
        ASSERT_EQ(testpki::Run({"openssl", "x509", "-inform", der ? "DER" : "PEM", "-in", path, "-noout", "-subject",
                                "-nameopt", "utf8"},
                               &out, &err),
                  0)
            << file << err;
        EXPECT_NE(out.find("CN=Kasa Północ"), std::string::npos) << out;
    }
    std::string key, cert, err;
    // Both commands print the public key in the same PEM form, so equal texts prove that the
    // certificate was issued for the key which made the request.
    ASSERT_EQ(testpki::Run({"openssl", "pkey", "-in", scratch("kasa.key"), "-pubout"}, &key, &err), 0) << err;
    ASSERT_EQ(testpki::Run({"openssl", "x509", "-in", scratch("kasa.pem"), "-noout", "-pubkey"}, &cert, &err), 0);
    EXPECT_EQ(cert, key);
    // The opener is told to refresh its list.
    Find<QPushButton>(dlg, "closeButton")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A request made with a key on the token: its certificate goes beside that
// key, found by the key identifier of the certificate's public key.
TEST_F(NewAccountToken, CertificateOfARequestGoesBesideItsKey)
{
    // The private key is made on the token itself; pair keeps the handle for signing and the
    // identifier under which the token stores it.
    AccountKeyPair pair;
    ASSERT_EQ(GenerateAccountKeyPair(token, true, 2048, pair), 0);
    // These values must agree with the space's own, or CheckRequestFile refuses the request. The
    // country is a PrintableString, as the standard for names demands, and the rest are UTF-8.
    const std::vector<SubjectItem> subject = {
        {KYP_OID_COUNTRY_NAME, KYP_ASN1_PRINTABLESTRING, "PL"},
        {KYP_OID_ORGANIZATION_NAME, KYP_ASN1_UTF8STRING, "Tarnel Demo"},
        {KYP_OID_ORGANIZATIONAL_UNIT_NAME, KYP_ASN1_UTF8STRING, "Centrum certyfikacji"},
        {KYP_OID_COMMON_NAME, KYP_ASN1_UTF8STRING, "Kasa Token"}};
    Cp10req request;
    ASSERT_EQ(MakeAccountRequest(subject, pair.key, request), 0);
    const std::string path = scratch("token.p10");
    // Written as DER, while openssl writes the other tests' requests as PEM, so CheckRequestFile
    // is exercised with both encodings.
    ASSERT_EQ(p10req_write_file(request.GetHandle(), KYP_FORMAT_DER, path.c_str()), KYP_OK);

    NewAccountClassic flow(*doc);
    QString name, message;
    ASSERT_TRUE(flow.CheckRequestFile(Q(path), name, message)) << message.toStdString();
    const NewAccountClassic::Form form{9, -1, 1, name, QStringLiteral("KASA-T"), NewAccountClassic::Mode::FromRequest,
                                       Q(path)};
    // The order is fixed: the account must exist before a request can be sent for it, and the
    // certificate must have come back before it can go on the token. Each step is asserted because
    // the next builds on it.
    ASSERT_TRUE(flow.Create(form));
    ASSERT_TRUE(flow.SendRequest(Q(path)));
    ASSERT_EQ(flow.PutOnToken(token), 0);

    std::string listing, err;
    // The token is read by a separate program, so the result does not rest on the code under test.
    // The variable passed to it points SoftHSM at the configuration of this test's copy.
    ASSERT_EQ(testpki::Run({"pkcs11-tool", "--module", Pki().module, "--token-label", Pki().token_label, "--login",
                            "--pin", Pki().user_pin, "--list-objects", "--type", "cert"},
                           &listing, &err, {"SOFTHSM2_CONF=" + copy->conf()}),
              0)
        << err;
    // The tool prints identifiers as plain lowercase hex, the form toHex gives. A certificate and
    // a key on a token belong together by sharing this identifier, so finding the key's own one on
    // a listed certificate is the proof.
    const std::string id = pair.tokenId.toHex().toStdString();
    EXPECT_NE(listing.find("label:      TARNEL_VTERM\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ID:         " + id), std::string::npos) << id << "\n" << listing;
    EXPECT_NE(listing.find("CN=Kasa Token"), std::string::npos) << listing;
}
