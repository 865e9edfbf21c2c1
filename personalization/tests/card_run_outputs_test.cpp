// What a card run leaves besides the card: the codes e-mail, the manual
// report line and the card's numbers from the server's number generators;
// and a preparation that fails after the card's records were made, which
// leaves the card free for the next attempt. Against the demo server, with a
// SoftHSM2 token as the card fed by hand.
#include "DriverKit.h"
#include "PersCoreKit.h"
#include "SessionFixture.h"

#include "RunTestKit.h"
#include "../../requests/tests/DialogKit.h"

#include "personalization/DlgPersInfoToken.h"
#include "personalization/PersDriver.h"
#include "personalization/RunDocuments.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"

#include <QDialog>
#include <QFile>

#include <filesystem>

using namespace Qt::StringLiterals;
using namespace personalization;

namespace {

// Token policy 4: the kit's card policy that sends the codes by e-mail,
// allows one personalization of a card and numbers its cards.
std::string OutputsData(const testpki::Pki& pki)
{
    return perstest::CardData(pki, pki.module) +
           "row TokenPolicy 4 vspace=1 status=43 created=2026-01-05 | Aktywna | Legitymacja z numerem | Karta z "
           "numerem | Certyfikaty osobiste\n"
           "load GetTokenPolicyByID 4 | vspaceId=1 | clientProfileId=1 | name=Legitymacja z numerem | "
           "defaultCertHandle=1 | tokenValidity=1095 | bindToClient=1 | maxErrors=3 | singlePersonalization=1 | "
           "mailCodes=1 | mailFrom=ca@example.pl | mailTo=$(Email) | mailSubject=Karta $(NrLegitymacji) | "
           "mailBody=Dzień dobry $(Imie) $(Nazwisko). PIN: $(PIN), SO-PIN: $(SOPIN), hasło: $(UNLOCKPASS). "
           "Dane: $(AllTags)\n"
           "row TokenPolicyCert 904 vspace=1 | Certyfikaty osobiste\n"
           "load GetTokenPolicyCert 904 | tokenPolicyId=4 | caId=1 | certPolicyId=1 | handleId=1 | "
           "keyValidity=63072000 | certValidity=31536000 | keyGenKind=1 | pkcs11Id=BIN: 0A1B | "
           "pkcs11Label=Podpis $(ClientDisplayName)\n"
           "kind TokenPolicyNumber\n  ID | Numerator\n"
           "row TokenPolicyNumber 961 vspace=1 | Numer legitymacji\n"
           "load GetTokenPolicyNumber 961 | tokenPolicyId=4 | numberId=1 | tag=NrLegitymacji\n";
}

class CardRunOutputs : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        // The card's token before any session: a login may open tokens of its own.
        copy = std::make_unique<testpki::TokenCopy>(perstest::Pki());
        const std::string description = perstest::TokenReaderName(perstest::Pki());
        ASSERT_FALSE(description.empty());

        ResetDictionaries();
        std::filesystem::create_directory(scratch("data"));
        server = std::make_unique<sessiontest::Server>(
            scratch("server.db"), perstest::DataCopy(scratch("data"), OutputsData(perstest::Pki())));
        sessiontest::WriteProfile("open", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("open");
        client = std::make_unique<CUlvClient>(*doc, 0, 0, 1);
        client->Load(1);
        ASSERT_EQ(client->GetResult(), 0);
        ASSERT_TRUE(client->Reload());

        // Fed by hand: the card stays in the reader between attempts.
        options.SetManualPcScDeviceName(QString::fromStdString(description));
        readers = std::make_unique<card_devices::CPcSc>(
            std::make_shared<perstest::Readers>(std::vector<std::string>{description}));
        ASSERT_TRUE(perstest::ChooseCard(*doc, token, content));
        token.m_iCbxCardType = 1;
        token.m_iCbxTokenPolicy = 4;
        token.m_strCbxTokenPolicy = u"Legitymacja z numerem"_s;
        token.m_policy = ObjectCaches(*doc).tokenPolicy.Get(*doc, 4);
        ASSERT_TRUE(token.m_policy);
        ASSERT_EQ(token.m_policy->GetNumberIds().size(), 1u);
        perstest::NameTheRequest(*content.builders.back());
        env.options = &options;
        env.allowedModules = {QString::fromStdString(perstest::Pki().module)};
        env.readers = readers.get();
    }
    void TearDown() override
    {
        doc.reset();
        copy.reset();
    }
    int Personalize(CUlvClient& subscriber) { return PersonalizeTokens(false, *doc, subscriber, token, content, env); }

