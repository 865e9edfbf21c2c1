// The preparation of one card against the demo server, a SoftHSM2 token as
// the card's chip and the simulated card printers.
#include "DriverKit.h"
#include "PersCoreKit.h"
#include "SessionFixture.h"

#include "RunTestKit.h"
#include "../../requests/tests/DialogKit.h"

#include "personalization/DlgPersInfoToken.h"
#include "personalization/PersDriver.h"
#include "personalization/TokenPersParams.h"
#include "personalization/TokenWizard.h"
#include "policies/DlgTokenLayout.h"

#include "card_devices/EvolisMem.h"
#include "card_devices/Matica.h"
#include "card_devices/PcSc.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui/PictureCtrl.h"
#include "gui_test/Shots.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"

#include <evolis_sim/evolis_sim.h>
#include <fargo_sim/FargoSimulator.h>
#include <matica_sim/MaticaSimulator.h>
#include <print_sim/PrintSimulator.h>

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tarnel_paths.h"

using namespace Qt::StringLiterals;
using namespace personalization;

namespace {

using perstest::DataCopy;
using perstest::EvolisSim;
using perstest::Readers;

// The kit's card (token policy 1, model 3) and further models: 4 a card whose
// transport PIN the test token does not take, 5 two handles in one slot, 6
// with a MIFARE part.
std::string ExtraData(const testpki::Pki& pki)
{
    return perstest::CardData(pki, pki.module) +
           "row TokenModel 4 status=69 created=2026-01-05 | Aktywny | Karta z innym PIN | Karta kryptograficzna | PKCS#11\n"
           "load GetTokenModelByID 4 | tokenType=1 | name=Karta z innym PIN | hasChip=1 | chipApiType=1 | "
           "pkcs11Library=" +
           pki.module + " | transportSoPin=" + pki.so_pin + " | transportPin=00000000 | modelData=@models/card.xml\n"
           "row TokenModel 5 status=69 created=2026-01-05 | Aktywny | Karta dwóch kluczy | Karta kryptograficzna | PKCS#11\n"
           "load GetTokenModelByID 5 | tokenType=1 | name=Karta dwóch kluczy | hasChip=1 | chipApiType=1 | "
           "pkcs11Library=" +
           pki.module + " | transportSoPin=" + pki.so_pin + " | transportPin=" + pki.user_pin +
           " | modelData=@two-keys.xml\n"
           "row TokenModel 6 status=69 created=2026-01-05 | Aktywny | Karta z MIFARE | Karta kryptograficzna | PKCS#11\n"
           "load GetTokenModelByID 6 | tokenType=1 | name=Karta z MIFARE | hasChip=1 | hasMifare=1 | chipApiType=1 | "
           "pkcs11Library=" +
           pki.module + " | transportSoPin=" + pki.so_pin + " | transportPin=" + pki.user_pin +
           " | modelData=@mifare.xml\n";
}

// The faces of a printed card, plain text so a test renders them alike.
QByteArray FaceLayout(const char* name, const char* text)
{
    return QByteArray("<ulv:tokenLayout><header><name>") + name +
           "</name><resolution>300</resolution><width>1016</width><height>648</height></header>"
           "<text id=\"n\" x=\"40\" y=\"40\" width=\"900\" height=\"80\" fontName=\"DejaVu Sans\" "
           "fontSize=\"20\" fontStyle=\"bold\" color=\"#C00000\" align=\"left\">" +
           text + "</text></ulv:tokenLayout>";
}
const QByteArray kFrontLayout = FaceLayout("awers", "Legitymacja pracownicza");
const QByteArray kBackLayout = FaceLayout("rewers", "Jan Kowalski");

// Model 7 prints both faces of the card, model 8 its obverse only; policy
// 3, policy 1 with a layout for each printer kind, prints them, policy 4
// the obverse alone.
std::string PrintedCardData(const testpki::Pki& pki)
{
    return "row TokenPolicy 3 vspace=1 status=43 created=2026-01-05 | Aktywna | Legitymacja z nadrukiem | Karta z "
           "nadrukiem | Certyfikaty osobiste\n"
           "load GetTokenPolicyByID 3 | vspaceId=1 | clientProfileId=1 | name=Legitymacja z nadrukiem | "
           "defaultCertHandle=1 | tokenValidity=1095 | bindToClient=1 | maxErrors=3\n"
           "row TokenPolicyCert 903 vspace=1 | Certyfikaty osobiste\n"
           "load GetTokenPolicyCert 903 | tokenPolicyId=3 | caId=1 | certPolicyId=1 | handleId=1 | "
           "keyValidity=63072000 | certValidity=31536000 | keyGenKind=1 | pkcs11Id=BIN: 0A1B | "
           "pkcs11Label=Podpis $(ClientDisplayName)\n"
           "row TokenModel 7 status=69 created=2026-01-05 | Aktywny | Karta z nadrukiem | Karta kryptograficzna | "
           "PKCS#11\n"
           "load GetTokenModelByID 7 | tokenType=1 | name=Karta z nadrukiem | graphicPersonalization=1 | hasChip=1 | "
           "chipApiType=1 | pkcs11Library=" +
           pki.module + " | transportSoPin=" + pki.so_pin + " | transportPin=" + pki.user_pin +
           " | modelData=@printed.xml\n"
           "row TokenModel 8 status=69 created=2026-01-05 | Aktywny | Karta z awersem | Karta kryptograficzna | "
           "PKCS#11\n"
           "load GetTokenModelByID 8 | tokenType=1 | name=Karta z awersem | graphicPersonalization=1 | hasChip=1 | "
           "chipApiType=1 | pkcs11Library=" +
           pki.module + " | transportSoPin=" + pki.so_pin + " | transportPin=" + pki.user_pin +
           " | modelData=@models/card.xml\n"
           "kind TokenPolicyLayout\n  ID | Drukarka\n"
           "row TokenPolicyLayout 951 vspace=1 | Evolis\n"
           "load GetTokenPolicyLayout 951 | tokenPolicyId=3 | printerType=1 | frontLayout=@front.xml | "
           "backLayout=@back.xml\n"
           "row TokenPolicyLayout 952 vspace=1 | Fargo\n"
           "load GetTokenPolicyLayout 952 | tokenPolicyId=3 | printerType=2 | frontLayout=@front.xml | "
           "backLayout=@back.xml\n"
           "row TokenPolicyLayout 953 vspace=1 | Matica\n"
           "load GetTokenPolicyLayout 953 | tokenPolicyId=3 | printerType=3 | frontLayout=@front.xml | "
           "backLayout=@back.xml\n"
           "row TokenPolicy 4 vspace=1 status=43 created=2026-01-05 | Aktywna | Legitymacja z awersem | Karta z "
           "awersem | Certyfikaty osobiste\n"
           "load GetTokenPolicyByID 4 | vspaceId=1 | clientProfileId=1 | name=Legitymacja z awersem | "
           "defaultCertHandle=1 | tokenValidity=1095 | bindToClient=1 | maxErrors=3\n"
           "row TokenPolicyCert 904 vspace=1 | Certyfikaty osobiste\n"
           "load GetTokenPolicyCert 904 | tokenPolicyId=4 | caId=1 | certPolicyId=1 | handleId=1 | "
           "keyValidity=63072000 | certValidity=31536000 | keyGenKind=1 | pkcs11Id=BIN: 0A1B | "
           "pkcs11Label=Podpis $(ClientDisplayName)\n"
           "row TokenPolicyLayout 954 vspace=1 | Evolis\n"
           "load GetTokenPolicyLayout 954 | tokenPolicyId=4 | printerType=1 | frontLayout=@front.xml\n";
}

// The files of the printed card's data: its faces, and the demo card's model
// that prints the reverse too.
void WritePrintedCardFiles(const std::string& dir)
{
    std::ofstream(dir + "/front.xml", std::ios::binary) << kFrontLayout.toStdString();
    std::ofstream(dir + "/back.xml", std::ios::binary) << kBackLayout.toStdString();
    std::ifstream card(std::filesystem::path(TARNEL_DEMO_DATA_FILE).parent_path() / "models/card.xml");
    std::ostringstream text;
    text << card.rdbuf();
    std::string printed = text.str();
    if (const size_t at = printed.find("<back>0</back>"); at != std::string::npos)
        printed.replace(at, 14, "<back>1</back>");
    std::ofstream(dir + "/printed.xml") << printed;
}

class Driver : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        // The card's token before any session: a login may open tokens of its own.
        copy = std::make_unique<testpki::TokenCopy>(perstest::Pki());
        readerName = perstest::TokenReaderName(perstest::Pki());
        ASSERT_FALSE(readerName.empty());

