// The request-content builder and the X.509 profile store reading from the
// demo server through a logged-in session.
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/ProfileXml.h"
#include "vocabulary/Tables.h"
#include "vocabulary/X509Prof.h"

#include "gateway_support.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/StatusText.h"
#include "core_test/Script.h"
#include "gateway/gateway.h"
#include "gateway_demo/TestServer.h"
#include "remote/BrixStats.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"
#include "testpki/testkit.h"
#include "testpki/testpki.h"

#include <gtest/gtest.h>

using namespace vocabulary;
using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the status texts in the order they were set, so a test can compare the whole sequence or
// show that nothing was announced.
struct StatusLines : IStatusTextSink {
    void SetStatusText(const QString& text) override { lines << text; }
    QStringList lines;
};

// The demo server and a session of its operator, as the builder's document.
class DemoSession : public ::testing::Test, public IBrixDocument {
protected:
    // The tables are global, so one load serves all tests of the suite.
    static void SetUpTestSuite() { LoadTypeTables(); }

    void SetUp() override
    {
        SetBrixSilent(false);
        // The profile stores are shared by the whole process. They are emptied before and after
        // each test, so a policy cached by one test cannot answer for the server in the next.
        ClearProfileStores();
        // The server comes first because the client needs its port. gw only borrows the gateway
        // inside the server and must not be used once the server is reset.
        server = std::make_unique<gateway_demo::TestServer>(scratch("demo.db"));
        gw = server->gw.get();
        client = std::make_unique<brixtest::Client>(gw->Port());
        ASSERT_EQ(client->Up(), BRIXAPI_OK);
    }

    void TearDown() override
    {
        // The client goes before the server, so its connection is closed while the other end still
        // exists.
        client.reset();
        server.reset();
        ClearProfileStores();
    }

    // These overrides make the fixture itself the document: they hand out the connection and the
    // contexts of the client, so they may be called only between SetUp and TearDown.
    brixapi_t* GetConnection() override { return client->api.get(); }
    uint32_t GetUserContext() override { return client->user; }
    uint32_t GetSessionContext() override { return client->sess; }
    bool HasPrivilege(int) override { return false; }

    // A builder of the policy on this session.
    std::unique_ptr<IdReqInterface> Builder(int32_t policy)
    {
        auto req = std::make_unique<IdReqInterface>();
        // The builder gets a plain pointer to the fixture, so it must not outlive the test body.
        req->m_pDoc = this;
        req->m_iPolicyId = policy;
        return req;
    }

    testpki::Scratch scratch;
    std::unique_ptr<gateway_demo::TestServer> server;
    gateway::Gateway* gw = nullptr;
    std::unique_ptr<brixtest::Client> client;  // the test PKI's operator
    // The sink is declared ahead of the seam that refers to it, so the seam is gone before the
    // sink is destroyed.
    StatusLines status;
    ScopedSeam<IStatusTextSink> statusSeam{status};
    core_test::Script boxes;  // strict: no box unless a test expects it
};

