// The CA key ceremonies from the CA list and the CA certificate list,
// against the demo server acting as the CA: what each command sends (as
// the server recorded it), the files it writes (checked with openssl), the
// imports of certificates made by openssl, the enabling of the commands,
// and the validity checks of their dialogs.
#include "AdminSession.h"
#include "SessionFixture.h"
#include "ServerDb.h"
#include "../../lists/tests/ShownList.h"

#include "requests/CaCeremonyDialogs.h"
#include "requests/CaRequests.h"
#include "requests/Commands.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/Caches.h"
#include "vocabulary/ProfileXml.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <sqlite3.h>

using namespace sessiontest;

namespace {

// The ids that choose which list a ShownList opens: the CAs or the CA certificates.
constexpr int kCaList = 0x1001, kCaCertList = 0x1002;
// These are looked up as item data of the hash boxes, not as row positions, so they must equal the
// data the dialogs attach to their items.
constexpr int kSha256 = 44, kSha384 = 45;

// A CA profile whose subject asks for a common name and an organization and
// whose alternative name is an optional DNS name.
const char16_t kCaProfile[] =
    u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<x509Profile>\n<header>\n<type>0</type>\n"
    u"<name>Profil CA</name>\n<description>Urzędy</description>\n</header>\n<version>3</version>\n"
    u"<signatureAlgorithm>sha256</signatureAlgorithm>\n<algorithm>ECDSA</algorithm>\n<namedCurve>prime256v1</namedCurve>\n"
    u"<subject>\n"
    u"<relativeDistinguishedName name=\"countryName\" charset=\"printable\" label=\"Kraj\" editable=\"0\" required=\"1\" "
    u"hide=\"0\">PL</relativeDistinguishedName>\n"
    u"<relativeDistinguishedName name=\"organizationName\" charset=\"utf8\" label=\"Organizacja\" editable=\"1\" "
    u"required=\"0\" hide=\"0\"></relativeDistinguishedName>\n"
    u"<relativeDistinguishedName name=\"commonName\" charset=\"utf8\" label=\"Nazwa\" editable=\"1\" required=\"1\" "
    u"hide=\"0\"></relativeDistinguishedName>\n"
    u"</subject>\n<certificateExtensions>\n<basicConstraints critical=\"1\">\n<cA>1</cA>\n"
    u"<pathLenConstraint></pathLenConstraint>\n</basicConstraints>\n"
    u"<subjectAltName critical=\"0\">\n<generalName type=\"dNSName\" label=\"DNS\" editable=\"1\" required=\"0\" "
    u"hide=\"0\"><dNSName></dNSName></generalName>\n</subjectAltName>\n"
    u"</certificateExtensions>\n</x509Profile>\n";

// A CV profile of the TR-03110 holder reference.
const char16_t kCvcProfile[] =
    u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<cvcProfile>\n<header>\n<type>0</type>\n<name>Profil CVC</name>\n"
    u"<description>Urzędy CV</description>\n</header>\n<type>tr03110</type>\n<holderReference>\n"
    u"<countryCode>PL</countryCode>\n<holderMnemonic>TARNEL</holderMnemonic>\n<sequenceNumber>00001</sequenceNumber>\n"
    u"</holderReference>\n</cvcProfile>\n";

// Each test works as the admin on a freshly opened document. It queues the windows it expects in
// the script, runs a list command, checks that the queue was used up, and then reads from the
// server's database what arrived there.
class CaCeremonies : public ServerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the connection profile written below takes its port
        // and credentials from the running server.
        ServerTest::SetUp();
        // The profile stores live outside the fixture, so they are emptied here and again in
        // TearDown; otherwise a profile cached by one test could be seen by the next.
        vocabulary::ClearProfileStores();
        WriteProfile("admin", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        // The message is announced to the script before the document is opened and awaited
        // afterwards, so it is out of the way before a test queues windows of its own.
        ExpectWorkTokenMessage(script);
        doc = Open("admin");
        AwaitWorkTokenMessage(script);
        // Emptying the table first leaves only the handlers that RegisterCommands puts in; the
        // suspension test takes its handler straight from this table.
        lists::ClearListCommandHandlers();
        requests::RegisterCommands();
    }
    void TearDown() override { vocabulary::ClearProfileStores(); }

    std::vector<std::vector<std::string>> Query(const std::string& sql)
    {
        return QueryServerDb(scratch("server.db"), sql);
    }
    // Gives the first column of the last row, or an empty string when there is no row. Which row
    // is last depends on the query, so a caller after the newest object sorts by id. Callers that
    // pass the result to std::stoi need a row to exist, as an empty string makes it throw.
    std::string Last(const std::string& sql)
    {
        const auto rows = Query(sql);
        return rows.empty() || rows.back().empty() ? std::string() : rows.back()[0];
    }

