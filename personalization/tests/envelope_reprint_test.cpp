// The PIN envelope reprint of a chip: the codes of its last edition become
// the envelope's placeholders and go to the printer; the server gives them
// only to an operator who hands out tokens.
#include "ChipListKit.h"
#include "PrintStub.h"
#include "SessionFixture.h"

#include "core_test/InputFiles.h"

#include "personalization/Commands.h"
#include "personalization/DlgTokenUnique.h"
#include "personalization/EnvelopeReprint.h"
#include "personalization/RunDocuments.h"

#include "core/Format.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/ControlHelpers.h"
#include "gui/SortedListCtrl.h"
#include "lists/CommandHandlers.h"
#include "lists/ListViewCommands.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>

#include <map>

using namespace personalization;

namespace {

QString Record(const char* slot, const char* soPin, const char* pin)
{
    return QString::fromLatin1(slot) + QChar(0x1f) + QString::fromLatin1(soPin) + QChar(0x1f) + QString::fromLatin1(pin) +
           QChar(0x1e);
}

std::map<QString, QString> EnvelopeTags(const EnvelopeCodes& codes)
{
    std::map<QString, QString> tags;
    for (const auto& [tag, value] : codes.tags)
        tags.emplace(tag, value);
    return tags;
}

} // namespace