    // A card record of the policy for a new chip of the serial; 0 when refused.
    int NewCard(const QString& serial, int policy = 4)
    {
        const int chip = perstest::NewChipToken(*doc, serial);
        const BrixHandles h = doc->GetHandles();
        int card = 0;
        if (chip <= 0 || brix_AddTokenUnique(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), policy,
                                             3, 1, chip, 0, 0, 0, &card) != 0)
            return 0;
        return card;
    }
    // The card's number-generator tags as the run takes them.
    TagValues NumbersOf(int card)
    {
        CTokenPersParams p;
        p.SetDoc(doc.get());
        p.cardId = card;
        p.SetTokenPolicy(const_cast<CTokenPolicy*>(token.m_policy.get()));
        return TakeCardNumbers(p);
    }
    int CardStatus(int card)
    {
        const BrixHandles h = doc->GetHandles();
        CDynBuff value;
        int status = 0;
        if (brix_TokenUniqueDesc(h.connection, h.userContext, h.sessionContext, card,
                                 reinterpret_cast<char16_t**>(value.GetDataRef()), &status) != 0)
            return -1;
        return status;
    }

    std::unique_ptr<testpki::TokenCopy> copy;
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::unique_ptr<CUlvClient> client;
    CRovOption options;
    std::unique_ptr<card_devices::CPcSc> readers;
    requests::CDlgReqToken::DATA token;
    requests::CDlgReqTokenPolicy::DATA content;
    PersDriverEnv env;
};

// Each card takes the generator's next value once; the same card keeps it.
TEST_F(CardRunOutputs, ACardsNumberIsTheGeneratorsNextValueAndStaysWithTheCard)
{
    const int first = NewCard(u"NUM-0001"_s), second = NewCard(u"NUM-0002"_s);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const TagValues one{{u"$(NrLegitymacji)"_s, u"LEG/1001"_s}}, two{{u"$(NrLegitymacji)"_s, u"LEG/1002"_s}};
    EXPECT_EQ(NumbersOf(first), one);
    EXPECT_EQ(NumbersOf(second), two);
    EXPECT_EQ(NumbersOf(first), one);
    // A generator of another policy than the card's gives it nothing.
    const int other = NewCard(u"NUM-0003"_s, 1);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(NumbersOf(other).empty());
}