        ResetDictionaries();
        std::filesystem::create_directory(scratch("data"));
        WritePrintedCardFiles(scratch("data"));
        server = std::make_unique<sessiontest::Server>(
            scratch("server.db"),
            DataCopy(scratch("data"), ExtraData(perstest::Pki()) + PrintedCardData(perstest::Pki())));
        sessiontest::WriteProfile("open", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("open");
        client = std::make_unique<CUlvClient>(*doc, 0, 0, 1);
        client->Load(1);
        ASSERT_EQ(client->GetResult(), 0);

        ASSERT_TRUE(evolis.library);
        evolis.reset();
        options.SetCardPrinterIndex(kPrinterEvolis);
        options.SetCardPrinterDll(EVOLIS_SIM_PATH);
        options.SetCardPrinterName(u"Evolis"_s);
        options.SetAutoPcScDeviceName(QString::fromLocal8Bit(readerName.c_str()));
        UseReaders({readerName});

        ASSERT_TRUE(perstest::ChooseCard(*doc, token, content));

        env.options = &options;
        env.allowedModules = {QString::fromStdString(perstest::Pki().module)};
        env.run = [this](CTokenPersParams& p) {
            ++runs;
            cardSerial = p.cardSerial;
            chipTokenId = p.chipTokenId;
            cardId = p.cardId;
            subscriberId = p.clientId;
            bound = p.certEntries && !p.certEntries->empty() ? (*p.certEntries)[0]->m_iCertIndex : -1;
            if (p.certEntries)
                for (const vocabulary::IdReqInterface* b : *p.certEntries)
                    slotsBound.push_back(b->m_iSlot);
            printerKind = p.printerKind;
            mifareTokenId = p.mifareTokenId;
            mifareSerial = p.mifareSerial;
            contextHasModel = p.tokenModel == token.m_model.get() && p.tokenPolicy == token.m_policy.get();
            return 0;
        };
    }
    void TearDown() override
    {
        doc.reset();
        copy.reset();
        if (maticaServer)
            card_devices::CMatica::ReleaseComInterface();
    }
    // The simulated Fargo or Matica printer, with the system printer of its
    // name that takes the face's print job, noted in the printer's transcript.
    void UsePrinter(int kind)
    {
        options.SetCardPrinterIndex(kind);
        env.printers = systemPrinters;
        if (kind == kPrinterFargo) {
            options.SetCardPrinterName(u"Fargo"_s);
            env.fargo = [sim = fargo] { return sim; };
            systemPrinters->printers = {u"Fargo"_s};
            systemPrinters->note = [sim = fargo](const QString& text) { sim->transcript << text; };
            return;
        }
        options.SetCardPrinterName(u"Grupa"_s);
        matica->printers = {{"Grupa", "1", "USB", "XID8600"}};
        maticaServer = card_devices::CMatica::InitComInterface([sim = matica] { return sim; });
        ASSERT_TRUE(maticaServer);
        systemPrinters->printers = {u"Grupa"_s};
        systemPrinters->note = [sim = matica](const QString& text) { sim->requests.push_back(text); };
    }
    // The card bitmap the renderer makes of the layout.
    static QImage Rendered(const QByteArray& layout)
    {
        card_layout::CXmlConverter converter;
        CStrReplacer none;
        EXPECT_EQ(converter.ConvertLayoutData(layout.constData(), long(layout.size()), {}, &none, true, false), 0);
        return QImage::fromData(converter.GetBitmapBuffer(), "BMP").convertToFormat(QImage::Format_RGB32);
    }
    void UseReaders(std::vector<std::string> names, std::string mifare = {}, std::vector<uint8_t> uid = {})
    {
        readers = std::make_unique<card_devices::CPcSc>(
            std::make_shared<Readers>(std::move(names), std::move(mifare), std::move(uid)));
        env.readers = readers.get();
    }
    int Personalize() { return PersonalizeTokens(false, *doc, *client, token, content, env); }
    // The same card's preparation for subscriber 2; -1 when that subscriber
    // does not load.
    int PersonalizeForAnother(bool additional)
    {
        CUlvClient other(*doc, 0, 0, 1);
        other.Load(2);
        if (other.GetResult() != 0) {
            ADD_FAILURE() << "subscriber 2 did not load";
            return -1;
        }
        return PersonalizeTokens(additional, *doc, other, token, content, env);
    }
    // The MIFARE part's status on the server; -1 when it cannot be read.
    int MifareStatus(int32_t mifare)
    {
        const BrixHandles h = doc->GetHandles();
        int32_t status = 0, rows = 0;
        CDynBuff type, number, history;
        if (brix_TokenMifareStatHistory(h.connection, h.userContext, h.sessionContext, mifare, &status,
                                        reinterpret_cast<char16_t**>(type.GetDataRef()),
                                        reinterpret_cast<char16_t**>(number.GetDataRef()),
                                        reinterpret_cast<char16_t**>(history.GetDataRef()), &rows) != 0)
            return -1;
        return status;
    }
    // The card of the model; its slots as the model gives them.
    void UseModel(int model)
    {
        token.m_iCbxTokenModel = model;
        token.m_model = ObjectCaches(*doc).tokenModel.Get(*doc, model);
        ASSERT_TRUE(token.m_model);
        token.m_strCbxTokenModel = token.m_model->GetName();
        token.m_handleMap.clear();
        ASSERT_TRUE(token.m_model->GetSlots(token.m_handleMap));
    }
    // The card of model 7 and policy 3 (or those given), printed on both
    // faces the model prints, the obverse in colour.
    void UsePrintedModel(int model = 7, int policy = 3)
    {
        perstest::NameTheRequest(*content.builders.back());
        token.m_iCbxTokenPolicy = policy;
        token.m_policy = ObjectCaches(*doc).tokenPolicy.Get(*doc, policy);
        ASSERT_TRUE(token.m_policy);
        token.m_strCbxTokenPolicy = token.m_policy->GetName();
        UseModel(model);
        ASSERT_TRUE(token.m_model && token.m_model->HasGraphicPersonalization());
        options.SetCardPrint(true);
        options.SetCardPrintAwers(true);
        options.SetCardPrintRewers(true);
        options.SetCardRibbonAwers(1);
        options.SetCardPreview(true);
    }
    // The token's serial as pkcs11-tool reads it.
    std::string TokenSerial() const
    {
        std::string out, err;
        testpki::Run({"pkcs11-tool", "--module", perstest::Pki().module, "-L"}, &out, &err,
                     {"SOFTHSM2_CONF=" + copy->conf()});
        const size_t at = out.find("serial num");
        if (at == std::string::npos)
            return {};
        std::string line = out.substr(at, out.find('\n', at) - at);
        line = line.substr(line.find(':') + 1);
        line.erase(0, line.find_first_not_of(' '));
        return line;
    }