TEST(EnvelopeTags, TheListMustHoldItsCountOfCodes)
{
    struct Case {
        const char* name;
        QString list;
        int count;
        uint32_t message;
    } cases[] = {
        {"no codes", QString(), 0, IDS_PIN_LIST_EMPTY},
        {"one record of two", Record("1", "11", "22"), 2, IDS_PIN_LIST_WRONG_COUNT},
        {"one record", Record("1", "11", "22"), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvelopeCodes codes;
        codes.tokenId = 7;
        EXPECT_EQ(EnvelopeTags(c.list, c.count, QStringLiteral("unlock"), codes), c.message);
        EXPECT_EQ(codes.tags.empty(), c.message != 0);
    }
    EnvelopeCodes codes;
    codes.tokenId = 7;
    ASSERT_EQ(EnvelopeTags(Record("1", "11", "22"), 1, QStringLiteral("unlock"), codes), 0u);
    const auto tags = EnvelopeTags(codes);
    EXPECT_EQ(tags.at(QStringLiteral("$(SOPIN[1])")), QStringLiteral("11"));
    EXPECT_EQ(tags.at(QStringLiteral("$(PIN[1])")), QStringLiteral("22"));
    EXPECT_EQ(tags.at(QStringLiteral("$(UNLOCKPASS)")), QStringLiteral("unlock"));
    EXPECT_EQ(tags.at(QStringLiteral("$(TokenID)")), QStringLiteral("7"));
    codes.Wipe();
    EXPECT_TRUE(codes.tags.empty());
}

namespace {

class EnvelopeReprint : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        lists::ClearListCommandHandlers();
        personalization::RegisterCommands();
        previous = std::make_shared<CRovOption>(SessionOptions());
        const QString folder = QString::fromStdString(scratch("pin"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/koperta.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        auto options = std::make_shared<CRovOption>(*previous);
        options->SetTemplatesPin(folder);
        SetSessionOptions(options);
    }
    void TearDown() override
    {
        SetPinEnvelopePrinter(nullptr);
        SetSessionOptions(previous);
        lists::ClearListCommandHandlers();
    }
    void OpenAs(const char* who)
    {
        sessiontest::WriteProfile("envelope", server->gw->Port(), BRIXAPI_LOGIN_FILES,
                     std::string(who) == "operator" ? nullptr : &server->Cred(who));
        doc = Open("envelope");
    }
    void WriteTemplate(const QByteArray& text)
    {
        QFile f(SessionOptions().GetTemplatesPin() + QStringLiteral("/koperta.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }
    void ChooseTemplate()
    {
        script.Dialog(QStringLiteral("CDlgPinTemplate"), [](QDialog& d) {
            auto* combo = gui::ctrl<QComboBox>(&d, 22964);
            combo->setCurrentIndex(combo->findText(QStringLiteral("koperta.txt")));
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
            return d.result();
        });
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    std::shared_ptr<const CRovOption> previous;
};

} // namespace

TEST_F(EnvelopeReprint, TheChipListPrintsTheLastEditionsCodes)
{
    OpenAs("operator");
    const auto view = perstest::ShowChipList(*doc);
    lists::CListViewCommands commands(*view, *doc);
    perstest::SelectChip(*view, 1);
    ASSERT_TRUE(commands.Commands().IsEnabled(1359));

    // Nothing prints envelopes: the command says so.
    SetPinEnvelopePrinter(nullptr);
    ChooseTemplate();
    script.MessageBox(IDOK, GetResString(IDS_FUNCTION_NOT_AVAILABLE));
    EXPECT_TRUE(commands.Commands().Run(1359));
    script.CheckDone();

    std::map<QString, QString> printed;
    QString printedTemplate;
    SetPinEnvelopePrinter([&](CRovDoc&, const QString& name, const EnvelopeCodes& codes) {
        printedTemplate = name;
        printed = EnvelopeTags(codes);
        EXPECT_EQ(codes.clientId, 1);
        return true;
    });
    ChooseTemplate();
    EXPECT_TRUE(commands.Commands().Run(1359));
    script.CheckDone();
    EXPECT_EQ(printedTemplate, QStringLiteral("koperta.txt"));
    EXPECT_EQ(printed[QStringLiteral("$(TokenID)")], QStringLiteral("1"));
    EXPECT_EQ(printed[QStringLiteral("$(TokenEditionID)")], QStringLiteral("2"));
    EXPECT_EQ(printed[QStringLiteral("$(CardSn)")], QStringLiteral("CHIP-0001"));
    EXPECT_EQ(printed[QStringLiteral("$(PIN[0])")].size(), 6);
    EXPECT_EQ(printed[QStringLiteral("$(SOPIN[0])")].size(), 8);
}

// The program's own printer prints the chip list's reprint: the codes reach
// the print program, its file is gone, the server counts one print.
TEST_F(EnvelopeReprint, TheReprintGoesToThePrintProgram)
{
    const QString folder = QString::fromStdString(scratch("print"));
    ASSERT_TRUE(QDir().mkpath(folder));
    perstest::PrintStub stub;
    ASSERT_TRUE(stub.Make(folder));
    auto options = std::make_shared<CRovOption>(SessionOptions());
    options->SetPinPrintProg(stub.Command());
    options->SetPinPrinterName(QStringLiteral("Koperty"));
    SetSessionOptions(options);
    WriteTemplate("Token $(TokenID) PIN $(PIN[0]) SO-PIN $(SOPIN[0])\n"
                  "$(ClientID);$(ClientDisplayName);$(PESEL);$(ClientProfileName)");
    OpenAs("operator");
    const auto view = perstest::ShowChipList(*doc);
    lists::CListViewCommands commands(*view, *doc);
    perstest::SelectChip(*view, 1);
    ChooseTemplate();
    EXPECT_TRUE(commands.Commands().Run(1359));
    script.CheckDone();
    const auto prints = stub.Prints();
    ASSERT_EQ(prints.size(), 1u);
    ASSERT_EQ(prints[0].args.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(prints[0].args[0]));
    EXPECT_EQ(prints[0].args[1], QStringLiteral("Koperty"));
    const QStringList lines = prints[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << prints[0].text.toStdString();
    const QStringList words = lines[0].split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 6) << prints[0].text.toStdString();
    EXPECT_EQ(words[1], QStringLiteral("1"));
    EXPECT_EQ(words[3].size(), 6);
    EXPECT_EQ(words[5].size(), 8);
    // The chip's subscriber, as the server keeps it.
    EXPECT_EQ(lines[1], QStringLiteral("1;Jan Kowalski;80010112345;Pracownik"));
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 1);
    EXPECT_EQ(server->gw->Calls("IncDocCounter"), 1);
}

// A reprint that prints nothing says why, as the runs do; a command that
// cannot print registers no envelope.
TEST_F(EnvelopeReprint, AReprintThatPrintsNothingSaysWhy)
{
    const QString missing = QString::fromStdString(scratch("brak")) + QStringLiteral("/lpr");
    const QString plain = QString::fromStdString(scratch("lpr.txt"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    const QString notPrinted = u'\n' + GetResString(IDS_PERS_DOC_NOT_PRINTED);
    struct Row {
        const char* name;
        QString command;
        QString shown;  // what the box says (the start of it)
        int registered;
    };
    const Row rows[] = {
        {"no print program", QString(), GetResString(IDS_PRINT_NO_PROGRAM) + notPrinted, 0},
        {"a program that is not there", missing + QStringLiteral(" %f"),
         FormatRes(IDS_PRINT_NOT_STARTED, missing, QString()), 0},
        {"a file that is no program", plain + QStringLiteral(" %f"), FormatRes(IDS_PRINT_NOT_STARTED, plain, QString()),
         0},
        {"a program that fails", QStringLiteral("/bin/false %f"),
         FormatRes(IDS_PRINT_EXIT_CODE, QStringLiteral("/bin/false"), 1) + notPrinted, 1},
    };
    WriteTemplate("Token $(TokenID) PIN $(PIN[0])");
    OpenAs("operator");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto options = std::make_shared<CRovOption>(SessionOptions());
        options->SetPinPrintProg(row.command);
        SetSessionOptions(options);
        // The list over the options in force.
        const auto view = perstest::ShowChipList(*doc);
        lists::CListViewCommands commands(*view, *doc);
        perstest::SelectChip(*view, 1);
        const int before = server->gw->Calls("CreateDoc");
        ChooseTemplate();
        script.MessageBox(IDOK, row.shown, MB_OK | MB_ICONERROR);
        EXPECT_TRUE(commands.Commands().Run(1359));
        script.CheckDone();
        EXPECT_EQ(server->gw->Calls("CreateDoc") - before, row.registered);
        EXPECT_EQ(server->gw->Calls("IncDocCounter"), 0);
    }
}

// A template that is a named pipe or over the bound is refused at once with
// its reason; nothing is registered or printed.
TEST_F(EnvelopeReprint, ATemplateThatIsNoRegularFileIsRefused)
{
    const QString folder = QString::fromStdString(scratch("refused"));
    ASSERT_TRUE(QDir().mkpath(folder));
    core_test::RefusedInputs refused(folder.toStdString(), kMaxInputFileBytes);
    ASSERT_TRUE(refused.Ok());
    auto options = std::make_shared<CRovOption>(SessionOptions());
    options->SetPinPrintProg(QStringLiteral("/bin/true %f"));
    SetSessionOptions(options);
    OpenAs("operator");
    const QString templ = SessionOptions().GetTemplatesPin() + QStringLiteral("/koperta.txt");
    for (const core_test::RefusedInput& input : refused.Inputs()) {
        if (input.path.endsWith(QStringLiteral("a-folder")))
            continue;  // the template list offers files only
        SCOPED_TRACE(input.kind);
        QFile::remove(templ);
        ASSERT_TRUE(QFile::link(input.path, templ));
        const auto view = perstest::ShowChipList(*doc);
        lists::CListViewCommands commands(*view, *doc);
        perstest::SelectChip(*view, 1);
        ChooseTemplate();
        script.MessageBox(IDOK, RegularFileMessage(input.result, templ), MB_OK | MB_ICONERROR);
        EXPECT_TRUE(commands.Commands().Run(1359));
        script.CheckDone();
        EXPECT_EQ(server->gw->Calls("CreateDoc"), 0);
    }
}

// The token contents window prints the envelope of the selected edition's chip.
TEST_F(EnvelopeReprint, TheContentsWindowPrintsTheChipsEnvelope)
{
    OpenAs("operator");
    QString printedToken;
    SetPinEnvelopePrinter([&](CRovDoc&, const QString&, const EnvelopeCodes& codes) {
        printedToken = EnvelopeTags(codes)[QStringLiteral("$(TokenID)")];
        return true;
    });
    CDlgTokenUnique dlg(doc.get(), false, 1, -1, nullptr);
    dlg.show();
    auto* chips = gui::ctrl<CSortedListCtrl>(&dlg, 23501);
    chips->selectionModel()->setCurrentIndex(chips->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto* reprint = gui::ctrl<QPushButton>(&dlg, 23514);
    ASSERT_TRUE(reprint->isEnabled());
    ChooseTemplate();
    QTest::mouseClick(reprint, Qt::LeftButton);
    script.CheckDone();
    EXPECT_EQ(printedToken, QStringLiteral("1"));
}

TEST_F(EnvelopeReprint, TheServerGivesAnAuditorNoCodes)
{
    OpenAs("auditor");
    EnvelopeCodes codes;
    QString list, unlock;
    script.MessageBox(IDOK, QStringLiteral("Brak uprawnień do pobranie kodów edycji"));
    int count = 0;
    EXPECT_FALSE(ReadEnvelopeCodes(*doc, 1, list, count, codes, unlock));
    EXPECT_TRUE(list.isEmpty());
    script.CheckDone();
}
