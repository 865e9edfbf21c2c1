// The log viewer's windows under the offscreen platform, driven through the
// window seams, with the fixture maker's registers and a SoftHSM2 token.
#include "log_viewer_app/AlphaImageList.h"
#include "log_viewer_app/ExportDialog.h"
#include "log_viewer_app/HeaderDialog.h"
#include "log_viewer_app/LoadRunner.h"
#include "log_viewer_app/MainFrame.h"
#include "log_viewer_app/MoreDialog.h"
#include "log_viewer_app/OptionsDialog.h"
#include "log_viewer_app/Pictomenu.h"
#include "log_viewer_app/QueryDialogs.h"
#include "log_viewer_app/RecordModel.h"
#include "log_viewer_app/SearchDialog.h"
#include "log_viewer_app/SevrinApp.h"
#include "log_viewer_app/SmallDialogs.h"
#include "log_viewer_app/Version.h"
#include "log_viewer_core/load_job.h"
#include "log_viewer_core/messages.h"
#include "log_viewer_core/rtf.h"

#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "testpki/process.h"
#include "testpki/testpki.h"
#include "testregister/testregister.h"
#include "win/eventlog.h"

#include "kyp/errors.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QRegularExpression>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QTreeWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include "tarnel_paths.h"

using namespace sevrin;
using namespace Qt::StringLiterals;
using testregister::Variant;

namespace {

// fromStdString reads the bytes as UTF-8, so a folder name with Polish letters reaches the program
// unchanged.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// This build's sevrin installed into the prefix as a package installs it;
// what the install said when it failed.
std::string InstallSevrin(const std::string& prefix)
{
    // An empty return means success. That is why a failed run with nothing on stderr needs a text
    // of its own: the callers compare the result with "" and would take silence for a good
    // install.
    std::string out, err;
    if (testpki::Run({"cmake", "--install", TARNEL_BINARY_DIR, "--prefix", prefix, "--component", "sevrin"}, &out, &err) == 0)
        return {};
    return err.empty() ? "cmake --install failed" : err;
}

// The program with the test token and the test PKI's certificates set;
// started as the program starts, from its stored settings, when asked.
struct Program {
    // Puts the program in a known state in three steps: Polish texts, the stored settings if a
    // real start is wanted, then the settings in memory. The frame is built last, so it already
    // sees the token and the certificates.
    explicit Program(bool start = false) : token(testpki::Shared())
    {
        // The tests compare window texts literally, so the language is fixed before anything is
        // created. A test that wants English sets it after this constructor has run.
        SetResourceLanguage(kLangPolish);
        const auto& pki = testpki::Shared();
        if (start) {
            // The settings store outlives a Program. Without the DeleteKey, InitInstance would
            // read what an earlier test or run left there.
            CTnAppRegistry reg;
            reg.DeleteKey(u"Settings"); // what other tests stored
            reg.WriteDword(u"Settings", u"Language", kLangPolish);
            reg.WriteString(u"Settings", u"CaCert", Q(pki.ca_cert));
            reg.WriteString(u"Settings", u"LogServerCert", Q(testregister::Shared().log_server_cert));
            EXPECT_TRUE(app.InitInstance());
        }
        // Set in memory in both cases, also after InitInstance. The module and the slot come from
        // here alone; the stored settings above hold just the language and the two certificates.
        TnSettings& s = app.settings();
        s.module_path = Q(pki.module);
        // The slot is looked up by the token's label, so the tests don't depend on the number the
        // module gave it.
        s.slot = testpki::FindSlot(pki.module, pki.token_label);
        s.ca_cert = Q(pki.ca_cert);
        s.log_server_cert = Q(testregister::Shared().log_server_cert);
        frame = std::make_unique<CTnMainFrame>(app);
    }
    // The order of these members matters. They are destroyed in reverse, so the frame goes before
    // the app it was built on, and the token copy outlives both.
    testpki::TokenCopy token;
    CTnSevrinerApp app;
    std::unique_ptr<CTnMainFrame> frame;
};

// What the header dialog showed.
struct HeaderSeen {
    // The strings stay empty until the header dialog has run, so a dialog that did not come up
    // makes the comparisons with "Przeszedł test" fail.
    QString certificate, header, records, file, verdict, description;
};

// The PIN, the open action, the progress and the header dialog of one open.
// A message expected after the read (its text holds message) goes between
// the progress and the header dialog.
void ExpectOpen(gui_test::Script& script, int action, HeaderSeen* seen, bool pin = true, const QString& message = {})
{
    // Entries are queued in the order the windows appear. The PIN is asked for once in a Program,
    // so a test passes true for its first open and false for those after it; a wrong value leaves
    // the script out of step with the program.
    if (pin)
        script.Dialog(u"CTnPinDialog"_s, [](QDialog& d) {
            auto* edit = gui::ctrl<QLineEdit>(&d, 1000);
            // Keys are sent one at a time, as a user types. Of "12ab34567890" the edit takes 1 and
            // 2, refuses a and b, takes 3 to 8, and is then full, so 9 and 0 are dropped.
            QTest::keyClicks(edit, u"12ab34567890"_s); // letters and a ninth digit are refused
            EXPECT_EQ(edit->text(), u"12345678"_s);
            // setText replaces the typed digits and does not go through the validator. It still
            // emits textChanged, which is what keeps the OK button in step with the text.
            edit->setText(QString::fromStdString(testpki::Shared().user_pin));
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
            return d.result();
        });
    script.Dialog(u"CTnOpenActionDialog"_s, [action](QDialog& d) {
        // OK stays off until a radio is chosen, so the dialog can't be accepted without an action.
        EXPECT_FALSE(gui::ctrl<QPushButton>(&d, 1)->isEnabled());
        // The three radios have consecutive ids: action 0 is 1046 (open), 1 is 1047 (verify) and 2
        // is 1048 (check in the background).
        gui::ctrl<QRadioButton>(&d, 1046 + action)->click();
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
        return d.result();
    });
    // This dialog is run with exec instead of being answered at once, so it stays up and events
    // keep flowing while the register is read.
    script.Dialog(u"CTnProgressDialog"_s, [](QDialog& d) { return d.exec(); });
    if (!message.isEmpty())
        script.MessageBox(IDOK, message);
    // Accepted without a click: the tests want what the fields say, and a null seen means the
    // caller does not care about them.
    script.Dialog(u"CTnHeaderData"_s, [seen](QDialog& d) {
        if (seen) {
            seen->certificate = gui::ctrl<QLineEdit>(&d, 1134)->text();
            seen->header = gui::ctrl<QLineEdit>(&d, 1045)->text();
            seen->records = gui::ctrl<QLineEdit>(&d, 1125)->text();
            seen->file = gui::ctrl<QLineEdit>(&d, 1042)->text();
            seen->verdict = gui::ctrl<QPlainTextEdit>(&d, 1050)->toPlainText();
            seen->description = gui::ctrl<QPlainTextEdit>(&d, 1044)->toPlainText();
        }
        return int(QDialog::Accepted);
    });
}

// A register opened through those dialogs; null when it did not open.
CTnChildFrame* OpenWith(Program& p, const std::string& path, int action, bool pin = true, HeaderSeen* seen = nullptr)
{
    // The script lives and is verified inside this function. The test that calls it can then start
    // a script of its own without entries left over from the open.
    gui_test::Script script;
    ExpectOpen(script, action, seen, pin);
    CTnChildFrame* child = p.frame->OpenRegister(Q(path));
    script.Verify();
    return child;
}

std::vector<int> States(CTnChildFrame& child)
{
    // States come in row order, which is the order the list has at that moment. A sort or a filter
    // set before the call changes both the order and the length of the result.
    std::vector<int> states;
    CTnRecordModel& m = child.model();
    for (int r = 0; r < m.rowCount(); ++r)
        states.push_back(m.data(m.index(r, 0), CTnRecordModel::kStateRole).toInt());
    return states;
}

TEST(Viewer, HealthyChainVerifiesAndTheCertificatePasses)
{
    const auto& m = testregister::Shared();
    std::vector<std::string> events;
    // The sink is set before the Program exists, so the PIN event of the first open is caught too.
    // It holds a reference to the local vector and must be taken away before the test returns.
    win::SetEventSink([&events](int, std::string_view source, std::string_view line) {
        EXPECT_EQ(source, "Tarnel Log Viewer");
        events.emplace_back(line);
    });
    Program p;
    // Both registers are opened in one Program and stay open: the second has to be the active one,
    // with the first beside it, for the check with the previous register below.
    for (const std::string& path : {m.first_log, m.second_log}) {
        SCOPED_TRACE(path);
        gui_test::Script script;
        HeaderSeen seen;
        // The PIN is expected for the first register alone; the second open reuses the session.
        ExpectOpen(script, 1, &seen, path == m.first_log);
        CTnChildFrame* child = p.frame->OpenRegister(Q(path));
        ASSERT_NE(child, nullptr);
        script.Verify();
        EXPECT_EQ(seen.certificate, u"Przeszedł test");
        EXPECT_EQ(seen.records, u"Przeszedł test");
        EXPECT_EQ(seen.file, u"Przeszedł test");
        // Eight records, each passed. Comparing whole vectors also catches a missing or an extra
        // row.
        EXPECT_EQ(States(*child), std::vector<int>(8, kStatePassed));
        EXPECT_EQ(child->pane(CTnChildFrame::kIntegrity), u"Rejestr jest nienaruszony i podpisany przez zaufany serwer logów.");
        EXPECT_TRUE(child->icon_pane().toolTip().startsWith(u"Integralność: Przeszedł test"_s));
        EXPECT_EQ(child->icon_id(), 143);
        EXPECT_EQ(child->pane(CTnChildFrame::kCount), u"Rekordów: 8");
        // The row's icon is the "verified" image of the row icons.
        CAlphaImageList rowIcons;
        // The expected picture is cut from the same bitmap as the model's icons: nine images of 20
        // x 18, of which number 0 is the one for a passed record. Both sides are converted to one
        // pixel format before they are compared, since QImage's == also looks at the format.
        ASSERT_TRUE(rowIcons.Create(20, 18, CAlphaImageList::kAlpha, 9) && rowIcons.LoadBitmap(156));
        EXPECT_EQ(child->model()
                      .data(child->model().index(0, 0), Qt::DecorationRole)
                      .value<QIcon>()
                      .pixmap(QSize(20, 18))
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32),
                  rowIcons.GetImageList(0)[0].toImage().convertToFormat(QImage::Format_ARGB32));
        // The tester listens to the model from here on and aborts on a broken signal or index, so
        // the sort on the next line is checked for more than its result.
        QAbstractItemModelTester tester(&child->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        child->model().sort(1, Qt::DescendingOrder);
        // The first register holds records 1 to 8 and the second 9 to 16, so the largest number
        // comes to the top: 8 and then 16.
        EXPECT_EQ(child->model().data(child->model().index(0, 1), Qt::DisplayRole).toString(),
                  path == m.first_log ? u"8" : u"16");
    }
    gui_test::Script script;
    // Expected before the call because the message box appears inside CheckWithPreviousRegister,
    // which works on the active window, the second register.
    script.MessageBox(IDOK, u"przeszedł weryfikację integralności z poprzednim"_s);
    p.frame->ActiveChild()->doc().CheckWithPreviousRegister();
    // Closing the frame writes the two close events. It has to happen while the sink is still set,
    // or only four events would be seen.
    p.frame.reset();
    win::SetEventSink(nullptr);
    // The PIN once, each open and close, and the check with the previous one.
    const std::string pid = "[" + std::to_string(QCoreApplication::applicationPid()) + "] ";
    // Six in order: the PIN, two opens, the check, two closes. ASSERT and not EXPECT, since the
    // lines below index the vector up to 5.
    ASSERT_EQ(events.size(), 6u);
    // rfind with position 0 can match at the very start alone, so comparing it with 0 is a "starts
    // with" test. The card type after the bracket differs between tokens and is left open.
    EXPECT_EQ(events[0].rfind("event 500 category 4: " + pid + "Podano numer PIN. Typ karty: [", 0), 0u) << events[0];
    EXPECT_EQ(events[1], "event 301 category 3: " + pid + "Otwarcie pliku rejestru [" + m.first_log +
                             "] [Integralność: Przeszedł test]");
    EXPECT_EQ(events[2].rfind("event 301 category 3: " + pid + "Otwarcie pliku rejestru [" + m.second_log, 0), 0u);
    EXPECT_NE(events[3].find("event 304 category 3: " + pid + "Otwarcie rejestru w celu weryfikacji"), std::string::npos);
    EXPECT_NE(events[3].find("Wynik: [Rejestr (" + m.second_log + ") przeszedł"), std::string::npos) << events[3];
    EXPECT_EQ(events[4].rfind("event 302 category 3: " + pid + "Zamknięcie pliku rejestru [", 0), 0u);
    EXPECT_NE(events[5].find("event 302"), std::string::npos);
}

TEST(Viewer, EachBrokenRegisterShowsItsOwnVerdict)
{
    // Each row damages the same eight-record register, numbered 9 to 16, in one way and says which
    // rows turn red and what the verdict names. Entry i of states belongs to record 9 + i, so the
    // 0 in third place is record 11. The damage need not be named where it is seen: a flipped
    // signature turns record 11 red, but the reason given is the link in record 12, which was
    // built on that signature.
    const auto& m = testregister::Shared();
    const struct {
        Variant variant;
        // 1 is a record that passed and 0 one that failed. The length is checked too: the register
        // with record 12 missing has seven entries and the truncated one four.
        std::vector<int> states;  // of the records in the list, in file order
        const char* certificate;  // the header dialog's certificate check
        const char* reason;       // in the verdict
        const char* message;      // shown after the read, before the header
    } cases[] = {
        {Variant::FlippedPayload, {1, 1, 0, 1, 1, 1, 1, 1}, "Przeszedł test", "Rekord 11: podpis", ""},
        {Variant::FlippedSignature, {1, 1, 0, 1, 1, 1, 1, 1}, "Przeszedł test", "Rekord 12: powiązanie",
         "weryfikacji podpisu nie powiodła"},
        {Variant::MissingChain, {1, 1, 1, 1, 1, 1, 1, 1}, "Przeszedł test", "Brak podpisu łańcucha", ""},
        // Records 11 and 13 are whole: no row is red, the verdict names the missing record.
        {Variant::RecordGap, {1, 1, 1, 1, 1, 1, 1}, "Przeszedł test", "Brak rekordu o numerze 12.", ""},
        // The damaged chain signature is named, without the crypto library's box before it.
        {Variant::ChainDamaged, {1, 1, 1, 1, 1, 1, 1, 1}, "Przeszedł test", "Podpis łańcucha jest uszkodzony", ""},
        {Variant::HeaderTampered, {1, 1, 1, 1, 1, 1, 1, 1}, "Przeszedł test",
         "Podpis nagłówka nie zgadza się z nagłówkiem.", ""},
        {Variant::RecordMoved, {1, 0, 0, 0, 1, 1, 1, 1}, "Przeszedł test", "Rekord 11 stoi po rekordzie 12", ""},
        {Variant::Truncated, {1, 1, 1, 1}, "Przeszedł test", "Odczyt przerwany po 4 rekordach",
         "wczytany z błędami"},
        // Whole and consistent, but signed by a key the CA never certified: failed, never "not checked".
        {Variant::Untrusted, {1, 1, 1, 1, 1, 1, 1, 1}, "Podpisujący rejestr nie jest zaufany",
         "Rejestr nie jest podpisany przez zaufany serwer logów", ""},
    };
    Program p;
    // True for the first case only. The whole table runs in one Program, so the PIN given there
    // serves the other eight registers as well.
    bool pin = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(m.Log(c.variant));
        gui_test::Script script;
        HeaderSeen seen;
        // An empty message means that no box may come between the progress and the header dialog;
        // a text means that one must, and that it holds these words.
        ExpectOpen(script, 1, &seen, pin, QString::fromUtf8(c.message));
        pin = false;
        CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(c.variant)));
        ASSERT_NE(child, nullptr);
        script.Verify();
        EXPECT_EQ(seen.certificate, QString::fromUtf8(c.certificate));
        // The header has a check of its own. It fails for the tampered header alone; damage to
        // records, to the chain or to trust in the signer leaves it passed.
        EXPECT_EQ(seen.header, c.variant == Variant::HeaderTampered ? u"Nie przeszedł testu" : u"Przeszedł test");
        // Whatever part is damaged, the file as a whole fails. This also covers the cases where
        // every row is still 1.
        EXPECT_EQ(seen.file, u"Nie przeszedł testu");
        EXPECT_TRUE(seen.verdict.contains(QString::fromUtf8(c.reason))) << seen.verdict.toStdString();
        EXPECT_EQ(States(*child), c.states);
        // A failed record is painted red in the list.
        for (size_t r = 0; r < c.states.size(); ++r) {
            // Column 2 stands for the row here. Rows that passed are not looked at, so their
            // background is left open.
            if (c.states[r] == kStateFailed) {
                EXPECT_EQ(child->model().data(child->model().index(static_cast<int>(r), 2), Qt::BackgroundRole),
                          QVariant(CTnRecordModel::kFailedRecord));
            }
        }
        // The pane of an intact register says "nienaruszony". Looking for that one word catches a
        // wrong good verdict whichever bad text is shown.
        EXPECT_FALSE(child->pane(CTnChildFrame::kIntegrity).contains(u"nienaruszony"));
        // 144 is the icon of a failed register; an intact one shows 143 and an unchecked one 146.
        EXPECT_EQ(child->icon_id(), 144);
        // The report says the same of the header.
        TnReportInput input;
        // The report takes its values from the loaded log and the certificate the document holds,
        // the same data the windows used, so the two can't disagree on the header.
        input.certificate = child->doc().Certificate();
        input.fields = {u"#RegHeadInt#"_s};
        // Report values are ready to go into RTF, so the expected text is escaped as well; the
        // plain Polish letters would not compare equal.
        EXPECT_EQ(ReportValues(*child->doc().log(), input).at(u"#RegHeadInt#"_s),
                  RtfEscape(c.variant == Variant::HeaderTampered
                                ? u"Nagłówek rejestru nie przeszedł weryfikacji integralności"_s
                                : u"Nagłówek rejestru przeszedł weryfikację integralności"_s));
    }
}