    // The card's layout or MIFARE editions kept on the server.
    std::vector<int> Editions(decltype(&brix_TokenUniqueLayoutEditions) list_editions, int card) const
    {
        const BrixHandles h = doc->GetHandles();
        CDynBuff list;
        int32_t count = 0;
        std::vector<int> ids;
        if (list_editions(h.connection, h.userContext, h.sessionContext, card,
                          reinterpret_cast<char16_t**>(list.GetDataRef()), &count) != 0)
            return ids;
        const QStringList records = ListTextView(list).toString().split(QChar(0x1E));
        for (int i = 1; i < records.size(); ++i)
            ids.push_back(records[i].section(QChar(0x1F), 0, 0).toInt());
        return ids;
    }
    // The faces of a layout edition as the server keeps them.
    bool StoredFaces(int edition, QByteArray& obverse, QByteArray& reverse) const
    {
        const BrixHandles h = doc->GetHandles();
        int32_t card = 0, obverseLength = 0, reverseLength = 0;
        int64_t made = 0;
        CDynBuff front, back;
        if (brix_GetTokenLayoutByID(h.connection, h.userContext, h.sessionContext, edition, &card, &made,
                                    front.GetDataRef(), &obverseLength, back.GetDataRef(), &reverseLength) != 0)
            return false;
        obverse = QByteArray(reinterpret_cast<const char*>(front.GetBytes()), obverseLength);
        reverse = QByteArray(reinterpret_cast<const char*>(back.GetBytes()), reverseLength);
        return true;
    }

    // pkcs11-tool on the card's token; with a PIN it logs in.
    int Tool(std::vector<std::string> args, std::string* out, const std::string& pin = {}) const
    {
        std::vector<std::string> argv{"pkcs11-tool", "--module", perstest::Pki().module, "--token-label",
                                      perstest::Pki().token_label};
        argv.insert(argv.end(), args.begin(), args.end());
        if (!pin.empty())
            argv.insert(argv.end(), {"--login", "--pin", pin});
        std::string err;
        return testpki::Run(argv, out, &err, {"SOFTHSM2_CONF=" + copy->conf()});
    }
    // The run window the driver opens, run to its end: its report, outcome and context.
    struct Window {
        QString report;
        int result = -1;
        int32_t code = 0;
        int chipTokenId = 0, chipStatus = 0, cardId = 0;
        QString outcome;
        QByteArray reverseRibbon, obverseRibbon, reverseJpeg, obverseJpeg;
        const char* shot = nullptr; // saved when named
    };
    void ExpectWindow(Window& seen, std::function<void(CDlgPersInfoToken&)> during = {})
    {
        env.run = nullptr;
        script.Dialog(u"CDlgPersInfoToken"_s, [&seen, during](QDialog& d) {
            auto& run = static_cast<CDlgPersInfoToken&>(d);
            if (during)
                during(run);
            EXPECT_TRUE(issuance_test::WaitFor([&] { return run.IsFinished(); }));
            seen.report = run.ReportTexts().join(u'\n');
            seen.result = run.Params().result;
            seen.code = run.OutcomeCode();
            seen.chipTokenId = run.Context().chipTokenId;
            seen.chipStatus = run.Context().chipStatus;
            seen.cardId = run.Context().cardId;
            seen.outcome = run.OutcomeText();
            const CardFaces& faces = run.Context().faces;
            seen.reverseRibbon = faces.reverse.GetRibbonBuffer();
            seen.obverseRibbon = faces.obverse.GetRibbonBuffer();
            seen.reverseJpeg = faces.reverse.GetJpegBuffer();
            seen.obverseJpeg = faces.obverse.GetJpegBuffer();
            if (seen.shot)
                gui_test::SaveShot(run.grab(), seen.shot);
            return int(QDialog::Accepted);
        });
    }
    // A printed card's run through the Fargo or Matica printer, the printer
    // made to fail, if asked, before the run.
    Window PrintedRun(int kind, const std::function<void()>& fail = {})
    {
        UsePrintedModel();
        UsePrinter(kind);
        if (fail)
            fail();
        Window seen;
        ExpectWindow(seen);
        EXPECT_EQ(Personalize(), kPersRunDone);
        script.CheckDone();
        return seen;
    }
    static void ExpectDone(const Window& seen)
    {
        EXPECT_EQ(seen.result, 0) << seen.report.toStdString();
        EXPECT_TRUE(seen.report.contains(u"Personalizacja graficzna zakończona pomyślnie"_s))
            << seen.report.toStdString();
        EXPECT_EQ(seen.chipStatus, kStatusPersonalized);
    }
    // The system printer's one job: the obverse, then the reverse, as rendered.
    void ExpectBothFaces(const QString& printer)
    {
        ASSERT_EQ(systemPrinters->jobs.size(), 1u);
        const print_sim::PrintSimulator::Job& printed = systemPrinters->jobs[0];
        EXPECT_EQ(printed.printer, printer);
        EXPECT_TRUE(printed.ended);
        ASSERT_EQ(printed.pages.size(), 2u);
        const QImage front = Rendered(kFrontLayout), back = Rendered(kBackLayout);
        ASSERT_FALSE(front.isNull());
        EXPECT_NE(front, back);
        EXPECT_EQ(printed.pages[0], front);
        EXPECT_EQ(printed.pages[1], back);
    }
    std::unique_ptr<testpki::TokenCopy> copy;
    std::string readerName;
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::unique_ptr<CUlvClient> client;
    EvolisSim evolis;
    std::shared_ptr<fargo_sim::FargoSimulator> fargo = std::make_shared<fargo_sim::FargoSimulator>();
    std::shared_ptr<matica_sim::MaticaSimulator> matica = std::make_shared<matica_sim::MaticaSimulator>();
    std::shared_ptr<print_sim::PrintSimulator> systemPrinters = std::make_shared<print_sim::PrintSimulator>();
    bool maticaServer = false;
    CRovOption options;
    std::unique_ptr<card_devices::CPcSc> readers;
    requests::CDlgReqToken::DATA token;
    requests::CDlgReqTokenPolicy::DATA content;
    PersDriverEnv env;
    std::vector<int> slotsBound;
    bool contextHasModel = false;
    int mifareTokenId = 0;
    QString mifareSerial;
    int runs = 0, chipTokenId = 0, cardId = 0, subscriberId = 0, bound = -1, printerKind = 0;
    QString cardSerial;
};

