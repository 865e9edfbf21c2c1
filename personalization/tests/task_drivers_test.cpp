// The drivers of the operator's task forms, from the session document's
// entries: every task kind has its wizard once the folders registered them,
// the CRL request reports the new list, and the token batches this program
// cannot run say so after their pages.
#include "NewSubscriberKit.h"
#include "SessionFixture.h"

#include "issuance/Commands.h"
#include "personalization/Commands.h"
#include "requests/Commands.h"

#include "core/ResString.h"
#include "gui/Controls.h"
#include "lists/CommandHandlers.h"
#include "resources/string_ids.h"
#include "session/RequestWizards.h"

#include <QComboBox>
#include <QPushButton>

namespace {

using namespace Qt::StringLiterals;

class TaskDrivers : public sessiontest::OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        lists::ClearListCommandHandlers();
        requests::RegisterCommands();
        issuance::RegisterCommands();
        personalization::RegisterCommands();
    }
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        for (int kind = kCrlRequest; kind <= kTokenRequestBatch; ++kind)
            RegisterRequestDriver(kind, nullptr);
        doc.reset();
    }
};

int Cancel(QDialog&)
{
    return IDCANCEL;
}

TEST_F(TaskDrivers, EveryTaskKindOpensItsFirstPage)
{
    const struct {
        int kind;
        const char16_t* firstPage;
    } cases[] = {
        {kCrlRequest, u"CDlgReqCRL"},
        {kP10Request, u"CDlgNewClient"},
        {kPublicKeyRequest, u"CDlgNewClient"},
        {kTokenRequest, u"CDlgNewClient"},
        {kKeyCertRequest, u"CDlgNewClient"},
        {kApiBatchPersonalization, u"CDlgClientExtBatchSel"},
        {kP12Batch, u"CDlgReqKeyCert"},
        {kPublicKeyBatch, u"CDlgReqP10Main"},
        {kTokenRequestBatch, u"CDlgReqIDBatchConfig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A kind without its wizard would say "not available" instead.
        script.Dialog(QString::fromUtf16(c.firstPage), Cancel);
        EXPECT_TRUE(RunRequestDriver(*doc, c.kind));
        script.CheckDone();
    }
    EXPECT_FALSE(RunRequestDriver(*doc, kRaTokenBatch));
}

TEST_F(TaskDrivers, TheCrlRequestReportsTheNewList)
{
    script.Dialog(u"CDlgReqCRL"_s, [](QDialog& d) {
        QCoreApplication::processEvents();
        auto* policies = gui::ctrl<QComboBox>(&d, 10025);
        EXPECT_TRUE(policies);
        if (policies)
            policies->setCurrentIndex(policies->findData(1));
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    });
    script.MessageBox(IDOK, GetResString(IDS_CRL_MADE).section(u'%', 0, 0), MB_OK | MB_ICONINFORMATION);
    doc->RunCrlRequest();
    script.CheckDone();
}

TEST_F(TaskDrivers, TheTokenRequestBatchSaysItIsNotSupported)
{
    script.Dialog(u"CDlgReqIDBatchConfig"_s, [](QDialog&) { return 12324; })
        .MessageBox(IDOK, GetResString(IDS_BATCH_PERS_NOT_SUPPORTED), MB_OK | MB_ICONINFORMATION);
    doc->RunTokenRequestBatch();
    script.CheckDone();
}

// Without a token policy the API batch stops before its configuration.
TEST_F(TaskDrivers, TheApiBatchStopsWithoutItsTokenPolicy)
{
    script.Dialog(u"CDlgClientExtBatchSel"_s, [](QDialog&) { return int(QDialog::Accepted); })
        .Dialog(u"CDlgReqTokenBatchMain"_s, [](QDialog&) { return 12324; })
        .MessageBox(IDOK, GetResString(IDS_BATCH_TOKEN_POLICY_INFO_FAILED), MB_OK | MB_ICONERROR);
    doc->RunApiBatchPersonalization();
    script.CheckDone();
}

// Back on the token request shows the subscriber dialog again.
TEST_F(TaskDrivers, BackOnTheTokenRequestShowsTheSubscriberAgain)
{
    script.Dialog(u"CDlgNewClient"_s, issuance_test::NewEmployee)
        .MessageBox(IDOK, u"został utworzony"_s)
        .Dialog(u"CDlgReqToken"_s, [](QDialog& d) {
            auto* back = gui::ctrl<QPushButton>(&d, 12323);
            EXPECT_TRUE(back && back->isVisible());
            return 12323;
        })
        .Dialog(u"CDlgNewClient"_s, Cancel);
    doc->RunTokenRequest();
    script.CheckDone();
}

} // namespace