TEST(Viewer, CancelledLoadLeavesTheProgramResponsive)
{
    const auto& m = testregister::Shared();
    Program p;
    {
        // The script has a block of its own, so it is gone before the second attempt sets up
        // another one.
        gui_test::Script script;
        script.Dialog(u"CTnPinDialog"_s, [](QDialog& d) {
            gui::ctrl<QLineEdit>(&d, 1000)->setText(QString::fromStdString(testpki::Shared().user_pin));
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
            return d.result();
        });
        script.Dialog(u"CTnOpenActionDialog"_s, [](QDialog& d) {
            // 1047 is the verify action, the one that reads and checks the records and so has a
            // progress dialog worth cancelling.
            gui::ctrl<QRadioButton>(&d, 1047)->click();
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
            return d.result();
        });
        // Cancel before the read gets going: no register window, no message.
        script.Dialog(u"CTnProgressDialog"_s, [](QDialog& d) {
            // The click comes before the dialog's event loop was ever entered, so the job is told
            // to stop at its very start. The handler then returns the result the click has set.
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            return d.result();
        });
        // A cancelled open gives null. The script holds no entry for a header dialog or a message,
        // so either of them would be noticed.
        EXPECT_EQ(p.frame->OpenRegister(Q(m.Log(Variant::Valid))), nullptr);
        script.Verify();
        EXPECT_TRUE(p.frame->Children().isEmpty());
    }
    gui_test::Script script;
    // The PIN is not expected again: it was accepted before the load was cancelled, and cancelling
    // does not close the token session.
    ExpectOpen(script, 0, nullptr, false);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->model().rowCount(), 8);
    // The same register again, spelt otherwise: its own window, no copy, no questions.
    const QFileInfo log(Q(m.Log(Variant::Valid)));
    // The path has "/./" in it but names the same file. The script has no entries left, so a PIN,
    // action or header window would show up as unexpected, and the same pointer proves that no
    // second window was made.
    EXPECT_EQ(p.frame->OpenRegister(log.absolutePath() + u"/./"_s + log.fileName()), child);
    script.Verify();
    EXPECT_EQ(p.frame->Children().size(), 1);
}

TEST(LoadJob, CancelStopsTheReadAndLeavesItUnvouched)
{
    const auto& m = testregister::Shared();
    // The log is used here without any window or token. The key block is handed over directly, and
    // this has to come before LoadRecords.
    TnLog log(Q(m.Log(Variant::Valid)), QString());
    log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession()));
    // The job works on a log whose records are loaded, so a failure here would make the rest
    // meaningless.
    ASSERT_EQ(log.LoadRecords(), kLoadOk);
    TnLoadJob job(log, TnReadMode::Check);
    QSignalSpy finished(&job, &TnLoadJob::Finished);
    // Cancel comes before Run, and Run goes on the calling thread, so the outcome does not depend
    // on timing. Finished still comes, exactly once, because a window waiting for it would
    // otherwise stay open.
    job.Cancel();
    job.Run();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), kLoadCancelled);
    // A check that was stopped says nothing about the register: both states must be "not checked",
    // neither passed nor failed.
    EXPECT_EQ(log.file_state(), kStateNotChecked);
    EXPECT_EQ(log.records_state(), kStateNotChecked);
    // The request to stop belongs to the job and not to the log, so a second job over the same log
    // runs to its end.
    TnLoadJob again(log, TnReadMode::Check);
    QSignalSpy progress(&again, &TnLoadJob::Progress);
    again.Run();
    ASSERT_FALSE(progress.isEmpty());
    // The last progress report counts all eight records; without it a progress bar could end short
    // of full.
    EXPECT_EQ(progress.last()[0].toLongLong(), 8);
    EXPECT_EQ(log.file_state(), kStatePassed);
}