TEST_F(Driver, ACardIsPreparedThroughTheEvolisPrinterAndHandedToTheRun)
{
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(cardSerial.toStdString(), TokenSerial());
    EXPECT_GT(chipTokenId, 0);
    EXPECT_GT(cardId, 0);
    EXPECT_EQ(subscriberId, 1);
    EXPECT_EQ(bound, 1) << "the request is bound to its handle";
    EXPECT_EQ(printerKind, kPrinterEvolis);
    EXPECT_TRUE(contextHasModel);
    const std::string transcript = evolis.transcript();
    EXPECT_NE(transcript.find("Si\n"), std::string::npos) << transcript;
    EXPECT_LT(transcript.find("Si\n"), transcript.find("Sis")) << transcript;
    EXPECT_STREQ(evolis.position(), "contact");
    EXPECT_EQ(evolis.count("rejected"), 0);
    // The content store has the card's validity.
    QString validFrom;
    content.tags.ResetIterator();
    while (const CSmartTag::Tag* t = content.tags.GetNextTag())
        if (t->name == u"$(TokenValidFrom)")
            validFrom = t->value;
    EXPECT_EQ(validFrom, QDate::currentDate().toString(u"dd.MM.yyyy"_s));
}

// A card put into the reader by hand: no printer is opened.
TEST_F(Driver, ACardFedByHandUsesTheManualReaderAndNoPrinter)
{
    token.m_iCbxCardType = 1;
    options.SetManualPcScDeviceName(options.GetAutoPcScDeviceName());
    options.SetAutoPcScDeviceName(u"Inny czytnik"_s);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(printerKind, kPrinterNone);
    EXPECT_STREQ(evolis.transcript(), "");
}

// No card printer of a known kind: the preparation ends without a word.
TEST_F(Driver, NoCardPrinterEndsQuietly)
{
    options.SetCardPrinterIndex(0);
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 0);
}