    // The profile of the CA ceremonies, and a CA of the type made with it.
    int32_t MakeCa(int type, const char16_t* name, bool cv = false)
    {
        const BrixHandles h = doc->GetHandles();
        // A reference to the member, so the id stored below outlasts the call: the first CA of a
        // format creates the profile and later ones reuse it. The two formats are kept apart, and
        // 0 means not made yet.
        int32_t& made = cv ? cvProfile : profile;
        if (made == 0) {
            const int rc = brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, 1, 0,
                                               cv ? u"{cv-profile}" : u"{ca-profile}", cv ? u"Profil CVC" : u"Profil CA",
                                               u"Urzędy", cv ? kCvcProfile : kCaProfile);
            EXPECT_EQ(rc, 0) << "profile";
            if (rc != 0)
                return 0;
            made = std::stoi(Last("SELECT id FROM objects WHERE kind = 'Prof' ORDER BY id"));
            // A new profile is offered once it is active.
            EXPECT_EQ(brix_ChangeX509ProfStatus(h.connection, h.userContext, h.sessionContext, made, 23), 0);
        }
        // The type goes to the server as given; the tests use 3 for a CA that certifies itself and
        // 4 for one that requests its certificate. Failure returns 0 and the demo CA has id 1,
        // which is why callers assert an id greater than 1.
        if (brix_CreateCa(h.connection, h.userContext, h.sessionContext, 1, u"{ca}", type, 1, made, name, u"Opis", 0, 0,
                          u"01", u"", u"", 20) != 0) {
            ADD_FAILURE() << "CA";
            return 0;
        }
        return std::stoi(Last("SELECT id FROM objects WHERE kind = 'CA' ORDER BY id"));
    }

    std::string DemoCaDir() { return gateway_demo::TestServer::CredentialsDir(); }

    // The expected windows, in the order they must appear. They have to be queued before the
    // action that opens them, because the command runs its dialogs before it returns.
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    // Ids of the profiles made by MakeCa. GoogleTest builds a new fixture object for each test, so
    // both start at 0 every time.
    int32_t profile = 0, cvProfile = 0;
};

// Fills the identity list's common name and chooses the first module.
int FillRootCa(QDialog& d, bool sub)
{
    // The cast to a reference throws if the script hands over another dialog, so a wrong window
    // cannot pass unnoticed.
    auto& dlg = dynamic_cast<requests::CDlgReqRootCa&>(d);
    // The elements follow kCaProfile: country 0, organization 1, common name 2, and the DNS name
    // of the alternative name as 3. This helper therefore fits only CAs made with that profile,
    // not CV ones. RowOf turns an element's index into its row in the list.
    const auto& elements = dlg.Identity().Elements();
    EXPECT_EQ(elements.size(), 4u);
    // Locked country: not editable; common name (third element) is.
    EXPECT_FALSE(dlg.Identity().SetValue(dlg.Identity().RowOf(0), QStringLiteral("DE")));
    // The organization, element 1, is left empty on purpose; the request checked later must then
    // go from the country straight to the common name.
    EXPECT_TRUE(dlg.Identity().SetValue(dlg.Identity().RowOf(2), QStringLiteral("Tarnel Sub CA")));
    EXPECT_TRUE(dlg.Identity().SetValue(dlg.Identity().RowOf(3), QStringLiteral("sub.example.pl")));
    auto* hsm = gui::ctrl<QComboBox>(&d, 10022);
    EXPECT_EQ(hsm->count(), 1);
    hsm->setCurrentIndex(0);
    // Only the request of a sub-CA gets a hash chosen here; for a root CA the box is left as the
    // dialog set it.
    if (sub) {
        auto* hash = gui::ctrl<QComboBox>(&d, 22970);
        hash->setCurrentIndex(hash->findData(kSha256));
    }
    // Button 1 is OK. The click runs the dialog's handler at once, so the result can be read on
    // the next line.
    gui::ctrl<QPushButton>(&d, 1)->click();
    return d.result();
}

// Fills the dialog and takes it.
std::function<int(QDialog&)> Accept(const char* /*name*/, std::function<void(QDialog&)> fill = {})
{
    // The handler keeps its own copy of fill, since it runs later, when the dialog opens. An empty
    // fill is allowed and means the dialog is accepted as it stands. The name is not used.
    return [fill](QDialog& d) {
        if (fill)
            fill(d);
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    };
}

void ChooseData(QDialog& d, int id, int data)
{
    // A negative value takes the first item, for boxes whose data the test does not know. Data
    // that is not in the box makes findData return -1, which leaves nothing chosen.
    auto* combo = gui::ctrl<QComboBox>(&d, id);
    combo->setCurrentIndex(data < 0 ? 0 : combo->findData(data));
}

} // namespace