TEST(Viewer, BackgroundCheckMarksTheRecordsAndReports)
{
    const auto& m = testregister::Shared();
    Program p;
    gui_test::Script script;
    // Action 2 opens the window at once and checks the records afterwards. The message box queued
    // next therefore comes after the header dialog, when the check is done.
    ExpectOpen(script, 2, nullptr);
    script.MessageBox(IDOK, u"Sprawdzanie integralności zakończone"_s);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::FlippedPayload)));
    ASSERT_NE(child, nullptr);
    // The spy goes on the document once the window exists. wait() runs the event loop, which the
    // result needs in order to arrive, and gives up after 20 seconds.
    QSignalSpy changed(&child->doc(), &CTnSevrinerDoc::StatesChanged);
    ASSERT_TRUE(changed.wait(20000));
    // Same register and same rows as with the check at opening: the third row, record 11, is the
    // one that fails.
    EXPECT_EQ(States(*child), (std::vector<int>{1, 1, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(child->doc().log()->file_state(), kStateFailed);
    // The verdict that replaced the progress is shown whole.
    p.frame->resize(1100, 600);
    // Panes have a real size only after the window is shown and laid out, so the width is compared
    // after the window is exposed and the pending events have run.
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    QCoreApplication::processEvents();
    const QString verdict = child->pane(CTnChildFrame::kIntegrity);
    EXPECT_EQ(verdict, u"Rejestr nie przeszedł weryfikacji integralności."_s);
    // The pane was sized for the progress before. It has to be resized for the verdict, so its
    // width is held against the width of the text in the bar's own font.
    EXPECT_GE(child->statusBar().PaneRect(CTnChildFrame::kIntegrity).width(),
              child->statusBar().fontMetrics().horizontalAdvance(verdict));
}

TEST(Viewer, SearchFindsARecordAndASavedQueryReloads)
{
    const auto& m = testregister::Shared();
    Program p;
    gui_test::Script script;
    ExpectOpen(script, 0, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    // "Numer" 13 finds record 13 only; a second search says there is no more,
    // a third starts again from the top.
    CTnSearchDialog& search = child->SearchDialog();
    search.show();
    // Entry 0 of the field list is "Numer". The blank before 13 must not matter to a number.
    gui::ctrl<QComboBox>(&search, 1012)->setCurrentIndex(0);
    gui::ctrl<QLineEdit>(&search, 1035)->setText(u" 13"_s);
    // Search returns the row and not the record number: the list starts at record 9, so record 13
    // is row 4.
    EXPECT_EQ(search.Search(), 4);
    EXPECT_EQ(child->model().FoundRecord(), 13);
    EXPECT_EQ(child->model().data(child->model().index(4, 1), Qt::BackgroundRole),
              QVariant(CTnRecordModel::kFoundRecord));
    script.MessageBox(IDOK, u"Nie znaleziono więcej elementów"_s);
    // The end of the list gives -1 and a message. The search forgets its place there, which is why
    // the same call right after it finds row 4 again.
    EXPECT_EQ(search.Search(), -1);
    EXPECT_EQ(search.Search(), 4);
    // Text fields: a case-sensitive part of the text, upwards from the end.
    gui::ctrl<QComboBox>(&search, 1012)->setCurrentIndex(gui::ctrl<QComboBox>(&search, 1012)->findData(kFieldHost));
    gui::ctrl<QLineEdit>(&search, 1035)->setText(u"host-2"_s);
    gui::ctrl<QRadioButton>(&search, 1037)->setChecked(true);
    // 1037 switches the direction to upwards. Row 2 is then the last row holding "host-2", as the
    // search comes from the bottom.
    EXPECT_EQ(search.Search(), 2);
    gui::ctrl<QLineEdit>(&search, 1035)->clear();
    script.MessageBox(IDOK, u"Nie podano klucza"_s);
    // An empty key is refused with a message before any row is looked at, and counts as not found.
    EXPECT_EQ(search.Search(), -1);
    search.reject();
    // Closing the dialog also takes the yellow mark off the found record; -1 means that no record
    // is marked.
    EXPECT_EQ(child->model().FoundRecord(), -1);

    // A query saved to the folder and read back filters the list the same way.
    const std::string dir = testpki::Shared().dir + "/sevrin-queries-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    TnQueryList saved;
    auto q = std::make_unique<TnQuery>();
    q->name = u"Od rekordu 12"_s;
    // One condition, number >= 12. On records 9 to 16 it leaves 12, 13, 14, 15 and 16, the five
    // rows expected below.
    TnCondition from;
    from.field = kFieldNumber;
    from.op = kOpGreaterEqual;
    from.number = 12;
    q->conditions.push_back(from);
    // The list owns its queries, so q is empty after this move and must not be used again.
    saved.push_back(std::move(q));
    ASSERT_TRUE(SaveQueryFolder(Q(dir), saved));
    // Reads into the program's own list, because ApplyFilter takes an index into that list: 0 is
    // the query just loaded and -1 takes the filter off.
    LoadQueryFolder(Q(dir), p.app.saved_queries());
    ASSERT_EQ(p.app.saved_queries().size(), 1u);
    child->ApplyFilter(0);
    EXPECT_EQ(child->model().rowCount(), 5);
    EXPECT_EQ(child->pane(CTnChildFrame::kFilter), u"Filtr: Od rekordu 12");
    child->ApplyFilter(-1);
    EXPECT_EQ(child->model().rowCount(), 8);
    std::filesystem::remove_all(dir);
}

// The texts of a rules list row.
QStringList Row(QDialog& d, int row)
{
    // topLevelItem gives null for a row that is not there. The empty list returned then fails the
    // comparison instead of crashing the test.
    QTreeWidgetItem* item = gui::ctrl<QTreeWidget>(&d, 1016)->topLevelItem(row);
    return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList{};
}

TEST(QueryDialogs, AQueryMadeInTheEditorIsSavedReloadedAndFilters)
{
    const auto& m = testregister::Shared();
    const std::string data = testpki::Shared().dir + "/sevrin-data-" + std::to_string(::getpid());
    std::filesystem::remove_all(data);
    const QByteArray kept = qgetenv("XDG_DATA_HOME");
    // Set before the Program is made, so that the query folder lies in the test's own directory
    // and the user's saved queries stay as they are. The old value is put back at the end.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data));
    Program p;
    gui_test::Script script;
    ExpectOpen(script, 0, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    script.Verify();

    // The two handlers nest. The click on 1013 in this one opens the editor, whose handler is the
    // next entry and runs to its end before the click returns; so the list already holds the new
    // query on the line after it. Both must be queued before OnFilter is called.
    script.Dialog(u"CTnQueriesDialog"_s, [](QDialog& d) {
        // OK filters by the selected query, so it is off while none is selected.
        EXPECT_FALSE(gui::ctrl<QPushButton>(&d, 1)->isEnabled());
        gui::ctrl<QPushButton>(&d, 1013)->click(); // the editor below
        auto* list = gui::ctrl<QTreeWidget>(&d, 1020);
        EXPECT_EQ(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_TRUE(gui::ctrl<QPushButton>(&d, 1019)->isEnabled());
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
        return d.result();
    });
    script.Dialog(u"CTnQueryDialog"_s, [](QDialog& d) {
        QTest::keyClicks(gui::ctrl<QLineEdit>(&d, 1021), u"Od 12"_s);
        auto* rules = gui::ctrl<QTreeWidget>(&d, 1016);
        auto* fields = gui::ctrl<QListWidget>(&d, 1012);
        auto* ops = gui::ctrl<QListWidget>(&d, 1014);
        EXPECT_FALSE(fields->isEnabled());
        gui::ctrl<QPushButton>(&d, 1017)->click();
        // A new rule starts as "Numer >= 0". The field and operator lists stay off until a rule is
        // selected, since they edit the selected rule.
        EXPECT_EQ(Row(d, 0), (QStringList{u"Numer"_s, u">="_s, u"0"_s}));
        rules->setCurrentItem(rules->topLevelItem(0));
        EXPECT_TRUE(fields->isEnabled());
        EXPECT_EQ(ops->currentRow(), 5);
        // Text field and back: "zawiera", then "<".
        fields->setCurrentRow(kFieldHost);
        // A change between a number and a text field replaces the operator, because the two kinds
        // have different sets: ">=" becomes "zawiera", and going back gives "<", not the ">=" of
        // before. The value is emptied as well.
        EXPECT_EQ(Row(d, 0), (QStringList{u"Host"_s, u"zawiera"_s, QString()}));
        EXPECT_EQ(ops->count(), 4);
        fields->setCurrentRow(kFieldNumber);
        EXPECT_EQ(Row(d, 0)[1], u"<");
        // Row 5 is ">=" again. The value is back at "0" after the two changes of field.
        ops->setCurrentRow(5);
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1015)->text(), u"0");
        gui::ctrl<QLineEdit>(&d, 1015)->selectAll();
        // Typed over the selected "0". Neither the blank nor the x may reach the rule, whose text
        // has to be just 12.
        QTest::keyClicks(gui::ctrl<QLineEdit>(&d, 1015), u" 12x"_s);
        EXPECT_EQ(Row(d, 0), (QStringList{u"Numer"_s, u">="_s, u"12"_s}));
        // A relative time rule, then removed again.
        gui::ctrl<QPushButton>(&d, 1017)->click();
        rules->setCurrentItem(rules->topLevelItem(1));
        // A time field has two kinds of value, a date and a number of days from today. The radio
        // 1026 chooses the second, which turns the date edit off.
        fields->setCurrentRow(kFieldSaveTime);
        EXPECT_TRUE(gui::ctrl<QDateEdit>(&d, 1010)->isEnabled());
        gui::ctrl<QRadioButton>(&d, 1026)->click();
        EXPECT_FALSE(gui::ctrl<QDateEdit>(&d, 1010)->isEnabled());
        gui::ctrl<QListWidget>(&d, 1024)->setCurrentRow(1);
        auto* days = gui::ctrl<QLineEdit>(&d, 1023);
        QTest::keyClicks(days, u"1234"_s);
        // The days edit holds three digits, so the 4 of "1234" is refused.
        EXPECT_EQ(days->text(), u"123");
        days->clear();
        QTest::keyClicks(days, u"7"_s);
        // Entry 1 of list 1024 is the minus sign, so the rule reads "today minus 7 days" and moves
        // along with the date on which it is used.
        EXPECT_EQ(Row(d, 1), (QStringList{u"Czas zapisu"_s, u">="_s, u"Dziś - 7 dni"_s}));
        // Removes the selected rule. No rule is selected afterwards, so the field list goes off
        // again, and the query is saved with its first rule alone.
        gui::ctrl<QPushButton>(&d, 1018)->click();
        EXPECT_EQ(rules->topLevelItemCount(), 1);
        EXPECT_FALSE(fields->isEnabled());
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
        return d.result();
    });
    child->OnFilter();
    script.Verify();
    // Accepting the dialog applies the query at once: records 12 to 16, five rows.
    EXPECT_EQ(child->model().rowCount(), 5);
    EXPECT_EQ(child->pane(CTnChildFrame::kFilter), u"Filtr: Od 12");
    // The query's name is its file name, with .qlf added, in the program's query folder.
    const QString file = p.app.QueryFolder() + u"/Od 12.qlf"_s;
    ASSERT_TRUE(QFile::exists(file));
    child->ApplyFilter(-1);

    // A new start reads the folder again: the query comes back whole. Adding
    // and cancelling leaves the list as it was; a double click filters.
    p.app.saved_queries().clear();
    script.Dialog(u"CTnQueriesDialog"_s, [](QDialog& d) {
        auto* list = gui::ctrl<QTreeWidget>(&d, 1020);
        EXPECT_EQ(list->topLevelItemCount(), 1);
        // The editor opened by this click is answered with Rejected by the next entry, and the
        // count must still be 1 after it.
        gui::ctrl<QPushButton>(&d, 1013)->click();
        EXPECT_EQ(list->topLevelItemCount(), 1);
        // The signal is emitted directly, which spares the test from having to find the item's
        // place on the screen. It closes the dialog as accepted and filters by that item.
        emit list->itemDoubleClicked(list->topLevelItem(0), 0);
        return d.result();
    });
    script.Dialog(u"CTnQueryDialog"_s, [](QDialog&) { return int(QDialog::Rejected); });
    child->OnFilter();
    script.Verify();
    ASSERT_EQ(p.app.saved_queries().size(), 1u);
    // The reference points into the program's list, so it is used up here, before the part below
    // that deletes the query.
    const TnQuery& q = *p.app.saved_queries()[0];
    ASSERT_EQ(q.conditions.size(), 1u);
    EXPECT_EQ(q.conditions[0].op, kOpGreaterEqual);
    EXPECT_EQ(q.conditions[0].number, 12);
    EXPECT_EQ(child->model().rowCount(), 5);
    child->ApplyFilter(-1);

    // Removing asks, deletes the file and says so; it does not come back.
    script.Dialog(u"CTnQueriesDialog"_s, [](QDialog& d) {
        auto* list = gui::ctrl<QTreeWidget>(&d, 1020);
        list->setCurrentItem(list->topLevelItem(0));
        // Asks first. The answer is the IDYES entry queued after this handler, since the box
        // appears while the handler is still running.
        gui::ctrl<QPushButton>(&d, 1022)->click();
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_EQ(gui::ctrl<QLabel>(&d, 1033)->text(), u"Filtr został pomyślnie usunięty.");
        // With the list empty there is nothing to filter by, so OK is off and the dialog is left
        // through button 2.
        EXPECT_FALSE(gui::ctrl<QPushButton>(&d, 1)->isEnabled());
        gui::ctrl<QPushButton>(&d, 2)->click();
        return d.result();
    });
    script.MessageBox(IDYES, u"bezpowrotnie"_s);
    child->OnFilter();
    script.Verify();
    // Gone from the disk and not just from the list; otherwise the next start would bring the
    // query back.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(child->model().rowCount(), 8);
    qputenv("XDG_DATA_HOME", kept);
    std::filesystem::remove_all(data);
}

// Checks the helpers behind the rule editor on their own, with values that are awkward to reach
// through the dialog.
TEST(QueryDialogs, RuleTextsAndOperatorChanges)
{
    SetResourceLanguage(kLangPolish);
    TnCondition c;
    c.field = kFieldEventTime;
    // A relative time shows the sign and the days. The same condition is then switched to an
    // absolute time, which shows the date and ignores both.
    c.time_kind = kTimeRelative;
    c.relative_sign = kRelativePlus;
    c.days = 3;
    c.op = kOpLess;
    EXPECT_EQ(RuleTexts(c), (QStringList{u"Czas wystąpienia"_s, u"<"_s, u"Dziś + 3 dni"_s}));
    c.time_kind = kTimeAbsolute;
    // Built from a local date and time and shown as local time, so the result does not depend on
    // the machine's time zone. Months, days and hours have no leading zeros.
    c.time = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)).toSecsSinceEpoch();
    EXPECT_EQ(RuleTexts(c)[2], u"2024.3.5 7:8:9");
    // The value shown follows the field and not what was set last: with "Kod" the number -4 is
    // shown, although a time is still stored.
    c.field = kFieldCode;
    c.number = -4;
    EXPECT_EQ(RuleTexts(c)[2], u"-4");
    // 14 is one past the last named field, whose number is 13. The result is an empty list and not
    // a row with blank cells.
    c.field = 14;
    EXPECT_TRUE(RuleTexts(c).isEmpty());
    // An operator is kept when both fields know it: "=" from a number to a time, "empty" from one
    // text to another. Between a number and a text it is replaced by the first operator of the new
    // kind, even for "=".
    const struct {
        int from, to;
        int32_t op, expected;
    } changes[] = {
        {kFieldHost, kFieldNumber, kOpContains, kOpLess},   {kFieldNumber, kFieldHost, kOpEqual, kOpContains},
        {kFieldNumber, kFieldSaveTime, kOpEqual, kOpEqual}, {kFieldHost, kFieldDetails, kOpEmpty, kOpEmpty},
        {kFieldType, kFieldAppId, kOpGreater, kOpContains},
    };
    for (const auto& t : changes)
        EXPECT_EQ(OperatorForField(t.from, t.to, t.op), t.expected) << t.from << "->" << t.to;
    // Leading blanks and a sign are read, and reading stops at the first character that is no
    // digit. No number at the start gives 0.
    EXPECT_EQ(LeadingNumber(u"  -12ab"_s), -12);
    EXPECT_EQ(LeadingNumber(u"x1"_s), 0);
}

// Follows one certificate from the register to an outside program and back. The viewer is a small
// shell script, so the test can see exactly what arguments and what bytes the program hands over.
TEST(Header, ViewShowsTheRegistersCertificateAndRemovesItsFile)
{
    const auto& m = testregister::Shared();
    // A temporary folder with a blank in its path, and a viewer that keeps a
    // copy of the one file it is given.
    const std::string dir = testpki::Shared().dir + "/sevrin tmp " + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string viewer = dir + "/viewer.sh";
    std::FILE* f = std::fopen(viewer.c_str(), "w");
    ASSERT_TRUE(f);
    // The script copies its argument only if it got exactly one. A path split at the blank would
    // arrive as two or more, nothing would be copied, and opening seen.der below would fail.
    std::fputs("#!/bin/sh\n[ $# -eq 1 ] && cp \"$1\" \"$(dirname \"$0\")/seen.der\"\n", f);
    std::fclose(f);
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    // Points the program's temporary files at the folder with the blank. It has to be set before
    // the certificate is written out.
    qputenv("TMPDIR", QByteArray::fromStdString(dir));

    TnLog log(Q(m.Log(Variant::Valid)), QString());
    log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession()));
    ASSERT_EQ(log.LoadRecords(), kLoadOk);
    CTnSevrinerApp app;
    app.SetCertificateViewer(Q(viewer));
    CTnHeaderData dialog;
    dialog.SetData(log, Q(testpki::Shared().ca_cert), Q(m.log_server_cert));
    // The dialog does not start programs itself; it calls back with the certificate, and the app
    // writes the file and starts the viewer.
    dialog.SetViewer([&app](const x509cert_t* cert) { app.ViewCertificate(cert); });
    dialog.show();
    // The viewer is a separate process that ends some time after the click, so the spy must be in
    // place first and the test waits for the signal.
    QSignalSpy closed(&app, &CTnSevrinerApp::ViewerClosed);
    gui::ctrl<QPushButton>(&dialog, 1133)->click();
    ASSERT_TRUE(closed.wait(20000));
    const QString file = closed[0][0].toString();
    EXPECT_TRUE(file.startsWith(Q(dir) + u"/sevrin"_s)) << file.toStdString();
    // By the time ViewerClosed arrives the temporary file is already removed. Its path is known
    // from the signal alone.
    EXPECT_FALSE(QFile::exists(file));
    std::string out, err;
    // openssl turns the server's certificate into DER by itself. Comparing bytes with the script's
    // copy shows that the file held this certificate, whole and in that form.
    ASSERT_EQ(testpki::Run({"openssl", "x509", "-in", m.log_server_cert, "-outform", "DER", "-out", dir + "/expected.der"},
                           &out, &err),
              0)
        << err;
    QFile seen(Q(dir + "/seen.der")), expected(Q(dir + "/expected.der"));
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(seen.readAll(), expected.readAll());
    // Unset before the folder goes, so that later tests don't look for temporary files in a folder
    // that no longer exists.
    qunsetenv("TMPDIR");
    std::filesystem::remove_all(dir);
}