// The feeder is empty: the operator's prompt, and a new card after a refill.
TEST_F(Driver, AnEmptyFeederAsksAndARefillGoesOn)
{
    evolis.set("feeder", "0");
    script.Dialog(u"CDlgEmptyFeeder"_s, [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 0);
    EXPECT_STREQ(evolis.position(), "none");

    script.Dialog(u"CDlgEmptyFeeder"_s, [this](QDialog&) {
        evolis.set("feeder", "1");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
    EXPECT_STREQ(evolis.position(), "contact");
}

TEST_F(Driver, NoReaderOfTheOptionsEndsWithTheCardInTheChipStation)
{
    UseReaders({"Inny czytnik 00 00"});
    script.MessageBox(IDOK, GetResString(IDS_PERS_NO_CHIP_READER), MB_OK | MB_ICONERROR);
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 0);
    EXPECT_STREQ(evolis.position(), "contact");
    EXPECT_EQ(evolis.count("rejected"), 0);
}

// A login with a transport PIN the card does not take rejects the card.
TEST_F(Driver, AWrongPinAtSlotLoginRejectsTheCard)
{
    options.SetPersonalizationDoLoginOnly(true);
    token.m_model = ObjectCaches(*doc).tokenModel.Get(*doc, 4);
    ASSERT_TRUE(token.m_model);
    token.m_iCbxTokenModel = 4;
    script.MessageBox(IDOK, GetResString(IDS_PERS_SLOT_LOGIN_FAILED), MB_OK | MB_ICONERROR);
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(evolis.count("rejected"), 1);
    EXPECT_EQ(server->gw->LastInputs("CreateToken").size(), 0u) << "no server record for a refused card";
}

// A card the server knows as blocked is refused and rejected.
TEST_F(Driver, AChipTokenStatusThatIsNotFreshRejectsTheCard)
{
    const std::string serial = TokenSerial();
    ASSERT_FALSE(serial.empty());
    const BrixHandles h = doc->GetHandles();
    int id = 0, status = 0;
    uint8_t registered = 0;
    const QString wide = QString::fromStdString(serial);
    ASSERT_EQ(brix_CreateToken(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), 1, u"SoftHSM project",
                               u"Karta", reinterpret_cast<const char16_t*>(wide.utf16()), u"", &id, &status, &registered),
              0);
    ASSERT_EQ(brix_ChangeTokenStatus(h.connection, h.userContext, h.sessionContext, id, 75), 0);
    script.MessageBox(IDOK, FormatRes(IDS_PERS_TOKEN_STATUS_REFUSED, doc->Dictionaries().status.GetName(75)),
                      MB_OK | MB_ICONERROR);
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(evolis.count("rejected"), 1);
}

// A certificate whose handle maps to no slot of the card: the check's text,
// and Cancel ends with the card where it is.
TEST_F(Driver, ACertificateTheCardCannotHoldEndsOnCancel)
{
    token.m_certHandles = {2};
    script.MessageBox(IDCANCEL, FormatRes(IDS_PERS_SLOTS_CERT, 0, 1, -1), MB_OKCANCEL | MB_ICONWARNING);
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(evolis.count("rejected"), 0);
    EXPECT_STREQ(evolis.position(), "contact");
}

// Two certificates in the one slot of the card are both bound to it.
// OK asks for another card: the one in the printer goes to the reject box
// and the next is fed.
TEST_F(Driver, AnotherCardAfterAFailedSlotCheckRejectsTheFirst)
{
    token.m_certHandles = {2};
    const QString text = FormatRes(IDS_PERS_SLOTS_CERT, 0, 1, -1);
    script.MessageBox(IDOK, text, MB_OKCANCEL | MB_ICONWARNING);
    script.MessageBox(IDCANCEL, text, MB_OKCANCEL | MB_ICONWARNING);
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(evolis.count("rejected"), 1);
    const std::string transcript = evolis.transcript();
    EXPECT_LT(transcript.find("Ser"), transcript.rfind("Sis")) << transcript;
}

TEST_F(Driver, TwoCertificatesInOneSlotAreBothBound)
{
    token.m_iCbxTokenModel = 5;
    token.m_model = ObjectCaches(*doc).tokenModel.Get(*doc, 5);
    ASSERT_TRUE(token.m_model);
    token.m_handleMap.clear();
    ASSERT_TRUE(token.m_model->GetSlots(token.m_handleMap));
    token.m_certHandles = {1, 2};
    content.builders.push_back(std::make_unique<requests::POLICY_TOKEN>());
    content.builders.back()->m_pDoc = doc.get();
    content.builders.back()->m_iPolicyId = 1;
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(slotsBound, (std::vector<int>{0, 0}));
}

// A request whose value from the card does not pass its check ends the
// preparation with the card where it is.
TEST_F(Driver, ARequestTheCardsDataDoNotFitEndsWithTheCheckMessage)
{
    content.builders.back()->m_items.push_back(perstest::CountryFromTheCard());
    const QString prefix = GetResString(IDS_PERS_REQUEST_CHECK_FAILED).section(u"%s"_s, 0, 0);
    script.MessageBox(IDOK, prefix, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    const auto seen = script.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.back().text.size(), prefix.size() + 1) << "the check's own reason is shown";
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(evolis.count("rejected"), 0);
    EXPECT_STREQ(evolis.position(), "contact");
}

// The card record binds the chip to its subscriber: another subscriber's
// preparation of the same card is refused by the server.
TEST_F(Driver, AChipBoundToAnotherSubscriberMakesNoCardRecord)
{
    ASSERT_EQ(Personalize(), kPersRunDone);
    script.MessageBox(IDOK, GetResString(IDS_PERS_CARD_BOUND_ELSEWHERE), MB_OK);
    EXPECT_EQ(PersonalizeForAnother(false), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
}

// Further objects go only on a personalized token of the same subscriber.
TEST_F(Driver, AdditionalObjectsNeedTheSubscribersOwnPersonalizedToken)
{
    script.MessageBox(IDOK, GetResString(IDS_PERS_TOKEN_NOT_IN_DB), MB_OK);
    EXPECT_EQ(PersonalizeTokens(true, *doc, *client, token, content, env), kPersEnded);
    script.CheckDone();

    ASSERT_EQ(Personalize(), kPersRunDone);
    script.MessageBox(IDOK, FormatRes(IDS_PERS_TOKEN_OTHER_CLIENT, 1, 2), MB_OK);
    EXPECT_EQ(PersonalizeForAnother(true), kPersEnded);
    script.CheckDone();

    // Not yet personalized: the run has not set the token's status.
    script.MessageBox(IDOK, FormatRes(IDS_PERS_STATUS_NO_OBJECTS, doc->Dictionaries().status.GetName(71)),
                      MB_OK | MB_ICONERROR);
    EXPECT_EQ(PersonalizeTokens(true, *doc, *client, token, content, env), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
}

// A card with a MIFARE part goes on to the contactless station, whose
// reader gives its UID for the MIFARE token's record.
TEST_F(Driver, AMifareCardIsRecordedFromTheContactlessStation)
{
    token.m_iCbxTokenModel = 6;
    token.m_model = ObjectCaches(*doc).tokenModel.Get(*doc, 6);
    ASSERT_TRUE(token.m_model);
    UseReaders({readerName}, "Czytnik MIFARE", {0x04, 0xA1, 0xB2, 0xC3});
    options.SetAutoPcScMifareDeviceName(u"Czytnik MIFARE"_s);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(mifareSerial, u"04A1B2C3"_s);
    EXPECT_GT(mifareTokenId, 0);
    EXPECT_STREQ(evolis.position(), "contactless");

    // No MIFARE reader configured: the message, the card left at the station.
    options.SetAutoPcScMifareDeviceName(u"Brak"_s);
    script.MessageBox(IDOK, GetResString(IDS_PERS_NO_MIFARE_READER), MB_OK | MB_ICONERROR);
    EXPECT_EQ(Personalize(), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
    EXPECT_STREQ(evolis.position(), "contactless");
}

// A whole run of a card with a MIFARE part records the part's edition, with
// the marker every card gets, and leaves the part personalized; the chip is
// written back at the contact station.
TEST_F(Driver, AMifareCardRunRecordsTheMifareEdition)
{
    perstest::NameTheRequest(*content.builders.back());
    UseModel(6);
    ASSERT_TRUE(token.m_model && token.m_model->HasMifare());
    UseReaders({readerName}, "Czytnik MIFARE", {0x04, 0xA1, 0xB2, 0xC3});
    options.SetAutoPcScMifareDeviceName(u"Czytnik MIFARE"_s);
    Window seen;
    ExpectWindow(seen);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    ASSERT_EQ(seen.result, 0) << seen.report.toStdString();

    const auto sent = server->gw->LastInputs("AddTokenMifareEdition");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].Number(), seen.cardId);
    const auto mifare = static_cast<int32_t>(sent[1].Number());
    ASSERT_GT(mifare, 0);
    EXPECT_EQ(sent[2].Text(), "!Empty!");

    // The server lists the edition with the card and keeps the part personalized.
    const std::vector<int> editions = Editions(brix_TokenUniqueTokenMifareEditions, seen.cardId);
    ASSERT_EQ(editions.size(), 1u);
    EXPECT_TRUE(
        seen.report.contains(u"Dane o edycji MIFARE zostały zapisane do bazy danych [ID=%1]"_s.arg(editions[0])))
        << seen.report.toStdString();
    EXPECT_EQ(MifareStatus(mifare), kStatusPersonalized);

    const std::string transcript = evolis.transcript();
    EXPECT_LT(transcript.rfind("Sic"), transcript.rfind("Sis")) << transcript;
    EXPECT_EQ(evolis.count("ejected"), 1);
}

// A used MIFARE part is put back to "initialized" for a new personalization;
// when the preparation then ends before its run (here another subscriber's
// card record is refused), the part gets its status back.
TEST_F(Driver, AReinitializedMifarePartOfAFailedPreparationGetsItsStatusBack)
{
    UseModel(6);
    UseReaders({readerName}, "Czytnik MIFARE", {0x04, 0xA1, 0xB2, 0xC3});
    options.SetAutoPcScMifareDeviceName(u"Czytnik MIFARE"_s);
    ASSERT_EQ(Personalize(), kPersRunDone);
    const int mifare = mifareTokenId;
    ASSERT_GT(mifare, 0);
    const BrixHandles h = doc->GetHandles();
    ASSERT_EQ(brix_ChangeTokenMifareStatus(h.connection, h.userContext, h.sessionContext, mifare, kStatusPersonalized),
              0);

    token.m_bBtnInitToken = true;
    script.MessageBox(IDOK, GetResString(IDS_PERS_CARD_BOUND_ELSEWHERE), MB_OK);
    EXPECT_EQ(PersonalizeForAnother(false), kPersEnded);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(MifareStatus(mifare), kStatusPersonalized);
    EXPECT_EQ(server->gw->Calls("ChangeTokenMifareStatus"), 3) << "set by the test, reset, put back";
}

TEST_F(Driver, TheFargoPrinterBringsTheCardToTheChipStation)
{
    auto sim = std::make_shared<fargo_sim::FargoSimulator>();
    options.SetCardPrinterIndex(kPrinterFargo);
    options.SetCardPrinterName(u"Fargo"_s);
    env.fargo = [sim] { return sim; };
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(printerKind, kPrinterFargo);
    EXPECT_EQ(sim->position, u"contact");
    EXPECT_TRUE(sim->transcript.contains(u"text 1 wniosek o token"_s)) << sim->transcript.join(u'|').toStdString();
}

TEST_F(Driver, TheMaticaPrinterBringsTheCardToTheChipStation)
{
    auto sim = std::make_shared<matica_sim::MaticaSimulator>();
    sim->printers = {{"Grupa", "1", "USB", "XID8600"}};
    ASSERT_TRUE(card_devices::CMatica::InitComInterface([sim] { return sim; }));
    options.SetCardPrinterIndex(kPrinterMatica);
    options.SetCardPrinterName(u"Grupa"_s);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    card_devices::CMatica::ReleaseComInterface();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(printerKind, kPrinterMatica);
    ASSERT_FALSE(sim->requests.empty());
    bool fed = false;
    for (const QString& r : sim->requests)
        fed = fed || r.contains(u"ContactEncoderPosition"_s);
    EXPECT_TRUE(fed);
}

// The Matica printer's component failing: while the printer is opened, the
// printer message; while it feeds the card, the printer question (Cancel).
// Either way the run ends before any reader is looked at or anything is asked
// of the server.
TEST_F(Driver, AMaticaFailureEndsTheRunWithThePrinterMessage)
{
    struct Failing : matica_sim::MaticaSimulator {
        QString failing;  // requests holding this fail; empty: every request
        long Call(const QString& request, QString& reply, int& result) override
        {
            if (!failing.isEmpty() && !request.contains(failing))
                return MaticaSimulator::Call(request, reply, result);
            requests.push_back(request);
            return -1;
        }
    };
    const struct {
        const char* when;
        QString failing, message;
        uint32_t type;
        int answer;
    } cases[] = {
        {"opening", QString(), FormatRes(IDS_CARD_PRINTER_NOT_LOADED, u"Grupa"_s), MB_OK | MB_ICONERROR, IDOK},
        {"feeding", u"ContactEncoderPosition"_s, GetResString(IDS_PERS_PRINTER_UNKNOWN), MB_OKCANCEL | MB_ICONWARNING,
         IDCANCEL},
    };
    options.SetCardPrinterIndex(kPrinterMatica);
    options.SetCardPrinterName(u"Grupa"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        auto sim = std::make_shared<Failing>();
        sim->failing = c.failing;
        sim->printers = {{"Grupa", "1", "USB", "XID8600"}};
        ASSERT_TRUE(card_devices::CMatica::InitComInterface([sim] { return sim; }));
        script.MessageBox(c.answer, c.message, c.type);
        int result = -1;
        EXPECT_NO_THROW(result = Personalize());
        card_devices::CMatica::ReleaseComInterface();
        EXPECT_EQ(result, kPersEnded);
        script.CheckDone();
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(server->gw->LastInputs("CreateToken").size(), 0u);
    }
}

// The whole card: the printer feeds it to the chip station, the run window
// makes the key on the card, has its certificate issued and puts it beside
// the key with the entry's identifier and label, gives the card a new PIN,
// records the edition with its codes and ejects the card.
TEST_F(Driver, TheWholeCardRunLeavesKeysCertificatesAndANewPinOnTheCard)
{
    perstest::NameTheRequest(*content.builders.back());
    Window seen;
    ExpectWindow(seen);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(seen.result, 0) << seen.report.toStdString();
    EXPECT_TRUE(seen.report.contains(u"Operacja zakończona sukcesem"_s)) << seen.report.toStdString();
    EXPECT_EQ(seen.chipStatus, kStatusPersonalized);
    ASSERT_GT(seen.chipTokenId, 0);

    // The server keeps the edition and its codes.
    const BrixHandles h = doc->GetHandles();
    CDynBuff codes, unlock;
    int32_t count = 0, edition = 0;
    ASSERT_EQ(brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, seen.chipTokenId,
                                           reinterpret_cast<char16_t**>(codes.GetDataRef()), &count, &edition,
                                           reinterpret_cast<char16_t**>(unlock.GetDataRef())),
              0);
    EXPECT_GT(edition, 0);
    EXPECT_EQ(count, 1);
    const QStringList record = ListTextView(codes).toString().section(QChar(0x1E), 0, 0).split(QChar(0x1F));
    ASSERT_EQ(record.size(), 3) << ListTextView(codes).toString().toStdString();
    const std::string pin = record[2].toStdString();
    EXPECT_EQ(pin.size(), 6u);
    EXPECT_NE(pin, perstest::Pki().user_pin);

    // The new PIN opens the card; key and certificate share the identifier and label.
    std::string listing;
    EXPECT_NE(Tool({"-O"}, &listing, perstest::Pki().user_pin), 0) << "the transport PIN no longer opens the card";
    ASSERT_EQ(Tool({"-O"}, &listing, pin), 0);
    std::map<std::string, std::string> labels;
    const std::regex object(R"((Private Key|Certificate) Object[^\n]*\n(?:[^\n]*\n)*?\s*label:\s*([^\n]*)\n(?:[^\n]*\n)*?\s*ID:\s*(\S+))");
    std::smatch m;
    for (auto it = listing.cbegin(); std::regex_search(it, listing.cend(), m, object); it = m.suffix().first)
        if (m[3] == "0a1b")
            labels[m[1]] = m[2];
    EXPECT_EQ(labels["Private Key"], "Podpis Jan Kowalski") << listing;
    EXPECT_EQ(labels["Certificate"], "Podpis Jan Kowalski") << listing;

    // Feeder, chip station, output.
    const std::string transcript = evolis.transcript();
    const size_t fed = transcript.find("Si\n"), chip = transcript.find("Sis"), out = transcript.rfind("Se");
    EXPECT_LT(fed, chip) << transcript;
    EXPECT_NE(out, std::string::npos) << transcript;
    EXPECT_LT(chip, out) << transcript;
    EXPECT_EQ(evolis.count("ejected"), 1);
    EXPECT_EQ(evolis.count("rejected"), 0);
}

// Further objects on the subscriber's personalized card: the operator gives
// the card's own PIN in the PIN prompt once (the card keeps its codes), and the
// new key and certificate go on the card beside the first ones.
TEST_F(Driver, AdditionalObjectsGoOnTheCardBesideTheFirstOnes)
{
    perstest::NameTheRequest(*content.builders.back());
    Window first;
    ExpectWindow(first);
    ASSERT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    ASSERT_EQ(first.result, 0) << first.report.toStdString();
    const BrixHandles h = doc->GetHandles();
    CDynBuff codes, unlock;
    int32_t count = 0, edition = 0;
    ASSERT_EQ(brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, first.chipTokenId,
                                           reinterpret_cast<char16_t**>(codes.GetDataRef()), &count, &edition,
                                           reinterpret_cast<char16_t**>(unlock.GetDataRef())),
              0);
    const QString pin = ListTextView(codes).toString().section(QChar(0x1E), 0, 0).section(QChar(0x1F), 2, 2);
    ASSERT_FALSE(pin.isEmpty());
    const auto count_of = [this, &pin](const std::string& kind) {
        std::string listing;
        EXPECT_EQ(Tool({"-O"}, &listing, pin.toStdString()), 0);
        size_t n = 0;
        for (size_t at = listing.find(kind); at != std::string::npos; at = listing.find(kind, at + 1))
            ++n;
        return n;
    };
    const size_t certificates = count_of("Certificate Object"), keys = count_of("Private Key Object");
    ASSERT_GT(certificates, 0u);

    content.builders.clear();
    token = {};
    ASSERT_TRUE(perstest::ChooseCard(*doc, token, content));
    perstest::NameTheRequest(*content.builders.back());
    QString asked;
    script.Dialog(u"CDlgPin"_s, [&](QDialog& d) {
        asked = gui::ctrl<QLabel>(&d, 6503)->text().trimmed();
        gui::ctrl<QLineEdit>(&d, 6505)->setText(pin);
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
        return d.result();
    });
    // The run logs in to the slot again before it makes the key, with the
    // PIN the card took: the operator is asked once.
    Window more;
    ExpectWindow(more);
    EXPECT_EQ(PersonalizeTokens(true, *doc, *client, token, content, env), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(asked.toStdString(), TokenSerial()) << "the prompt names the card";
    EXPECT_EQ(more.result, 0) << more.report.toStdString();
    EXPECT_TRUE(more.report.contains(GetResString(IDS_PERS_RUN_KIND_OBJECTS))) << more.report.toStdString();
    EXPECT_EQ(count_of("Certificate Object"), certificates + 1);
    EXPECT_EQ(count_of("Private Key Object"), keys + 1);
}

// A card the model prints: after the chip, the reverse in black and the
// obverse in colour go to the printer as the ribbon converter makes them of
// the layouts, between the chip station and the output; the window shows
// both faces.
TEST_F(Driver, APrintedCardGetsBothFacesBetweenTheChipStationAndTheOutput)
{
    UsePrintedModel();
    Window seen;
    seen.shot = "pers_run_faces_pl";
    ExpectWindow(seen);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(seen.result, 0) << seen.report.toStdString();
    EXPECT_TRUE(seen.report.contains(u"Personalizacja graficzna zakończona pomyślnie"_s)) << seen.report.toStdString();
    EXPECT_EQ(seen.chipStatus, kStatusPersonalized);

    const auto ribbon = [](const QByteArray& layout, bool colour) {
        card_layout::CXmlConverter converter;
        CStrReplacer none;
        EXPECT_EQ(converter.ConvertLayoutData(layout.constData(), long(layout.size()), {}, &none, true, false), 0);
        EXPECT_EQ(converter.MakeRibbonData(colour), 0);
        return converter.GetRibbonBuffer();
    };
    const QByteArray back = ribbon(kBackLayout, false), front = ribbon(kFrontLayout, true);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(seen.reverseRibbon, back);
    EXPECT_EQ(seen.obverseRibbon, front);

    // Feeder, chip station, the two faces, output.
    const std::string transcript = evolis.transcript();
    const size_t fed = transcript.find("Si\n"), chip = transcript.find("Sis"),
                 reverse = transcript.find("<panels " + std::to_string(back.size()) + ">"),
                 obverse = transcript.find("<panels " + std::to_string(front.size()) + ">", reverse + 1),
                 out = transcript.rfind("Se");
    EXPECT_LT(fed, chip) << transcript;
    EXPECT_LT(chip, reverse) << transcript;
    EXPECT_LT(reverse, obverse) << transcript;
    EXPECT_NE(out, std::string::npos) << transcript;
    EXPECT_LT(obverse, out) << transcript;
    EXPECT_EQ(evolis.count("printed"), 2);
    EXPECT_EQ(evolis.count("ejected"), 1);
    EXPECT_EQ(evolis.count("rejected"), 0);

    // The window with the previews of the run's faces, in English too.
    gui::SetUiLanguage(kLangEnglish);
    {
        CDlgPersInfoToken window(doc.get(), 0, nullptr, nullptr, nullptr);
        EXPECT_TRUE(window.ShowReversePreview(seen.reverseJpeg));
        EXPECT_TRUE(window.ShowObversePreview(seen.obverseJpeg));
        EXPECT_FALSE(window.ShowObversePreview(QByteArray("no picture")));
        gui_test::SaveShot(window.grab(), "pers_run_faces_en");
    }
    gui::SetUiLanguage(kLangPolish);
}

// The printed card's faces stay on the server as one layout edition of the
// card, whose images are the JPEGs the run rendered; the layout viewer shows
// that edition.
TEST_F(Driver, APrintedCardLeavesTheImagesOfItsFacesOnTheServer)
{
    UsePrintedModel();
    Window seen;
    ExpectWindow(seen);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    ASSERT_EQ(seen.result, 0) << seen.report.toStdString();
    ASSERT_TRUE(seen.obverseJpeg.startsWith("\xFF\xD8\xFF"));
    ASSERT_TRUE(seen.reverseJpeg.startsWith("\xFF\xD8\xFF"));
    const std::vector<int> editions = Editions(brix_TokenUniqueLayoutEditions, seen.cardId);
    ASSERT_EQ(editions.size(), 1u);
    EXPECT_TRUE(seen.report.contains(u"Obraz edycji karty został zapisany do bazy danych [ID=%1]"_s.arg(editions[0])))
        << seen.report.toStdString();
    QByteArray obverse, reverse;
    ASSERT_TRUE(StoredFaces(editions[0], obverse, reverse));
    EXPECT_EQ(obverse, seen.obverseJpeg);
    EXPECT_EQ(reverse, seen.reverseJpeg);

    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        policies::CDlgTokenLayout viewer(doc.get(), editions[0], policies::CDlgTokenLayout::kLayoutEdition, nullptr);
        viewer.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(gui::ctrl<NewGui_PictureCtrl>(&viewer, 29315)->HasPicture());
        EXPECT_TRUE(gui::ctrl<NewGui_PictureCtrl>(&viewer, 29316)->HasPicture());
        gui_test::SaveShot(viewer.grab(), language == kLangPolish ? "layout_edition_pl" : "layout_edition_en");
    }
    gui::SetUiLanguage(kLangPolish);
}

