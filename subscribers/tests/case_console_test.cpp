// The case console against the demo server: a case taken and rejected with
// a reason, another accepted with a decision that openssl verifies over the
// case's own content, a case given back however the console closes, and
// signing refused when the content does not ask for what was shown.
#include "CaseTestKit.h"

#include "subscribers/CaseDecision.h"
#include "subscribers/DlgWniosek.h"

#include "core/ResString.h"
#include "gui/Controls.h"
#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/oid.h"
#include "kyp/p7.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>

using namespace casetest;

namespace {

// The tests find the console's buttons by control id rather than by caption, so a change of
// wording does not break these lookups.
constexpr int kFetch = 19908, kDefer = 19909, kReject = 19911, kAccept = 19912, kClose = 19922;

// The operator who handles the CA/RA requests.
class CaseConsole : public CaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the profile below needs the server's port and
        // credentials.
        CaseTest::SetUp();
        sessiontest::WriteProfile("cases", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caseoper"));
        // Open looks the profile up by name, so it has to be written before this call.
        doc = Open("cases");
    }
    std::unique_ptr<CDlgWniosek> Console()
    {
        // The console gets a bare pointer from doc and must be gone before doc is. A local
        // unique_ptr in a test ensures that, since the fixture's members outlive the test body.
        auto console = std::make_unique<CDlgWniosek>(doc.get(), nullptr);
        console->show();
        // Lets Qt handle the events that show() queued before a test starts to click.
        QCoreApplication::processEvents();
        return console;
    }
    // The reason dialog of a decision or deferral, answered with the text.
    void Reason(const QString& text)
    {
        // This only queues the answer, and the lambda runs once the dialog appears. So Reason has
        // to be called before the click that opens the dialog, and the text is captured by value
        // because the caller's string may be gone by then.
        script.Dialog("CDlgPutCase", [text](QDialog& d) {
            gui::ctrl<QPlainTextEdit>(&d, 10020)->setPlainText(text);
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
            return d.result();
        });
    }
    static QString Value(QWidget* console, int id) { return gui::ctrl<QLabel>(console, id)->text(); }
};

// The data that a case content (PKCS#7 data) carries.
std::string DataOf(const std::vector<uint8_t>& content)
{
    p7cinfo_t* ci = nullptr;
    // Content that does not parse gives an empty string, so a caller has to rule that out before
    // comparing.
    if (p7cinfo_new_mem(&ci, KYP_FORMAT_DER, content.data(), static_cast<uint32_t>(content.size())) != 0)
        return {};
    // Pointer and length are both passed, so zero bytes inside the data survive, and the copy is
    // made before ci is freed.
    std::string data(reinterpret_cast<const char*>(p7cinfo_get_data_str(ci)), p7cinfo_get_data_length(ci));
    p7cinfo_free(&ci);
    return data;
}

} // namespace

