// What the program's start-up sets before any session: the libraries'
// language and the options' default folders.
#include "vocabulary/Tables.h"
#include "shell/RovApp.h"

#include "brixlink/brixapi.h"
#include "card_devices/Matica.h"
#include "card_devices/SystemPrinters.h"
#include "core/Format.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui_test/Script.h"
#include "kyp/errors.h"
#include "resources/string_ids.h"

#include <thread>
#include <chrono>
#include <atomic>
#include <fargo_sim/FargoSimulator.h>
#include <matica_sim/MaticaSimulator.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A start with an empty data folder and no connection profile, which the
// operator declines to create.
struct StartWithoutProfile {
    QTemporaryDir data;
    shell::CRovApp app;

    explicit StartWithoutProfile(uint32_t langId) : lang(langId)
    {
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
        reg.WriteDword(u"", u"LangId", langId);
    }
    ~StartWithoutProfile()
    {
        app.ExitInstance(0);
        qunsetenv("XDG_DATA_HOME");
    }
    bool Start()
    {
        // The question comes in the language the start takes, whatever the
        // texts' language is before it.
        const uint16_t before = GetResourceLanguage();
        SetResourceLanguage((lang & 0x3FF) == 0x15 ? kLangPolish : kLangEnglish);
        const QString question = GetResString(IDS_NO_SERVER_CONFIGURATION);
        SetResourceLanguage(before);
        gui_test::Script script;
        script.MessageBox(IDNO, question);
        return app.InitInstance();
    }
    uint32_t lang;
};

struct Texts {
    std::string brix, kyp;
};

Texts LibraryTexts(int lang)
{
    brixapi_set_lang(lang);
    kyp_set_lang(lang);
    return {brixapi_errstr(BRIXAPI_ERR_MEMORY), kyp_errstr(KYP_ERR_MEMORY)};
}

}  // namespace

TEST(ProgramStart, TheLibrariesSpeakTheLanguageTheWindowTook)
{
    const Texts english = LibraryTexts(1);
    const Texts polish = LibraryTexts(2);
    ASSERT_NE(english.brix, polish.brix);
    const struct {
        uint32_t option;
        bool polish;
    } cases[] = {
        // Polish without its country: the window takes Polish.
        {0x0015, true},
        {0x0415, true},
        {0x0409, false},
        {0x0809, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        LibraryTexts(c.polish ? 1 : 2);
        StartWithoutProfile start(c.option);
        EXPECT_FALSE(start.Start());
        const Texts& expected = c.polish ? polish : english;
        EXPECT_EQ((start.app.Languages().GetCurrentLanguage() & 0x3FF) == 0x15, c.polish);
        EXPECT_EQ(brixapi_errstr(BRIXAPI_ERR_MEMORY), expected.brix);
        EXPECT_EQ(kyp_errstr(KYP_ERR_MEMORY), expected.kyp);
    }
}

TEST(ProgramStart, TemplateFoldersDefaultToTheTemplatesFolderOfTheDataFolder)
{
    StartWithoutProfile start(0x0415);
    EXPECT_FALSE(start.Start());
    const QString templates = start.data.filePath(QStringLiteral("halvor/tarnel/Templates"));
    EXPECT_EQ(start.app.GetTemplatesFolder(), templates);
    EXPECT_TRUE(QFileInfo(templates).isDir());
    const CRovOption& o = start.app.GetOptions();
    EXPECT_EQ(o.GetDocTemplateDir(), templates + QStringLiteral("/Doc"));
    EXPECT_EQ(o.GetLabelTemplateDir(), templates + QStringLiteral("/Label"));
    EXPECT_EQ(o.GetCardTemplateDir(), templates + QStringLiteral("/Card"));
    EXPECT_EQ(o.GetTemplatesPin(), templates + QStringLiteral("/Pin"));
    EXPECT_EQ(o.GetPassTemplateDir(), templates + QStringLiteral("/Pass"));
    EXPECT_EQ(o.GetXmlTemplateDir(), templates + QStringLiteral("/Xml"));
}

// The tables' worker, started by the start, has ended when the exit returns:
// it reads the string table, which goes with the program.
TEST(ProgramStart, TheExitWaitsForTheTablesWorker)
{
    // The worker the start would make, held before its fill until released.
    std::atomic<bool> release{false};
    ASSERT_TRUE(vocabulary::StartTypeTableWorker([&release] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    StartWithoutProfile start(0x0415);
    EXPECT_FALSE(start.Start());
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        release.store(true);
    });
    start.app.ExitInstance(0);
    EXPECT_TRUE(vocabulary::TypeTablesLoaded());
    releaser.join();
}

TEST(ProgramStart, TheFargoPrinterShowsTheStartAndTheEndAndTheMaticaServerLivesAsLongAsTheProgram)
{
    struct Case {
        const char* what;
        uint32_t printerIndex;
        QStringList texts;
    };
    const Case cases[] = {
        {"fargo", 2, {QStringLiteral("text Tarnel FARGO"), QStringLiteral("text ") + GetResString(IDS_CARD_PRINTER_END)}},
        {"another printer", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
        ASSERT_TRUE(reg.WriteDword(u"CardPrinter", u"Index", c.printerIndex));
        auto fargo = std::make_shared<fargo_sim::FargoSimulator>();
        auto matica = std::make_shared<matica_sim::MaticaSimulator>();
        {
            StartWithoutProfile start(0x0415);
            start.app.SetPrinterDrivers({[fargo] { return fargo; }, [matica] { return matica; }});
            // The card runs get the same drivers.
            EXPECT_EQ(card_devices::GetPrinterDrivers().fargo(), fargo);
            EXPECT_FALSE(start.Start());
            EXPECT_EQ(fargo->transcript, c.texts.mid(0, c.texts.isEmpty() ? 0 : 1));
            // The driver's server is there; asked again, it is not made a second time.
            EXPECT_TRUE(card_devices::CMatica::InitComInterface(nullptr));
        }
        EXPECT_EQ(fargo->transcript, c.texts);
        EXPECT_FALSE(card_devices::CMatica::InitComInterface(nullptr));
        EXPECT_TRUE(reg.WriteDword(u"CardPrinter", u"Index", 0));
    }

    // A Fargo printer whose components are missing is reported at the start
    // and at the end, and the program goes on.
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\Settings\\Options"));
    ASSERT_TRUE(reg.WriteDword(u"CardPrinter", u"Index", 2));
    ASSERT_TRUE(reg.WriteString(u"CardPrinter", u"Name", QStringLiteral("Fargo")));
    const QString notOpen =
        FormatRes(IDS_CARD_PRINTER_NOT_OPEN, QStringLiteral("Fargo"), int{card_devices::CardPrinterNotLoaded});
    {
        gui_test::Script script;
        script.MessageBox(IDOK, notOpen);
        script.MessageBox(IDNO, GetResString(IDS_NO_SERVER_CONFIGURATION));
        {
            StartWithoutProfile start(0x0415);
            EXPECT_FALSE(start.app.InitInstance());
            script.CheckDone();
            script.MessageBox(IDOK, notOpen);
        }
        script.CheckDone();
    }
    EXPECT_TRUE(reg.WriteString(u"CardPrinter", u"Name", QString()));
    EXPECT_TRUE(reg.WriteDword(u"CardPrinter", u"Index", 0));
}