// A model that prints the obverse only sends no reverse image: length 0.
TEST_F(Driver, AnObverseOnlyCardSendsAnEmptyReverse)
{
    UsePrintedModel(8, 4);
    ASSERT_FALSE(token.m_model->CanPrintReverse());
    Window seen;
    ExpectWindow(seen);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    ASSERT_EQ(seen.result, 0) << seen.report.toStdString();
    const auto sent = server->gw->LastInputs("AddTokenLayoutEdition");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].Number(), seen.cardId);
    EXPECT_EQ(QByteArray::fromStdString(sent[1].Text()), seen.obverseJpeg);
    EXPECT_FALSE(seen.obverseJpeg.isEmpty());
    EXPECT_TRUE(sent[2].bytes.empty());
    EXPECT_EQ(evolis.count("printed"), 1);
}

// A printer that cannot print the face rejects the card: the run ends with
// the print error, the card's records "with errors".
TEST_F(Driver, ARibbonErrorRejectsThePrintedCard)
{
    UsePrintedModel();
    evolis.set("ribbon", "error");
    Window seen;
    ExpectWindow(seen);
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(seen.code, issuance::kRunAborted) << seen.report.toStdString();
    EXPECT_EQ(seen.outcome, u"Błąd wydruku karty"_s);
    EXPECT_TRUE(seen.report.contains(u"Wydruk strony karty nie powiódł się"_s)) << seen.report.toStdString();
    EXPECT_FALSE(seen.report.contains(u"Operacja zakończona sukcesem"_s));
    EXPECT_EQ(seen.chipStatus, kStatusPersonalizedWithErrors);
    EXPECT_EQ(evolis.count("printed"), 0);
    EXPECT_EQ(evolis.count("rejected"), 1);
    EXPECT_EQ(evolis.count("ejected"), 0);
}

