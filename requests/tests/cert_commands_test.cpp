// The subscriber certificate commands of the operator's certificate list,
// each run against the demo server.
#include "SessionFixture.h"
#include "CertStatus.h"
#include "../../lists/tests/ShownList.h"

#include "requests/Commands.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "lists/CommandHandlers.h"
#include "resources/string_ids.h"
#include "session/Caches.h"
#include "session/SessionOptions.h"
#include "testpki/testkit.h"

#include <filesystem>

using namespace sessiontest;

namespace {

// Runs the certificate commands by their numbers through a ShownList built on list 0x2000.
// Handlers are cleared and registered anew in SetUp, so a test starts from the same command set.
// What a command is expected to show is queued on script before Run, and CheckDone follows to
// confirm that the queue was used up. Check ticks rows for the group commands, while Status reads
// the outcome from the server's own database file instead of from the list on screen.
class CertCommands : public OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        lists::ClearListCommandHandlers();
        requests::RegisterCommands();
    }
    int Status(int certId) { return StoredCertStatus(scratch("server.db"), certId); }
    // Sets the box of every row, clearing those not in ids, so a second call replaces the first
    // call's ticks. An id that has no row in the list is passed over without an error.
    void Check(ShownList& list, std::initializer_list<int> ids)
    {
        for (int row = 0; row < list.view->Model().rowCount(); ++row) {
            const int id = list.view->GetRowId(row);
            list.view->Model().SetChecked(row, std::find(ids.begin(), ids.end(), id) != ids.end());
        }
    }
};

// One number serves as the row id for Select and Check, as the certificate id for Status and as
// the argument in the expected messages.
constexpr int kValid = 1, kRevoked = 2, kSuspended = 3;

} // namespace

TEST_F(CertCommands, EnablingFollowsTheSelectedCertificate)
{
    ShownList list(*doc, 0x2000);
    // Command 1297 is tried on all three certificates and is enabled on the suspended one alone;
    // 1291 stays enabled on the revoked one.
    const struct Case {
        int cert;
        int command;
        bool enabled;
    } cases[] = {
        {kValid, 1291, true},   {kValid, 1302, true},   {kValid, 1469, true},   {kValid, 1476, true},
        {kValid, 1294, true},   {kValid, 1295, true},   {kValid, 1297, false},  {kRevoked, 1297, false}, {kSuspended, 1297, true},
        {kRevoked, 1291, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(list.Select(c.cert));
        EXPECT_EQ(list.Enabled(c.command), c.enabled) << c.cert << " " << c.command;
    }
}

TEST_F(CertCommands, EachCommandOnceOnTheSelectedCertificate)
{
    ShownList list(*doc, 0x2000);
    ASSERT_TRUE(list.Select(kValid));

    // Publication: success says nothing.
    const int published = server->gw->Calls("PublishCert");
    ASSERT_TRUE(list.Run(1291));
    script.CheckDone();
    // Compared with the count taken just before the command, so publications made earlier in the
    // session do not matter.
    EXPECT_EQ(server->gw->Calls("PublishCert"), published + 1);

    script.MessageBox(IDOK, GetResString(IDS_RENEWAL_COUNTER_CLEARED), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1302));
    script.CheckDone();

    // Export: the file holds the certificate as openssl reads it.
    const std::string file = scratch("cert1.pem");
    script.SaveFile(QString::fromStdString(file))
        .MessageBox(IDOK, FormatRes(IDS_CERT_SAVED, kValid, QString::fromStdString(file)));
    ASSERT_TRUE(list.Run(1295));
    script.CheckDone();
    ASSERT_TRUE(std::filesystem::exists(file));
    std::string subject;
    // Exit code 0 means that openssl could parse the file, which its mere existence would not
    // show. The subject is received but not compared.
    EXPECT_EQ(testpki::Openssl({"x509", "-in", file, "-noout", "-subject"}, &subject), 0);

    script.Start(true);
    ASSERT_TRUE(list.Run(1294));
    script.CheckDone();

    for (int command : {1292, 1293, 1301}) {
        script.Dialog(QStringLiteral("CStatHist"), [](QDialog&) { return int(QDialog::Rejected); });
        ASSERT_TRUE(list.Run(command));
        script.CheckDone();
    }
    for (int command : {1469, 1476}) {
        script.Dialog(QStringLiteral("CDlgCode"), [](QDialog&) { return int(QDialog::Rejected); });
        ASSERT_TRUE(list.Run(command));
        script.CheckDone();
    }

    // A revoked certificate has no suspension to cancel; a suspended one is
    // valid again.
    ASSERT_TRUE(list.Select(kRevoked));
    EXPECT_FALSE(list.Enabled(1297));
    ASSERT_TRUE(list.Select(kSuspended));
    script.MessageBox(IDOK, FormatRes(IDS_CANCEL_SUSPENSION_ACCEPTED, kSuspended), MB_OK | MB_ICONINFORMATION);
    ASSERT_TRUE(list.Run(1297));
    script.CheckDone();
    EXPECT_EQ(Status(kSuspended), 53);
}

TEST_F(CertCommands, GroupsCountEachCertificate)
{
    CRovOption options = SessionOptions();
    // The check boxes are switched on before the list is built from these options; the group
    // commands below work on ticked rows.
    options.SetShowListCheckBox(true);
    ShownList list(*doc, 0x2000, &options);

    // A revoked certificate is not published.
    ASSERT_TRUE(list.Select(kValid));
    Check(list, {kValid, kRevoked});
    script.MessageBox(IDOK, FormatRes(IDS_GROUP_PUBLICATION_DONE, 2, 1, 1), MB_OK);
    ASSERT_TRUE(list.Run(1291));
    script.CheckDone();

    // A certificate whose hash cannot be had counts as failed and the
    // others still go on to the summary.
    doc->Caches().certHash.Clear();
    int suspended = kSuspended;
    // Fetched while the server still answers, so this hash is back in the emptied cache before
    // GetCertHash is made to fail. The valid certificate's hash is not, which gives the summary 2
    // ticked, 1 done, 1 failed.
    ASSERT_FALSE(doc->Caches().certHash.Get(*doc, suspended, false).isEmpty());
    server->gw->On("GetCertHash", [](const gateway::Call&) { return gateway::Reply{gateway::kNoPermission, {}}; });
    Check(list, {kValid, kSuspended});
    script.MessageBox(IDOK, FormatRes(IDS_GROUP_CANCEL_SUSPENSION_DONE, 2, 1, 1), MB_OK);
    ASSERT_TRUE(list.Run(1297));
    script.CheckDone();
    EXPECT_EQ(Status(kSuspended), 53);
}