TEST(RecordList, IconsPanesAndTheColumnOrderThatComesBack)
{
    // The icon is 1563 plus the number at the start of the text: "5" gives 1568 and " 3x" gives
    // 1566. A text without a number counts as 0, so "abc" and "" give 1563, and a number outside
    // the known types gives -1.
    const struct {
        const char16_t* type;
        int icon;
    } types[] = {{u"0", 1563}, {u"5", 1568}, {u" 3x", 1566}, {u"7", -1}, {u"-1", -1}, {u"abc", 1563}, {u"", 1563}};
    for (const auto& t : types)
        EXPECT_EQ(CTnRecordModel::TypeIconId(QString::fromUtf16(t.type)), t.icon) << QString::fromUtf16(t.type).toStdString();
    EXPECT_EQ(CTnRecordModel::StateIconId(kStatePassed), 1560);
    EXPECT_EQ(CTnRecordModel::StateIconId(kStateFailed), 1561);
    EXPECT_EQ(CTnRecordModel::StateIconId(kStateNotChecked), 1562);

    const auto& m = testregister::Shared();
    Program p;
    gui_test::Script script;
    ExpectOpen(script, 0, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    script.Verify();
    // Action 0 reads without checking, so the icon is neither the passed nor the failed one.
    EXPECT_EQ(child->icon_id(), 146); // not checked
    EXPECT_EQ(child->pane(CTnChildFrame::kSort), u"Sortowanie: Numer (rosnąco)");
    EXPECT_EQ(child->pane(CTnChildFrame::kFilter), u"Filtr: Brak");
    // A double click on the integrity icon shows the header.
    script.Dialog(u"CTnHeaderData"_s, [](QDialog&) { return int(QDialog::Accepted); });
    // The label under the mouse knows nothing of the register; it climbs through its parents to
    // the register's window and asks that one's document for the header.
    QTest::mouseDClick(&child->icon_pane(), Qt::LeftButton);
    script.Verify();
    // "Host" dragged to the front; closed and opened again, it stays there.
    QHeaderView* header = child->view().horizontalHeader();
    // Column 0 is "#", so a field's column is its number plus one.
    const int host = 1 + kFieldHost;
    ASSERT_EQ(child->model().headerData(host, Qt::Horizontal, Qt::DisplayRole).toString(), u"Host");
    header->moveSection(header->visualIndex(host), 0);
    child->parentWidget()->close();
    // close() only marks the window for deletion. Sending the deferred deletes here destroys it
    // now, and from this line until the next open the child pointer must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(p.frame->Children().isEmpty());
    ExpectOpen(script, 0, nullptr, false);
    child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    script.Verify();
    header = child->view().horizontalHeader();
    // The order was stored when the window closed and read when the new one opened. "Host" is
    // first, and "#" has moved to second place.
    EXPECT_EQ(header->logicalIndex(0), host);
    EXPECT_EQ(header->logicalIndex(1), 0);
    // An order that names no column now is left alone.
    CTnAppRegistry().WriteDword(u"ListView\\Order", u"#", 99);
    // 99 was stored as the place of "#". No such column exists, so the order on the screen has to
    // stay as it is.
    child->RestoreColumnOrder();
    EXPECT_EQ(header->logicalIndex(0), host);
    header->moveSection(0, host); // as it was, for the tests after this one
    // The layout is stored outside the Program and would otherwise carry the moved column into the
    // tests that follow.
    child->SaveColumnLayout();
}

// The column titles from left to right as the user sees them.
QStringList ShownTitles(CTnChildFrame& child)
{
    // The header counts columns by their place on the screen, while the model counts them by their
    // own number. logicalIndex translates from the first to the second.
    QStringList titles;
    const QHeaderView* header = child.view().horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        titles.append(child.model().headerData(header->logicalIndex(v), Qt::Horizontal, Qt::DisplayRole).toString());
    return titles;
}

TEST(RecordList, ColumnsHiddenAndShownAgainKeepTheUsersOrder)
{
    const auto& m = testregister::Shared();
    Program p;
    CTnChildFrame* child = OpenWith(p, m.Log(Variant::Valid), 0);
    ASSERT_NE(child, nullptr);
    // The user drags "Host" to the front and "Kod" after it.
    QHeaderView* header = child->view().horizontalHeader();
    // Each move shifts the sections in between, so the second line asks for the place of "Kod"
    // anew instead of using a place computed beforehand.
    header->moveSection(header->visualIndex(1 + kFieldHost), 0);
    header->moveSection(header->visualIndex(1 + kFieldCode), 1);
    QStringList dragged = ShownTitles(*child);
    ASSERT_EQ(dragged.mid(0, 4), (QStringList{u"Host"_s, u"Kod"_s, u"#"_s, u"Numer"_s}));
    // "Nazwa aplikacji" and "Sesja" hidden in the settings: the rest stay where the user put them.
    p.app.SetFieldShown(kFieldAppName, false);
    p.app.SetFieldShown(kFieldSession, false);
    // Changing what is shown takes two steps: the setting in the app, then RefreshColumns to
    // rebuild the window's columns from it.
    child->RefreshColumns();
    // The expected order is the dragged one with two titles taken out. A rebuild that fell back to
    // the default order would put "#" first again.
    QStringList expected = dragged;
    expected.removeAll(u"Nazwa aplikacji"_s);
    expected.removeAll(u"Sesja"_s);
    EXPECT_EQ(ShownTitles(*child), expected);
    // Each cell still shows its own column's field.
    const int host = header->logicalIndex(0);
    EXPECT_EQ(child->model().headerData(host, Qt::Horizontal, Qt::DisplayRole).toString(), u"Host");
    // The cell is compared with the record's own field, which catches a title and a value that
    // have come apart after the rebuild.
    EXPECT_EQ(child->model().data(child->model().index(0, host), Qt::DisplayRole).toString(),
              child->model().RecordAt(0)->FieldText(kFieldHost));
    // Shown again, a column comes back beside the field before it, not at the end.
    p.app.SetFieldShown(kFieldAppName, true);
    child->RefreshColumns();
    // "Nazwa aplikacji" comes after "Czas zapisu" in the order of fields, and that is where it
    // must reappear, wherever the user has put "Czas zapisu".
    expected.insert(expected.indexOf(u"Czas zapisu"_s) + 1, u"Nazwa aplikacji"_s);
    EXPECT_EQ(ShownTitles(*child), expected);
    // Closed and opened again, that order comes back.
    child->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    child = OpenWith(p, m.Log(Variant::Valid), 0, false);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ShownTitles(*child), expected);
    // As it was, for the tests after this one.
    p.app.SetFieldShown(kFieldSession, true);
    child->RefreshColumns();
    header = child->view().horizontalHeader();
    // Goes from left to right and moves column n to place n. Columns already placed are not
    // disturbed, so one pass restores the default order.
    for (int column = 0; column < header->count(); ++column)
        header->moveSection(header->visualIndex(column), column);
    child->SaveColumnLayout();
}

TEST(RecordList, HashColumnSortsNothingAndAFailedRecordStaysRed)
{
    const auto& m = testregister::Shared();
    Program p;
    // The window needs a size and must be shown, because the clicks below are aimed at points on
    // the header.
    p.frame->resize(1000, 600);
    p.frame->show();
    CTnChildFrame* child = OpenWith(p, m.Log(Variant::FlippedPayload), 1);
    ASSERT_NE(child, nullptr);
    CTnRecordModel& model = child->model();
    QHeaderView* header = child->view().horizontalHeader();
    // Clicks the middle of the section. The position is taken at the time of the click, so it
    // stays right when the list has scrolled.
    const auto click = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    // "Numer", sorted ascending at first, clicked: descending; then "#": nothing changes.
    click(1);
    // Descending order puts record 16 in row 0. Sorted ascending it would be record 9.
    ASSERT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), u"16");
    click(0);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), u"16");
    EXPECT_EQ(model.SortColumn(), 1);
    EXPECT_FALSE(model.SortAscending());
    // A header that shows a sort arrow moves it to whatever section is clicked. The click on "#"
    // must not leave it there, since the list is still sorted by "Numer".
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(child->pane(CTnChildFrame::kSort), u"Sortowanie: Numer (malejąco)");
    // Record 11 failed its check: found by the search, it stays red; another found record is yellow.
    const int failed = 16 - 11;
    ASSERT_EQ(model.RecordAt(failed)->state(), kStateFailed);
    model.SetFoundRecord(11);
    // Both colours apply to this record, found and failed. Red wins, so searching can't hide that
    // a record failed its check.
    EXPECT_EQ(model.data(model.index(failed, 2), Qt::BackgroundRole), QVariant(CTnRecordModel::kFailedRecord));
    model.SetFoundRecord(12);
    EXPECT_EQ(model.data(model.index(failed - 1, 2), Qt::BackgroundRole), QVariant(CTnRecordModel::kFoundRecord));
}

