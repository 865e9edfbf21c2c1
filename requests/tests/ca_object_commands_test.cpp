// The ordinary commands of the CA, CA certificate and KA certificate lists,
// each run against the demo server: what the server stored, the files
// written (checked with openssl) and the enabling of the commands.
#include "../../lists/tests/ShownList.h"
#include "AdminSession.h"
#include "ServerDb.h"
#include "SessionFixture.h"

#include "requests/Commands.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "lists/CommandHandlers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"
#include "shell/ListInfo.h"
#include "testpki/testkit.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace sessiontest;

namespace {

constexpr int kCaListKind = 0x1001, kCaCertListKind = 0x1002, kKaCertList = 0x1003;

// Binary mode keeps DER bytes as they are on disk. A file that can't be opened gives an empty
// string, so a caller that compares two results should first make sure one isn't empty.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Upper case matches what SQLite's hex() returns, so the result can be compared directly with a
// column read from the server's database: the bytes 0x30 0x82 give "3082", and 0xab gives "AB".
std::string Hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString();
}

class CaObjectCommands : public ServerTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the profile written next takes its port and
        // credentials from the server.
        ServerTest::SetUp();
        WriteProfile("admin", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        // The message has to be scripted before the session opens, since opening is what brings it
        // up. It is awaited afterwards so that it can't get mixed into the steps a test scripts
        // later.
        ExpectWorkTokenMessage(script);
        doc = Open("admin");
        AwaitWorkTokenMessage(script);
        // Clearing before registering gives each test the same set of handlers, whatever an
        // earlier test registered.
        lists::ClearListCommandHandlers();
        requests::RegisterCommands();
    }
    // Viewer() sets options outside the fixture. Resetting them keeps one test's viewer command
    // from reaching the next test.
    void TearDown() override { SetSessionOptions(nullptr); }

    // Only the first column of the first row is returned. No row and an empty value both give an
    // empty string, so a test that relies on the row must check for that.
    std::string Value(const std::string& sql)
    {
        const auto rows = QueryServerDb(scratch("server.db"), sql);
        return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
    }
    // A missing row gives -1, so an object that doesn't exist fails a status comparison instead of
    // throwing from stoi.
    int Status(const char* kind, int id)
    {
        const std::string s =
            Value(std::string("SELECT status FROM objects WHERE kind = '") + kind + "' AND id = " + std::to_string(id));
        return s.empty() ? -1 : std::stoi(s);
    }
    // Changes the server's database through a second connection while the server is running. The
    // five-second busy timeout waits out a lock held by the server.
    void Exec(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(scratch("server.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The "%f" in the command is replaced by the path of the certificate file. An empty command
    // means that no viewer is configured.
    void Viewer(const QString& command)
    {
        auto o = std::make_shared<CRovOption>();
        o->SetDefCertPreview(false);
        o->SetPathCertPreview(command);
        SetSessionOptions(o);
    }
    // The DER of a certificate file (PEM or DER) as openssl reads it, written
    // in the test's folder (the file may be the viewer's, elsewhere).
    std::string OpensslDer(const std::string& file, const char* inform)
    {
        const std::string out = scratch("openssl.der");
        EXPECT_EQ(testpki::Openssl({"x509", "-inform", inform, "-in", file, "-outform", "DER", "-out", out}), 0)
            << file;
        return ReadText(out);
    }

    bool Shown(const QString& text)
    {
        const auto seen = script.Seen();
        return std::any_of(seen.begin(), seen.end(), [&](const core_test::Shown& s) { return s.text == text; });
    }

    // Members are destroyed in reverse order, so the session closes while the script still exists.
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

}  // namespace

TEST_F(CaObjectCommands, EnablingFollowsTheSelectedObject)
{
    const struct Case {
        int list, id, command;
        bool enabled;
    } cases[] = {
        // CA certificate 1 is valid (35): shown and exported, already active.
        {kCaCertListKind, 1, 1117, true},
        {kCaCertListKind, 1, 1118, true},
        {kCaCertListKind, 1, 1120, false},
        // KA certificate 1 is active (35).
        {kKaCertList, 1, 1181, true},
        {kKaCertList, 1, 1182, true},
        {kKaCertList, 1, 1183, true},
        {kKaCertList, 1, 1184, true},
        {kKaCertList, 1, 1180, false},
        // CA 1 is active (33): disabled, not activated.
        {kCaListKind, 1, 1444, false},
        {kCaListKind, 1, 1445, true},
        {kCaListKind, 1, 1450, true},
    };
    for (const Case& c : cases) {
        // A new list for each case keeps the previous case's selection from affecting the
        // enabling.
        ShownList list(*doc, c.list);
        ASSERT_TRUE(list.Select(c.id)) << c.list;
        EXPECT_EQ(list.Enabled(c.command), c.enabled) << c.command;
    }
}

TEST_F(CaObjectCommands, CaCertificateShownExportedAndActivated)
{
    // This is the reference for the three comparisons below: the viewer's file, the DER export and
    // the PEM export.
    const std::string server = Value("SELECT hex(der) FROM ca_certs WHERE cert_id = 1");
    ASSERT_FALSE(server.empty());
    // Not the active one yet.
    Exec("UPDATE objects SET status = 0 WHERE kind = 'CACert' AND id = 1");
    // The list is built after the status was set to 0, so it sees the certificate as not active
    // and command 1120 can run at the end.
    ShownList list(*doc, kCaCertListKind);
    ASSERT_TRUE(list.Select(1));

    // The viewer gets a file of this user only, holding the certificate.
    Viewer(QStringLiteral("viewer --file=%f"));
    script.Start(true);
    ASSERT_TRUE(list.Run(1117));
    script.CheckDone();
    const auto seen = script.Seen();
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back().args.size(), 1);
    // The template gives one argument, "--file=" followed by the path. Removing the prefix leaves
    // the file to check.
    const QString shown = seen.back().args[0].mid(QStringLiteral("--file=").size());
    EXPECT_EQ(QFileInfo(shown).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(Hex(OpensslDer(shown.toStdString(), "DER")), server);
    // No viewer: said, nothing started.
    Viewer(QString());
    script.MessageBox(IDOK, GetResString(IDS_NO_CERT_VIEWER), MB_OK | MB_ICONERROR);
    ASSERT_TRUE(list.Run(1117));
    script.CheckDone();

    // DER as the server sent it; PEM rewritten.
    const std::string der = scratch("cacert.der"), pem = scratch("cacert.pem");
    // The two runs differ only in the file name, so the extension is what selects DER or PEM.
    for (const std::string& file : {der, pem}) {
        script.SaveFile(Q(file)).MessageBox(IDOK, FormatRes(IDS_CA_CERT_SAVED, 1, Q(file)), MB_OK | MB_ICONINFORMATION);
        ASSERT_TRUE(list.Run(1118));
        script.CheckDone();
    }
    EXPECT_EQ(Hex(ReadText(der)), server);
    // rfind with position 0 can match only at the start, so a result of 0 means that the file
    // begins with the PEM header.
    EXPECT_EQ(ReadText(pem).rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    EXPECT_EQ(Hex(OpensslDer(pem, "PEM")), server);
    EXPECT_TRUE(Shown(GetResString(IDS_CA_CERT_SAVE_TITLE)));

    // Activation says nothing on success.
    ASSERT_TRUE(list.Run(1120));
    script.CheckDone();
    EXPECT_EQ(Status("CACert", 1), 35);
}

TEST_F(CaObjectCommands, KaCertificateImportedExportedActivatedAndDisabled)
{
    // A certificate openssl made, as PEM; and a file that is none.
    const std::string key = scratch("ka.key"), pem = scratch("ka.pem"), bad = scratch("bad.cer");
    ASSERT_EQ(
        testpki::Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                          "-keyout", key, "-subj", "/CN=Nowe archiwum/O=Tarnel/C=PL", "-days", "30", "-out", pem}),
        0);
    std::ofstream(bad) << "not a certificate";
    const std::string madeDer = OpensslDer(pem, "PEM");
    ASSERT_FALSE(madeDer.empty());

    {
        // The block ends this list after the import. Certificate 2 is then selected in a list
        // built when it already exists.
        ShownList list(*doc, kKaCertList);
        const std::string count = Value("SELECT count(*) FROM objects WHERE kind = 'KaCert'");
        script.OpenFile(Q(bad)).MessageBox(IDOK, GetResString(IDS_KA_CERT_UNREADABLE), MB_OK | MB_ICONERROR);
        ASSERT_TRUE(list.Run(1183));
        script.CheckDone();
        EXPECT_EQ(Value("SELECT count(*) FROM objects WHERE kind = 'KaCert'"), count);

        // The message carries the new certificate's number, 2, and its space, 1. The queries after
        // the block check the same two values in the database.
        script.OpenFile(Q(pem)).MessageBox(IDOK, FormatRes(IDS_KA_CERT_CREATED, 2, 1), MB_OK | MB_ICONINFORMATION);
        ASSERT_TRUE(list.Run(1183));
        script.CheckDone();
        EXPECT_TRUE(Shown(GetResString(IDS_KA_CERT_OPEN_TITLE)));
    }
    EXPECT_EQ(Value("SELECT hex(der) FROM ka_certs WHERE cert_id = 2"), Hex(madeDer));
    EXPECT_EQ(Value("SELECT vspace FROM objects WHERE kind = 'KaCert' AND id = 2"), "1");
    EXPECT_EQ(Status("KaCert", 2), 36);

    ShownList list(*doc, kKaCertList);
    ASSERT_TRUE(list.Select(2));
    // The export is the server's certificate, byte for byte.
    const std::string out = scratch("kacert.der");
    script.SaveFile(Q(out)).MessageBox(IDOK, FormatRes(IDS_KA_CERT_SAVED, 2, Q(out)), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1182));
    script.CheckDone();
    EXPECT_EQ(ReadText(out), madeDer);
    Viewer(QStringLiteral("viewer %f"));
    script.Start(true);
    ASSERT_TRUE(list.Run(1181));
    script.CheckDone();
    // In this template the path is the whole argument, so no prefix has to be removed.
    EXPECT_EQ(OpensslDer(script.Seen().back().args.at(0).toStdString(), "DER"), madeDer);

    // One active KA certificate in the space.
    ASSERT_TRUE(list.Run(1180));
    script.CheckDone();
    // Activating certificate 2 also moves certificate 1 from 35 to 36, which keeps a single active
    // one in the space.
    EXPECT_EQ(Status("KaCert", 2), 35);
    EXPECT_EQ(Status("KaCert", 1), 36);
    ASSERT_TRUE(list.Run(1184));
    script.CheckDone();
    EXPECT_EQ(Status("KaCert", 2), 36);
    // Disabled, it is offered for activation again; the server disables
    // only an active one.
    EXPECT_TRUE(list.Enabled(1180));
    EXPECT_FALSE(list.Enabled(1184));
    // The list no longer enables the command, so the server's own refusal can be reached only by
    // calling the remote function directly.
    const BrixHandles h = doc->GetHandles();
    EXPECT_NE(brix_DisableKaCert(h.connection, h.userContext, h.sessionContext, 2), 0);
    EXPECT_EQ(Status("KaCert", 2), 36);
    // Nor does it take bytes that are no certificate.
    int id = 0;
    // One extra byte after a valid certificate. Accepting it would mean that only the start of the
    // data was parsed, and the count below would become 3.
    const std::string trailing = madeDer + "x";
    EXPECT_NE(brix_CreateKaCert(h.connection, h.userContext, h.sessionContext, 1, trailing.data(),
                                static_cast<int>(trailing.size()), &id),
              0);
    script.CheckDone();
    EXPECT_EQ(Value("SELECT count(*) FROM objects WHERE kind = 'KaCert'"), "2");
}

TEST_F(CaObjectCommands, CaActivatedDisabledAndShown)
{
    ShownList list(*doc, kCaListKind);
    ASSERT_TRUE(list.Select(1));
    // CA 1 starts active, so it is disabled first, from 33 to 34, and then activated back to 33.
    script.MessageBox(IDOK, FormatRes(IDS_CA_DISABLED, 1), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1445));
    script.CheckDone();
    EXPECT_EQ(Status("CA", 1), 34);
    script.MessageBox(IDOK, FormatRes(IDS_CA_ACTIVATED, 1), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1444));
    script.CheckDone();
    EXPECT_EQ(Status("CA", 1), 33);

    // The CA's information, as the server gives it.
    EXPECT_FALSE(shell::FetchInfoText(*doc, shell::InfoKind::Ca, 1).isEmpty());
    script.Dialog(QStringLiteral("CListInfo"), [](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(list.Run(1450));
    script.CheckDone();
}
