// The commands of the operator's document and CRL lists against the demo
// server: when they are enabled, what the show commands open, and that an
// export holds exactly what the server stores.
#include "SessionFixture.h"
#include "tarnel_paths.h"
#include "../../lists/tests/ShownList.h"

#include "issuance/Commands.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "lists/CommandHandlers.h"
#include "remote/BrixFunctions.h"
#include "requests/CaRequests.h"
#include "resources/string_ids.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>

using namespace sessiontest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The tests build a ShownList over the open session, select a row by its id, then check which
// command ids are enabled or run them. SetUp registers the issuance handlers in a table shared
// through the lists module, and TearDown empties it again. What a command will raise (window, save
// prompt, message box, started program) is queued on the script before Run, and CheckDone follows
// it. Exported bytes are compared with a source that bypasses the command: the demo data file for
// documents, a direct brix_CrlExport call for CRLs.
constexpr int kDocumentList = 0x2006;
constexpr int kCrlList = 0x2002;
constexpr int kSensitiveDoc = 1, kRtfDoc = 2, kListedCrl = 1;

// An unopenable file and an empty one both give an empty array, so callers comparing two reads
// also check that one of them holds something.
QByteArray ReadDocument(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DocumentCommands : public OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        // Registration starts from an empty table, so handlers left by another test in the same
        // process cannot answer here.
        lists::ClearListCommandHandlers();
        issuance::RegisterCommands();
    }
    void TearDown() override { lists::ClearListCommandHandlers(); }

    QString File(const char* name) { return QString::fromStdString(scratch(name)); }

    // The CRL as the server hands it out.
    QByteArray ServerCrl(int id)
    {
        const QString path = File("server.crl");
        const BrixHandles h = doc->GetHandles();
        // ASSERT_EQ needs a void function, so a failed export is recorded but does not stop the
        // test; the caller checks the returned bytes.
        EXPECT_EQ(brix_CrlExport(h.connection, h.userContext, h.sessionContext, id, QFile::encodeName(path).constData()),
                  0);
        return ReadDocument(path);
    }
};

TEST_F(DocumentCommands, ADocumentWithSensitiveDataIsNeitherShownNorExported)
{
    ShownList list(*doc, kDocumentList);
    ASSERT_TRUE(list.Select(kSensitiveDoc));
    EXPECT_FALSE(list.Enabled(1280));
    EXPECT_FALSE(list.Enabled(1281));
    // The same list object is reused, so the enabled state has to follow the selection and not the
    // first answer.
    ASSERT_TRUE(list.Select(kRtfDoc));
    EXPECT_TRUE(list.Enabled(1280));
    EXPECT_TRUE(list.Enabled(1281));
}

TEST_F(DocumentCommands, TheDocumentIsShownInItsWindowAndExportedAsStored)
{
    ShownList list(*doc, kDocumentList);
    ASSERT_TRUE(list.Select(kRtfDoc));
    QString shown;
    script.Dialog({}, [&](QDialog& d) {
        // className() includes the namespace, which is why the check below compares the end of the
        // name.
        shown = d.metaObject()->className();
        return QDialog::Accepted;
    });
    EXPECT_TRUE(list.Run(1280));
    script.CheckDone();
    EXPECT_TRUE(shown.endsWith(u"CDocRtf"_s)) << shown.toStdString();

    const QString path = File("doc_2.rtf");
    script.SaveFile(path);
    script.MessageBox(IDOK, FormatRes(IDS_DOC_SAVED, kRtfDoc, path), MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(list.Run(1281));
    script.CheckDone();
    const QString stored = QFileInfo(QString::fromUtf8(TARNEL_DEMO_DATA_FILE)).absolutePath() + u"/documents/doc-2.rtf"_s;
    EXPECT_EQ(ReadDocument(path), ReadDocument(stored));
    EXPECT_FALSE(ReadDocument(path).isEmpty());

    // Cancelled: nothing is written, nothing said.
    script.SaveFile(std::nullopt);
    // Run returns true after a cancelled prompt too, so its result does not tell whether a file
    // was written.
    EXPECT_TRUE(list.Run(1281));
    script.CheckDone();
}

TEST_F(DocumentCommands, TheCrlIsShownAndExportedAsTheServerHasItOrAsPem)
{
    ShownList list(*doc, kCrlList);
    ASSERT_TRUE(list.Select(kListedCrl));
    for (int command : {1310, 1311, 1312})
        EXPECT_TRUE(list.Enabled(command)) << command;
    const QByteArray der = ServerCrl(kListedCrl);
    ASSERT_FALSE(der.isEmpty());

    script.Start(true);
    EXPECT_TRUE(list.Run(1311));
    script.CheckDone();
    const auto seen = script.Seen();
    ASSERT_FALSE(seen.empty());
    // The started program gets one argument, the path of a file with the CRL in DER; the file must
    // still exist after the command has returned.
    ASSERT_EQ(seen.back().args.size(), 1);
    EXPECT_EQ(ReadDocument(seen.back().args[0]), der);

    // The binary entry keeps the server's bytes.
    const QString binary = File("crl_1.der");
    script.SaveFile(binary);
    script.MessageBox(IDOK, FormatRes(IDS_CRL_SAVED, kListedCrl, binary), MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(list.Run(1312));
    script.CheckDone();
    EXPECT_EQ(ReadDocument(binary), der);

    // The PEM entry holds the same CRL in PEM.
    const QString pem = File("crl_1.pem");
    // Command 1312 runs as before and just the chosen path differs, ending in .pem instead of
    // .der.
    script.SaveFile(pem);
    script.MessageBox(IDOK, FormatRes(IDS_CRL_SAVED, kListedCrl, pem), MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(list.Run(1312));
    script.CheckDone();
    EXPECT_TRUE(ReadDocument(pem).startsWith("-----BEGIN X509 CRL-----"));
    std::string out;
    // The first line alone would not prove the content, so openssl turns the PEM back into DER for
    // a byte comparison.
    ASSERT_EQ(testpki::Openssl({"crl", "-in", pem.toStdString(), "-outform", "DER", "-out", scratch("back.der")}, &out),
              0)
        << out;
    EXPECT_EQ(ReadDocument(File("back.der")), der);
}

TEST_F(DocumentCommands, ACrlIsPublishedSilentlyAndASupersededOneIsRefused)
{
    // A new CRL: the current one, which may be published.
    requests::Exchange ex;
    bool seen = false;
    QString error;
    int32_t crlId = 0;
    ASSERT_EQ(ReqCrl_Send(*doc, 1, 0, ex), 0);
    // The reply is read from the exchange that ReqCrl_Send filled, so the order is fixed; crlId
    // receives the new CRL's id.
    ASSERT_EQ(ReqCrl_Reply(ex, crlId, seen, error), 0) << error.toStdString();

    // Built after the new CRL exists, so that its id can be selected.
    ShownList list(*doc, kCrlList);
    ASSERT_TRUE(list.Select(crlId));
    EXPECT_TRUE(list.Run(1310));
    script.CheckDone();

    ASSERT_TRUE(list.Select(kListedCrl));
    // The new CRL has superseded this one. The refusal takes two boxes in this order, the general
    // failure and then its reason.
    script.MessageBox(IDOK, GetResString(IDS_CRL_PUBLISH_FAILED), MB_OK | MB_ICONERROR);
    script.MessageBox(IDOK, GetResString(IDS_CRL_PUBLISH_REFUSED), MB_OK | MB_ICONERROR);
    EXPECT_TRUE(list.Run(1310));
    script.CheckDone();
}

} // namespace