TEST(RecordList, CtrlWheelScrollsSidewaysAndTheWheelAloneScrollsRows)
{
    const auto& m = testregister::Shared();
    // Column titles differ in length between the languages, and with them the range of the
    // sideways scroll bar.
    for (const uint16_t lang : {kLangPolish, kLangEnglish}) {
        Program p;
        // After the Program, whose constructor has just set Polish.
        SetResourceLanguage(lang);
        p.frame->resize(420, 260);
        p.frame->show();
        CTnChildFrame* child = OpenWith(p, m.Log(Variant::Valid), 0);
        ASSERT_NE(child, nullptr);
        QTableView& view = child->view();
        QScrollBar* across = view.horizontalScrollBar();
        QScrollBar* down = view.verticalScrollBar();
        // The frame was made small on purpose. Without a range on both bars the wheel would move
        // nothing and the test could not tell right from wrong.
        ASSERT_GT(across->maximum(), 30);
        ASSERT_GT(down->maximum(), 0);
        const auto wheel = [&view](int turn, Qt::KeyboardModifiers keys) {
            // The turn goes in as the vertical angle, as from an ordinary mouse wheel; the pixel
            // delta is left empty. The event is sent straight to the viewport, so no real pointer
            // is involved.
            QWheelEvent e(QPointF(20, 20), view.viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, turn),
                          Qt::NoButton, keys, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &e);
        };
        // Towards the user: right; away: left; 15 pixels whatever the turn.
        const struct {
            int turn;
            // Starting at 0, each turn moves 15 pixels by its sign alone: 15, 30 and 45 for -120,
            // -360 and -1, then back to 30, 15 and 0. The last turn shows that it stops at 0.
            int x;
        } steps[] = {{-120, 15}, {-360, 30}, {-1, 45}, {120, 30}, {240, 15}, {120, 0}, {120, 0}};
        for (const auto& s : steps) {
            wheel(s.turn, Qt::ControlModifier);
            EXPECT_EQ(across->value(), s.x) << s.turn;
            EXPECT_EQ(down->value(), 0);
        }
        // Leaves the bar at 15 and not at 0. The plain wheel below can then be seen to leave the
        // sideways position alone.
        wheel(-120, Qt::ControlModifier);
        gui_test::SaveShot(p.frame->grab(), lang == kLangPolish ? "sevrin_ctrl_wheel_pl" : "sevrin_ctrl_wheel_en");
        // The wheel alone scrolls the rows, not sideways.
        wheel(-120, Qt::NoModifier);
        EXPECT_GT(down->value(), 0);
        EXPECT_EQ(across->value(), 15);
    }
    // The resource language is shared by the whole process, so the English of the last round must
    // not stay set.
    SetResourceLanguage(kLangPolish);
}

TEST(MainFrame, CommandsNeedWhatTheyWorkOn)
{
    const auto& m = testregister::Shared();
    Program p;
    // No register open: the toolbar's export does nothing and is off.
    QAction* exportButton = p.frame->toolbar().actions()[1];
    ASSERT_EQ(exportButton->data().toUInt(), ID_EXPORT);
    EXPECT_FALSE(exportButton->isEnabled());
    const struct {
        const char* name;
        int action;
        bool check; // "Weryfikuj integralność" enabled
    } cases[] = {{"opened only", 0, false}, {"opened and verified", 1, true}};
    bool pin = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui_test::Script script;
        ExpectOpen(script, c.action, nullptr, pin);
        pin = false;
        CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
        ASSERT_NE(child, nullptr);
        script.Verify();
        EXPECT_TRUE(exportButton->isEnabled());
        // Looked up again in each round, because the menu bar is replaced when registers are
        // opened and closed. The toolbar button above lives on through both rounds.
        QAction* check = p.frame->MenuAction(ID_CHECK_INTEGRITY);
        ASSERT_NE(check, nullptr);
        // Items are turned on and off when their menu is about to show. Nothing opens the menu
        // here, so the signal is emitted by hand.
        emit qobject_cast<QMenu*>(check->parent())->aboutToShow();
        // Comparing with the previous register needs a register whose own records were checked, so
        // "opened only" leaves the item off.
        EXPECT_EQ(check->isEnabled(), c.check);
        // Refused when asked for anyway (an accelerator): no message, no file dialog.
        if (!c.check)
            p.frame->OnCommand(ID_CHECK_INTEGRITY);
        // OnCommand goes past the disabled menu item, so the command has to refuse by itself. The
        // script has no entries, and any box or file dialog would be reported.
        script.Verify();
        child->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The button follows the open registers, and that takes the deferred delete and one round
        // of events to reach it.
        EXPECT_FALSE(exportButton->isEnabled());
    }
}

TEST(Viewer, AnUntrustedRegisterOpenedWithoutCheckIsNeverNotChecked)
{
    const auto& m = testregister::Shared();
    std::vector<std::string> events;
    // Just the text of the events matters here, so the other two arguments are not named.
    win::SetEventSink([&events](int, std::string_view, std::string_view line) { events.emplace_back(line); });
    Program p;
    HeaderSeen seen;
    // Action 0 skips the check of the records. Whether the signer is trusted is known from the
    // certificate without it, so the register must still come out as failed.
    CTnChildFrame* child = OpenWith(p, m.Log(Variant::Untrusted), 0, true, &seen);
    win::SetEventSink(nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(seen.file, u"Nie przeszedł testu");
    EXPECT_TRUE(seen.verdict.contains(u"nie jest podpisany przez zaufany"_s)) << seen.verdict.toStdString();
    EXPECT_EQ(child->icon_id(), 144);
    EXPECT_EQ(child->pane(CTnChildFrame::kIntegrity), u"Rejestr nie jest podpisany przez zaufany serwer logów.");
    EXPECT_TRUE(child->icon_pane().toolTip().startsWith(u"Integralność: Nie przeszedł testu"_s))
        << child->icon_pane().toolTip().toStdString();
    // ASSERT, because back() on an empty vector is undefined. The last event is the one of this
    // open.
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.back().find("[Integralność: Nie przeszedł testu]"), std::string::npos) << events.back();
    TnReportInput input;
    input.certificate = child->doc().Certificate();
    input.fields = {u"#RegInt#"_s};
    // The report has to tell the same as the windows and the event log, even though no record was
    // checked.
    EXPECT_EQ(ReportValues(*child->doc().log(), input).at(u"#RegInt#"_s),
              RtfEscape(u"Rejestr nie przeszedł weryfikacji integralności"_s));
}

TEST(MainFrame, ARegisterOpenedBeforeTheWindowShowsFillsIt)
{
    const auto& m = testregister::Shared();
    Program p;
    p.frame->resize(1000, 700);
    // As a register named on the command line: opened while the window is not shown yet.
    CTnChildFrame* child = OpenWith(p, m.Log(Variant::Valid), 0);
    ASSERT_NE(child, nullptr);
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    QCoreApplication::processEvents();
    auto* area = qobject_cast<QMdiArea*>(p.frame->centralWidget());
    ASSERT_NE(area, nullptr);
    const QSize room = area->viewport()->size();
    // Compared with the viewport, which is the room child windows really have. Four pixels are
    // allowed for the frame's edges.
    EXPECT_GE(child->parentWidget()->width(), room.width() - 4);
    EXPECT_GE(child->parentWidget()->height(), room.height() - 4);
    gui_test::SaveShot(p.frame->grab(), "sevrin-opened-from-command-line");
}

TEST(Version, TextLanguageAndAboutBox)
{
    // Three numbers are kept and a missing one becomes 0, so "1.2" gives "1.2.0". A leading zero
    // and whatever follows the third number are dropped, and a text that does not begin with a
    // digit gives an empty string.
    const struct {
        const char16_t* product;
        const char16_t* text;
    } versions[] = {{u"3.4.5.6", u"3.4.5"}, {u"1.0.0", u"1.0.0"}, {u"10.02.3-rc1", u"10.2.3"}, {u"1.2", u"1.2.0"}, {u"v1", u""}, {u"", u""}};
    for (const auto& v : versions)
        EXPECT_EQ(VersionText(QString::fromUtf16(v.product)), QString::fromUtf16(v.text));
    const QString own = GetFileVersionText();
    EXPECT_TRUE(QRegularExpression(u"^\\d+\\.\\d+\\.\\d+$"_s).match(own).hasMatch()) << own.toStdString();
    // A program without the version data this one carries gives an empty text and not an error.
    EXPECT_EQ(GetFileVersionText(u"/bin/sh"_s), QString());

    // The expected ids are the decimal form of those in the table: 1045 is 0x0415, 1033 is 0x0409
    // and 2057 is 0x0809. The ending after "." or "@" is cut off before the lookup, and "C" is not
    // in the table.
    const struct {
        const char16_t* locale;
        uint16_t id;
    } locales[] = {{u"pl_PL.UTF-8", 1045}, {u"en_US.UTF-8", 1033}, {u"en_GB", 2057}, {u"C", 0}, {u"", 0}, {u"de_DE@euro", 1031}};
    for (const auto& l : locales)
        EXPECT_EQ(LanguageOfLocale(QString::fromUtf16(l.locale)), l.id) << QString::fromUtf16(l.locale).toStdString();
    const std::vector<uint16_t> offered{1033, 1045};
    EXPECT_EQ(ChooseLanguage(offered, {1045, 1033}), 1045);
    // Neither 2057 nor 1031 is offered, and the 0 of a source that found nothing is passed over.
    EXPECT_EQ(ChooseLanguage(offered, {2057, 0, 1031}), 1033); // none offered: the list's first
    EXPECT_EQ(ChooseLanguage({}, {1045}), 0);
    const std::string dir = testpki::Shared().dir + "/sevrin-locale-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir + "/locale").c_str(), "w");
    ASSERT_TRUE(f);
    // A comment line first and a value in quotes: the reader has to skip the one and strip the
    // other.
    std::fputs("# system\nLANG=\"pl_PL.UTF-8\"\n", f);
    std::fclose(f);
    EXPECT_EQ(GetSystemUILanguage(Q(dir + "/locale")), 1045);
    EXPECT_EQ(GetSystemUILanguage(Q(dir + "/none")), 0);
    std::filesystem::remove_all(dir);
    const QByteArray language = qgetenv("LANGUAGE"), lang = qgetenv("LANG");
    qputenv("LANGUAGE", "pl_PL:en");
    // The first entry of LANGUAGE decides and is on offer, so the system's file and LANG don't
    // come into it.
    EXPECT_EQ(ChooseUILanguage(offered), 1045);
    qputenv("LANGUAGE", "en_GB:pl");
    qputenv("LANG", "en_GB.UTF-8");
    // en_GB is 2057, which is not offered, and the "pl" after it is not read. LANG names the same
    // language, so the machine's own locale file decides; the test reads it too and is right on
    // any machine.
    const uint16_t system = GetSystemUILanguage();
    EXPECT_EQ(ChooseUILanguage(offered), system == 1045 ? 1045 : 1033);
    // Put back before the dialog is made, so the rest of the run sees the environment it started
    // with.
    qputenv("LANGUAGE", language);
    qputenv("LANG", lang);

    SetResourceLanguage(kLangPolish);
    CTnAboutDialog about;
    about.show();
    // The about box shows the program's name with the same three-part text that was read from the
    // file above.
    EXPECT_EQ(gui::ctrl<QLabel>(&about, 1159)->text(), u"Tarnel Log Viewer "_s + own);
}