// A Fargo printer: after the chip station the system printer of its name gets
// a job of two pages, the obverse and the reverse as the renderer makes them,
// then the card goes out.
TEST_F(Driver, AFargoPrinterGetsBothFaceBitmapsBetweenTheChipStationAndTheOutput)
{
    ExpectDone(PrintedRun(kPrinterFargo));

    // Feeder and chip station, the job, output.
    const QStringList& t = fargo->transcript;
    const qsizetype chip = t.indexOf(u"move 2"_s), job = t.indexOf(u"job Tarnel card"_s), end = t.indexOf(u"end"_s),
                    out = t.lastIndexOf(u"move 0"_s);
    EXPECT_GE(chip, 0) << t.join(u'|').toStdString();
    EXPECT_LT(chip, job) << t.join(u'|').toStdString();
    EXPECT_LT(job, end) << t.join(u'|').toStdString();
    EXPECT_LT(end, out) << t.join(u'|').toStdString();
    EXPECT_EQ(fargo->ejected, 1);
    EXPECT_EQ(fargo->rejected, 0);
    ExpectBothFaces(u"Fargo"_s);
}

// A Matica printer: after the chip station the card goes back to the print
// position, the system printer of the group's name gets the filled-in layouts,
// and the printer is given its time and found ready.
TEST_F(Driver, AMaticaPrinterGetsBothLayoutsAtThePrintPositionAfterTheChipStation)
{
    const Window seen = PrintedRun(kPrinterMatica);
    ExpectDone(seen);
    EXPECT_TRUE(seen.report.contains(u"Czekam jeszcze kolejne 15 sek"_s)) << seen.report.toStdString();

    // Chip station, print position, the job, the waits and the printer's state.
    const auto& r = matica->requests;
    const auto at = [&r](const QString& part, size_t from = 0) {
        for (size_t i = from; i < r.size(); ++i)
            if (r[i].contains(part))
                return i;
        return r.size();
    };
    const size_t chip = at(u"ContactEncoderPosition"_s), back = at(u"PrintPosition"_s),
                 job = at(u"job tarnel request batch"_s), end = at(u"end"_s, job), waited = at(u"wait 15"_s),
                 state = at(u"query_all_printer_statuses"_s, waited);
    std::string all;
    for (const QString& q : r)
        all += q.toStdString() + '\n';
    EXPECT_LT(chip, back) << all;
    EXPECT_LT(back, job) << all;
    EXPECT_LT(job, end) << all;
    EXPECT_LT(end, waited) << all;
    EXPECT_LT(state, r.size()) << all;
    EXPECT_EQ(at(u"RejectPosition"_s), r.size()) << all;
    EXPECT_EQ(systemPrinters->waits, (std::vector<int>{30, 30, 15}));
    ExpectBothFaces(u"Grupa"_s);
}

