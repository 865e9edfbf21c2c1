// The account key pair and certificate: the subject from the profile, the
// pair on a private SoftHSM2 token or in software, the certificate from the
// demo server next to its key on the token or in a PKCS#12 file, checked
// with pkcs11-tool and openssl.
#include "administration/AccountKeys.h"
#include "administration/Commands.h"
#include "administration/DlgAccountToken.h"
#include "administration/NewAccountRun.h"

#include "../../session/tests/SessionFixture.h"
#include "AdminTestKit.h"

#include "core/CaRequest.h"
#include "core/Format.h"
#include "core/KypP7.h"
#include "core/Registry.h"
#include "core/Seam.h"
#include "dask/dask.h"
#include "lists/ListViewCommands.h"
#include "resources/string_ids.h"
#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "kyp/asn1.h"
#include "kyp/errors.h"
#include "kyp/formats.h"
#include "kyp/oid.h"
#include "kyp/p10.h"
#include "testpki/process.h"
#include "tarnel_paths.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace sessiontest;
using namespace administration;
using namespace admintest;

namespace {

// Wraps the given subject XML in the smallest profile these tests need. The key length is fixed,
// so a profile built here that parses must give 2048 bits.
QString Profile(const QString& subject)
{
    return QStringLiteral("<x509Profile><keyLength>2048</keyLength><subject>%1</subject></x509Profile>").arg(subject);
}

// Builds one subject item as XML. A null charset or hide=false leaves that attribute out
// altogether instead of writing it empty, which is how the cases for a missing attribute are made.
// The five values go into a single arg() call, so a "%1" inside text would not be replaced in
// turn. The text is not XML-escaped.
QString Rdn(const char* name, const char* charset, int editable, const char* text, bool hide = true)
{
    return QStringLiteral("<relativeDistinguishedName name=\"%1\"%2 required=\"1\" editable=\"%3\"%4>%5"
                          "</relativeDistinguishedName>")
        .arg(QString::fromLatin1(name),
             charset ? QStringLiteral(" charset=\"%1\"").arg(QString::fromLatin1(charset)) : QString(),
             QString::number(editable), hide ? QStringLiteral(" hide=\"0\"") : QString(), QString::fromUtf8(text));
}

// The account values shared by the tests. Going by the cases below, "Demo" answers
// organizationName, "PL" countryName and "OP-7" serialNumber. The name has a letter outside ASCII,
// so a wrong conversion to UTF-8 would show in the comparisons.
const AccountSubjectValues kOlga{QStringLiteral("Olga Żak"), QStringLiteral("Dział IT"), QStringLiteral("Demo"),
                                 QStringLiteral("PL"), QStringLiteral("OP-7")};

// Reads in binary mode, so the bytes come back unchanged. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo data set whose certificate policy 1 has a subject the account fills.
std::string AccountProfileData(const std::string& dir)
{
    // The directory of the demo data file. Its entries are linked into dir, so relative paths such
    // as profiles/personal.xml resolve from the copy too.
    const std::filesystem::path source = std::filesystem::path(TARNEL_DEMO_DATA_FILE).parent_path();
    // create_symlink throws when the name is already there, so dir has to be free of these names.
    for (const auto& entry : std::filesystem::directory_iterator(source))
        std::filesystem::create_symlink(entry.path(), std::filesystem::path(dir) / entry.path().filename());
    std::string profile = ReadAll((source / "profiles/personal.xml").string());
    // Three items are editable and empty, to be filled from the account: countryName, commonName
    // and serialNumber. The organization is fixed by the profile as "Demo CA", so the account's
    // own value must not replace it.
    const std::string subject = "<subject>" + Rdn("countryName", "printable", 1, "").toStdString() +
                                Rdn("organizationName", "utf8", 0, "Demo CA").toStdString() +
                                Rdn("commonName", "utf8", 1, "").toStdString() +
                                Rdn("serialNumber", "printable", 1, "").toStdString() + "</subject>";
    // The subject goes in just before the closing tag. Without that tag find() gives npos and
    // insert() throws, so a profile of another shape stops the set-up here.
    profile.insert(profile.find("</x509Profile>"), subject);
    // The changed profile gets a directory of its own. profiles in dir is a link, and writing
    // through it would change the demo data itself.
    std::filesystem::create_directory(dir + "/account");
    std::ofstream(dir + "/account/profile.xml") << profile;
    std::string data = ReadAll(TARNEL_DEMO_DATA_FILE);
    // This has to match the line in the data file character for character, spaces included. If it
    // does not, the throw below ends the set-up, so the tests cannot run on the unchanged profile.
    const std::string line = "load GetCertPolicyProfileXml 1 | profileXml=@profiles/personal.xml";
    const size_t at = data.find(line);
    if (at == std::string::npos)
        throw std::runtime_error("the demo data set has no profile of policy 1");
    data.replace(at, line.size(), "load GetCertPolicyProfileXml 1 | profileXml=@account/profile.xml");
    // remove() deletes the link and not its target. Opening the link for writing instead would
    // truncate the file it points to in the source directory.
    std::filesystem::remove(dir + "/demo.txt");
    std::ofstream(dir + "/demo.txt") << data;
    return dir + "/demo.txt";
}

// An administrator's session and a private copy of the test token, which is
// also the session's card in the personalization reader.
class AccountKeys : public ServerTest {
protected:
    // prompts is declared before previous, so it is already constructed when its address is
    // installed. The destructor puts the earlier prompts back while this object still exists.
    AccountKeys() : previous(Seam<ISessionPrompts>::Install(&prompts)) {}
    ~AccountKeys() override { Seam<ISessionPrompts>::Install(previous); }
    // Starts a server of its own on the changed data set instead of calling ServerTest::SetUp. The
    // order matters: the server gives the port for the profile, the token copy must exist before
    // the login, and the profile is complete before Open reads it.
    void SetUp() override
    {
        ResetDictionaries();
        std::filesystem::create_directory(scratch("data"));
        server = std::make_unique<Server>(scratch("server.db"), AccountProfileData(scratch("data")));
        WriteProfile("keys", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
        TrustDemoCa("keys", *server);
        ProfileKey("keys").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        // The copy comes first: an administrator's login opens the work token
        // on a thread of its own, which must see only the copy.
        copy = std::make_unique<testpki::TokenCopy>(Pki());
        // The same description goes to the fake card service and to WorkReader in the profile, so
        // the reader the session looks for is the one that is offered.
        reader = TokenSlotDescription();
        ASSERT_FALSE(reader.empty());
        SetSessionPcScApi(std::make_shared<FakePcSc>(std::vector<std::string>{reader}));
        ProfileKey("keys").WriteString(u"HSM", u"WorkReader", Q(reader));
        // PIN answers are queued before Open, because the login itself may already ask for one.
        // Eight leave room for the further questions a test causes.
        for (int i = 0; i < 8; ++i)
            prompts.Answer(1, Pki().user_pin);
        doc = Open("keys");
        // The slot is looked up by the token's label at run time instead of being written down as
        // a number. A negative result means the label was not found.
        const int slot = testpki::FindSlot(Pki().module, Pki().token_label);
        ASSERT_GE(slot, 0);
        // A second handle on the token, apart from the one the session opens for itself. The tests
        // pass it to the functions under test, and PinAnswer supplies its PIN.
        ASSERT_EQ(pkcs11_new(&token, KYP_P11_LOGIN | KYP_P11_CACHE_PIN, Pki().module.c_str(), slot), 0);
        pkcs11_set_pin_cb(token, PinAnswer, nullptr);
    }
    // The handle and the session are closed before the copy they work on is removed. The change of
    // the server's replies is taken off last, so no callback set by a test stays in place.
    void TearDown() override
    {
        pkcs11_free(&token);
        doc.reset();
        copy.reset();
        SetSessionPcScApi(nullptr);
        server->demo->SetResponseChange(nullptr);
    }
    // Runs pkcs11-tool as a separate process on the copy's configuration, so the token is
    // inspected independently of the code under test. Zero means success.
    int Tool(std::vector<std::string> args, std::string* out) { return TokenTool(*copy, std::move(args), out); }
    // The question before a card is personalized, answered.
    void CardQuestion(int answer = IDOK)
    {
        script.MessageBox(answer, QStringLiteral("włóż kartę, która będzie spersonalizowana"));
    }

    FakePrompts prompts;
    // What was installed before this fixture, kept so that the destructor can restore it.
    ISessionPrompts* previous;
    std::string reader;
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::unique_ptr<testpki::TokenCopy> copy;
    // Opened in SetUp and freed in TearDown; the tests borrow it.
    pkcs11_t* token = nullptr;
};

} // namespace

// Checks SubjectFromProfile on XML alone, with no server and no token. One table varies the
// profile with kOlga's values, the other varies the name with one fixed profile.
TEST(AccountSubject, FromTheProfile)
{
    const struct {
        const char* what;
        QString xml;
        bool ok;
        // The expected attribute id and UTF-8 value of the items, in profile order. Left empty
        // where the call fails, since the items are not looked at then.
        std::vector<std::pair<int, QByteArray>> items;
    } cases[] = {
        {"editable items take the account's values, the charset its string type",
         Profile(Rdn("countryName", "printable", 1, "") + Rdn("commonName", "utf8", 1, "") +
                 Rdn("serialNumber", "ia5", 1, "")),
         true,
         {{oid_lname_to_id("countryName"), "PL"},
          {oid_lname_to_id("commonName"), QStringLiteral("Olga Żak").toUtf8()},
          {oid_lname_to_id("serialNumber"), "OP-7"}}},
        {"a fixed commonName keeps the profile's text", Profile(Rdn("commonName", "utf8", 0, "Stała nazwa")), true,
         {{oid_lname_to_id("commonName"), QStringLiteral("Stała nazwa").toUtf8()}}},
        {"an editable item the account has no value for is left out",
         Profile(Rdn("localityName", "utf8", 1, "") + Rdn("organizationName", "utf8", 1, "")), true,
         {{oid_lname_to_id("organizationName"), "Demo"}}},
        {"a first item without charset ends the list", Profile(Rdn("commonName", nullptr, 1, "")), true, {}},
        {"an item without hide fails", Profile(Rdn("commonName", "utf8", 1, "", false)), false, {}},
        {"a profile without key length fails", QStringLiteral("<x509Profile><subject/></x509Profile>"), false, {}},
    };
    // A control character or an over-long value makes no request.
    const struct {
        const char* what;
        QString name;
        bool ok;
    } names[] = {
        {"a NUL", QStringLiteral("Olga") + QChar(0) + QStringLiteral("Żak"), false},
        {"a control character", QStringLiteral("Olga") + QChar(0x1B), false},
        {"65 characters", QString(65, u'x'), false},
        {"64 characters", QString(64, u'x'), true},
    };
    // Each name goes into a profile with one editable commonName. The last two rows sit on both
    // sides of the limit of 64 characters that X.520 sets for a common name: 64 pass, 65 fail.
    for (const auto& n : names) {
        AccountSubjectValues v = kOlga;
        v.name = n.name;
        std::vector<SubjectItem> items;
        int bits = 0;
        EXPECT_EQ(SubjectFromProfile(Profile(Rdn("commonName", "utf8", 1, "")), v, items, bits), n.ok) << n.what;
    }
    for (const auto& c : cases) {
        std::vector<SubjectItem> items;
        int bits = 0;
        EXPECT_EQ(SubjectFromProfile(c.xml, kOlga, items, bits), c.ok) << c.what;
        // After a refusal nothing is promised about items or bits, so they are not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(bits, 2048) << c.what;
        // An assertion, because the loop below indexes c.items with the positions of items.
        ASSERT_EQ(items.size(), c.items.size()) << c.what;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].attrId, c.items[i].first) << c.what;
            EXPECT_EQ(items[i].value, c.items[i].second) << c.what;
        }
    }
    // The table compares ids and values but not the string types. This call checks those: charset
    // "printable" must give a PrintableString tag and "utf8" a UTF8String tag.
    std::vector<SubjectItem> items;
    int bits = 0;
    ASSERT_TRUE(SubjectFromProfile(Profile(Rdn("countryName", "printable", 1, "") + Rdn("commonName", "utf8", 1, "")),
                                   kOlga, items, bits));
    EXPECT_EQ(items[0].tag, KYP_ASN1_PRINTABLESTRING);
    EXPECT_EQ(items[1].tag, KYP_ASN1_UTF8STRING);
}

