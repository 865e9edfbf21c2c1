// The batch PKCS#12 run's window against the demo server: a whole run shown
// with its counters and files, pause, resume and finish while it runs, Esc
// refused during the run, and a record whose file cannot be written.
#include "BatchRunKit.h"
#include "RunTestKit.h"

#include "issuance/DlgPersInfoP12Batch.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include <QLabel>
#include <QPushButton>

#include <sys/stat.h>

#include <optional>

using namespace batch_kit;
using issuance::CDlgPersInfoP12Batch;
using issuance_test::WaitFor;

namespace {

QString Text(QWidget& w, int id)
{
    // A missing label gives "?", so a wrong id shows up as a failed text comparison instead of a
    // null dereference.
    QLabel* label = gui::ctrl<QLabel>(&w, id);
    return label ? label->text() : QStringLiteral("?");
}

QPushButton* Button(QWidget& w, int id)
{
    // Callers use the pointer without a check, so the id must belong to a push button of the
    // window.
    return gui::ctrl<QPushButton>(&w, id);
}

// The six counters as the window shows them.
QStringList CounterTexts(QWidget& w)
{
    QStringList texts;
    // The list follows the id order, and the tests compare it by position: the fifth entry counts
    // good issues and the sixth failed ones.
    for (int id = 23016; id <= 23021; ++id)
        texts << Text(w, id);
    return texts;
}

class BatchWindow : public BatchRunBase {
protected:
    // The three caption formats (running, paused, resumed) take the same title text, so a test
    // names just the state it expects.
    QString Caption(uint32_t format) const { return FormatRes(format, u"Obsługa masowa na podstawie wsadu"_s); }
};

TEST_F(BatchWindow, ARunOfThreeRecordsIsShownAndWritesItsFiles)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1], kRecords[2]}));
    const issuance::BatchP12Settings s = Settings();
    CDlgPersInfoP12Batch dlg(doc.get(), *input, builder, s);
    // The caption and the disabled OK are checked right after show(), before any waiting, so the
    // window must already be in its running state when show() returns.
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), Caption(IDS_BATCH_CAPTION_RUNNING));
    EXPECT_FALSE(Button(dlg, IDOK)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return dlg.HasEnded(); }));

    EXPECT_EQ(CounterTexts(dlg), (QStringList{u"3"_s, u"3"_s, u"0"_s, u"3"_s, u"3"_s, u"0"_s}))
        << dlg.ReportTexts().join(u'\n').toStdString();
    EXPECT_EQ(Text(dlg, 23014), s.policyName);
    EXPECT_EQ(Text(dlg, 23015), u"3"_s);
    // The third of three records gives 100 in the progress text.
    EXPECT_EQ(Text(dlg, 23024), FormatRes(IDS_BATCH_RECORD_PROGRESS, 3, 3, 100));
    EXPECT_TRUE(dlg.ErrorTexts().isEmpty());
    EXPECT_TRUE(Button(dlg, IDOK)->isEnabled());
    // Pause (23029) and resume (23030) are both disabled once the run has ended, leaving OK as the
    // enabled one of the three.
    EXPECT_FALSE(Button(dlg, 23029)->isEnabled());
    EXPECT_FALSE(Button(dlg, 23030)->isEnabled());
    const QStringList report = dlg.ReportTexts();
    ASSERT_FALSE(report.isEmpty());
    // The comparison is with the end of the line because the window puts a time in front of the
    // text.
    EXPECT_TRUE(report.last().endsWith(GetResString(IDS_BATCH_FINISHED)));
    // The operations log holds what the window showed, without the times.
    EXPECT_TRUE(FromUtf16(ReadAll(s.operationsLog)).contains(FormatRes(IDS_BATCH_RECORD_BEGIN, 2)));

    // Three passwords, each followed by a newline, split into four pieces; piece i belongs to
    // record i.
    const QList<QByteArray> passwords = ReadAll(printed).split('\n');
    ASSERT_EQ(passwords.size(), 4);
    for (int i = 0; i < 3; ++i) {
        const std::string p12 = (folder + u"/"_s + QString::fromLatin1(kPesel[i]) + u".p12"_s).toStdString();
        std::string out;
        // Opening the file with its own password shows that the printed password and the file
        // match. With -nodes, openssl does not ask for a pass phrase to encrypt the key it prints.
        EXPECT_EQ(testpki::Openssl({"pkcs12", "-info", "-in", p12, "-passin", "pass:" + passwords[i].toStdString(),
                                    "-nodes"},
                                   &out),
                  0)
            << out;
    }
    EXPECT_EQ(ReadAll(s.goodRecords), kHeader + kRecords[0] + kRecords[1] + kRecords[2]);
    // The bad records file gets its header even when no record fails.
    EXPECT_EQ(ReadAll(s.badRecords), kHeader);
    // The report file has one line per record and no header, hence 3 and not 4.
    EXPECT_EQ(ReadAll(s.reportFile).count('\n'), 3);

    // The script expects no message box: after the end of the run OK closes the window without a
    // question.
    gui_test::Script script;
    QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    script.CheckDone();
}