TEST_F(CaseConsole, RejectsOneCaseWithAReasonAndAcceptsAnotherWithAVerifiableSignature)
{
    auto console = Console();
    EXPECT_FALSE(gui::ctrl<QPushButton>(console.get(), kAccept)->isEnabled());
    // Operators choose among their own case types.
    QComboBox* types = gui::ctrl<QComboBox>(console.get(), 22793);
    EXPECT_EQ(types->count(), 4);
    EXPECT_EQ(types->currentIndex(), -1);
    // findData gives -1 for a value that is not in the list. Type 199, a CA certificate's
    // revocation, is offered to the security officer in a later test.
    EXPECT_EQ(types->findData(199), -1);

    // With no type chosen the fetch takes the first case waiting for this operator: 1 now, and 5
    // once 1 is decided.
    Click(console.get(), kFetch);
    ASSERT_EQ(console->HeldCase(), 1);
    EXPECT_EQ(Value(console.get(), 19905), "Wniosek o wygenerowanie certyfikatu");
    EXPECT_EQ(Value(console.get(), 19919), "1");
    EXPECT_EQ(Value(console.get(), 22401), "1 / 2");
    EXPECT_EQ(gui::ctrl<QLabel>(console.get(), 22313)->text(), "Certyfikaty osobiste");
    // A held case blocks a further fetch, so the console has one case at a time. The button comes
    // back after the decision.
    EXPECT_FALSE(gui::ctrl<QPushButton>(console.get(), kFetch)->isEnabled());
    gui_test::SaveShot(console->grab(), "case_console_certificate");

    Reason(QString::fromUtf8("Brak dokumentów"));
    Click(console.get(), kReject);
    script.CheckDone();
    // -1 stands for no case held.
    EXPECT_EQ(console->HeldCase(), -1);
    // The status tells the outcomes apart: 83 after a rejection, 82 after an acceptance, 81 when a
    // case goes back to the queue.
    EXPECT_EQ(Store().Status("Case", 1), 83);
    auto decision = Store().Load("CaseDecision", 1);
    EXPECT_EQ(decision["decision"], "0");
    EXPECT_EQ(decision["comment"], "Brak dokumentów");
    // The account is that of the session that decided, the same "12" that the queue names as
    // holder while the case is held.
    EXPECT_EQ(decision["account"], "12");
    EXPECT_TRUE(gui::ctrl<QPushButton>(console.get(), kFetch)->isEnabled());

    // The next case is a revocation: three tabs, the first one chosen.
    Click(console.get(), kFetch);
    ASSERT_EQ(console->HeldCase(), 5);
    QTabBar* tabs = gui::ctrl<QTabBar>(console.get(), 19903);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    gui_test::SaveShot(console->grab(), "case_console_revocation");
    // Taken while case 5 is still held, because after the acceptance the console has no case to
    // ask.
    const std::string expected = DataOf(console->Content());
    // Guards the comparison at the end: a failed parse would also give an empty string.
    ASSERT_FALSE(expected.empty());

    Reason({}); // an acceptance may go without a reason
    Click(console.get(), kAccept);
    script.CheckDone();
    EXPECT_EQ(console->HeldCase(), -1);
    EXPECT_EQ(Store().Status("Case", 5), 82);
    decision = Store().Load("CaseDecision", 5);
    EXPECT_EQ(decision["decision"], "1");
    const std::string p7 = scratch("decision.p7"), out = scratch("decision.out");
    // The store keeps the signature as hex text, while openssl is told to read DER, so it is
    // turned back into bytes first.
    const std::string signature = Unhex(decision["signature"]);
    testpki::WriteBytes(p7, testpki::Bytes(signature.begin(), signature.end()));
    std::string printed;
    // No separate content is passed, so the signed message must carry its own, which openssl
    // writes to the out file. The CA file makes it check the signer's chain as well, and "-purpose
    // any" keeps it from insisting on an e-mail signing certificate. Its output is kept to explain
    // a failure.
    ASSERT_EQ(testpki::Openssl({"cms", "-verify", "-inform", "DER", "-in", p7, "-CAfile", sessiontest::Pki().ca_cert,
                                "-purpose", "any", "-out", out},
                               &printed),
              0)
        << printed;
    const testpki::Bytes signedContent = testpki::ReadBytes(out);
    // What was signed is the data inside the PKCS#7 content, not the DER wrapping around it, hence
    // the comparison with DataOf's result.
    EXPECT_EQ(std::string(signedContent.begin(), signedContent.end()), expected);

    // Closing holds nothing back.
    Click(console.get(), kClose);
    EXPECT_FALSE(console->isVisible());
    // Case 6 was never fetched here, so closing an idle console must not have made a queue record
    // for it.
    EXPECT_TRUE(Store().Load("CaseQueue", 6).empty());
}