TEST(CaValidity, TheDefaultEndIsTenYearsOnAndAlwaysAMoment)
{
    // Ten years after 29 February 2028 is not a leap year, so the day falls back to 28 February
    // 2038 while the time of day stays.
    const QDateTime leap(QDate(2028, 2, 29), QTime(13, 14, 15));
    const QDateTime end = requests::DefaultValidityEnd(leap);
    EXPECT_EQ(end.date(), QDate(2038, 2, 28));
    EXPECT_EQ(end.time(), QTime(13, 14, 15));
    EXPECT_TRUE(requests::UtcMomentText(end).has_value());
    EXPECT_EQ(requests::DefaultValidityEnd(QDateTime(QDate(2026, 7, 1), QTime(8, 0))).date(), QDate(2036, 7, 1));
    // The moment is turned into local time and must come back as the same UTC text, 03:04:05 on 2
    // January 2030, whatever time zone the test machine uses.
    const QDateTime utc(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    EXPECT_EQ(requests::UtcMomentText(utc.toLocalTime()).value_or(QString()), QStringLiteral("20300102030405Z"));
    // An invalid date and time yields no text at all rather than an empty or wrong one.
    EXPECT_FALSE(requests::UtcMomentText(QDateTime()).has_value());
}

TEST(CaValidity, ThePeriodChecksOfOk)
{
    // Check measures the start against this fixed moment and not against the clock, which keeps
    // the cases repeatable.
    const QDateTime constructed(QDate(2030, 5, 1), QTime(12, 0, 0));
    struct Case {
        const char* name;
        QDateTime from, to;
        bool touched;
        // Without a value, no question may appear; the same holds for the error below.
        std::optional<int> question;  // the answer to 31000
        std::optional<uint32_t> error;
        bool passes;
        // The start expected in the pickers after Check, which may move it.
        QDateTime fromAfter;
    };
    const QDateTime later = constructed.addYears(1);
    // With construction at noon on 1 May 2030, a start at noon on 30 April is asked about only if
    // the operator touched it. No fails the check and keeps 30 April; Yes moves the start to 1 May
    // and passes. A start in 2031 with an end on 2 May 2030 is refused. An end 400 ms after the
    // start counts as equal to it, while one a full second later passes.
    const std::vector<Case> cases = {
        {"untouched start in the past is not asked about", constructed.addDays(-1), later, false, {}, {}, true,
         constructed.addDays(-1)},
        {"touched start in the past, kept", constructed.addDays(-1), later, true, IDNO, {}, false,
         constructed.addDays(-1)},
        {"touched start in the past, set to the construction", constructed.addDays(-1), later, true, IDYES, {}, true,
         constructed},
        {"start after the end", later, constructed.addDays(1), false, {}, IDS_KEY_FROM_AFTER_TO, false, later},
        {"end within half a second", later, later.addMSecs(400), false, {}, IDS_KEY_TO_EQUALS_FROM, false, later},
        {"end a second later", later, later.addSecs(1), false, {}, {}, true, later},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui_test::Script script;
        QWidget form;
        // The form owns the four editors and is declared before the pickers, so the pointers stay
        // valid for the whole case.
        requests::ValidityPickers p{new QDateEdit(&form), new QTimeEdit(&form), new QDateEdit(&form),
                                    new QTimeEdit(&form)};
        // The fields show milliseconds because one case differs from its start by only 400 of
        // them.
        p.fromTime->setDisplayFormat(QStringLiteral("HH:mm:ss.zzz"));
        p.toTime->setDisplayFormat(QStringLiteral("HH:mm:ss.zzz"));
        p.Set(c.from, c.to);
        // Set after the pickers are filled, so the case alone decides whether the start counts as
        // touched, whatever filling the fields does to the flag.
        p.fromChanged = c.touched;
        // Check opens its boxes before it returns, so they are queued ahead of the call. A case
        // with neither a question nor an error must run without any box.
        if (c.question)
            script.MessageBox(*c.question, GetResString(IDS_FROM_BEFORE_NOW), MB_YESNO | MB_ICONQUESTION);
        if (c.error)
            script.MessageBox(IDOK, GetResString(*c.error), MB_OK | MB_ICONERROR);
        EXPECT_EQ(p.Check(constructed, IDS_KEY_FROM_AFTER_TO, IDS_KEY_TO_EQUALS_FROM), c.passes);
        EXPECT_EQ(p.From(), c.fromAfter);
        script.CheckDone();
    }
}

// Which commands are enabled depends on the selected row: the type of the CA in one list, and the
// kind and status of the certificate in the other.
TEST_F(CaCeremonies, TheCommandsAreOfferedByTheTypeOfTheCa)
{
    const int32_t sub = MakeCa(4, u"Urząd podległy");
    ASSERT_GT(sub, 1);
    ShownList cas(*doc, kCaList);
    struct Row {
        int32_t ca;
        std::vector<int> on, off;
    };
    // The demo CA, id 1, is a root: it may import a certificate for a key in the module (1447) or
    // certify itself (1448). The sub-CA gets the opposite pair, importing the answer to its
    // request (1441) and making the request (1449).
    for (const Row& r : {Row{1, {1447, 1448}, {1441, 1449}}, Row{sub, {1441, 1449}, {1447, 1448}}}) {
        SCOPED_TRACE(r.ca);
        ASSERT_TRUE(cas.Select(r.ca));
        for (int id : r.on)
            EXPECT_TRUE(cas.Enabled(id)) << id;
        for (int id : r.off)
            EXPECT_FALSE(cas.Enabled(id)) << id;
    }
    ShownList certs(*doc, kCaCertList);
    // A root's certificate may be cross-certified (1110) or recertified (1111). The two sub-CA
    // requests, 1112 and 1119, are off, and so is 1114, which ends a suspension, as this
    // certificate is not suspended.
    ASSERT_TRUE(certs.Select(1));  // the demo CA's certificate: a root CA's
    for (int id : {1110, 1111})
        EXPECT_TRUE(certs.Enabled(id)) << id;
    for (int id : {1112, 1119, 1114})
        EXPECT_FALSE(certs.Enabled(id)) << id;
}

// A sub-CA's request saved as DER, the certificate openssl issues for it
// imported, then its recertification and a request with its current key.
TEST_F(CaCeremonies, ASubCaIsRequestedImportedAndRecertified)
{
    const int32_t sub = MakeCa(4, u"Urząd podległy");
    ASSERT_GT(sub, 1);
    ShownList cas(*doc, kCaList);
    ASSERT_TRUE(cas.Select(sub));
    const std::string request = scratch("ca_p10.der");
    // The order matters: the dialog closes first, then the place for the file is asked, then the
    // saving is confirmed.
    script.Dialog(QStringLiteral("CDlgReqRootCa"), [](QDialog& d) { return FillRootCa(d, true); })
        .SaveFile(QString::fromStdString(request))
        .MessageBox(IDOK, GetResString(IDS_P10_SAVED), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(cas.Run(1449));
    script.CheckDone();
    std::string text;
    // With -verify, openssl checks the request's signature against the public key inside it, which
    // shows that the module signed with the key it put there.
    ASSERT_EQ(testpki::Openssl({"req", "-inform", "DER", "-in", request, "-verify", "-noout", "-text"}, &text), 0);
    EXPECT_NE(text.find("C = PL, CN = Tarnel Sub CA"), std::string::npos) << text;
    EXPECT_NE(text.find("DNS:sub.example.pl"), std::string::npos) << text;
    EXPECT_EQ(Last("SELECT function || ' ' || object FROM ca_records"), "CreateSubCAReq " + std::to_string(sub));

    // A file that is no certificate is refused before anything is sent.
    const std::string junk = scratch("junk.cer");
    testpki::WriteBytes(junk, testpki::Bytes{'n', 'o', 'n', 'e'});
    // The dialog still opens for an unreadable file, with an empty certificate tree; the refusal
    // comes only on OK.
    script.OpenFile(QString::fromStdString(junk))
        .Dialog(QStringLiteral("CDlgReqImpSubCaCert"), Accept("ca_import_for_request_empty", [](QDialog& d) {
            EXPECT_EQ(gui::ctrl<QTreeWidget>(&d, 22630)->topLevelItemCount(), 0);
        }))
        .MessageBox(IDOK, GetResString(IDS_SUB_CA_IMPORT_REJECTED), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(cas.Run(1441));
    script.CheckDone();
    // No call at all shows that the refusal was made by the client and not by the server.
    EXPECT_EQ(server->gw->Calls("CACertImport"), 0);

    // The certificate the demo CA issues for the request.
    const std::string ext = scratch("ext.cnf"), issued = scratch("sub.pem");
    // When openssl issues from a request it does not take over the request's extensions unless
    // told to, so the CA constraint is supplied in a file of its own.
    const std::string conf = "basicConstraints=critical,CA:TRUE\n";
    testpki::WriteBytes(ext, testpki::Bytes(conf.begin(), conf.end()));
    ASSERT_EQ(testpki::Openssl({"x509", "-req", "-inform", "DER", "-in", request, "-CA", DemoCaDir() + "/demo-ca.pem",
                                "-CAkey", DemoCaDir() + "/demo-ca-key.pem", "-set_serial", "78", "-days", "365",
                                "-extfile", ext, "-out", issued}),
              0);
    // The same command as with the junk file, now with a certificate for the key the server holds;
    // the tree has to show its contents before OK.
    script.OpenFile(QString::fromStdString(issued))
        .Dialog(QStringLiteral("CDlgReqImpSubCaCert"), Accept("ca_import_for_request", [](QDialog& d) {
            EXPECT_GT(gui::ctrl<QTreeWidget>(&d, 22630)->topLevelItemCount(), 0);
        }))
        .MessageBox(IDOK, GetResString(IDS_SUB_CA_IMPORT_DONE).left(15), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(cas.Run(1441));
    script.CheckDone();
    // The record's object is the id the server gave the imported certificate, and the next steps
    // select that row in the certificate list. The check for an empty string guards the std::stoi
    // there.
    const std::string subCert = Last("SELECT object FROM ca_records WHERE function = 'CACertImport'");
    ASSERT_FALSE(subCert.empty());

    // Its recertification (PEM), and a request with its key (not written, cancelled, then kept).
    ShownList certs(*doc, kCaCertList);
    ASSERT_TRUE(certs.Select(std::stoi(subCert)));
    const std::string again = scratch("ca_recert.der");
    // SHA-384 is chosen because the first request used SHA-256; finding ecdsa-with-SHA384 in the
    // new file shows that the choice in this dialog reached the signature.
    script.Dialog(QStringLiteral("CDlgReqRecertSubCA"),
                  Accept("ca_recert_sub", [](QDialog& d) { ChooseData(d, 22973, kSha384); }))
        .SaveFile(QString::fromStdString(again))
        .MessageBox(IDOK, GetResString(IDS_P10_SAVED), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(certs.Run(1112));
    script.CheckDone();
    ASSERT_EQ(testpki::Openssl({"req", "-inform", "DER", "-in", again, "-verify", "-noout", "-text"}, &text), 0);
    EXPECT_NE(text.find("ecdsa-with-SHA384"), std::string::npos) << text;
    // The folder "missing" does not exist, so the first save fails and a place is asked for again.
    // That box is cancelled, which raises a warning instead of dropping the request; Yes brings
    // the save box back, and the third place works. The file is PEM, so openssl reads it without
    // being told a format.
    const std::string current = scratch("cacert_p10.pem");
    // A place that cannot be written is said, and another one asked for.
    script.Dialog(QStringLiteral("CDlgReqSubcaRecert"),
                  Accept("ca_request_current_key", [](QDialog& d) { ChooseData(d, 22793, kSha256); }))
        .SaveFile(QString::fromStdString(scratch("missing") + "/cacert_p10.pem"))
        .MessageBox(IDOK, GetResString(IDS_P10_NOT_SAVED), MB_OK | MB_ICONERROR)
        .SaveFile(std::nullopt)
        .MessageBox(IDYES, GetResString(IDS_CA_REQUEST_NOT_KEPT), MB_YESNO | MB_ICONWARNING)
        .SaveFile(QString::fromStdString(current))
        .MessageBox(IDOK, GetResString(IDS_P10_SAVED), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(certs.Run(1119));
    script.CheckDone();
    EXPECT_EQ(testpki::Openssl({"req", "-in", current, "-verify", "-noout"}), 0);
    // Both commands, 1112 and 1119, arrive as the same function, so two rows are right. A third
    // would mean that a failed or cancelled save had sent the request again.
    EXPECT_EQ(Query("SELECT function, object FROM ca_records WHERE function = 'RecertifySubCAReq'").size(), 2u);
}

// Both ways a root gets a certificate without a request file: its first one, signed by itself, and
// a new one for the key it already has. Neither asks for a place to save.
TEST_F(CaCeremonies, ARootCaIsSelfCertifiedAndTheDemoRootRecertified)
{
    const int32_t root = MakeCa(3, u"Urząd główny");
    ASSERT_GT(root, 1);
    ShownList cas(*doc, kCaList);
    ASSERT_TRUE(cas.Select(root));
    script.Dialog(QStringLiteral("CDlgReqRootCa"), [](QDialog& d) { return FillRootCa(d, false); })
        .MessageBox(IDOK, GetResString(IDS_ROOT_CA_DONE).left(15), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(cas.Run(1448));
    script.CheckDone();
    const auto made = Query("SELECT object, type FROM ca_records WHERE function = 'CreateRootCACert'");
    ASSERT_EQ(made.size(), 1u);
    // The first certificate of a root is recorded as type 1201, and the recertification below as
    // 1206, which tells the two apart in the records.
    EXPECT_EQ(made[0][1], "1201");
    // The new certificate must be in status 35 at once, the status the demo certificate also
    // returns to when its suspension ends.
    EXPECT_EQ(Last("SELECT status FROM objects WHERE kind = 'CACert' AND id = " + made[0][0]), "35");

    // The demo CA's own certificate gets a new one for the same key.
    ShownList certs(*doc, kCaCertList);
    ASSERT_TRUE(certs.Select(1));
    script.Dialog(QStringLiteral("CDlgReqRecertRootCA"), Accept("ca_recert_root"))
        .MessageBox(IDOK, GetResString(IDS_ROOT_RECERT_DONE).left(15), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(certs.Run(1111));
    script.CheckDone();
    // The detail names the certificate that was renewed, here the demo CA's with id 1.
    EXPECT_EQ(Last("SELECT detail FROM ca_records WHERE type = 1206"), "recertification of 1");
}

TEST_F(CaCeremonies, ACaCertificateOfAKeyInTheModuleIsImported)
{
    // A CA certificate made by openssl, and a certificate that is no CA's.
    const std::string key = scratch("ca.key"), cert = scratch("ca.cer"), leaf = scratch("leaf.cer");
    // The first certificate is DER and the second, having no -outform, is PEM, so both encodings
    // go through the import. They share one key; what should get the second refused is its
    // constraint CA:FALSE.
    ASSERT_EQ(testpki::Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                "-keyout", key, "-subj", "/CN=Imported CA", "-days", "30", "-addext",
                                "basicConstraints=critical,CA:TRUE", "-outform", "DER", "-out", cert}),
              0);
    ASSERT_EQ(testpki::Openssl({"req", "-x509", "-key", key, "-subj", "/CN=Leaf", "-days", "30", "-addext",
                                "basicConstraints=critical,CA:FALSE", "-out", leaf}),
              0);
    ShownList cas(*doc, kCaList);
    ASSERT_TRUE(cas.Select(1));
    // Used for both imports, so the accepted and the refused certificate are sent with the same
    // module and the same key name.
    const auto fill = [](QDialog& d) {
        EXPECT_GT(gui::ctrl<QTreeWidget>(&d, 22984)->topLevelItemCount(), 0);
        ChooseData(d, 22994, -1);
        gui::ctrl<QLineEdit>(&d, 22982)->setText(QStringLiteral("klucz-CA-1"));
    };
    script.OpenFile(QString::fromStdString(cert))
        .Dialog(QStringLiteral("CDlgReqImpCaCert"), Accept("ca_import_with_key", fill))
        .MessageBox(IDOK, GetResString(IDS_CA_IMPORT_DONE).left(15), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(cas.Run(1447));
    script.CheckDone();
    // The key name typed in the dialog must reach the server unchanged.
    EXPECT_EQ(Last("SELECT detail FROM ca_records WHERE function = 'CertImport'"), "klucz-CA-1");

    // The server refuses a certificate that is no CA's.
    script.OpenFile(QString::fromStdString(leaf))
        .Dialog(QStringLiteral("CDlgReqImpCaCert"), Accept("ca_import_with_key_leaf", fill))
        .MessageBox(IDOK, GetResString(IDS_CA_IMPORT_FAILED), MB_OK | MB_ICONERROR)
        .MessageBox(IDOK, GetResString(IDS_CA_IMPORT_REJECTED), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(cas.Run(1447));
    script.CheckDone();
    // Still one row: the refused certificate left no import record.
    EXPECT_EQ(Query("SELECT id FROM ca_records WHERE function = 'CertImport'").size(), 1u);
}

TEST_F(CaCeremonies, ACrossCertificateRequestCarriesTheSubjectAsked)
{
    // The CA itself is not used; creating it is what fills the profile member, whose id is chosen
    // in the dialog below.
    ASSERT_GT(MakeCa(4, u"Urząd podległy"), 1);  // makes the profile
    ShownList certs(*doc, kCaCertList);
    ASSERT_TRUE(certs.Select(1));
    const std::string request = scratch("cross.p10");
    const int32_t prof = profile;
    // The profile has to be chosen first, because that choice fills the identity list with the
    // four elements the next lines rely on.
    script.Dialog(QStringLiteral("CDlgReqCrossCa"), Accept("ca_cross", [prof](QDialog& d) {
              ChooseData(d, 11501, prof);
              auto& dlg = dynamic_cast<requests::CDlgReqCrossCa&>(d);
              // A failed ASSERT leaves only this lambda, which must return void for that; Accept
              // still clicks OK afterwards.
              ASSERT_EQ(dlg.Identity().Elements().size(), 4u);
              dlg.Identity().SetValue(dlg.Identity().RowOf(2), QStringLiteral("Tarnel Cross"));
              ChooseData(d, 22966, kSha256);
          }))
        .SaveFile(QString::fromStdString(request))
        .MessageBox(IDOK, GetResString(IDS_P10_SAVED), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(certs.Run(1110));
    script.CheckDone();
    std::string text, caKey, requestKey;
    ASSERT_EQ(testpki::Openssl({"req", "-in", request, "-verify", "-noout", "-subject"}, &text), 0);
    // The optional organization left empty is not part of the subject.
    EXPECT_NE(text.find("subject=C = PL, CN = Tarnel Cross"), std::string::npos) << text;
    ASSERT_EQ(testpki::Openssl({"req", "-in", request, "-noout", "-pubkey"}, &requestKey), 0);
    ASSERT_EQ(testpki::Openssl({"x509", "-in", DemoCaDir() + "/demo-ca.pem", "-noout", "-pubkey"}, &caKey), 0);
    // A cross request asks another CA to certify the existing key, so its public key must be the
    // demo CA's and not a new one.
    EXPECT_EQ(requestKey, caKey);
    EXPECT_EQ(Last("SELECT function || ' ' || object FROM ca_records"), "CrossCertifyCAReq 1");
}

TEST_F(CaCeremonies, TheSuspensionOfACaCertificateEndsAtOnce)
{
    // Kept in a variable so that the pointer passed to the send call stays valid while it is used.
    const QByteArray hash = doc->Caches().caCertHash.Get(*doc, 1).toLatin1();
    requests::Exchange ex;
    bool seen = false;
    QString error;
    // Puts the certificate into suspension without a dialog, sending and reading the reply
    // separately; both must return 0 before there is anything to end.
    ASSERT_EQ(ReqCaRevocation_Send(*doc, 1, hash.constData(), nullptr, 6, nullptr, 1, ex), 0);
    ASSERT_EQ(ReqCaRevocation_Reply(ex, seen, error), 0);
    // The list offers the command for its suspended status; run as it runs it.
    ShownList certs(*doc, kCaCertList);
    ASSERT_TRUE(certs.Select(1));
    lists::ListCommandContext ctx{*certs.view, *doc, *certs.commands, 1114};
    script.MessageBox(IDOK, FormatRes(IDS_CA_CANCEL_SUSPENSION_ACCEPTED, 1), MB_OK | MB_ICONINFORMATION);
    // Calls the handler directly instead of through the list's Run; at() throws if
    // RegisterCommands did not add it. No question is queued, only the confirmation.
    lists::ListCommandHandlers().at(1114)(ctx);
    script.CheckDone();
    EXPECT_EQ(Last("SELECT status FROM objects WHERE kind = 'CACert' AND id = 1"), "35");
    EXPECT_EQ(Last("SELECT function FROM ca_records"), "CancelRevocationCACert");
}

// A CV profile: the holder reference is checked before anything is sent;
// the root command follows the profile, the sub-CA command refuses a profile
// of another format than the server's.
TEST_F(CaCeremonies, ACvProfileAsksForItsHolderReference)
{
    // Both CAs share one CV profile, since MakeCa creates it only on the first call.
    const int32_t root = MakeCa(3, u"Urząd CV", true);
    ASSERT_GT(root, 1);
    const int32_t sub = MakeCa(4, u"Urząd CV podległy", true);
    ASSERT_GT(sub, root);
    ShownList cas(*doc, kCaList);
    ASSERT_TRUE(cas.Select(root));
    script.Dialog(QStringLiteral("CDlgReqRootCa"), [this](QDialog& d) {
        // Lets pending events run so that the visibility read below is settled.
        QCoreApplication::processEvents();
        EXPECT_FALSE(gui::ctrl<QWidget>(&d, 10019)->isVisible());
        EXPECT_TRUE(gui::ctrl<QWidget>(&d, 29165)->isVisible());
        EXPECT_FALSE(gui::ctrl<QWidget>(&d, 29173)->isVisible());
        // The holder reference starts with the values of kCvcProfile.
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 29166)->text(), QStringLiteral("PL"));
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 29168)->text(), QStringLiteral("TARNEL"));
        gui::ctrl<QComboBox>(&d, 10022)->setCurrentIndex(0);
        auto* sequence = gui::ctrl<QLineEdit>(&d, 29169);
        sequence->setText(QStringLiteral("0000a"));
        // Queued from inside the running dialog, because this box appears while it is still open.
        // The sequence 0000a, with its lower-case letter, is refused and the dialog stays for a
        // correction; 00A02 is then accepted.
        script.MessageBox(IDOK, GetResString(IDS_CV_SEQUENCE_INVALID), MB_OK | MB_ICONERROR);
        gui::ctrl<QPushButton>(&d, 1)->click();
        EXPECT_TRUE(d.isVisible());
        sequence->setText(QStringLiteral("00A02"));
        script.MessageBox(IDOK, GetResString(IDS_CVC_ROOT_CA_DONE).left(15), MB_OK | MB_ICONINFORMATION);
        return Accept("ca_root_cv")(d);
    });
    ASSERT_TRUE(cas.Run(1448));
    script.CheckDone();
    // Exactly one call: the refused sequence sent nothing.
    EXPECT_EQ(server->gw->Calls("CreateRootCACert"), 1);

    ASSERT_TRUE(cas.Select(sub));
    // Here the dialog itself is accepted and the refusal comes after it, still before any request
    // goes to the server.
    script.Dialog(QStringLiteral("CDlgReqRootCa"), Accept("ca_sub_request_cv", [](QDialog& d) {
              gui::ctrl<QComboBox>(&d, 10022)->setCurrentIndex(0);
              ChooseData(d, 22970, kSha256);
          }))
        .MessageBox(IDOK, GetResString(IDS_CA_PROFILE_FORMAT_WRONG), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(cas.Run(1449));
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateSubCAReq"), 0);
}

// Every window of the ceremonies as the operator sees it, in both languages.
TEST_F(CaCeremonies, TheWindowsInBothLanguages)
{
    const int32_t ca = MakeCa(3, u"Urząd główny");
    const int32_t cv = MakeCa(4, u"Urząd CV", true);
    ASSERT_GT(cv, ca);
    const std::string cert = scratch("ca.cer");
    // Only gives the two import windows a file to show; it is never sent.
    ASSERT_EQ(testpki::Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                "-keyout", scratch("ca.key"), "-subj", "/CN=Imported CA", "-days", "30", "-out", cert}),
              0);
    const QString file = QString::fromStdString(cert);
    // The language is switched before the windows are built, and each pass builds a new set that
    // is destroyed before the next switch.
    for (uint16_t lang : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(lang);
        const std::string suffix = lang == kLangEnglish ? "_en" : "_pl";
        std::vector<std::pair<std::string, std::unique_ptr<QDialog>>> windows;
        windows.emplace_back("ca_root", std::make_unique<requests::CDlgReqRootCa>(1, true, ca, doc.get(), nullptr));
        windows.emplace_back("ca_sub_request_cv", std::make_unique<requests::CDlgReqRootCa>(2, false, cv, doc.get(), nullptr));
        windows.emplace_back("ca_cross", std::make_unique<requests::CDlgReqCrossCa>(doc.get(), nullptr));
        windows.emplace_back("ca_import_with_key", std::make_unique<requests::CDlgReqImpCaCert>(1, doc.get(), file, nullptr));
        windows.emplace_back("ca_import_for_request", std::make_unique<requests::CDlgReqImpSubCaCert>(1, file, nullptr));
        windows.emplace_back("ca_recert_root", std::make_unique<requests::CDlgReqRecertRootCA>(nullptr));
        windows.emplace_back("ca_recert_sub", std::make_unique<requests::CDlgReqRecertSubCA>(nullptr));
        windows.emplace_back("ca_request_current_key", std::make_unique<requests::CDlgReqSubcaRecert>(nullptr));
        for (auto& [name, dlg] : windows) {
            SCOPED_TRACE(name);
            // Shown without running modally, so the script has nothing to answer. Closing each
            // window as rejected ends it without pressing OK.
            dlg->show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(dlg->isVisible());
            gui_test::SaveShot(dlg->grab(), (name + suffix).c_str());
            dlg->done(QDialog::Rejected);
        }
    }
    // The language is a setting of the whole process, so Polish is put back for the tests that
    // follow.
    gui::SetUiLanguage(kLangPolish);
}

// The identity list: locked rows take no selection and no edit; an
// editable row's value is typed in the text input.
TEST_F(CaCeremonies, TheIdentityListEditsOnlyEditableRows)
{
    const int32_t ca = MakeCa(3, u"Urząd główny");
    ASSERT_GT(ca, 1);
    // Built directly rather than through a command, so the test can act on it while it is open
    // without a nested dialog loop.
    requests::CDlgReqRootCa dlg(1, true, ca, doc.get(), nullptr);
    dlg.show();
    QCoreApplication::processEvents();
    requests::CIdentityList& identity = dlg.Identity();
    auto* list = gui::ctrl<CSortedListCtrl>(&dlg, 21085);
    ASSERT_NE(list, nullptr);
    const int locked = identity.RowOf(0), name = identity.RowOf(2);
    // The selection is made on the model, as a click would, and must be undone or refused for the
    // locked country row.
    list->selectionModel()->select(list->Model()->index(locked, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    int row = locked, column = 3;
    // FindEditRow changes row and column in place. With step 1 it goes from the locked country to
    // the next editable row, the organization; with step 0 it judges only the given row, so the
    // country gives false.
    ASSERT_TRUE(identity.FindEditRow(row, column, 1));
    EXPECT_EQ(row, identity.RowOf(1));
    row = locked;
    EXPECT_FALSE(identity.FindEditRow(row, column, 0));

    // A double click on the locked row opens nothing; on the name, the input.
    emit list->doubleClicked(list->Model()->index(locked, 3));
    // Queued after the double click on the locked row, so an input window opened by that click
    // would have found nothing waiting for it.
    script.Dialog(QStringLiteral("CDlgInputString"), [](QDialog& d) {
        auto* edit = gui::ctrl<QLineEdit>(&d, 22200);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("Tarnel Root"));
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    emit list->doubleClicked(list->Model()->index(name, 3));
    script.CheckDone();
    EXPECT_EQ(list->Model()->GetItemText(name, 3), QStringLiteral("Tarnel Root"));
    // The typed value must reach the element behind the row as well as the visible cell, since the
    // request is made from more than what is displayed. std::get throws if element 2 is not a name
    // element.
    EXPECT_EQ(std::get<vocabulary::CDlgRDN_DATA>(identity.Elements()[2]).defaultValue, QStringLiteral("Tarnel Root"));

    // Cancel after a change asks first.
    script.MessageBox(IDNO, GetResString(IDS_CANCEL_CHANGED_QUESTION), MB_YESNO | MB_ICONQUESTION);
    // Button 2 is Cancel. No keeps the dialog open with its changes; the second time, Yes closes
    // it.
    gui::ctrl<QPushButton>(&dlg, 2)->click();
    EXPECT_TRUE(dlg.isVisible());
    script.MessageBox(IDYES, GetResString(IDS_CANCEL_CHANGED_QUESTION), MB_YESNO | MB_ICONQUESTION);
    gui::ctrl<QPushButton>(&dlg, 2)->click();
    script.CheckDone();
    EXPECT_FALSE(dlg.isVisible());
}

// A CA whose profile format is unknown asks for no file; one whose format
// cannot be fetched says so.
TEST_F(CaCeremonies, TheImportsNeedAKnownProfileFormat)
{
    const int32_t sub = MakeCa(4, u"Urząd podległy");
    ASSERT_GT(sub, 1);
    ShownList cas(*doc, kCaList);
    ASSERT_TRUE(cas.Select(sub));
    // Replaces the server's answer with format 3, which the client does not know. No file box is
    // queued, so the command has to stop before asking for one.
    server->gw->On("GetCaProfileFormat", [](const gateway::Call&) {
        return gateway::Reply{0, {gateway::Value::I32(3)}};
    });
    script.MessageBox(IDOK, GetResString(IDS_CA_PROFILE_FORMAT_WRONG), MB_OK);
    ASSERT_TRUE(cas.Run(1441));
    script.CheckDone();
    // Replaces the answer again, now with error 54 and no values; the client must report a failed
    // query, not a wrong format, and open no dialog.
    server->gw->On("GetCaProfileFormat", [](const gateway::Call&) { return gateway::Reply{54, {}}; });
    script.MessageBox(IDOK, GetResString(IDS_CA_PROFILE_FORMAT_FAILED), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(cas.Run(1449));
    script.CheckDone();
    // Call counts cannot be negative, so a sum of 0 means that neither function was called.
    EXPECT_EQ(server->gw->Calls("CACertImport") + server->gw->Calls("CreateSubCAReq"), 0);
}
