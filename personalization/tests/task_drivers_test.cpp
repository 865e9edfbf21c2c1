// The drivers of the operator's task forms, from the session document's
// entries: every task kind has its wizard once the folders registered them,
// the CRL request reports the new list, and the token batches this program
// cannot run say so after their pages.
#include "NewSubscriberKit.h"
#include "SessionFixture.h"
#include "TokenPolicyData.h"

#include "issuance/Commands.h"
#include "personalization/Commands.h"
#include "requests/Commands.h"

#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/Controls.h"
#include "lists/CommandHandlers.h"
#include "resources/string_ids.h"
#include "session/RequestWizards.h"
#include "session/SessionOptions.h"
#include "win/registry.h"

#include <QComboBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace Qt::StringLiterals;

// Every folder's drivers, and none again.
void RegisterDrivers()
{
    lists::ClearListCommandHandlers();
    requests::RegisterCommands();
    issuance::RegisterCommands();
    personalization::RegisterCommands();
}
void ClearDrivers()
{
    lists::ClearListCommandHandlers();
    for (int kind = kCrlRequest; kind <= kTokenRequestBatch; ++kind)
        RegisterRequestDriver(kind, nullptr);
}

class TaskDrivers : public sessiontest::OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        RegisterDrivers();
    }
    void TearDown() override
    {
        ClearDrivers();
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

// Beside token policy 1, whose certificates go on a chip the batch maps,
// token policy 5 of a card that is only printed: model 4 prints its obverse
// and has no chip, the policy's layout for printer kind 1 prints the obverse.
constexpr char kPrintedOnlyModel[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vendor name="Karta z nadrukiem">
  <tokenlayout type="1">
    <front>1</front>
    <back>0</back>
  </tokenlayout>
  <tokenmifare typ="0"/>
  <tokenmodel type="none"/>
</vendor>
)";
constexpr char kPrintedOnlyData[] =
    "row TokenModel 4 status=69 created=2026-01-05 | Aktywny | Karta z nadrukiem | Karta | Brak\n"
    "load GetTokenModelByID 4 | tokenType=1 | name=Karta z nadrukiem | hasChip=0 | graphicPersonalization=1 | "
    "modelData=@printed-only.xml\n"
    "row TokenPolicy 5 vspace=1 status=43 created=2026-01-05 | Aktywna | Karta gościa | Karta z nadrukiem | -\n"
    "load GetTokenPolicyByID 5 | vspaceId=1 | clientProfileId=1 | name=Karta gościa | tokenValidity=365\n"
    "kind TokenPolicyLayout\n  ID | Drukarka\n"
    "row TokenPolicyLayout 955 vspace=1 | Evolis\n"
    "load GetTokenPolicyLayout 955 | tokenPolicyId=5 | printerType=1 | frontLayout=@front.xml\n";

class ApiBatch : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        ResetDictionaries();
        // Each case starts with nothing remembered by the pages.
        for (const char16_t* page : {u"CDlgClientExtBatchSel", u"CDlgReqTokenBatchMain", u"CDlgReqBatchConfig"})
            win::RegDeleteTree(win::HKEY_CURRENT_USER, std::u16string(u"Software\\Halvor\\Tarnel\\DATA\\") + page);
        const std::string dir = scratch("data");
        std::filesystem::create_directory(dir);
        std::ofstream(dir + "/printed-only.xml") << kPrintedOnlyModel;
        std::ofstream(dir + "/front.xml") << "<ulv:tokenLayout><header><name>awers</name></header></ulv:tokenLayout>";
        server = std::make_unique<sessiontest::Server>(scratch("server.db"),
                                                       requests_test::TokenDemoData(dir, false, kPrintedOnlyData));
        sessiontest::WriteProfile("open", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("open");
        // A card printer of kind 1 prints the faces.
        auto options = std::make_shared<CRovOption>();
        options->SetCardPrinterIndex(1);
        SetSessionOptions(options);
        RegisterDrivers();
    }
    void TearDown() override
    {
        ClearDrivers();
        SetSessionOptions(nullptr);
        doc.reset();
    }

    // The profile page: subscriber profile 1 searched by PESEL.
    static int Profile(QDialog& d)
    {
        auto* profiles = gui::ctrl<QComboBox>(&d, 29712);
        auto* keys = gui::ctrl<QComboBox>(&d, 22794);
        EXPECT_TRUE(profiles && keys);
        if (!profiles || !keys)
            return IDCANCEL;
        profiles->setCurrentIndex(profiles->findData(1));
        emit profiles->activated(profiles->currentIndex());
        keys->setCurrentIndex(keys->findText(u"PESEL"_s));
        gui::ctrl<QPushButton>(&d, 1)->click();
        return d.result();
    }
    // The token request page: the policy and the model, then Next.
    static std::function<int(QDialog&)> Token(int policy, int model)
    {
        return [policy, model](QDialog& d) {
            QCoreApplication::processEvents();
            for (const auto& [id, value] : {std::pair{23401, policy}, std::pair{23402, model}}) {
                auto* combo = gui::ctrl<QComboBox>(&d, id);
                EXPECT_TRUE(combo);
                if (!combo)
                    return int(IDCANCEL);
                combo->setCurrentIndex(combo->findData(value));
                EXPECT_GE(combo->currentIndex(), 0) << id << " " << value;
                emit combo->activated(combo->currentIndex());
            }
            gui::ctrl<QPushButton>(&d, 12324)->click();
            EXPECT_EQ(d.result(), 12324);
            return d.result();
        };
    }
    static int Back(QDialog&) { return 12323; }
    static int Next(QDialog&) { return IDOK; }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

// A model whose chip the batch maps shows the certificate page, and Back on
// the configuration returns to it; a card that is only printed skips it, and
// Back returns to the token request page. Both end as not supported.
TEST_F(ApiBatch, ThePagesFollowTheModelAndTheBatchEndsAsNotSupported)
{
    script.Dialog(u"CDlgClientExtBatchSel"_s, Profile)
        .Dialog(u"CDlgReqTokenBatchMain"_s, Token(1, 2))
        .Dialog(u"CDlgReqTokenPolicyBatch"_s, Next)
        .Dialog(u"CDlgReqBatchConfig"_s, Back)
        .Dialog(u"CDlgReqTokenPolicyBatch"_s, Next)
        .Dialog(u"CDlgReqBatchConfig"_s, Next)
        .MessageBox(IDOK, GetResString(IDS_BATCH_PERS_NOT_SUPPORTED), MB_OK | MB_ICONINFORMATION);
    doc->RunApiBatchPersonalization();
    script.CheckDone();

    script.Dialog(u"CDlgClientExtBatchSel"_s, Profile)
        .Dialog(u"CDlgReqTokenBatchMain"_s, Token(5, 4))
        .Dialog(u"CDlgReqBatchConfig"_s, Back)
        .Dialog(u"CDlgReqTokenBatchMain"_s, Token(5, 4))
        .Dialog(u"CDlgReqBatchConfig"_s, Next)
        .MessageBox(IDOK, GetResString(IDS_BATCH_PERS_NOT_SUPPORTED), MB_OK | MB_ICONINFORMATION);
    doc->RunApiBatchPersonalization();
    script.CheckDone();
}

} // namespace