TEST(Export, HostileDescriptionIsEscapedAndTheCommandGetsThePath)
{
    const auto& m = testregister::Shared();
    const std::string dir = testpki::Shared().dir + "/sevrin-export-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A register of the material's session key, so the material's key file opens it.
    testregister::RegisterPlan plan;
    // Holds what could upset an RTF file: braces, a control word, a lone backslash, letters beyond
    // ASCII, and the marker of a report field. All of it must come out as plain text.
    plan.description = "Opis {klamry} \\par ukośnik \\ i #Records# gęślą";
    plan.payloads = {testregister::Payload(1), testregister::Payload(2)};
    plan.session = testregister::MaterialSession();
    const testregister::Signer signer(m.log_server_key, m.log_server_cert);
    const auto written = testregister::WriteRegister(plan, signer);
    // Written byte for byte in binary mode, as the signatures cover the exact content.
    const std::string log_path = dir + "/0000000001.log";
    std::FILE* f = std::fopen(log_path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(written.bytes.data(), 1, written.bytes.size(), f);
    std::fclose(f);
    // The key file where the caller says, not next to the register.
    std::filesystem::copy_file(m.Key(Variant::Valid), dir + "/session.key");
    const std::string template_path = dir + "/template.rtf";
    f = std::fopen(template_path.c_str(), "wb");
    ASSERT_TRUE(f);
    // The template declares code page 1250, in which \'9c is ś and \'e6 is ć. It holds three
    // fields: the description, the table of records and the verdict.
    std::fputs("{\\rtf1\\ansi\\ansicpg1250 Opis: #RegDescr#\\par #Records#\\par Integralno\\'9c\\'e6: #RegInt#}", f);
    std::fclose(f);
    // The blanks are deliberate: in the command "viewer --open %f" the path has to stay one
    // argument.
    const QString output = Q(dir + "/report with blanks.rtf");

    Program p;
    gui_test::Script script;
    ExpectOpen(script, 1, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(log_path), Q(dir + "/session.key"));
    ASSERT_NE(child, nullptr);
    script.Verify();
    // Queued in the order of the clicks: 1065 asks for the template, 1066 for the output, and
    // Export then starts the command before it reports success.
    script.OpenFile(Q(template_path)).SaveFile(output).Start(true).MessageBox(IDOK, u"Eksport zakończony sukcesem"_s);
    CTnExportDialog dialog(p.app, *child, p.frame.get());
    dialog.show();
    gui::ctrl<QPushButton>(&dialog, 1065)->click();
    gui::ctrl<QPushButton>(&dialog, 1066)->click();
    gui::ctrl<QCheckBox>(&dialog, 1120)->setChecked(true);
    gui::ctrl<QLineEdit>(&dialog, 1119)->setText(u"viewer --open %f"_s);
    ASSERT_TRUE(dialog.Export());
    script.Verify();
    const auto seen = script.Seen();
    // The success message is the last thing shown, so the started command is the one before it.
    const gui_test::Shown& started = seen[seen.size() - 2];
    EXPECT_EQ(started.text, u"viewer");
    EXPECT_EQ(started.args, (QStringList{u"--open"_s, output}));

    std::string text, html, err;
    ASSERT_EQ(testpki::Run({"unrtf", "--text", output.toStdString()}, &text, &err), 0) << err;
    ASSERT_EQ(testpki::Run({"unrtf", "--html", output.toStdString()}, &html, &err), 0) << err;
    // The description is read back by a separate RTF reader. Finding the braces and "\par" as text
    // shows that they were escaped and not obeyed.
    EXPECT_NE(text.find("Opis: Opis {klamry} \\par uko"), std::string::npos) << text;
    EXPECT_NE(text.find("\\ i #Records# g"), std::string::npos) << text;
    // The heading of the table must appear once, for the template's marker. Twice would mean that
    // the "#Records#" inside the description was filled in as well.
    EXPECT_EQ(QString::fromStdString(text).count(u"Numer rekordu"_s), 1) << text;
    // unrtf's text output keeps only the low byte of a letter beyond ASCII; its HTML names the letters.
    EXPECT_NE(html.find("g&#281;&#347;l&#261;"), std::string::npos) << html;
    // The same verdict as in the windows, with ł, ę and ś written as numbered entities by unrtf.
    EXPECT_NE(html.find("Rejestr przeszed&#322; weryfikacj&#281; integralno&#347;ci"), std::string::npos) << html;
    std::filesystem::remove_all(dir);
}

TEST(Export, AFreshInstallExportsWithItsDefaultTemplate)
{
    const auto& m = testregister::Shared();
    const std::string dir = testpki::Shared().dir + "/sevrin-install-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/home");
    // A real install into an empty prefix, so the test also fails when the template is missing
    // from the package. The result is empty on success and shows the reason otherwise.
    ASSERT_EQ(InstallSevrin(dir), "");
    const std::string shipped = dir + "/share/tarnel/sevrin/DefaultTemplate.rtf";
    ASSERT_TRUE(std::filesystem::is_regular_file(dir + "/bin/sevrin"));
    ASSERT_TRUE(std::filesystem::is_regular_file(shipped));
    // A user who never ran the program: nothing of theirs in the data folders.
    const QByteArray home = qgetenv("XDG_DATA_HOME"), dirs = qgetenv("XDG_DATA_DIRS");
    // The user's data folder exists but is empty, and the shared one is the prefix. The template
    // can then come from nowhere but the install.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir + "/home"));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(dir + "/share"));
    EXPECT_EQ(DefaultTemplatePath(), Q(shipped));

    Program p;
    CTnChildFrame* child = OpenWith(p, m.Log(Variant::Valid), 1);
    ASSERT_NE(child, nullptr);
    const QString output = Q(dir + "/report.rtf");
    gui_test::Script script;
    // No file dialog for a template is expected, because the dialog opens with the shipped one
    // already filled in.
    script.SaveFile(output).MessageBox(IDOK, u"Eksport zakończony sukcesem"_s);
    CTnExportDialog dialog(p.app, *child, p.frame.get());
    dialog.show();
    EXPECT_EQ(gui::ctrl<QLineEdit>(&dialog, 1068)->text(), Q(shipped));
    gui::ctrl<QPushButton>(&dialog, 1066)->click();
    EXPECT_TRUE(dialog.Export());
    script.Verify();
    // Both variables are put back as soon as the export is done; the checks below read the
    // finished file alone.
    qputenv("XDG_DATA_HOME", home);
    qputenv("XDG_DATA_DIRS", dirs);

    std::string text, html, err;
    ASSERT_EQ(testpki::Run({"unrtf", "--text", output.toStdString()}, &text, &err), 0) << err;
    ASSERT_EQ(testpki::Run({"unrtf", "--html", output.toStdString()}, &html, &err), 0) << err;
    // Every field of the template is filled, the records' table included.
    EXPECT_FALSE(QRegularExpression(u"#[A-Za-z]+#"_s).match(QString::fromStdString(text)).hasMatch()) << text;
    // The fixture is the second register, with eight records, and these are the values its header
    // and count must put into the report.
    EXPECT_NE(text.find("Numer rejestru: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Opis rejestru: Rejestr testowy"), std::string::npos) << text;
    EXPECT_NE(text.find("w: 8"), std::string::npos) << text; // "Liczba rekordów: 8"
    EXPECT_NE(text.find("Numer rekordu"), std::string::npos) << text;
    EXPECT_NE(html.find("Rejestr przeszed&#322; weryfikacj&#281; integralno&#347;ci"), std::string::npos) << html;
    std::filesystem::remove_all(dir);
}

// The installed program on its own: started from the prefix with no build
// tree on its run path and no LD_LIBRARY_PATH, it loads its libraries from
// the prefix and gets as far as the token to open a register (where it asks
// for the PIN, a window no outside process answers).
TEST(Install, TheInstalledProgramStartsFromItsPrefix)
{
    // Runs in two stages: ldd shows where the libraries would come from, then a real start shows
    // where they did come from. The second needs stored settings, because the program is a
    // separate process that the test can't reach into.
    const auto& m = testregister::Shared();
    const auto& pki = testpki::Shared();
    const std::string dir = pki.dir + "/sevrin-start-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    ASSERT_EQ(InstallSevrin(dir), "");
    std::string out, err;
    const std::string program = dir + "/bin/sevrin";
    // Canonical paths, since the paths compared with them have their links resolved. The slash at
    // the end keeps a folder whose name merely begins the same from matching.
    const std::string build = std::filesystem::canonical(TARNEL_BINARY_DIR).string() + "/";
    const std::string prefix = std::filesystem::canonical(dir).string() + "/";
    // Where a library of ours came from: the prefix, never the build tree.
    const auto from_build = [&](const std::string& path) {
        return path.starts_with(build) && !path.starts_with(prefix);
    };
    // env removes LD_LIBRARY_PATH for the child, so a setting in the caller's shell can't make a
    // broken run path look good. The offscreen platform spares it a display.
    const std::vector<std::string> clean_env = {"env", "-u", "LD_LIBRARY_PATH", "PATH=/usr/bin:/bin",
                                                "QT_QPA_PLATFORM=offscreen"};
    std::vector<std::string> ldd = clean_env;
    ldd.insert(ldd.end(), {"ldd", program});
    ASSERT_EQ(testpki::Run(ldd, &out, &err), 0) << err;
    EXPECT_EQ(out.find("not found"), std::string::npos) << out;
    // "\tlibkyp.so => /prefix/bin/../lib/libkyp.so (0x...)"
    std::map<std::string, std::string> resolved;
    for (const QString& line : QString::fromStdString(out).split(u'\n')) {
        const QStringList parts = line.trimmed().split(u' ');
        // A line worth keeping splits into name, "=>", path and address. Lines without the arrow,
        // or without a path after it, are left out.
        if (parts.size() >= 3 && parts[1] == u"=>" && parts[2].startsWith(u'/'))
            resolved[parts[0].toStdString()] = std::filesystem::weakly_canonical(parts[2].toStdString()).string();
    }
    for (const char* library : {"libkyp.so", "libmorva.so", "libtintra.so"}) {
        // Checked before the [] below, which would quietly add an empty entry for a missing
        // library.
        ASSERT_TRUE(resolved.contains(library)) << library << " is not loaded:\n" << out;
        EXPECT_TRUE(resolved[library].starts_with(prefix + "lib/")) << resolved[library];
    }

    // Settings as the user left them: the test token's module and slot.
    testpki::TokenCopy token(pki);
    {
        // Written to the same store the started program reads. The block ends the registry object
        // before the child is launched.
        CTnAppRegistry reg;
        reg.DeleteKey(u"Settings");
        reg.WriteDword(u"Settings", u"Language", kLangPolish);
        reg.WriteString(u"Settings", u"PKCS11LibPath", Q(pki.module));
        reg.WriteDword(u"Settings", u"SlotIndex", static_cast<uint32_t>(testpki::FindSlot(pki.module, pki.token_label)));
        reg.WriteString(u"Settings", u"CaCert", Q(pki.ca_cert));
        reg.WriteString(u"Settings", u"LogServerCert", Q(m.log_server_cert));
    }
    std::vector<std::string> start = clean_env;
    // The register and its key file are given on the command line, so the program opens them by
    // itself and has to load the token's module to do it.
    start.insert(start.end(), {program, m.Log(Variant::Valid), m.Key(Variant::Valid)});
    testpki::Child child(start);
    ASSERT_TRUE(child.running());
    const std::string maps = "/proc/" + std::to_string(child.pid()) + "/maps";
    const std::string module = std::filesystem::canonical(pki.module).string();
    std::set<std::string> mapped;
    bool token_loaded = false;
    // Up to 2400 rounds with 50 ms between them, about two minutes. The loop ends as soon as the
    // child is the installed program and has the token's module mapped.
    for (int tries = 0; tries < 2400 && !token_loaded; ++tries) {
        std::ifstream in(maps);
        std::string line;
        // Emptied in each round, so the set used after the loop is one snapshot and holds nothing
        // from before the child became the installed program.
        mapped.clear();
        while (std::getline(in, line))
            if (const size_t slash = line.find('/'); slash != std::string::npos)
                mapped.insert(line.substr(slash));
        // Until it runs the installed program the child is a copy of this one.
        token_loaded = mapped.contains(prefix + "bin/sevrin") && mapped.contains(module);
        if (!token_loaded) {
            // A program that ended (a zombie maps nothing) tells why.
            std::string stat;
            std::getline(std::ifstream("/proc/" + std::to_string(child.pid()) + "/stat"), stat);
            // The process name stands in brackets in this file and may hold a bracket itself, so
            // the last one is taken. The state letter comes after it, and Z is a process that has
            // ended.
            const size_t state = stat.rfind(')');
            ASSERT_FALSE(state != std::string::npos && stat.compare(state, 3, ") Z") == 0)
                << "the installed program ended: " << (child.WaitFor("\x01", 5), child.output());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_TRUE(token_loaded) << "the installed program never opened the token";
    int ours = 0;
    for (const std::string& path : mapped) {
        // Looks at everything mapped, also libraries that were loaded while running and that ldd
        // could not list.
        EXPECT_FALSE(from_build(path)) << path;
        ours += path.starts_with(prefix + "lib/");
    }
    // At least the three libraries that were looked up with ldd above.
    EXPECT_GE(ours, 3);
    std::filesystem::remove_all(dir);
}

TEST(Details, StepsThroughTheListAndWraps)
{
    const auto& m = testregister::Shared();
    Program p;
    gui_test::Script script;
    ExpectOpen(script, 1, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::FlippedPayload)));
    ASSERT_NE(child, nullptr);
    script.Verify();
    // Opened on row 1, which is record 10. The scroll bar steps through the rows of the list, so
    // value 2 is record 11, the damaged one.
    script.Dialog(u"CTnMoreDialog"_s, [child](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1003)->text(), u"10");
        gui::ctrl<QScrollBar>(&d, 1063)->setValue(2);
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1003)->text(), u"11");
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1004)->text(), u"Nie przeszedł testu");
        // The list behind the dialog moves along, so the row selected there is the record being
        // shown.
        EXPECT_EQ(child->view().currentIndex().row(), 2);
        gui::ctrl<QCheckBox>(&d, 1056)->setChecked(true);
        // Width 10 cuts the text after ten characters, blank included: "Zażółć gęś" and then "lą
        // jaźń: r". Letters beyond ASCII count as one each.
        gui::ctrl<QSpinBox>(&d, 1062)->setValue(10);
        QString shown = gui::ctrl<QPlainTextEdit>(&d, 1061)->toPlainText();
        // The breaks are put in as CR LF; the CR is taken out so that the comparison does not
        // depend on whether the edit keeps it.
        shown.remove(u'\r');
        EXPECT_TRUE(shown.startsWith(u"Zażółć gęś\nlą jaźń: r"_s)) << shown.toStdString();
        return int(QDialog::Accepted);
    });
    child->ShowRecordDetails(1);
    // 25 letters at width 10 give lines of 10, 10 and 5, with no break after the last. A text
    // exactly as long as the width is left whole, and a width of 0 turns wrapping off.
    EXPECT_EQ(WrapText(u"abcdefghijklmnopqrstuvwxy"_s, 10), u"abcdefghij\r\nklmnopqrst\r\nuvwxy");
    EXPECT_EQ(WrapText(u"abc"_s, 3), u"abc");
    EXPECT_EQ(WrapText(u"abc"_s, 0), u"abc");
}