// The token emptied, a new pair made on it, and the certificate the server
// issued stored beside it: one key and one certificate, same id and label,
// the certificate's key the token's.
TEST_F(AccountKeys, TokenHoldsTheKeyAndItsCertificateUnderTheLabel)
{
    AccountCert cert;
    // The answer is queued before the call, because the question comes up inside
    // PersonalizeAccountToken and is answered from the script there.
    CardQuestion();
    ASSERT_EQ(PersonalizeAccountToken(*doc, token, 4, 7, kOlga, true, cert), 0);
    script.CheckDone();
    EXPECT_GT(cert.certId, 0);

    std::string listing;
    ASSERT_EQ(Tool({"--list-objects"}, &listing), 0);
    std::smatch m;
    // Captures the kind, label and ID of one listed object. The lazy groups skip the lines in
    // between and stop at the nearest label and then the nearest ID, so the match relies on
    // pkcs11-tool printing the label first.
    const std::regex object(R"((Private Key|Public Key|Certificate) Object[^\n]*\n(?:[^\n]*\n)*?\s*label:\s*(\S+)\n(?:[^\n]*\n)*?\s*ID:\s*(\S+))");
    std::map<std::string, std::pair<std::string, std::string>> seen;
    for (auto it = listing.cbegin(); std::regex_search(it, listing.cend(), m, object); it = m.suffix().first)
        seen[m[1]] = {m[2], m[3]};
    ASSERT_EQ(seen.size(), 3u) << listing;
    // The certificate's ID is the reference: both key objects must carry the same one, as this is
    // what ties a certificate to its key on a token.
    const std::string id = seen["Certificate"].second;
    for (const auto& [kind, labelAndId] : seen) {
        EXPECT_EQ(labelAndId.first, kAccountLabel) << kind;
        EXPECT_EQ(labelAndId.second, id) << kind;
    }
    EXPECT_EQ(listing.find("TARNEL_VTERM"), std::string::npos) << "the token was emptied first";

    // The objects are read back by that ID into files, so the checks below look at what the token
    // really holds and not at what the call returned in cert.
    ASSERT_EQ(Tool({"--read-object", "--type", "cert", "--id", id, "--output-file", scratch("cert.der")}, nullptr), 0);
    ASSERT_EQ(Tool({"--read-object", "--type", "pubkey", "--id", id, "--output-file", scratch("pub.der")}, nullptr), 0);
    // openssl prints both public keys in the same PEM form, so equal text means equal keys.
    const std::string certKey = Openssl({"x509", "-inform", "DER", "-in", scratch("cert.der"), "-noout", "-pubkey"});
    EXPECT_EQ(certKey, Openssl({"pkey", "-pubin", "-inform", "DER", "-in", scratch("pub.der")}));
    // The utf8 option keeps the non-ASCII letter of the name readable instead of escaped; without
    // it the search for "Olga Żak" would find nothing.
    const std::string subject = Openssl({"x509", "-inform", "DER", "-in", scratch("cert.der"), "-noout", "-subject",
                                         "-nameopt", "utf8,sep_comma_plus"});
    EXPECT_NE(subject.find("CN=Olga Żak"), std::string::npos) << subject;
    // The expected organization is neither kOlga's "Demo" nor the profile's fixed "Demo CA", so
    // neither of those texts can satisfy this check.
    EXPECT_NE(subject.find("O=Tarnel Demo"), std::string::npos) << subject;
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 1);
}