TEST_F(BatchWindow, PauseResumeAndFinishEndTheRunAfterTheCurrentRecord)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1], kRecords[2]}));
    const issuance::BatchP12Settings s = Settings();
    CDlgPersInfoP12Batch dlg(doc.get(), *input, builder, s);
    dlg.show();
    const QString firstRecord = FormatRes(IDS_BATCH_RECORD_BEGIN, 1);
    // Pausing has to wait until the first record has begun; otherwise the run could stop with no
    // record done and the lower bound on the counter below would not hold.
    ASSERT_TRUE(WaitFor([&] {
        return dlg.ReportTexts().filter(firstRecord).size() == 1;
    }));

    QTest::mouseClick(Button(dlg, 23029), Qt::LeftButton);
    // The caption and buttons change within the click itself, while the report line about the
    // pause may come later, once the record in progress is finished. That is why the line is
    // waited for and the caption is not.
    EXPECT_EQ(dlg.windowTitle(), Caption(IDS_BATCH_CAPTION_PAUSED));
    EXPECT_FALSE(Button(dlg, 23029)->isEnabled());
    EXPECT_TRUE(Button(dlg, 23030)->isEnabled());
    EXPECT_TRUE(Button(dlg, IDOK)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return dlg.ReportTexts().filter(GetResString(IDS_BATCH_PAUSED)).size() == 1; }));

    QTest::mouseClick(Button(dlg, 23030), Qt::LeftButton);
    EXPECT_EQ(dlg.windowTitle(), Caption(IDS_BATCH_CAPTION_RESUMED));
    EXPECT_TRUE(Button(dlg, 23029)->isEnabled());
    EXPECT_FALSE(Button(dlg, 23030)->isEnabled());
    EXPECT_FALSE(Button(dlg, IDOK)->isEnabled());

    // OK is disabled while the run goes on, and a click on a disabled button does nothing, so the
    // run is paused again before OK is clicked.
    QTest::mouseClick(Button(dlg, 23029), Qt::LeftButton);
    gui_test::Script script;
    QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
    script.CheckDone();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Nothing is waited for after the click on OK, so the run must be over by the time the click
    // returns.
    EXPECT_FALSE(dlg.IsRunning());

    // The record begun was finished; none after it began.
    const issuance::BatchCounters& c = dlg.Counters();
    // The count depends on timing: the first record is certain, and a second may have begun
    // between the resume and the second pause. So 1 and 2 are both right, but 3 would mean that
    // the run was not cut short.
    EXPECT_GE(c.records, 1);
    EXPECT_LT(c.records, 3);
    EXPECT_EQ(c.issues, c.records);
    EXPECT_EQ(c.goodIssues, c.records);
    const QStringList report = dlg.ReportTexts();
    EXPECT_TRUE(report.last().endsWith(GetResString(IDS_BATCH_ABORTED))) << report.last().toStdString();
    EXPECT_EQ(report.filter(GetResString(IDS_BATCH_RESUMED)).size(), 1);
    // The header adds one line: with 2 records done the file has 3 newlines.
    EXPECT_EQ(ReadAll(s.goodRecords).count('\n'), 1 + c.records);
}

TEST_F(BatchWindow, EscDuringTheRunIsRefusedAndTheRunGoesOn)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    CDlgPersInfoP12Batch dlg(doc.get(), *input, builder, Settings());
    dlg.show();
    {
        gui_test::Script script;
        // The answer is scripted before reject(), because the box opens inside that call and needs
        // a reply for it to return.
        script.MessageBox(IDOK, GetResString(IDS_BATCH_CANNOT_CLOSE), MB_OK | MB_ICONERROR);
        dlg.reject();
        script.CheckDone();
    }
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_TRUE(WaitFor([&] { return dlg.HasEnded(); }));
    EXPECT_EQ(dlg.Counters().goodIssues, 1);
    // The same call after the end must close the window without a box, this time with Rejected
    // where OK gives Accepted.
    gui_test::Script none;
    dlg.reject();
    none.CheckDone();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(BatchWindow, ARecordWhoseTargetIsReadOnlyIsAFailedIssueAndABadRecord)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1], kRecords[2]}));
    issuance::BatchP12Settings s = Settings();
    // The second record's target: a read-only file of the same name.
    const QString blocked = folder + u"/"_s + QString::fromLatin1(kPesel[1]) + u".p12"_s;
    {
        // The inner block closes the empty file before its mode is changed.
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Mode 0400 leaves the owner read access alone, so saving the second PKCS#12 fails. Root is
    // not held back by the mode, so the test relies on an ordinary user.
    ASSERT_EQ(chmod(QFile::encodeName(blocked).constData(), 0400), 0);
    CDlgPersInfoP12Batch dlg(doc.get(), *input, builder, s);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.HasEnded(); }));

    // Just the last two counters differ from a run without errors: 3 issues split into 2 good and
    // 1 failed.
    EXPECT_EQ(CounterTexts(dlg), (QStringList{u"3"_s, u"3"_s, u"0"_s, u"3"_s, u"2"_s, u"1"_s}));
    ASSERT_EQ(dlg.ErrorTexts().size(), 1);
    EXPECT_TRUE(dlg.ErrorTexts()[0].endsWith(FormatRes(IDS_BATCH_SAVE_ERROR, 2)));
    // The third record is still issued, so a failed save does not stop the run.
    EXPECT_EQ(ReadAll(s.goodRecords), kHeader + kRecords[0] + kRecords[2]);
    EXPECT_EQ(ReadAll(s.badRecords), kHeader + kRecords[1]);
    EXPECT_TRUE(FromUtf16(ReadAll(s.errorLog)).contains(FormatRes(IDS_BATCH_SAVE_ERROR, 2)));
    EXPECT_TRUE(ReadAll(blocked).isEmpty());
    dlg.reject();
}