// The whole run by hand: the codes e-mail carries the subscriber's tags and
// the card's number but none of the run's codes; so does the manual report.
TEST_F(CardRunOutputs, TheEmailAndTheManualReportCarryTheTagsAndNoCode)
{
    const std::string reports = scratch("reports");
    std::filesystem::create_directory(reports);
    options.SetBatchManualRep(1);
    options.SetBatchReports(QString::fromStdString(reports));
    options.SetBatchRepFormat(u"$(ClientDisplayName);$(NrLegitymacji);$(TokenID);[$(PIN)][$(SOPIN)][$(UNLOCKPASS)]"_s);
    bool finished = false;
    int chipTokenId = 0;
    QStringList codeNames;
    script.Dialog(u"CDlgPersInfoToken"_s, [&](QDialog& d) {
        auto& run = static_cast<CDlgPersInfoToken&>(d);
        finished = issuance_test::WaitFor([&] { return run.IsFinished(); });
        chipTokenId = run.Context().chipTokenId;
        codeNames = run.SecretTagNames();
        EXPECT_TRUE(run.ReportTexts().join(u'\n').contains(GetResString(IDS_PERS_EMAIL_ENVELOPE)));
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(Personalize(*client), kPersRunDone);
    script.CheckDone();
    ASSERT_TRUE(finished);
    ASSERT_GT(chipTokenId, 0);
    EXPECT_TRUE(codeNames.contains(u"$(PIN)"_s)) << codeNames.join(u' ').toStdString();

    // The run's codes as the server keeps them: slot, PIN, SO-PIN; the unlock password.
    const BrixHandles h = doc->GetHandles();
    CDynBuff list, unlock;
    int32_t count = 0, edition = 0;
    ASSERT_EQ(brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, chipTokenId,
                                           reinterpret_cast<char16_t**>(list.GetDataRef()), &count, &edition,
                                           reinterpret_cast<char16_t**>(unlock.GetDataRef())),
              0);
    QStringList codes = ListTextView(list).toString().section(QChar(0x1E), 0, 0).split(QChar(0x1F)).mid(1);
    codes << ListTextView(unlock).toString();
    codes.removeAll(QString());
    ASSERT_GE(codes.size(), 2) << "a PIN and an unlock password at least";

    const auto mail = server->gw->LastInputs("CreateEmail");
    ASSERT_EQ(mail.size(), 10u);
    QStringList texts;
    for (size_t k = 4; k < 10; ++k)
        texts << QString::fromStdString(mail[k].Text());
    EXPECT_EQ(texts[1], u"jan.kowalski@example.pl"_s);
    EXPECT_EQ(texts[4], u"Karta LEG/1001"_s);
    const QString& body = texts[5];
    EXPECT_TRUE(body.startsWith(u"Dzień dobry Jan Kowalski. PIN: , SO-PIN: , hasło: . Dane: "_s)) << body.toStdString();
    EXPECT_TRUE(body.contains(u"$(PESEL)=80010112345\n"_s)) << body.toStdString();
    EXPECT_TRUE(body.contains(u"$(NrLegitymacji)=LEG/1001\n"_s)) << body.toStdString();
    const QStringList keptBack = QStringList(codeNames) << u"$(ClientPin)"_s;
    for (const QString& name : keptBack)
        EXPECT_FALSE(body.contains(name)) << name.toStdString();
    for (const QString& code : codes)
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(code)) << "a code of the run in the e-mail: " << text.toStdString();

    QFile report(QString::fromStdString(reports + "/RaportManualny.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(report.readAll());
    EXPECT_EQ(line, u"Jan Kowalski;LEG/1001;%1;[][][]\n"_s.arg(chipTokenId));
}

// A preparation that fails after the card's records were made (the request
// does not fit the card) frees the card: another subscriber's attempt on
// the same card gets it, and the first card record is left "with errors".
TEST_F(CardRunOutputs, ACardWhosePreparationFailedIsFreeForTheNextAttempt)
{
    content.builders.back()->m_items.push_back(perstest::CountryFromTheCard());
    script.MessageBox(IDOK, GetResString(IDS_PERS_REQUEST_CHECK_FAILED).section(u"%s"_s, 0, 0), MB_OK | MB_ICONERROR);
    ASSERT_EQ(Personalize(*client), kPersEnded);
    script.CheckDone();
    const auto made = server->gw->LastInputs("AddTokenUnique");
    ASSERT_FALSE(made.empty()) << "the card record was made before the check";
    content.builders.back()->m_items.pop_back();

    CUlvClient other(*doc, 0, 0, 1);
    other.Load(2);
    ASSERT_EQ(other.GetResult(), 0);
    int runs = 0, cardId = 0, subscriberId = 0;
    env.run = [&](CTokenPersParams& p) {
        ++runs;
        cardId = p.cardId;
        subscriberId = p.clientId;
        return 0;
    };
    EXPECT_EQ(Personalize(other), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(subscriberId, 2);
    ASSERT_GT(cardId, 1);
    EXPECT_EQ(CardStatus(cardId - 1), kStatusPersonalizedWithErrors) << "the failed attempt's card record";
}

} // namespace