// A certificate of another key is not stored beside the token's key.
TEST_F(AccountKeys, CertificateOfAnotherKeyIsNotPutOnTheToken)
{
    // A pair made on the token is known by its tokenId. The certificate is then offered for that
    // id, and its key is compared with the token's.
    AccountKeyPair pair;
    ASSERT_EQ(GenerateAccountKeyPair(token, true, 2048, pair), 0);
    ASSERT_FALSE(pair.tokenId.isEmpty());
    // The test operator's certificate: well formed, but issued for a key that is not the new
    // pair's.
    Cx509cert other;
    ASSERT_TRUE(other.NewFile(Pki().operator_cert.c_str()));
    EXPECT_EQ(PutAccountCertOnToken(token, true, pair.tokenId, other), kCertKeyMismatch);
    std::string listing;
    ASSERT_EQ(Tool({"--list-objects", "--type", "cert"}, &listing), 0);
    // Label and subject are searched as one text, with pkcs11-tool's own spacing, so another
    // certificate under the same label does not count.
    EXPECT_EQ(listing.find("label:      TARNEL_VTERM\n  subject:    DN: CN=Olga"), std::string::npos);
    // The same refusal for a software key. Choose uses up both scripted dialogs, for the file and
    // for its password, yet no file may exist afterwards, because Add refuses the certificate and
    // Write is not reached.
    AccountKeyPair soft;
    ASSERT_EQ(GenerateAccountKeyPair(nullptr, false, 2048, soft), 0);
    CAccountPkcs12File p12;
    script.SaveFile(Q(scratch("other.p12"))).Dialog("CDlgInputP12Pass", TypeP12Password("Haslo-123"));
    ASSERT_TRUE(p12.Choose(nullptr, QStringLiteral("other")));
    EXPECT_FALSE(p12.Add(soft.key, other, false));
    EXPECT_FALSE(std::filesystem::exists(scratch("other.p12")));

    // Nor is a certificate the server issued for another key taken at all.
    server->demo->SetResponseChange([](const std::string& function, dask_res_st* res) {
        // Freed here only when putting it into the reply fails; after a success the reply keeps
        // it. Replies to other functions pass unchanged.
        x509cert_t* foreign = nullptr;
        if (function == "CreateAccountCert" && x509cert_new_file(&foreign, KYP_FORMAT_ANY, Pki().operator_cert.c_str()) == 0 &&
            dask_res_set_cert(res, foreign) != 0)
            x509cert_free(&foreign);
    });
    std::vector<SubjectItem> subject;
    int bits = 0;
    ASSERT_TRUE(BuildSubjectFromCertPolicyProfile(*doc, kOlga, subject, bits));
    Cp10req request;
    ASSERT_EQ(MakeAccountRequest(subject, soft.key, request), 0);
    AccountCert cert;
    // The request reaches the server, hence the one call counted below, and the mismatch is found
    // when the reply is checked. The certificate must stay unset then, so a caller cannot use it
    // by mistake.
    EXPECT_EQ(RequestAccountCert(*doc, 4, request, cert), kCertKeyMismatch);
    EXPECT_FALSE(cert.cert.IsSet());
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 1);

    // Nor the right key's certificate from a CA the workstation does not trust.
    server->demo->SetResponseChange(nullptr);
    // The same credentials as the "keys" profile, but without the TrustDemoCa step. Trust is the
    // one thing that should make the difference here.
    WriteProfile("untrusting", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
    ProfileKey("untrusting").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
    auto untrusting = Open("untrusting");
    AccountCert untrusted;
    Cp10req again;
    ASSERT_EQ(MakeAccountRequest(subject, soft.key, again), 0);
    EXPECT_EQ(RequestAccountCert(*untrusting, 4, again, untrusted), KYP_ERR_CERT_VERIFY);
    EXPECT_FALSE(untrusted.cert.IsSet());
    // The count rises to two: the server did issue the certificate, and the refusal came from the
    // session's own check of it.
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 2);
    // The counter-check: the same key and subject succeed through the session that trusts the CA,
    // so the failure above was not caused by the request.
    AccountCert trusted;
    Cp10req third;
    ASSERT_EQ(MakeAccountRequest(subject, soft.key, third), 0);
    EXPECT_EQ(RequestAccountCert(*doc, 4, third, trusted), 0);
    EXPECT_TRUE(trusted.cert.IsSet());
}