TEST_F(CaseConsole, EveryWayOfClosingGivesTheHeldCaseBack)
{
    // Each way is run on a new console that holds a case. The last one does nothing itself and
    // leaves the work to the destructor, which the reset in the loop calls.
    struct Way {
        const char* name;
        std::function<void(CDlgWniosek&)> close;
    } ways[] = {
        {"Esc", [](CDlgWniosek& c) { QTest::keyClick(&c, Qt::Key_Escape); }},
        {"close box", [](CDlgWniosek& c) { c.close(); }},
        {"Zamknij okno obsługi", [](CDlgWniosek& c) { Click(&c, kClose); }},
        {"destroyed while open", [](CDlgWniosek&) {}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto console = Console();
        Click(console.get(), kFetch);
        // Kept in a variable because the console is gone by the time the store is asked about this
        // case.
        const int held = console->HeldCase();
        ASSERT_GT(held, 0);
        EXPECT_EQ(Store().Load("CaseQueue", held)["holder"], "12");
        way.close(*console);
        console.reset();
        auto queue = Store().Load("CaseQueue", held);
        // The holder field has to be removed, not just emptied, for the case to count as free
        // here.
        EXPECT_EQ(queue.count("holder"), 0u);
        EXPECT_EQ(queue["reason"], "Automatyczne odłożenie przy zakończeniu");
        EXPECT_EQ(Store().Status("Case", held), 81);
    }
    // Back in the queue: the next console takes the same case again.
    auto console = Console();
    Click(console.get(), kFetch);
    EXPECT_EQ(console->HeldCase(), 1);
}

TEST_F(CaseConsole, DeferralNeedsAReasonAndAFilterChoosesTheType)
{
    auto console = Console();
    QComboBox* types = gui::ctrl<QComboBox>(console.get(), 22793);
    // The type is stored as the item's data, so its index is looked up first. With type 4 chosen
    // the fetch passes over cases 1 and 5 and takes 6.
    types->setCurrentIndex(types->findData(4));
    Click(console.get(), kFetch);
    ASSERT_EQ(console->HeldCase(), 6);
    EXPECT_EQ(Value(console.get(), 19905), "Wniosek o uchylenie zawieszenia certyfikatu");

    // An empty reason is refused and the dialog stays open; then given.
    script.Dialog("CDlgPutCase", [](QDialog& d) {
        // This first click goes out with no text and raises the message box scripted below. Only
        // the second click, with the text filled in, ends the dialog.
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        gui::ctrl<QPlainTextEdit>(&d, 10020)->setPlainText("Do wyjaśnienia");
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
        return d.result();
    });
    // Queued after the dialog because it comes up while the dialog is already open, and both
    // before the click on defer, which sets off the whole exchange.
    script.MessageBox(IDOK, "Brak akceptacji wniosku.", MB_OK | MB_ICONERROR);
    Click(console.get(), kDefer);
    script.CheckDone();
    EXPECT_EQ(console->HeldCase(), -1);
    auto queue = Store().Load("CaseQueue", 6);
    // The operator's words end up in the queue record, where a case given back by closing has a
    // fixed text instead.
    EXPECT_EQ(queue["reason"], "Do wyjaśnienia");
    EXPECT_EQ(queue.count("holder"), 0u);
    EXPECT_EQ(Store().Status("Case", 6), 81);
}

TEST_F(CaseConsole, NoCaseWaitingIsToldAndChangesNothing)
{
    auto console = Console();
    QComboBox* types = gui::ctrl<QComboBox>(console.get(), 22793);
    types->setCurrentIndex(types->findData(3));
    // Uses up the waiting case of type 3 by fetching and rejecting it, so that the next fetch with
    // the same filter finds nothing.
    Click(console.get(), kFetch);
    Reason("x");
    Click(console.get(), kReject);
    script.MessageBox(IDOK, "Brak zleceń do akceptacji dla operatora.", MB_OK | MB_ICONINFORMATION);
    Click(console.get(), kFetch);
    script.CheckDone();
    EXPECT_EQ(console->HeldCase(), -1);
    // Finding nothing leaves the button enabled, so the operator can try again later.
    EXPECT_TRUE(gui::ctrl<QPushButton>(console.get(), kFetch)->isEnabled());
}

// The operator signs only content that asks for what the console showed.
TEST(CaseContent, MatchesOnlyWhatItAsksFor)
{
    // Builds the content a case would carry: a request with one field set, serialized, then
    // wrapped as PKCS#7 data in DER. The setter is a parameter because a certificate request names
    // a policy and a revocation names a certificate.
    const auto content = [](int requestType, int (*set)(dask_req_t*, int32_t), int value) {
        dask_req_t* req = nullptr;
        dask_req_new(&req, requestType);
        set(req, value);
        buffer_t* buf = buffer_new();
        dask_req_write_buf(req, buf);
        p7cinfo_t* ci = nullptr;
        p7cinfo_new(&ci, KYP_OID_DATA);
        p7cinfo_set_data(ci, buffer_data(buf), static_cast<uint32_t>(buffer_size(buf)));
        buffer_t* out = buffer_new();
        p7cinfo_write_buf(ci, KYP_FORMAT_DER, out);
        // Copied into a vector before the buffers are freed, so the result depends on none of
        // them.
        std::vector<uint8_t> bytes(buffer_data(out), buffer_data(out) + buffer_size(out));
        buffer_free(&out);
        p7cinfo_free(&ci);
        buffer_free(&buf);
        dask_req_free(&req);
        return bytes;
    };
    // A match needs both the right kind of request and the right id. Policy 2 matches type 5 when
    // 2 is shown but not when 1 is. Revoking certificate 7 fits type 3 but not type 4, which wants
    // the revocation cancelled. An ordinary revocation of certificate 1 does not pass for type 199
    // either, though the id agrees.
    struct Case {
        std::vector<uint8_t> content;
        // For the last row the content holds no request and shown is 0, so an id left at zero
        // after a failed parse must not pass for a match.
        int caseType, shown;
        bool matches;
    } cases[] = {
        {content(DASK_REQ_CREATE_CERT, dask_req_set_policy_id, 2), 5, 2, true},
        {content(DASK_REQ_CREATE_CERT, dask_req_set_policy_id, 2), 5, 1, false},
        {content(DASK_REQ_REVOKE_CERT, dask_req_set_cert_id, 7), 3, 7, true},
        {content(DASK_REQ_REVOKE_CERT, dask_req_set_cert_id, 7), 4, 7, false},
        {content(DASK_REQ_CANCEL_REVOCATION_CERT, dask_req_set_cert_id, 7), 4, 7, true},
        {content(DASK_REQ_REVOKE_CA_CERT, dask_req_set_cert_id, 1), 199, 1, true},
        {content(DASK_REQ_REVOKE_CERT, dask_req_set_cert_id, 1), 199, 1, false},
        {{0x30, 0x00}, 3, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaseContentMatches(c.content, c.caseType, c.shown), c.matches) << c.caseType << " " << c.shown;
}

TEST_F(CaseConsole, LooksRightInPolishAndEnglish)
{
    Shots("case_console", [&] {
        // A new console is built on each call and returned with a case on it. Repeated calls work
        // because a destroyed console gives its case back.
        auto console = std::make_unique<CDlgWniosek>(doc.get(), nullptr);
        console->show();
        QCoreApplication::processEvents();
        console->OnFetch();
        return console;
    });
    Shots("case_reason", [&] { return std::make_unique<CDlgPutCase>(CDlgPutCase::Reject, nullptr); });
}

// An operator without the handling privilege gets no case.
TEST_F(CaseConsole, AnOperatorWithoutTheHandlingPrivilegeGetsNoCase)
{
    sessiontest::WriteProfile("plain", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    auto plain = Open("plain");
    // Declared after plain and therefore destroyed before it, as the console uses that session.
    CDlgWniosek console(plain.get(), nullptr);
    console.show();
    QCoreApplication::processEvents();
    script.MessageBox(IDOK, "Wykonanie zdalnej funkcji", MB_OK | MB_ICONERROR);
    Click(&console, kFetch);
    script.CheckDone();
    EXPECT_EQ(console.HeldCase(), -1);
}

// The security officer decides the cases of CA certificates only.
TEST_F(CaseConsole, TheSecurityOfficerTakesTheCaseOfACaCertificate)
{
    sessiontest::WriteProfile("secoff", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("secoff"));
    // The officer's session reports that no HSM makes cards here.
    script.MessageBox(IDOK, "Brak HSMa do personalizacji kart");
    auto officer = Open("secoff");
    // Waits until the box has been answered, so that it cannot turn up among the console's own
    // dialogs below.
    ASSERT_TRUE(server->WaitFor([&] { return script.Seen().size() == 1; }));
    CDlgWniosek console(officer.get(), nullptr);
    console.show();
    QCoreApplication::processEvents();
    QComboBox* types = gui::ctrl<QComboBox>(&console, 22793);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemData(1).toInt(), 199);

    Click(&console, kFetch);
    // No filter is set, yet the first case is 7 and not 1: what a fetch returns depends on the
    // account.
    ASSERT_EQ(console.HeldCase(), 7);
    EXPECT_EQ(Value(&console, 19905), "Wniosek o unieważnienie/zawieszenie certyfikatu urzędu CA");
    // The CA certificate is fetched for the viewer.
    script.Start(true);
    Click(&console, 20001);
    script.CheckDone();

    Reason(QStringLiteral("Kompromitacja klucza"));
    Click(&console, kAccept);
    script.CheckDone();
    EXPECT_EQ(Store().Status("Case", 7), 82);
    // Account 7 here against 12 for the other operator shows that the decision is booked on the
    // session's own account.
    EXPECT_EQ(Store().Load("CaseDecision", 7)["account"], "7");
}

// A decision that does not go through puts the case back and leaves nothing
// on screen to decide again.
TEST_F(CaseConsole, AFailedAcceptancePutsTheCaseBackAndClearsTheConsole)
{
    // The first member of a reply is the result code. Anything but 0 makes the call fail, so the
    // acceptance breaks off after the reason was given.
    server->gw->On("SignCase", [](const gateway::Call&) { return gateway::Reply{41, {}}; });
    auto console = Console();
    Click(console.get(), kFetch);
    ASSERT_EQ(console->HeldCase(), 1);
    Reason({});
    script.MessageBox(IDOK, "Wniosek nie został wysłany.", MB_OK | MB_ICONERROR);
    Click(console.get(), kAccept);
    script.CheckDone();
    EXPECT_EQ(console->HeldCase(), -1);
    auto queue = Store().Load("CaseQueue", 1);
    EXPECT_EQ(queue.count("holder"), 0u);
    // The text differs from the one used when a console closes, so the queue tells the two causes
    // apart.
    EXPECT_EQ(queue["reason"], "Automatyczne odłożenie po błędzie akceptacji");
    EXPECT_EQ(Store().Status("Case", 1), 81);
    // With no case left there is nothing to decide; 19914 is the button that accepts and fetches
    // the next case.
    for (int id : {kDefer, kReject, kAccept, 19914})
        EXPECT_FALSE(gui::ctrl<QPushButton>(console.get(), id)->isEnabled()) << id;
    EXPECT_TRUE(Value(console.get(), 19919).isEmpty());
}

// Content that asks for another policy than the one shown is not signed.
TEST_F(CaseConsole, ContentThatAsksForSomethingElseIsNotSigned)
{
    // Changes what the console shows for case 1, a policy with id 3 in place of the usual one,
    // while the case's content still asks for its own policy. The two then disagree.
    server->gw->On("GetSubscriberCertCase", [](const gateway::Call&) {
        return gateway::Reply{0,
                              {gateway::Value::I32(0), gateway::Value::WString(""), gateway::Value::I32(3),
                               gateway::Value::WString("Certyfikaty testowe"), gateway::Value::I64(0),
                               gateway::Value::I64(0), gateway::Value::I64(0), gateway::Value::I64(0),
                               gateway::Value::U8(0), gateway::Value::WString("Atrybut"), gateway::Value::I32(0)}};
    });
    auto console = Console();
    Click(console.get(), kFetch);
    ASSERT_EQ(console->HeldCase(), 1);
    Reason({});
    // Two boxes in this order: the signing is refused first, then the acceptance reports that
    // nothing was sent.
    script.MessageBox(IDOK, "Decyzja nie została podpisana.", MB_OK | MB_ICONERROR);
    script.MessageBox(IDOK, "Wniosek nie został wysłany.", MB_OK | MB_ICONERROR);
    Click(console.get(), kAccept);
    script.CheckDone();
    const auto events = server->Events();
    // The refusal has to happen in the console, before the server is asked, unlike the test above
    // where SignCase itself fails.
    EXPECT_EQ(std::count(events.begin(), events.end(), "SignCase"), 0);
    EXPECT_EQ(Store().Status("Case", 1), 81);
    EXPECT_TRUE(Store().Load("CaseDecision", 1).empty());
    EXPECT_EQ(Store().Load("CaseQueue", 1).count("holder"), 0u);
}

TEST_F(CaseConsole, AcceptAndNextFetchesTheNextCase)
{
    auto console = Console();
    Click(console.get(), kFetch);
    ASSERT_EQ(console->HeldCase(), 1);
    Reason({});
    // One click does both steps, with a single reason dialog, and ends on case 5, the one a
    // separate fetch would have taken.
    Click(console.get(), 19914);
    script.CheckDone();
    EXPECT_EQ(Store().Status("Case", 1), 82);
    EXPECT_EQ(console->HeldCase(), 5);
}