TEST(Options, KeyLabelsAndShownColumns)
{
    // The stored form ends each label with ", ", the last one too. Splitting must not make an
    // empty label of what follows it.
    EXPECT_EQ(SplitKeyLabels(u"A, B, "_s), (QStringList{u"A"_s, u"B"_s}));
    // The current label goes to the front and is not doubled in the result; splitting a joined
    // list gives the labels back.
    EXPECT_EQ(JoinKeyLabels(u"C"_s, {u"A"_s, u"B"_s}), u"C, A, B, ");
    EXPECT_EQ(SplitKeyLabels(JoinKeyLabels(u"Key 2"_s, {})), QStringList{u"Key 2"_s});

    const auto& m = testregister::Shared();
    Program p;
    p.app.settings().mru_key_labels = u"A, B, "_s;
    p.app.settings().key_label = u"B"_s;
    gui_test::Script script;
    ExpectOpen(script, 0, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    // A slot that matches no entry of the list. The combo box shows no selection for it, and
    // accepting the dialog then stores 0.
    p.app.settings().slot = 13;
    // Taken before the dialog, so the check does not depend on how many columns are shown by
    // default.
    const int columns = child->model().columnCount();
    script.Dialog(u"CTnOptionsDialog"_s, [](QDialog& d) {
        auto* labels = gui::ctrl<QComboBox>(&d, 1129);
        EXPECT_EQ(labels->count(), 2);
        EXPECT_EQ(gui::ctrl<QComboBox>(&d, 1130)->currentIndex(), -1); // slot 13 selects nothing
        labels->setCurrentText(u"C"_s);
        gui::ctrl<QCheckBox>(&d, 1020)->setChecked(false); // "Typ"
        // OK is clicked on the real button, because accepting is what writes the settings and
        // calls the refresh.
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return d.result();
    });
    CTnOptionsDialog dialog(p.app, p.frame.get());
    // The dialog does not know the open registers; it calls back, and the callback rebuilds the
    // columns of this window.
    dialog.SetRefresh([child] { child->RefreshColumns(); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(p.app.settings().mru_key_labels, u"C, A, B, ");
    EXPECT_EQ(p.app.settings().slot, 0);
    // One column fewer, without opening the register again.
    EXPECT_EQ(child->model().columnCount(), columns - 1);
    const std::vector<int> shown = p.app.ShownFields();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), int(kFieldType)), shown.end());
    // Which columns are shown is a stored setting, so "Typ" is turned on again for the tests that
    // follow.
    p.app.SetFieldShown(kFieldType, true);
}

TEST(Pin, AReaderThatDoesNotAnswerIsSaidAsSuch)
{
    Program p;
    gui_test::Script script;
    // Reader, card type and serial each: message 204, and the field says the text could not be had.
    for (int i = 0; i < 3; ++i)
        script.MessageBox(IDOK, u"Próba nawiązania komunikacji z czytnikiem nie powiodła się"_s);
    script.Dialog(u"CTnPinDialog"_s, [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1109)->text(), u"Błąd pobierania informacji.");
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1110)->text(), u"Błąd pobierania informacji.");
        gui_test::SaveShot(d.grab(), "sevrin-pin-no-reader");
        // Rejected, since the test is about what the window says without a reader. The callback
        // turns that into its own error code.
        return int(QDialog::Rejected);
    });
    std::array<char, 64> pin{};
    uint32_t length = 0;
    // Called directly, the way the crypto library would call it, with no token data at all. The
    // last argument carries the app, as a plain function has no other way to reach it.
    EXPECT_EQ(CTnSevrinerApp::PinCallback(nullptr, 0, nullptr, 0, pin.data(), pin.size(), &length, &p.app),
              KYP_ERR_PIN_CANCELLED);
    script.Verify();
}

TEST(Options, FieldsAreNamedAsTheListNamesThem)
{
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        SCOPED_TRACE(language);
        Program p;
        // Two languages have to agree here: the one of the string table, from which the list takes
        // its names, and the one of the dialog's own texts. Both are set after the Program, which
        // starts in Polish.
        SetResourceLanguage(language);
        ASSERT_TRUE(ApplyUILanguage(language));
        CTnOptionsDialog dialog(p.app, p.frame.get());
        dialog.show();
        // In the order of the field numbers, so boxes[f] is the check box of field f. The ids
        // themselves are not in sequence.
        const int boxes[kNamedFields] = {1144, 1145, 1146, 1147, 1148, 1017, 1016, 1018, 1014, 1015, 1012, 1020, 1019, 1061};
        for (int f = 0; f < kNamedFields; ++f)
            EXPECT_EQ(gui::ctrl<QCheckBox>(&dialog, boxes[f])->text(), GetFieldName(f)) << f;
        gui_test::SaveShot(dialog.grab(), language == kLangPolish ? "sevrin-settings-pl" : "sevrin-settings-en");
    }
    SetResourceLanguage(kLangPolish);
    ApplyUILanguage(kLangPolish);
}

TEST(OpenAction, SizeTexts)
{
    // The middle case is the edge: exactly 1024 KB is still shown in KB, and one byte more
    // switches to MB.
    EXPECT_EQ(RegisterSizeText(0), u"0.00 KB");
    EXPECT_EQ(RegisterSizeText(1048576), u"1024.00 KB");
    EXPECT_EQ(RegisterSizeText(1048577), u"1.00 MB");
}

} // namespace

TEST(RecordList, StatusPanesInOrderAndAPaneIdTwiceRefused)
{
    const auto& m = testregister::Shared();
    Program p;
    gui_test::Script script;
    ExpectOpen(script, 0, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    script.Verify();
    // The background check is not asked for: no progress pane.
    std::vector<uint32_t> ids;
    CExtStatusControlBar::_STATUSBAR_PANE_ pane;
    for (int i = 0; child->statusBar().GetPaneRecord(i, pane); ++i)
        ids.push_back(pane.id);
    // The panes stand in the order they were added, 135 before 134, with the separator, id 0,
    // behind them. It is not counted in added_panes, hence 5 and not 6.
    EXPECT_EQ(ids, (std::vector<uint32_t>{130, 131, 132, 135, 134, 0}));
    EXPECT_EQ(child->added_panes(), 5);
    EXPECT_EQ(child->pane(CTnChildFrame::kCount), u"Rekordów: 8");

    script.MessageBox(IDOK, u"Indeks elementu paska statusu poza zakresem"_s);
    // 131 is already on the bar. The refusal comes as a message and -1, and the count of added
    // panes must stay as it was.
    EXPECT_EQ(child->AddTextPane(u"x"_s, 131, 50), -1);
    script.Verify();
    EXPECT_EQ(child->added_panes(), 5);
    // A progress pane joins the added panes before the separator.
    child->AddProgressPane(133, 80);
    // Five panes were there at 0 to 4, so the new one gets index 5 and the separator moves on to
    // 6.
    EXPECT_EQ(child->statusBar().CommandToIndex(133), 5);
    // Building again gives the same panes, not doubled.
    child->BuildStatusPanes();
    // Six again: the five standard panes and the separator. The progress pane added by hand above
    // is gone, as rebuilding starts from an empty set.
    EXPECT_EQ(child->statusBar().GetCount(), 6);
    EXPECT_EQ(child->added_panes(), 5);
    child->parentWidget()->resize(900, 400);
}

TEST(MainFrame, MenusFollowTheOpenRegistersAndShowTheToolbarImages)
{
    // Takes any main window and reads the titles afresh, because the menu bar is rebuilt during
    // the test.
    const auto titles = [](QMainWindow& w) {
        QStringList out;
        for (QAction* a : w.menuBar()->actions())
            out.append(a->text());
        return out;
    };
    Program p;
    EXPECT_EQ(titles(*p.frame), (QStringList{u"&Plik"_s, u"&Widok"_s, u"Po&moc"_s}));
    // Toolbar: open, export, a separator, about, each with its image.
    const QList<QAction*> buttons = p.frame->toolbar().actions();
    // ASSERT on the count first, as the lines below index the buttons up to 3.
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_TRUE(buttons[2]->isSeparator());
    for (int i : {0, 1, 3})
        EXPECT_FALSE(buttons[i]->icon().isNull()) << i;
    EXPECT_EQ(buttons[0]->data().toUInt(), ID_FILE_OPEN);
    EXPECT_EQ(buttons[0]->toolTip(), u"Otwórz");
    EXPECT_EQ(buttons[1]->toolTip(), u"Eksportuj");
    EXPECT_EQ(buttons[3]->toolTip(), u"Informacje o aplikacji");
    ASSERT_NE(p.frame->MenuAction(ID_FILE_OPEN), nullptr);
    EXPECT_FALSE(p.frame->MenuAction(ID_FILE_OPEN)->icon().isNull());
    // An item gets its picture from the toolbar button with the same command. Settings has no
    // button, so it has no picture.
    EXPECT_TRUE(p.frame->MenuAction(ID_SETTINGS)->icon().isNull());
    // With no register open the menus have no export, while the toolbar keeps its button and only
    // turns it off.
    EXPECT_EQ(p.frame->MenuAction(ID_EXPORT), nullptr);

    const auto& m = testregister::Shared();
    gui_test::Script script;
    ExpectOpen(script, 0, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    script.Verify();
    EXPECT_EQ(titles(*p.frame), (QStringList{u"&Plik"_s, u"&Widok"_s, u"&Rejestr"_s, u"&Okno"_s, u"Po&moc"_s}));
    QAction* exportItem = p.frame->MenuAction(ID_EXPORT);
    ASSERT_NE(exportItem, nullptr);
    EXPECT_EQ(exportItem->shortcut(), QKeySequence(u"Ctrl+E"_s));
    EXPECT_FALSE(exportItem->icon().isNull());
    // The register menu: filtering on, removing the filter off; a typed
    // letter finds its item.
    QMenu* reg = p.frame->menuBar()->actions()[2]->menu();
    // Updates the items as if the menu were being opened. Without it they would still have the
    // state they were built with.
    emit reg->aboutToShow();
    EXPECT_TRUE(p.frame->MenuAction(ID_FILTER)->isEnabled());
    EXPECT_FALSE(p.frame->MenuAction(ID_FILTER_OFF)->isEnabled());
    // The letter is the one marked in the item's text. An item that is off is not found, which is
    // why 'w' gives null just like 'x', which no item has.
    EXPECT_EQ(Pictomenu::FindKeyItem(reg, u'F'), p.frame->MenuAction(ID_FILTER));
    EXPECT_EQ(Pictomenu::FindKeyItem(reg, u'w'), nullptr); // its item is off
    EXPECT_EQ(Pictomenu::FindKeyItem(reg, u'x'), nullptr);
    p.frame->resize(900, 500);
    p.frame->show();

    // The last register closed: the default menu again.
    p.frame->OnCommand(ID_FILE_CLOSE);
    // The window is deleted first, and then the events that follow from it are run; the menus
    // change back after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(*p.frame), (QStringList{u"&Plik"_s, u"&Widok"_s, u"Po&moc"_s}));
}

TEST(MainFrame, PanesShowAllTheySayAndTitlesNameTheRegister)
{
    const auto& m = testregister::Shared();
    const std::string dir = testpki::Shared().dir + "/sevrin-same-name-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The same register under the same name in another folder.
    std::filesystem::copy_file(m.Log(Variant::Valid), dir + "/valid.log");
    // The key file has to come along, as it is looked for beside the register under the same base
    // name.
    std::filesystem::copy_file(m.Key(Variant::Valid), dir + "/valid.key");
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        SCOPED_TRACE(language);
        Program p;
        SetResourceLanguage(language);
        ApplyUILanguage(language);
        p.frame->resize(1100, 600);
        p.frame->show();
        CTnChildFrame* first = OpenWith(p, m.Log(Variant::Valid), 0);
        ASSERT_NE(first, nullptr);
        // Same file name and same content, but another folder: a window of its own and not the one
        // already open. It is opened with the check, so the integrity pane holds a verdict.
        CTnChildFrame* second = OpenWith(p, dir + "/valid.log", 1, false);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first->windowTitle(), second->windowTitle());
        // The full path is used as the title, since the file name would be the same for both
        // windows.
        EXPECT_EQ(second->windowTitle(), Q(dir + "/valid.log"));
        EXPECT_EQ(p.frame->windowTitle(), u"Tarnel Log Viewer - "_s + Q(dir + "/valid.log"));
        QCoreApplication::processEvents();
        // Every text pane is as wide as its text, and all fit in the window.
        for (const CTnChildFrame::Pane pane : {CTnChildFrame::kCount, CTnChildFrame::kSort, CTnChildFrame::kFilter,
                                               CTnChildFrame::kIntegrity}) {
            const QString text = second->pane(pane);
            EXPECT_GE(second->statusBar().PaneRect(pane).width(),
                      second->statusBar().fontMetrics().horizontalAdvance(text))
                << text.toStdString();
            // Wide panes alone would not do: the right edge must also lie inside the bar, in both
            // languages.
            EXPECT_LE(second->statusBar().PaneRect(pane).right(), second->statusBar().width()) << text.toStdString();
        }
        // A date and time fits its column on one line.
        const QTableView& view = second->view();
        // Column 2 holds a time: "#" and "Numer" come before it. The width is measured with the
        // view's own font.
        const QString time = second->model().data(second->model().index(0, 2), Qt::DisplayRole).toString();
        EXPECT_GE(view.columnWidth(2), view.fontMetrics().horizontalAdvance(time));
        EXPECT_FALSE(view.wordWrap());
        gui_test::SaveShot(p.frame->grab(), language == kLangPolish ? "sevrin-register-pl" : "sevrin-register-en");
    }
    // Both settings are global to the process and were left at English by the second round.
    SetResourceLanguage(kLangPolish);
    ApplyUILanguage(kLangPolish);
    std::filesystem::remove_all(dir);
}