// A reply that is no signed data is refused, told with the texts of whoever
// asked: the account commands and the new-account run have their own.
TEST_F(AccountKeys, ReplyOfTheWrongTypeIsToldByTheCaller)
{
    // A PKCS#7 data content-info holding "x": no signature at all.
    const std::vector<uint8_t> unsigned_data{0x30, 0x10, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7,
                                             0x0D, 0x01, 0x07, 0x01, 0xA0, 0x03, 0x04, 0x01, 0x78};
    // The handler answers in place of the demo server and reports success with code 0, so the
    // failure has to come from reading the content. It holds unsigned_data by reference, which
    // therefore has to outlive the calls below.
    server->gw->On("CreateAccountCert", [&](const gateway::Call&) {
        return gateway::Reply{0, {gateway::Value::Binary(unsigned_data)}};
    });
    std::vector<SubjectItem> subject;
    int bits = 0;
    ASSERT_TRUE(BuildSubjectFromCertPolicyProfile(*doc, kOlga, subject, bits));
    AccountKeyPair pair;
    ASSERT_EQ(GenerateAccountKeyPair(nullptr, false, 2048, pair), 0);
    // The texts expected for each caller: one while the reply is read, one when its type is wrong.
    // The return code is the same for both.
    const struct {
        AccountCertCaller caller;
        uint32_t reading, wrongType;
    } cases[] = {
        {AccountCertCaller::Command, IDS_ACCOUNT_READING_REPLY, IDS_ACCOUNT_REPLY_WRONG_TYPE},
        {AccountCertCaller::NewAccountRun, IDS_NEW_ACCOUNT_READING_REPLY, IDS_NEW_ACCOUNT_REPLY_WRONG_TYPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrongType);
        // A new log per round, so the texts shown for the first caller cannot satisfy the check
        // for the second.
        StatusLog status;
        Cp10req request;
        ASSERT_EQ(MakeAccountRequest(subject, pair.key, request), 0);
        AccountCert cert;
        EXPECT_EQ(RequestAccountCert(*doc, 4, request, cert, c.caller), carequest::kWrongReply);
        EXPECT_FALSE(cert.cert.IsSet());
        EXPECT_TRUE(status.ShownInOrder({IDS_REQUEST_ACCEPTED, c.reading, IDS_CHECKING_P7_TYPE, c.wrongType}));
        // The wrong-type text must also be the last one, so no later stage is announced after the
        // refusal.
        EXPECT_EQ(status.Texts().back().toStdString(), Res(c.wrongType).toStdString());
    }
}

