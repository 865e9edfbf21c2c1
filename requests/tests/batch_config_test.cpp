// The configuration of a batch issue from a batch file: the register names
// it proposes, the pre-validation of the file against the request builders,
// and the dialog that starts nothing until the file passed.
#include "FormControls.h"
#include "requests/DlgReqBatchConfig.h"

#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using requests::CDlgReqBatchConfig;

using requests_test::Ctrl;

namespace {

// A batch file as the reader would have read it.
struct FakeBatch : requests::IBatchFileReader {
    // What Load answers; the other fields are the file's contents, which a test changes before the
    // code under test sees them.
    bool readable = true;
    int records = 25;
    // The default is one set without column names, so a single builder without fields already
    // matches the file.
    std::vector<QStringList> sets{{}};  // column names per certificate set; empty list: headerless
    bool headerless = false;
    // The record at which the check fails. Records are counted from 1, so 0 makes none fail.
    int clientFailsAt = 0, requestFailsAt = 0;
    QString loaded;

    bool Load(const QString& path, bool noHeader) override
    {
        // The path is kept even when the load is told to fail, and noHeader overwrites a
        // headerless flag set earlier.
        loaded = path;
        headerless = noHeader;
        return readable;
    }
    int GetRecordCount() const override { return records; }
    // A file without a header cannot tell its sets, which the reader reports as -1; the validation
    // then has no columns to compare.
    int GetCertSetCount() const override { return headerless ? -1 : int(sets.size()); }
    QString GetCertColumnName(int set, int column) const override
    {
        // Sets and columns count from 0 here, although the messages show them from 1. An index
        // past the end gives an empty name instead of reading outside the lists.
        return set < int(sets.size()) && column < sets[size_t(set)].size() ? sets[size_t(set)][column] : QString();
    }
    bool CheckRecordClient(int record, QString& reason) override
    {
        // The reason is filled in even for a record that passes, so only the returned value tells
        // whether it applies.
        reason = QStringLiteral("Niepoprawna nazwa profilu subskrybenta w rekordzie.");
        return record != clientFailsAt;
    }
    // Leaves the builder untouched and gives no reason, so a failure here can only be told by its
    // record and certificate number.
    bool FillRequest(vocabulary::IdReqInterface&, int, int record) override { return record != requestFailsAt; }
};

// A request field with nothing but its label set, the text that the validation compares with the
// column name of the file.
vocabulary::ReqItem Rdn(const QString& label)
{
    vocabulary::ReqItem item;
    vocabulary::CDlgRDN_DATA rdn;
    rdn.label = label;
    item.value = rdn;
    return item;
}

} // namespace

TEST(BatchConfig, RegisterNamesLieNextToTheBatchFile)
{
    // The five names share the directory and the base name of the batch file and one time stamp:
    // 2026-12-12 08:30:15 becomes 20261212083015, put before "wsad". Only the ending differs.
    const auto names =
        requests::DefaultBatchRegisterNames(QDateTime(QDate(2026, 12, 12), QTime(8, 30, 15)), "/dane/wsad.txt");
    EXPECT_EQ(names[requests::kRegOperations], "/dane/20261212083015_wsad_reg.txt");
    EXPECT_EQ(names[requests::kRegErrors], "/dane/20261212083015_wsad_err.txt");
    EXPECT_EQ(names[requests::kRegCorrect], "/dane/20261212083015_wsad_ok.txt");
    EXPECT_EQ(names[requests::kRegWrong], "/dane/20261212083015_wsad_failed.txt");
    EXPECT_EQ(names[requests::kRegReport], "/dane/20261212083015_wsad_TokenRaport.txt");
}