TEST(MainFrame, PictomenuBuildsOnlyKnownMenusAndHandsThemOut)
{
    Pictomenu menu;
    // A number that names no menu is refused, and the object can still be loaded afterwards.
    EXPECT_FALSE(menu.LoadMenu(7));
    ASSERT_TRUE(menu.LoadMenu(kDocumentMenu));
    EXPECT_FALSE(menu.LoadToolbar(99));
    ASSERT_TRUE(menu.LoadToolbar(kToolbar));
    // Detach hands the menus to the caller, who must delete them, as the loop at the end does. A
    // second call gives nothing, so no menu can end up with two owners.
    std::vector<QMenu*> menus = menu.Detach();
    ASSERT_EQ(menus.size(), 5u);
    // The object still knows its menus after handing them out, which PrepareMenu below relies on.
    EXPECT_TRUE(menu.IsMenu(menus[0]));
    EXPECT_TRUE(menu.Detach().empty());
    // An item added at run time gets the image of its command.
    QAction* added = menus[0]->addAction(u"x"_s);
    // The picture is chosen by the command stored in the action's data and not by its text.
    added->setData(ID_APP_ABOUT);
    menu.PrepareMenu(menus[0]);
    EXPECT_FALSE(added->icon().isNull());
    QMenu other;
    EXPECT_FALSE(menu.IsMenu(&other));
    for (QMenu* m : menus)
        delete m;
}

TEST(RecentFiles, ListKeepsTheNewestFirstWithoutCopiesAndReadsBackClean)
{
    CRecentFileList list;
    // The third path is another spelling of the first: cleaned, it is /r/a.log, which moves to the
    // front instead of being added again. The empty one is ignored.
    for (const char16_t* path : {u"/r/a.log", u"/r/b.log", u"/r/./x/../a.log", u""})
        list.Add(QString::fromUtf16(path));
    EXPECT_EQ(list.Entries(), (QStringList{u"/r/a.log"_s, u"/r/b.log"_s}));
    for (const char16_t* path : {u"/r/c.log", u"/r/d.log", u"/r/e.log"})
        list.Add(QString::fromUtf16(path));
    // Four places are kept. With c, d and e added to a and b there would be five, so b, the
    // oldest, falls out.
    EXPECT_EQ(list.Entries(), (QStringList{u"/r/e.log"_s, u"/r/d.log"_s, u"/r/c.log"_s, u"/r/a.log"_s}));
    list.Add(u"rel z.log"_s);
    // Stored with the full path, so the entry still works when the program is started from another
    // folder.
    EXPECT_EQ(list.Entry(0), QDir::currentPath() + u"/rel z.log"_s);

    // Stored: empty places and a second copy are dropped on reading; writing
    // deletes the values of the places left empty.
    CTnAppRegistry reg;
    reg.DeleteKey(kRecentSection);
    // File2 is left out and File3 repeats File1. Reading must close the gap and drop the copy,
    // which leaves two entries, and nothing may remain of the list held before.
    reg.WriteString(kRecentSection, u"File1", u"/r/x y.log"_s);
    reg.WriteString(kRecentSection, u"File3", u"/r/x y.log"_s);
    reg.WriteString(kRecentSection, u"File4", u"/r/z&.log"_s);
    list.ReadList(reg);
    EXPECT_EQ(list.Entries(), (QStringList{u"/r/x y.log"_s, u"/r/z&.log"_s}));
    ASSERT_TRUE(list.WriteList(reg));
    EXPECT_EQ(reg.ReadString(kRecentSection, u"File2"), u"/r/z&.log");
    // The old fourth value would come back on the next read if writing did not delete it. The
    // default "none" shows that it is gone.
    EXPECT_EQ(reg.ReadString(kRecentSection, u"File4", u"none"_s), u"none");
    reg.DeleteKey(kRecentSection);
}

TEST(RecentFiles, ItemTexts)
{
    // An "&" in a path is doubled, because a menu takes a single one as the mark of a shortcut
    // letter. A path under the given folder is shown relative to it. A long path loses its middle
    // and keeps the last folder if that fits, otherwise the file name stands alone, however long
    // it is.
    const struct {
        const char16_t* path;
        int index;
        const char16_t* text;
    } cases[] = {
        {u"/r/a.log", 0, u"&1 /r/a.log"},
        {u"/r/a&b.log", 1, u"&2 /r/a&&b.log"},
        {u"/home/audytor/rejestry/serwer 1/0000000012.log", 0, u"&1 /.../serwer 1/0000000012.log"},
        {u"/home/audytor/rejestry/0000000012.log", 0, u"&1 /.../rejestry/0000000012.log"},
        {u"/cwd/sub/0000000012.log", 0, u"&1 sub/0000000012.log"},
        {u"/r/rejestr o bardzo długiej nazwie z serwera.log", 0, u"&1 rejestr o bardzo długiej nazwie z serwera.log"},
        {u"/audyt/rejestr-serwera-00000012.log", 0, u"&1 rejestr-serwera-00000012.log"},
    };
    for (const auto& c : cases) {
        CRecentFileList list;
        list.Add(u"/r/other.log"_s);
        list.Add(QString::fromUtf16(c.path));
        // One more path on top pushes the tested one down to index 1, where its number becomes 2.
        if (c.index == 1)
            list.Add(u"/r/newest.log"_s);
        EXPECT_EQ(list.DisplayName(c.index, u"/cwd"_s), QString::fromUtf16(c.text));
    }
}

namespace {

// The recent-file items of the main frame's "Plik" menu.
QStringList RecentItems(CTnMainFrame& frame)
{
    QStringList out;
    // Picks the items by their object name, so the fixed items of the menu and the placeholder for
    // an empty list don't count.
    for (QAction* a : frame.menuBar()->actions().front()->menu()->actions())
        if (a->objectName() == u"recentFile")
            out.append(a->text());
    return out;
}

} // namespace

TEST(RecentFiles, OpenedRegistersComeBackAfterARestartAndAGoneOneIsDropped)
{
    const auto& m = testregister::Shared();
    // The list is stored between runs, so the test has to begin by emptying it.
    CTnAppRegistry().DeleteKey(kRecentSection);
    const std::string dir = testpki::Shared().dir + "/rejestry z odstępami " + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    QStringList copies;
    for (int i = 1; i <= 4; ++i) {
        const std::string base = dir + "/rejestr " + std::to_string(i);
        std::filesystem::copy_file(m.Log(Variant::Valid), base + ".log");
        std::filesystem::copy_file(m.Key(Variant::Valid), base + ".key");
        copies.append(Q(base + ".log"));
    }
    {
        // The block is the first run of the program: its end destroys the Program, and what the
        // second one shows must come from the store.
        Program p;
        // Nothing opened yet: the list's item alone, off.
        QAction* item = p.frame->MenuAction(ID_FILE_MRU_FIRST);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), u"Ostatnio otwierane");
        EXPECT_TRUE(item->isVisible());
        EXPECT_FALSE(item->isEnabled());
        gui_test::Script script;
        for (const QString& path : {copies[0], Q(m.first_log)}) {
            ExpectOpen(script, 0, nullptr, path == copies[0]);
            ASSERT_NE(p.frame->OpenRegister(path), nullptr);
            script.Verify();
        }
        // Opened again while open: its window, no questions, first on the list.
        EXPECT_EQ(p.frame->OpenRegister(copies[0]), p.frame->Children().front());
        script.Verify();
        EXPECT_EQ(p.app.recent_files().Entries(), (QStringList{copies[0], Q(m.first_log)}));
    }

    // Started again: the same list in the menu; three more opened push the
    // oldest out. The start also gave the crypto library Polish texts.
    kyp_set_lang(KYP_LANG_PL);
    const std::string polish = kyp_errstr(KYP_ERR_RANDOM);
    kyp_set_lang(KYP_LANG_EN);
    // Started from the stored settings, whose language is Polish; the recent files are in a
    // section of their own and survive the wiping of the settings.
    Program p(true);
    EXPECT_EQ(kyp_errstr(KYP_ERR_RANDOM), polish);
    EXPECT_EQ(RecentItems(*p.frame).size(), 2);
    EXPECT_TRUE(RecentItems(*p.frame)[0].startsWith(u"&1 ")) << RecentItems(*p.frame)[0].toStdString();
    EXPECT_TRUE(RecentItems(*p.frame)[0].endsWith(u"rejestr 1.log"));
    EXPECT_TRUE(RecentItems(*p.frame)[1].endsWith(u"0000000001.log"));
    for (QAction* a : p.frame->menuBar()->actions().front()->menu()->actions())
        EXPECT_FALSE(a->text() == u"Ostatnio otwierane" && a->isVisible());
    gui_test::Script script;
    // The list held copy 0 and the first register. Three more make five for four places, so the
    // first register, the oldest, is the one that goes.
    for (int i = 1; i <= 3; ++i) {
        ExpectOpen(script, 0, nullptr, i == 1);
        ASSERT_NE(p.frame->OpenRegister(copies[i]), nullptr);
        script.Verify();
    }
    EXPECT_EQ(p.app.recent_files().Entries(), (QStringList{copies[3], copies[2], copies[1], copies[0]}));
    EXPECT_EQ(RecentItems(*p.frame).size(), 4);

    // An entry chosen in the menu opens and comes first.
    p.frame->Children().front()->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ExpectOpen(script, 0, nullptr, false);
    // Commands of the list are numbered from the first: plus 2 is the third entry, copy 1, with
    // copies 3 and 2 before it.
    p.frame->MenuAction(ID_FILE_MRU_FIRST + 2)->trigger();
    script.Verify();
    EXPECT_EQ(p.app.recent_files().Entries(), (QStringList{copies[1], copies[3], copies[2], copies[0]}));
    EXPECT_TRUE(RecentItems(*p.frame)[0].endsWith(u"rejestr 2.log"));

    // A register gone from its folder: a message, and off the list for good.
    std::filesystem::remove(copies[2].toStdString());
    script.MessageBox(IDOK, u"nie istnieje albo nie można go odczytać"_s);
    // Index 2 is now copy 2, the file just removed: after the last open the order is 1, 3, 2, 0.
    EXPECT_EQ(p.frame->OpenRecentFile(2), nullptr);
    script.Verify();
    EXPECT_EQ(p.app.recent_files().Entries(), (QStringList{copies[1], copies[3], copies[0]}));
    EXPECT_EQ(RecentItems(*p.frame).size(), 3);
    // A second list read from the store shows that the entry was dropped there too and not just in
    // the running program.
    CRecentFileList stored;
    stored.ReadList(CTnAppRegistry());
    EXPECT_EQ(stored.Entries(), p.app.recent_files().Entries());
    // The windows are closed before the folder with their registers is removed.
    p.frame.reset();
    std::filesystem::remove_all(dir);
}