// A software pair and its certificate in a PKCS#12 file, DER or PEM as
// chosen, opened by openssl with the password under the friendly name.
TEST_F(AccountKeys, Pkcs12FileHoldsKeyAndCertificate)
{
    std::vector<SubjectItem> subject;
    int bits = 0;
    ASSERT_TRUE(BuildSubjectFromCertPolicyProfile(*doc, kOlga, subject, bits));
    // The key length comes from the certificate policy's profile and is passed on to the
    // generation below, not chosen by the test.
    EXPECT_EQ(bits, 2048);
    AccountKeyPair pair;
    ASSERT_EQ(GenerateAccountKeyPair(nullptr, true, bits, pair), 0);
    // A software pair has no token id; the key itself is in pair.key.
    EXPECT_TRUE(pair.tokenId.isEmpty());
    // Starts after the pair is made and before the request, so the list checked below can begin
    // with the stages of the request.
    StatusLog status;
    Cp10req request;
    ASSERT_EQ(MakeAccountRequest(subject, pair.key, request), 0);
    // Written out so that openssl can check the request independently: -verify tests its signature
    // against the public key inside it.
    ASSERT_EQ(p10req_write_file(request.GetHandle(), KYP_FORMAT_PEM, scratch("req.pem").c_str()), 0);
    const std::string text = Openssl({"req", "-in", scratch("req.pem"), "-noout", "-text", "-verify"});
    EXPECT_NE(text.find("sha256WithRSAEncryption"), std::string::npos) << text;
    AccountCert cert;
    ASSERT_EQ(RequestAccountCert(*doc, 4, request, cert), 0);
    // Each stage of the request, its signed envelope and the reply's checks is told.
    EXPECT_TRUE(status.ShownInOrder({IDS_CREATING_SUBJECT, IDS_CREATING_REQUEST, IDS_ADDING_SUBJECT_TO_REQUEST,
                                     IDS_SETTING_REQUEST_PUBLIC_KEY, IDS_SIGNING_REQUEST, IDS_VERIFYING_SIGNED_REQUEST,
                                     IDS_ADDING_DASK_TO_P7, IDS_CREATING_SIGNED_P7, IDS_READING_OPERATOR_CERT,
                                     IDS_CREATING_OPERATOR_SIGNATURE, IDS_CREATING_P7INFO, IDS_SENDING_CERT_REQUEST,
                                     IDS_REQUEST_ACCEPTED, IDS_READING_P7_TYPE, IDS_CHECKING_P7_TYPE,
                                     IDS_CHECKING_DASK_TYPE, IDS_READING_DASK_RESULT, IDS_TAKING_CERT_FROM_DASK}));

    // Chooses the file and password, adds the pair, then writes. An ASSERT that fails in here
    // leaves only the lambda, and the test goes on after the call. The true passed to Add goes
    // with the friendly name TARNEL_VTERM looked for below.
    const auto write = [&](const std::string& file) {
        CAccountPkcs12File p12;
        script.SaveFile(Q(scratch(file))).Dialog("CDlgInputP12Pass", TypeP12Password("Haslo-123"));
        ASSERT_TRUE(p12.Choose(nullptr, QStringLiteral("vterm")));
        ASSERT_TRUE(p12.Add(pair.key, cert.cert, true));
        ASSERT_TRUE(p12.Write());
        script.CheckDone();
    };
    write("vterm.p12");
    // The file holds a private key, so just its owner may read and write it: mode 0600. The mask
    // leaves the nine permission bits and drops special ones such as setuid.
    EXPECT_EQ(std::filesystem::status(scratch("vterm.p12")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string info = Openssl({"pkcs12", "-info", "-in", scratch("vterm.p12"), "-passin", "pass:Haslo-123",
                                      "-nokeys"});
    EXPECT_NE(info.find("friendlyName: TARNEL_VTERM"), std::string::npos) << info;
    std::string out;
    // Run is called directly, since the Openssl helper would count the non-zero exit as a failure.
    // Here the wrong password has to be refused.
    EXPECT_NE(testpki::Run({"openssl", "pkcs12", "-info", "-in", scratch("vterm.p12"), "-passin", "pass:zle", "-noout"},
                           &out, &out),
              0);

    // The two writes differ in the file name alone, so the extension decides the encoding: .p12
    // gives DER, .pem gives PEM.
    write("vterm.pem");
    const std::string pem = ReadAll(scratch("vterm.pem"));
    // rfind with position 0 tries just the start of the text: 0 when the header opens the file,
    // npos otherwise.
    EXPECT_EQ(pem.rfind("-----BEGIN PKCS12-----", 0), 0u) << pem;
    // Drops the header line and everything from the END line on, which leaves the base64 body.
    // Decoded, it must be a PKCS#12 file that opens with the same password.
    std::string body = pem.substr(pem.find('\n') + 1);
    body = body.substr(0, body.find("-----END"));
    std::ofstream(scratch("body.b64")) << body;
    Openssl({"base64", "-d", "-in", scratch("body.b64"), "-out", scratch("decoded.p12")});
    const std::string decoded = Openssl({"pkcs12", "-info", "-in", scratch("decoded.p12"), "-passin",
                                         "pass:Haslo-123", "-nokeys"});
    EXPECT_NE(decoded.find("friendlyName: TARNEL_VTERM"), std::string::npos) << decoded;
}

// The token in the personalization reader is described; the typed visual
// number comes back, and the clear flag chosen once is
// offered again.
TEST_F(AccountKeys, VisualNumberDialog)
{
    RegisterCommands();
    EXPECT_EQ(lists::ListCommandHandlers().count(1207), 1u);
    CRegistry reg;
    // Forgets what an earlier run of the dialog stored, so the first round is sure to begin with
    // the clear flag off.
    reg.DeleteKey(u"Software\\Halvor\\Tarnel\\DATA\\CDlgAccountToken");
    // The Polish round finds the box unchecked and ticks it. The English round builds a new dialog
    // object and must find it checked, so the choice has to come from storage and not from the
    // object.
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        ASSERT_TRUE(gui::SetUiLanguage(language));
        const bool first = language == kLangPolish;
        script.Dialog("CDlgAccountToken", [&](QDialog& d) {
            // The token in the personalization reader is described.
            for (int id : {23226, 23227, 23228})
                EXPECT_FALSE(gui::ctrl<QLabel>(&d, id)->text().isEmpty()) << id;
            auto* check = gui::ctrl<QCheckBox>(&d, 23233);
            EXPECT_EQ(check->isChecked(), !first);
            check->setChecked(true);
            // Sent as key presses, so the edit's own input handling applies, unlike with setText.
            QTest::keyClicks(gui::ctrl<QLineEdit>(&d, 23229), "KM 0042");
            gui_test::SaveShot(d.grab(), first ? "account-token-pl" : "account-token-en");
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
            return d.result();
        });
        CDlgAccountToken dlg(doc.get(), nullptr);
        EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
        script.CheckDone();
        EXPECT_EQ(dlg.Data().m_strCardNumber, QStringLiteral("KM 0042"));
        EXPECT_EQ(dlg.Data().m_bBtnClearToken, 1);
    }
    // The language is shared by the whole process, so it goes back to Polish for the tests that
    // follow.
    gui::SetUiLanguage(kLangPolish);
}

// The card in the personalization reader is the terminal's login card: the
// question asks to take it out first; Cancel leaves the card as it is.
TEST_F(AccountKeys, TheTerminalsLoginCardIsToBeTakenOutFirst)
{
    int slot = -1;
    ASSERT_EQ(pkcs11_get_slot(token, &slot), 0);
    // Gives the terminal the slot the token is really in, which makes the card to be personalized
    // look like the terminal's login card.
    doc->GetConf()->terminal.slot_num = slot;
    script.MessageBox(IDCANCEL,
                      FormatRes(IDS_SWAP_CARD_TO_PERSONALIZE, doc->GetWorkReader(), GetResString(IDS_WORD_ACCOUNT)),
                      MB_OKCANCEL | MB_ICONQUESTION);
    AccountCert cert;
    // Cancel ends the call with a code of its own, and before the server is asked for anything, as
    // the zero calls below show.
    EXPECT_EQ(PersonalizeAccountToken(*doc, token, 4, 7, kOlga, true, cert), kCardPromptCancelled);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 0);
}

