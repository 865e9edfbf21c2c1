// The context's server records against the demo server.
#include "PersCoreKit.h"
#include "SessionFixture.h"

#include "personalization/TokenPersParams.h"

#include "remote/BrixFunctions.h"

using namespace Qt::StringLiterals;
using namespace personalization;

namespace {

class RunServer : public sessiontest::OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        p.SetDoc(doc.get());
        p.SetReport(&report);
    }

    CTokenPersParams p;
    perstest::Report report;
};

} // namespace

TEST_F(RunServer, ChipStatusChangesOnTheServer)
{
    p.chipTokenId = perstest::NewChipToken(*doc, u"CSN-001"_s);
    ASSERT_GT(p.chipTokenId, 0);
    EXPECT_TRUE(p.SetTokenStatus(kStatusPersonalized));
    EXPECT_EQ(p.chipStatus, kStatusPersonalized);
    EXPECT_EQ(report.Count(3, u"Zmiana statusu CHIP na: SPERSONALIZOWANY"_s), 1);
    EXPECT_EQ(report.Count(2, u"\tStatus został zmieniony"_s), 1);
    const auto sent = server->gw->LastInputs("ChangeTokenStatus");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Number(), p.chipTokenId);
    EXPECT_EQ(sent[1].Number(), kStatusPersonalized);

    // A status the server refuses leaves the one the context knows.
    EXPECT_FALSE(p.SetTokenStatus(999));
    EXPECT_EQ(p.chipStatus, kStatusPersonalized);
    EXPECT_EQ(report.Count(1, u"\tStatus nie został zmieniony"_s), 1);
}

// A failed run puts every record it has to 74 and ends.
TEST_F(RunServer, FailedRunEnds)
{
    p.chipTokenId = perstest::NewChipToken(*doc, u"CSN-002"_s);
    p.manualFeeding = 1;
    p.runStatus = kStatusPersonalizedWithErrors;
    EXPECT_FALSE(p.CheckRunErrors(u"Personalizacja nieudana"_s));
    EXPECT_EQ(p.chipStatus, kStatusPersonalizedWithErrors);
    EXPECT_EQ(report.Count(1, u"Personalizacja nieudana"_s), 1);
    EXPECT_GE(report.finished, 1);
}

// The envelope's record is kept on the server; a refused one is reported
// and leaves no id behind. A print of a kept document is counted; an
// unknown document's count is refused and reported.
TEST_F(RunServer, DocumentRecordsAreKeptOrReported)
{
    p.clientId = 1;
    EXPECT_EQ(p.CreateDocRecord(1, 1, "koperta"), 0);
    EXPECT_EQ(p.envelopeRegistered, 1);
    EXPECT_GT(p.envelopeId, 0);

    p.clientId = 999;
    p.envelopeRegistered = 0;
    p.envelopeId = 5;
    EXPECT_NE(p.CreateDocRecord(1, 1, "koperta"), 0);
    EXPECT_EQ(p.envelopeRegistered, 0);
    EXPECT_EQ(p.envelopeId, 0);
    EXPECT_EQ(report.Count(1, u"Koperta z kodami nie została zapisana do bazy danych."_s), 1);

    p.clientId = 1;
    p.envelopeRegistered = 0;
    ASSERT_EQ(p.CreateDocRecord(1, 1, "koperta"), 0);
    IncrementDocCounter(*doc, 0, &report);
    const size_t before = report.lines.size();
    IncrementDocCounter(*doc, p.envelopeId, &report);
    ASSERT_EQ(report.lines.size(), before + 1);
    EXPECT_EQ(report.lines.back().state, 2);
    IncrementDocCounter(*doc, 9999, &report);
    ASSERT_EQ(report.lines.size(), before + 2);
    EXPECT_EQ(report.lines.back().state, 1);
}