// A printer failure on the Fargo or Matica path: the card is rejected and the
// run ends with the print error, the card's records "with errors".
struct PrintFailure {
    const char* what;
    int kind;
    std::function<void(print_sim::PrintSimulator&, matica_sim::MaticaSimulator&)> fail;
    QString line;
};

void PrintTo(const PrintFailure& c, std::ostream* os)
{
    *os << c.what;
}

class DriverPrintFailure : public Driver, public ::testing::WithParamInterface<PrintFailure> {};

TEST_P(DriverPrintFailure, FailsTheCard)
{
    const PrintFailure& c = GetParam();
    const Window seen = PrintedRun(c.kind, [&] { c.fail(*systemPrinters, *matica); });
    EXPECT_EQ(seen.code, issuance::kRunAborted) << seen.report.toStdString();
    EXPECT_EQ(seen.outcome, u"Błąd wydruku karty"_s);
    EXPECT_TRUE(seen.report.contains(c.line)) << seen.report.toStdString();
    EXPECT_FALSE(seen.report.contains(u"Operacja zakończona sukcesem"_s));
    EXPECT_FALSE(seen.report.contains(u"Personalizacja graficzna zakończona pomyślnie"_s));
    EXPECT_EQ(seen.chipStatus, kStatusPersonalizedWithErrors);
    if (c.kind == kPrinterFargo) {
        EXPECT_EQ(fargo->rejected, 1);
        EXPECT_EQ(fargo->ejected, 0);
    } else {
        bool rejected = false;
        for (const QString& q : matica->requests)
            rejected = rejected || q.contains(u"RejectPosition"_s);
        EXPECT_TRUE(rejected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, DriverPrintFailure,
    ::testing::Values(
        PrintFailure{"FargoWithoutItsSystemPrinter", kPrinterFargo,
                     [](print_sim::PrintSimulator& s, matica_sim::MaticaSimulator&) { s.printers.clear(); },
                     u"Wydruk strony karty nie powiódł się: kod 0x2FEF"_s},
        PrintFailure{"FargoObversePageRefused", kPrinterFargo,
                     [](print_sim::PrintSimulator& s, matica_sim::MaticaSimulator&) { s.refusePage = 1; },
                     u"Awers karty nie został wydrukowany"_s},
        PrintFailure{"FargoJobRefused", kPrinterFargo,
                     [](print_sim::PrintSimulator& s, matica_sim::MaticaSimulator&) { s.refuseJob = true; },
                     u"Wydruk strony karty nie powiódł się: kod 0x2FF3"_s},
        PrintFailure{"MaticaCardNotBackAtThePrinter", kPrinterMatica,
                     [](print_sim::PrintSimulator&, matica_sim::MaticaSimulator& m) { m.refuse = u"PrintPosition"_s; },
                     u"Wystąpiły błędy w powrocie karty do drukarki"_s},
        PrintFailure{"MaticaReversePageRefused", kPrinterMatica,
                     [](print_sim::PrintSimulator& s, matica_sim::MaticaSimulator&) { s.refusePage = 2; },
                     u"Rewers karty nie został wydrukowany"_s},
        PrintFailure{"MaticaPausedWhilePrinting", kPrinterMatica,
                     [](print_sim::PrintSimulator& s, matica_sim::MaticaSimulator& m) {
                         s.note = [&m, note = s.note](const QString& text) {
                             note(text);
                             if (text == u"end"_s)
                                 m.printers[0].paused = u"true"_s;
                         };
                     },
                     u"Wydruk strony karty nie powiódł się: kod 0x2FF3"_s}),
    [](const ::testing::TestParamInfo<PrintFailure>& info) { return std::string(info.param.what); });

// The wizard: the token request (policy 1, the card with both handles in its
// slot), Back from the request content and on again, then the preparation
// with the content's two requests.
TEST_F(Driver, TheTokenWizardHandsItsPagesToThePreparation)
{
    size_t requests = 0;
    env.run = [&](CTokenPersParams& p) {
        ++runs;
        requests = p.certEntries ? p.certEntries->size() : 0;
        return 0;
    };
    const auto next = [](QDialog& d) {
        requests_test::Choose(gui::ctrl<QComboBox>(&d, 23401), 1);
        requests_test::Choose(gui::ctrl<QComboBox>(&d, 23402), 5);
        gui::ctrl<QComboBox>(&d, 23404)->setCurrentIndex(0);
        gui::ctrl<QLineEdit>(&d, 23427)->setText(u"1"_s);
        gui::ctrl<QComboBox>(&d, 23429)->setCurrentIndex(3);
        gui::ctrl<QPushButton>(&d, 12324)->click();
        return d.result();
    };
    const auto click = [](int id) {
        return [id](QDialog& d) {
            gui::ctrl<QPushButton>(&d, id)->click();
            return d.result();
        };
    };
    options.SetManualPcScDeviceName(options.GetAutoPcScDeviceName());
    script.Dialog(u"CDlgReqToken"_s, next)
        .Dialog(u"CDlgReqTokenPolicy"_s, click(12323))
        // The demo's element map fills four of the personal profile's elements.
        .MessageBox(IDOK, FormatRes(IDS_TOKEN_UPDATED_ELEMENTS, 4))
        .Dialog(u"CDlgReqToken"_s, next)
        .Dialog(u"CDlgReqTokenPolicy"_s, click(IDOK));
    PersonalizeToken(*client, false, *doc, nullptr, env);
    script.CheckDone();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(requests, 2u);
}

// An abort while the card's certificate is made stops the run: the card goes
// to the reject box, its records are "with errors" and no edition is kept.
TEST_F(Driver, AnAbortDuringTheCertificatesLeavesTheCardWithErrors)
{
    perstest::NameTheRequest(*content.builders.back());
    Window seen;
    ExpectWindow(seen, [](CDlgPersInfoToken& run) {
        EXPECT_TRUE(issuance_test::WaitFor(
            [&] { return run.ReportTexts().join(u'\n').contains(u"Uchwyt profilu(H1)"_s); }));
        run.Context().RequestAbort();
    });
    EXPECT_EQ(Personalize(), kPersRunDone);
    script.CheckDone();
    EXPECT_EQ(seen.result, issuance::kRunAborted) << seen.report.toStdString();
    EXPECT_TRUE(seen.report.contains(u"Przerwanie procesu przez operatora"_s)) << seen.report.toStdString();
    EXPECT_FALSE(seen.report.contains(u"Operacja zakończona sukcesem"_s));
    EXPECT_EQ(seen.chipStatus, kStatusPersonalizedWithErrors);
    EXPECT_TRUE(server->gw->LastInputs("AddTokenEdition").empty());
    EXPECT_EQ(evolis.count("rejected"), 1);
    EXPECT_EQ(evolis.count("ejected"), 0);
}

} // namespace