// A token that cannot be emptied is not personalized: no second pair under
// the label, no request to the server.
TEST_F(AccountKeys, TokenThatCannotBeEmptiedIsLeftAlone)
{
    // From here on, deleting an object fails with this code until the injection is taken off
    // again.
    pkcs11_test_inject("C_DestroyObject", 0x30); // CKR_DEVICE_ERROR
    CardQuestion();
    script.MessageBox(IDOK, QStringLiteral("Operacja usuwania obiektów dla slotu"));
    AccountCert cert;
    // The result is kept and compared later, so the injection is off before the first check.
    // Otherwise it could reach into other tests.
    const int32_t rc = PersonalizeAccountToken(*doc, token, 4, 7, kOlga, true, cert);
    pkcs11_test_inject(nullptr, 0);
    EXPECT_NE(rc, 0);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 0);
    std::string listing;
    ASSERT_EQ(Tool({"--list-objects", "--type", "privkey"}, &listing), 0);
    // Counts the headings by searching again from one character past the last hit. Two keys are
    // what the copy began with; a third would mean a pair was made although the token had not been
    // emptied.
    size_t keys = 0;
    for (size_t at = listing.find("Private Key Object"); at != std::string::npos;
         at = listing.find("Private Key Object", at + 1))
        ++keys;
    EXPECT_EQ(keys, 2u) << listing;
}