TEST_F(BatchWindow, APasswordTypedOnceProtectsEveryPkcs12OfTheRun)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1]}));
    issuance::BatchP12Settings s = Settings();
    s.passwordMode = 1;
    // An empty optional stands for a cancelled prompt; the run then goes on and its files open
    // with an empty password. The letter ł in the typed case also checks how the password is
    // encoded.
    const struct Case {
        const char* what;
        std::optional<QString> typed;
        std::string password;
    } cases[] = {{"typed", u"Tajne-Hasło1"_s, "Tajne-Hasło1"}, {"cancelled", std::nullopt, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per case keeps the files of the first case from being taken for those of the
        // second.
        s.baseFolder = QString::fromStdString(scratch(c.what));
        ASSERT_TRUE(QDir().mkpath(s.baseFolder));
        gui_test::Script script;
        // One prompt is scripted for two records, so asking again for the second would not match
        // the script.
        script.Prompt(c.typed);
        CDlgPersInfoP12Batch dlg(doc.get(), *input, builder, s);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.HasEnded(); }));
        script.CheckDone();
        EXPECT_EQ(dlg.Counters().goodIssues, 2);
        for (int i = 0; i < 2; ++i) {
            const std::string p12 = (s.baseFolder + u"/"_s + QString::fromLatin1(kPesel[i]) + u".p12"_s).toStdString();
            EXPECT_EQ(testpki::Openssl({"pkcs12", "-info", "-in", p12, "-passin", "pass:" + c.password, "-nokeys"}), 0);
        }
        dlg.reject();
    }
}

TEST_F(BatchWindow, ALongReportKeepsTheOptionsShareOfItsMaximum)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1]}));
    const issuance::BatchP12Settings s = Settings();
    // The upper bound is the maximum plus one line, 21 for 20 and 31 for 30. A keep value of 0
    // must still leave at least the closing line.
    const struct Case {
        int max, keep;
        int most;  // lines shown at most, once the run has written more than max
    } cases[] = {{20, 50, 21}, {20, 0, 21}, {30, 10, 31}};
    for (const Case& c : cases) {
        // Both numbers go into one trace value: 20 and 50 give 2050, 30 and 10 give 3010.
        SCOPED_TRACE(c.max * 100 + c.keep);
        auto options = std::make_shared<CRovOption>();
        options->SetBatchMaxCommand(c.max);
        options->SetBatchSaveCommand(c.keep);
        // The options are in place just while the window is constructed and are cleared before
        // show(), so the limits must be read in the constructor.
        SetSessionOptions(options);
        CDlgPersInfoP12Batch dlg(doc.get(), *input, builder, s);
        SetSessionOptions(nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.HasEnded(); }));
        const QStringList report = dlg.ReportTexts();
        EXPECT_LE(report.size(), c.most);
        EXPECT_GE(report.size(), 1);
        EXPECT_TRUE(report.last().endsWith(GetResString(IDS_BATCH_FINISHED)));
        // The log keeps every line.
        EXPECT_GT(FromUtf16(ReadAll(s.operationsLog)).count(u"\r\n"_s), c.max);
        dlg.reject();
    }
}

TEST_F(BatchWindow, Shots)
{
    ASSERT_TRUE(LoadInput({kRecords[0], kRecords[1]}));
    issuance::BatchP12Settings s = Settings();
    // One record fails its subscriber: the error list shows it.
    s.registrationMode = CTxtDbase::kMustExist;
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        // The language is set before the window is built so that its texts are created in that
        // language.
        gui::SetUiLanguage(language);
        CDlgPersInfoP12Batch dlg(doc.get(), *input, builder, s);
        dlg.show();
        // EXPECT is used because a failed ASSERT would leave the function at once and skip the
        // return to Polish below, changing the language for later tests.
        EXPECT_TRUE(WaitFor([&] { return dlg.HasEnded(); }));
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "DlgPersInfoP12Batch_pl" : "DlgPersInfoP12Batch_en");
        dlg.reject();
    }
    gui::SetUiLanguage(kLangPolish);
}

} // namespace