TEST(BatchConfig, PreValidationStopsAtTheFirstFailure)
{
    // The second builder has no fields, so the cases that use it alone pass the column check and
    // reach the records.
    vocabulary::IdReqInterface one, two;
    one.m_items.push_back(Rdn("commonName"));
    // One fault put into an otherwise good file, with the message and icon it must lead to.
    struct Case {
        const char* name;
        std::vector<vocabulary::IdReqInterface*> builders;
        std::function<void(FakeBatch&)> file;
        QString failure;  // empty: passes
        unsigned icon;
    };
    // The icon depends on the kind of failure: a warning for a wrong number of sets, an error for
    // a differing column, information for a bad record.
    const Case cases[] = {
        {"two certificates, one set", {&one, &two}, [](FakeBatch& f) { f.sets = {{"commonName"}}; },
         "Profil definiuje 2 certyfikatów, w bazie są definicje dla 1", MB_ICONWARNING},
        {"another column", {&one}, [](FakeBatch& f) { f.sets = {{"surname"}}; },
         "Certyfikat(1) PoleRDN(1) Nazwa(commonName) różni się od pola bazy (surname)", MB_ICONERROR},
        {"subscriber of record 3", {&two}, [](FakeBatch& f) { f.clientFailsAt = 3; },
         "Rekord nr 3\nNiepoprawna nazwa profilu subskrybenta w rekordzie.", MB_ICONINFORMATION},
        {"request of record 4", {&two}, [](FakeBatch& f) { f.requestFailsAt = 4; }, "Rekord nr 4, Certyfikat 1\n",
         MB_ICONINFORMATION},
        {"headerless: the records are still checked", {&two},
         [](FakeBatch& f) {
             // Set directly because this test calls no Load, which would otherwise set the flag.
             f.headerless = true;
             f.clientFailsAt = 2;
         },
         "Rekord nr 2\n", MB_ICONINFORMATION},
        {"a good file", {&two}, [](FakeBatch&) {}, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so that the fault of one case does not reach the next.
        FakeBatch file;
        c.file(file);
        QStringList progress;
        QString failure;
        unsigned icon = 0;
        // The first callback takes the progress texts, the second the failure with its icon.
        // Without a failure both variables below keep their empty values.
        const requests::BatchCheckSink sink{[&](const QString& t) { progress << t; },
                                            [&](const QString& t, unsigned i) {
                                                failure = t;
                                                icon = i;
                                            }};
        EXPECT_EQ(requests::ValidateBatchFile(file, c.builders, sink), c.failure.isEmpty());
        // Only the start of the message is compared, as a case may leave out the reason that
        // follows the record number.
        EXPECT_TRUE(c.failure.isEmpty() ? failure.isEmpty() : failure.startsWith(c.failure)) << failure.toStdString();
        EXPECT_EQ(icon, c.icon);
        if (c.failure.isEmpty()) {
            // 25 is the last record of the default file, so this text shows that a good file is
            // checked to its end.
            EXPECT_TRUE(progress.contains("Wniosek z rekordu 25 dla polityki 1"));
        }
    }
}

TEST(BatchConfig, TheRunStartsOnlyAfterAPassedValidation)
{
    gui_test::Script script;
    vocabulary::IdReqInterface builder;
    auto owned = std::make_unique<FakeBatch>();
    // The dialog takes the reader over, so the test keeps a plain pointer to it and uses it only
    // while the dialog lives.
    FakeBatch* file = owned.get();
    CDlgReqBatchConfig dlg(false, 1, {&builder}, nullptr, nullptr, std::move(owned));
    dlg.show();
    QCoreApplication::processEvents();
    // Button 1 starts the run and button 5090 checks the file. Without a loaded file neither can
    // be pressed.
    auto* start = Ctrl<QPushButton>(dlg, 1);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(Ctrl<QPushButton>(dlg, 5090)->isEnabled());

    // Mode 1 has no existing subscriber to compare.
    Ctrl<QRadioButton>(dlg, 22777)->setChecked(true);
    EXPECT_FALSE(Ctrl<QCheckBox>(dlg, 22850)->isEnabled());
    Ctrl<QRadioButton>(dlg, 22778)->setChecked(true);
    EXPECT_TRUE(Ctrl<QCheckBox>(dlg, 22850)->isEnabled());

    // The operator names the error register himself before choosing the file.
    Ctrl<QLineEdit>(dlg, 5079)->setText("/tmp/moje_bledy.txt");
    // setText clears the modified flag of a line edit, so it is set by hand to make the text count
    // as typed.
    Ctrl<QLineEdit>(dlg, 5079)->setModified(true);
    script.OpenFile(QStringLiteral("/dane/wsad.txt"));
    Ctrl<QToolButton>(dlg, 22847)->click();
    script.CheckDone();
    EXPECT_EQ(file->loaded, "/dane/wsad.txt");
    EXPECT_EQ(Ctrl<QLabel>(dlg, 22843)->text(), "25");
    // The range proposed is the whole file, records 1 to 25, and the last record cannot be set
    // beyond the record count.
    EXPECT_EQ(Ctrl<QSpinBox>(dlg, 22845)->value(), 1);
    EXPECT_EQ(Ctrl<QSpinBox>(dlg, 5088)->value(), 25);
    EXPECT_EQ(Ctrl<QSpinBox>(dlg, 5088)->maximum(), 25);
    // The name holds a time stamp, so only its directory and its ending can be compared.
    EXPECT_TRUE(Ctrl<QLineEdit>(dlg, 5075)->text().startsWith("/dane/"));
    EXPECT_TRUE(Ctrl<QLineEdit>(dlg, 5075)->text().endsWith("_wsad_reg.txt"));
    EXPECT_EQ(Ctrl<QLineEdit>(dlg, 5079)->text(), "/tmp/moje_bledy.txt");
    EXPECT_FALSE(start->isEnabled());

    script.MessageBox(IDOK, GetResString(IDS_BATCH_CHECK_OK), MB_OK | MB_ICONINFORMATION);
    Ctrl<QPushButton>(dlg, 5090)->click();
    script.CheckDone();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(dlg.Data().m_bValidated);

    // A changed path needs the file read and checked again.
    Ctrl<QLineEdit>(dlg, 22842)->setText("/dane/inny.txt");
    // The earlier pass no longer counts, and even the check is closed until a file is loaded
    // again.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(Ctrl<QPushButton>(dlg, 5090)->isEnabled());
    script.OpenFile(QStringLiteral("/dane/wsad.txt"));
    Ctrl<QToolButton>(dlg, 22847)->click();
    script.MessageBox(IDOK, GetResString(IDS_BATCH_CHECK_OK));
    Ctrl<QPushButton>(dlg, 5090)->click();
    script.CheckDone();

    // Every register is needed, in the order of the form.
    Ctrl<QLineEdit>(dlg, 5091)->clear();
    Ctrl<QLineEdit>(dlg, 5083)->clear();
    script.MessageBox(IDOK, GetResString(IDS_NO_CORRECT_REGISTER), MB_OK | MB_ICONERROR);
    start->click();
    script.CheckDone();
    EXPECT_TRUE(dlg.isVisible());
    Ctrl<QLineEdit>(dlg, 5083)->setText("/tmp/ok.txt");
    script.MessageBox(IDOK, GetResString(IDS_NO_REPORT_REGISTER), MB_OK | MB_ICONERROR);
    start->click();
    script.CheckDone();
    Ctrl<QLineEdit>(dlg, 5091)->setText("/tmp/raport.txt");
    start->click();
    EXPECT_EQ(dlg.result(), CDlgReqBatchConfig::kStart);
    // Button 22778, chosen near the start of the test, is stored as mode 2.
    EXPECT_EQ(dlg.Data().m_iAccountMode, 2);
    EXPECT_EQ(dlg.Data().m_iLast, 25);
    EXPECT_EQ(dlg.Data().m_registers[requests::kRegReport], "/tmp/raport.txt");
}

TEST(BatchConfig, BackAndCancelAskNothing)
{
    gui_test::Script script;
    for (const int button : {CDlgReqBatchConfig::kBack, 2}) {
        CDlgReqBatchConfig dlg(false, 1, {}, nullptr, nullptr, std::make_unique<FakeBatch>());
        dlg.show();
        QCoreApplication::processEvents();
        // An entry is changed first, so that there is something the dialog could ask about.
        Ctrl<QLineEdit>(dlg, 5075)->setText("x");
        Ctrl<QPushButton>(dlg, button)->click();
        EXPECT_EQ(dlg.result(), button == 2 ? IDCANCEL : CDlgReqBatchConfig::kBack);
        // Both ways out still copy the form into the data.
        EXPECT_EQ(dlg.Data().m_registers[requests::kRegOperations], "x");
    }
    script.CheckDone();
}

TEST(BatchConfig, Shots)
{
    gui_test::Script script;
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        CDlgReqBatchConfig dlg(false, 1, {}, nullptr, nullptr, std::make_unique<FakeBatch>());
        dlg.show();
        QCoreApplication::processEvents();
        script.OpenFile(QStringLiteral("/dane/wsad.txt"));
        // A file is loaded so that the shot shows the record count and the proposed register
        // names.
        Ctrl<QToolButton>(dlg, 22847)->click();
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "DlgReqBatchConfig_pl" : "DlgReqBatchConfig_en");
        dlg.done(IDCANCEL);
    }
    script.CheckDone();
    // The language is shared by the whole program, so it is set back for the tests that follow.
    gui::SetUiLanguage(kLangPolish);
}