// Command 1207 on the account list: types that have no card are refused;
// the card in the personalization reader gets a new pair whose certificate
// carries the account's identifier, and the token's values reach the server.
TEST_F(AccountKeys, AccountCardPersonalizedFromTheList)
{
    // The handler table is shared by the process, and another test may have filled it. It is
    // cleared before registering and again at the end.
    lists::ClearListCommandHandlers();
    RegisterCommands();
    auto view = ShownList(*doc, 0x1009);
    lists::CListViewCommands commands(*view, *doc);
    // Calls the handler as the list would, on the row selected at that moment. at() throws if 1207
    // is not registered, and CheckDone after each run ties an unanswered script step to the run
    // that left it.
    const auto run = [&] {
        lists::ListCommandContext context{*view, *doc, commands, 1207};
        lists::ListCommandHandlers().at(1207)(context);
        script.CheckDone();
    };
    // Account 1 is of a refused type. The error box is the only step scripted, so a dialog or card
    // question would not fit the script.
    Select(*view, 1);
    script.MessageBox(IDOK, Res(IDS_ACCOUNT_TYPE_NOT_PERSONALIZED), MB_OK | MB_ICONERROR);
    run();

    // The steps are queued in the order they come up: the token dialog, the card question, the
    // certificate's message and then the message that the token's values were saved.
    Select(*view, 4);
    script.Dialog("CDlgAccountToken", [](QDialog& d) {
        gui::ctrl<QCheckBox>(&d, 23233)->setChecked(true);
        QTest::keyClicks(gui::ctrl<QLineEdit>(&d, 23229), "KM 0004");
        gui::ctrl<QPushButton>(&d, IDOK)->click();
        return d.result();
    });
    CardQuestion();
    script.MessageBox(IDOK, Res(IDS_CERT_ON_TOKEN));
    script.MessageBox(IDOK, Res(IDS_PERSONALIZED_TOKEN_INFO_SAVED), MB_OK | MB_ICONINFORMATION);
    run();
    // The visual number typed in the dialog must arrive as the last of the five inputs.
    const auto sent = server->gw->LastInputs("ChangeAccountTokenInfo");
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[4].Text(), "KM 0004");

    std::string listing;
    ASSERT_EQ(Tool({"--list-objects", "--type", "cert"}, &listing), 0);
    // The match holds iterators into listing, so listing must stay alive and unchanged while id is
    // used.
    const std::smatch id = [&] {
        std::smatch m;
        std::regex_search(listing, m, std::regex(R"(label:\s*TARNEL_ACCOUNT\n(?:[^\n]*\n)*?\s*ID:\s*(\S+))"));
        return m;
    }();
    ASSERT_FALSE(id.empty()) << listing;
    ASSERT_EQ(Tool({"--read-object", "--type", "cert", "--id", id[1], "--output-file", scratch("olga.der")}, nullptr), 0);
    const std::string subject = Openssl({"x509", "-inform", "DER", "-in", scratch("olga.der"), "-noout", "-subject",
                                         "-nameopt", "utf8,sep_comma_plus"});
    // These values come from the selected account in the demo data, not from kOlga: identifier
    // OPR-0004 as serialNumber and the account's name as CN.
    EXPECT_NE(subject.find("serialNumber=OPR-0004"), std::string::npos) << subject;
    EXPECT_NE(subject.find("CN=Olga Operator"), std::string::npos) << subject;

    // The key and certificate in a PKCS#12 file (1214) carry the identifier too.
    script.MessageBox(IDYES).SaveFile(Q(scratch("olga.p12"))).Dialog("CDlgInputP12Pass", TypeP12Password("Haslo-123"));
    script.MessageBox(IDOK, Res(IDS_P12_DONE));
    // The same row is still selected, so this command works on account 4 as well.
    lists::ListCommandContext p12{*view, *doc, commands, 1214};
    lists::ListCommandHandlers().at(1214)(p12);
    script.CheckDone();
    // The certificate is taken out of the file first, because the x509 command reads its subject
    // from PEM.
    Openssl({"pkcs12", "-in", scratch("olga.p12"), "-passin", "pass:Haslo-123", "-nokeys", "-out", scratch("olga.pem")});
    const std::string inP12 = Openssl({"x509", "-in", scratch("olga.pem"), "-noout", "-subject", "-nameopt",
                                       "utf8,sep_comma_plus"});
    EXPECT_NE(inP12.find("serialNumber=OPR-0004"), std::string::npos) << inP12;
    lists::ClearListCommandHandlers();
}