TEST_F(DemoSession, APolicyLoadsItsItemsMapPeriodsAndArchiving)
{
    auto req = Builder(1);
    ASSERT_TRUE(req->LoadPolicyXml()) << req->GetLastError().toStdString();
    EXPECT_EQ(req->m_iProfileKind, ProfileX509);
    EXPECT_EQ(req->m_iKeyAlgorithm, 1);
    EXPECT_EQ(req->m_iKeyLength, 2048);
    // The subject's five elements, the e-mail name and five extensions; the
    // name and the e-mail come from the subscriber.
    ASSERT_EQ(req->m_items.size(), 11u);
    EXPECT_EQ(req->m_items[4].Kind(), ItemRdn);
    EXPECT_EQ(req->m_items[5].Kind(), ItemGeneralName);
    // The map describes only the first six of the eleven items. Entries 3 and 5 are active and are
    // the same two that carry a template below, so an index has to be checked against the size of
    // these vectors before use.
    EXPECT_EQ(req->m_activity, (std::vector<uint8_t>{0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(req->m_modify, (std::vector<uint8_t>{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(req->m_templates, (std::vector<QString>{{}, {}, {}, u"$(ClientDisplayName)"_s, {}, u"$(Email)"_s}));
    EXPECT_EQ(status.lines,
              (QStringList{FormatRes(IDS_POLICY_PROFILE_PARSING, 1), FormatRes(IDS_POLICY_PROFILE_SEARCHING)}));
    // A successful load leaves the parsed document in the global store under the policy number.
    EXPECT_NE(g_RovXmlCertPolicy.GetDocument(1), nullptr);

    // Periods and archiving are loaded by separate calls after the profile, each with its own
    // result.
    EXPECT_TRUE(req->LoadPolicyPeriods());
    EXPECT_EQ(req->m_iCertPeriod, 63072000);
    EXPECT_EQ(req->m_iKeyPeriod, 63072000);
    EXPECT_TRUE(req->LoadPublishAndArchive());
    EXPECT_TRUE(req->m_bArchive);
}

TEST_F(DemoSession, MapVersionsAndAPolicyWithoutAMap)
{
    // activity and modify may be shorter than the item list or empty. Policy 3 has eleven items
    // and no map entry, and still loads.
    const struct Case {
        int32_t policy;
        size_t items;
        std::vector<uint8_t> activity, modify;
        int32_t certPeriod, keyPeriod;
    } cases[] = {
        {2, 5, {0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}, 31536000, 31536000},  // version 1: every item may be changed
        {3, 11, {}, {}, 1296000, 1296000},  // no map; the certificate period is cut to the key period
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        auto req = Builder(c.policy);
        ASSERT_TRUE(req->LoadPolicyXml()) << req->GetLastError().toStdString();
        EXPECT_EQ(req->m_items.size(), c.items);
        EXPECT_EQ(req->m_activity, c.activity);
        EXPECT_EQ(req->m_modify, c.modify);
        // One template belongs to each map entry, even where its text is empty.
        EXPECT_EQ(req->m_templates.size(), c.activity.size());
        EXPECT_TRUE(req->LoadPolicyPeriods());
        EXPECT_EQ(req->m_iCertPeriod, c.certPeriod);
        EXPECT_EQ(req->m_iKeyPeriod, c.keyPeriod);
        // Set to true first, so that false afterwards must have come from the load and not from a
        // default.
        req->m_bArchive = true;
        EXPECT_TRUE(req->LoadPublishAndArchive());
        EXPECT_FALSE(req->m_bArchive);
    }
}

TEST_F(DemoSession, AnUnknownPolicyOrNoSessionLoadsNothing)
{
    // The first round asks a live session for a policy that does not exist; the second has no
    // document at all. Both must fail in the same way.
    for (const bool withSession : {true, false}) {
        SCOPED_TRACE(withSession);
        auto req = Builder(404);
        if (!withSession)
            req->m_pDoc = nullptr;
        // Non-zero starting values make the difference visible: a failed period load resets both
        // periods to 0, while a failed archiving load leaves its flag as it was.
        req->m_iCertPeriod = req->m_iKeyPeriod = 7;
        req->m_bArchive = true;
        EXPECT_FALSE(req->LoadPolicyXml());
        EXPECT_FALSE(req->GetLastError().isEmpty());
        // No request is made with an empty validity.
        EXPECT_FALSE(req->LoadPolicyPeriods());
        EXPECT_EQ(req->m_iCertPeriod, 0);
        EXPECT_EQ(req->m_iKeyPeriod, 0);
        EXPECT_FALSE(req->LoadPublishAndArchive());
        EXPECT_TRUE(req->m_bArchive);
        EXPECT_TRUE(req->m_items.empty());
    }
    // The failed loads left no document behind and announced no parsing.
    EXPECT_EQ(g_RovXmlCertPolicy.GetDocument(404), nullptr);
    EXPECT_TRUE(status.lines.isEmpty());
}

TEST_F(DemoSession, AMapTheServerRefusesLeavesTheProfileUnloaded)
{
    // Replaces the gateway's answer to this one call with status 41 and no data. Policy 1 loads in
    // the first test, so the refused map is the only cause of the failure here.
    gw->On("GetCertPolicyMapXml", [](const gateway::Call&) { return gateway::Reply{41, {}}; });
    auto req = Builder(1);
    EXPECT_FALSE(req->LoadPolicyXml());
    // The error text names the refused call, which tells a map failure from a profile failure.
    EXPECT_TRUE(req->GetLastError().contains(u"GetCertPolicyMapXml"_s));
    EXPECT_TRUE(req->m_items.empty());
    // The load is all or nothing: without the map the profile is neither stored nor split into
    // items, and no status line is written.
    EXPECT_EQ(g_RovXmlCertPolicy.GetDocument(1), nullptr);
    EXPECT_TRUE(status.lines.isEmpty());
}

TEST_F(DemoSession, X509ProfilesAreFetchedFromTheServer)
{
    CRovX509Prof store;
    QString xml;
    // The fetch object reaches the server through this fixture. On success the raw XML comes back
    // in xml, and the parsed entry stays in the store.
    ASSERT_TRUE(store.Load(X509ProfFetch(*this), 2, xml)) << store.GetLastError().toStdString();
    EXPECT_TRUE(xml.contains(u"<namedCurve>prime256v1</namedCurve>"_s));
    // The pointer leads to the store's own entry and is valid only while the store is.
    const X509Elem* e = store.Get(2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->m_iType, 1);
    EXPECT_EQ(e->m_strName, u"Certyfikat serwera TLS"_s);
    EXPECT_EQ(e->m_strDescription, u"Serwery usług sieciowych"_s);
    EXPECT_EQ(e->m_strNamedCurve, u"prime256v1"_s);

    // The expected box is scripted before the call, because the strict script accepts no box that
    // was not announced.
    boxes.MessageBox(IDOK, GetResString(IDS_X509_PROFILE_FETCH_FAILED), MB_OK | MB_ICONERROR);
    // A failed fetch leaves no entry under the number, so a later Get answers null and not a
    // half-filled profile.
    EXPECT_FALSE(store.Load(X509ProfFetch(*this), 404, xml));
    EXPECT_EQ(store.Get(404), nullptr);
}

} // namespace
