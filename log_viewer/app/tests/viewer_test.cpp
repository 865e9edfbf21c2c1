// The log viewer's windows under the offscreen platform, driven through the
// window seams, with the fixture maker's registers and a SoftHSM2 token.
#include "log_viewer_app/ExportDialog.h"
#include "log_viewer_app/HeaderDialog.h"
#include "log_viewer_app/LoadRunner.h"
#include "log_viewer_app/MainFrame.h"
#include "log_viewer_app/MoreDialog.h"
#include "log_viewer_app/OptionsDialog.h"
#include "log_viewer_app/RecordModel.h"
#include "log_viewer_app/SearchDialog.h"
#include "log_viewer_app/SevrinApp.h"
#include "log_viewer_app/SmallDialogs.h"
#include "log_viewer_core/load_job.h"
#include "log_viewer_core/messages.h"

#include "gui/Controls.h"
#include "gui_test/Script.h"
#include "testpki/process.h"
#include "testpki/testpki.h"
#include "testregister/testregister.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace sevrin;
using namespace Qt::StringLiterals;
using testregister::Variant;

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The program with the test token and the test PKI's certificates set.
struct Program {
    Program() : token(testpki::Shared())
    {
        SetResourceLanguage(kLangPolish);
        const auto& pki = testpki::Shared();
        TnSettings& s = app.settings();
        s.module_path = Q(pki.module);
        s.slot = testpki::FindSlot(pki.module, pki.token_label);
        s.ca_cert = Q(pki.ca_cert);
        s.log_server_cert = Q(testregister::Shared().log_server_cert);
        frame = std::make_unique<CTnMainFrame>(app);
    }
    testpki::TokenCopy token;
    CTnSevrinerApp app;
    std::unique_ptr<CTnMainFrame> frame;
};

// What the header dialog showed.
struct HeaderSeen {
    QString certificate, records, file, verdict, description;
};

// The PIN, the open action, the progress and the header dialog of one open.
// A message expected after the read (its text holds message) goes between
// the progress and the header dialog.
void ExpectOpen(gui_test::Script& script, int action, HeaderSeen* seen, bool pin = true, const QString& message = {})
{
    if (pin)
        script.Dialog(u"CTnPinDialog"_s, [](QDialog& d) {
            auto* edit = gui::ctrl<QLineEdit>(&d, 1000);
            QTest::keyClicks(edit, u"12ab34567890"_s); // letters and a ninth digit are refused
            EXPECT_EQ(edit->text(), u"12345678"_s);
            edit->setText(QString::fromStdString(testpki::Shared().user_pin));
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
            return d.result();
        });
    script.Dialog(u"CTnOpenActionDialog"_s, [action](QDialog& d) {
        EXPECT_FALSE(gui::ctrl<QPushButton>(&d, 1)->isEnabled());
        gui::ctrl<QRadioButton>(&d, 1046 + action)->click();
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
        return d.result();
    });
    script.Dialog(u"CTnProgressDialog"_s, [](QDialog& d) { return d.exec(); });
    if (!message.isEmpty())
        script.MessageBox(IDOK, message);
    script.Dialog(u"CTnHeaderData"_s, [seen](QDialog& d) {
        if (seen) {
            seen->certificate = gui::ctrl<QLineEdit>(&d, 1134)->text();
            seen->records = gui::ctrl<QLineEdit>(&d, 1125)->text();
            seen->file = gui::ctrl<QLineEdit>(&d, 1042)->text();
            seen->verdict = gui::ctrl<QPlainTextEdit>(&d, 1050)->toPlainText();
            seen->description = gui::ctrl<QPlainTextEdit>(&d, 1044)->toPlainText();
        }
        return int(QDialog::Accepted);
    });
}

std::vector<int> States(CTnChildFrame& child)
{
    std::vector<int> states;
    CTnRecordModel& m = child.model();
    for (int r = 0; r < m.rowCount(); ++r)
        states.push_back(m.data(m.index(r, 0), CTnRecordModel::kStateRole).toInt());
    return states;
}

TEST(Viewer, HealthyChainVerifiesAndTheCertificatePasses)
{
    const auto& m = testregister::Shared();
    Program p;
    for (const std::string& path : {m.first_log, m.second_log}) {
        SCOPED_TRACE(path);
        gui_test::Script script;
        HeaderSeen seen;
        ExpectOpen(script, 1, &seen, path == m.first_log);
        CTnChildFrame* child = p.frame->OpenRegister(Q(path));
        ASSERT_NE(child, nullptr);
        script.Verify();
        EXPECT_EQ(seen.certificate, u"Przeszedł test");
        EXPECT_EQ(seen.records, u"Przeszedł test");
        EXPECT_EQ(seen.file, u"Przeszedł test");
        EXPECT_EQ(States(*child), std::vector<int>(8, kStatePassed));
        EXPECT_TRUE(child->pane(CTnChildFrame::kIntegrity).text().contains(u"Przeszedł test"));
        QAbstractItemModelTester tester(&child->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        child->model().sort(1, Qt::DescendingOrder);
        EXPECT_EQ(child->model().data(child->model().index(0, 1), Qt::DisplayRole).toString(),
                  path == m.first_log ? u"8" : u"16");
    }
    gui_test::Script script;
    script.MessageBox(IDOK, u"przeszedł weryfikację integralności z poprzednim"_s);
    p.frame->ActiveChild()->doc().CheckWithPreviousRegister();
}

TEST(Viewer, EachBrokenRegisterShowsItsOwnVerdict)
{
    const auto& m = testregister::Shared();
    const struct {
        Variant variant;
        std::vector<int> states;  // of the records in the list, in file order
        const char* certificate;  // the header dialog's certificate check
        const char* reason;       // in the verdict
        const char* message;      // shown after the read, before the header
    } cases[] = {
        {Variant::FlippedPayload, {1, 1, 0, 1, 1, 1, 1, 1}, "Przeszedł test", "Rekord 11: podpis", ""},
        {Variant::FlippedSignature, {1, 1, 0, 1, 1, 1, 1, 1}, "Przeszedł test", "Rekord 12: powiązanie",
         "weryfikacji podpisu nie powiodła"},
        {Variant::MissingChain, {1, 1, 1, 1, 1, 1, 1, 1}, "Przeszedł test", "Brak podpisu łańcucha", ""},
        {Variant::RecordGap, {1, 1, 0, 1, 1, 1, 1}, "Przeszedł test", "Brak rekordów o numerach od 12 do 12", ""},
        {Variant::RecordMoved, {1, 0, 0, 0, 1, 1, 1, 1}, "Przeszedł test", "Rekord 11 stoi po rekordzie 12", ""},
        {Variant::Truncated, {1, 1, 1, 1}, "Przeszedł test", "Odczyt przerwany po 4 rekordach",
         "wczytany z błędami"},
        // Whole and consistent, but signed by a key the CA never certified: failed, never "not checked".
        {Variant::Untrusted, {1, 1, 1, 1, 1, 1, 1, 1}, "Podpisujący rejestr nie jest zaufany",
         "Rejestr nie jest podpisany przez zaufany serwer logów", ""},
    };
    Program p;
    bool pin = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(m.Log(c.variant));
        gui_test::Script script;
        HeaderSeen seen;
        ExpectOpen(script, 1, &seen, pin, QString::fromUtf8(c.message));
        pin = false;
        CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(c.variant)));
        ASSERT_NE(child, nullptr);
        script.Verify();
        EXPECT_EQ(seen.certificate, QString::fromUtf8(c.certificate));
        EXPECT_EQ(seen.file, u"Nie przeszedł testu");
        EXPECT_TRUE(seen.verdict.contains(QString::fromUtf8(c.reason))) << seen.verdict.toStdString();
        EXPECT_EQ(States(*child), c.states);
        // A failed record is painted red in the list.
        for (size_t r = 0; r < c.states.size(); ++r) {
            if (c.states[r] == kStateFailed) {
                EXPECT_EQ(child->model().data(child->model().index(static_cast<int>(r), 2), Qt::BackgroundRole),
                          QVariant(CTnRecordModel::kFailedRecord));
            }
        }
        EXPECT_FALSE(child->pane(CTnChildFrame::kIntegrity).text().contains(u"nienaruszony"));
    }
}

TEST(Viewer, CancelledLoadLeavesTheProgramResponsive)
{
    const auto& m = testregister::Shared();
    Program p;
    {
        gui_test::Script script;
        script.Dialog(u"CTnPinDialog"_s, [](QDialog& d) {
            gui::ctrl<QLineEdit>(&d, 1000)->setText(QString::fromStdString(testpki::Shared().user_pin));
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
            return d.result();
        });
        script.Dialog(u"CTnOpenActionDialog"_s, [](QDialog& d) {
            gui::ctrl<QRadioButton>(&d, 1047)->click();
            QTest::mouseClick(gui::ctrl<QPushButton>(&d, 1), Qt::LeftButton);
            return d.result();
        });
        // Cancel before the read gets going: no register window, no message.
        script.Dialog(u"CTnProgressDialog"_s, [](QDialog& d) {
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            return d.result();
        });
        EXPECT_EQ(p.frame->OpenRegister(Q(m.Log(Variant::Valid))), nullptr);
        script.Verify();
        EXPECT_TRUE(p.frame->Children().isEmpty());
    }
    gui_test::Script script;
    ExpectOpen(script, 0, nullptr, false);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::Valid)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->model().rowCount(), 8);
}

TEST(LoadJob, CancelStopsTheReadAndLeavesItUnvouched)
{
    const auto& m = testregister::Shared();
    TnLog log(Q(m.Log(Variant::Valid)), QString());
    log.SetKeyBlock(testregister::KeyBlock(testregister::MaterialSession()));
    ASSERT_EQ(log.LoadRecords(), kLoadOk);
    TnLoadJob job(log, TnReadMode::Check);
    QSignalSpy finished(&job, &TnLoadJob::Finished);
    job.Cancel();
    job.Run();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), kLoadCancelled);
    EXPECT_EQ(log.file_state(), kStateNotChecked);
    EXPECT_EQ(log.records_state(), kStateNotChecked);
    TnLoadJob again(log, TnReadMode::Check);
    QSignalSpy progress(&again, &TnLoadJob::Progress);
    again.Run();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last()[0].toLongLong(), 8);
    EXPECT_EQ(log.file_state(), kStatePassed);
}

TEST(Viewer, BackgroundCheckMarksTheRecordsAndReports)
{
    const auto& m = testregister::Shared();
    Program p;
    gui_test::Script script;
    ExpectOpen(script, 2, nullptr);
    script.MessageBox(IDOK, u"Sprawdzanie integralności zakończone"_s);
    CTnChildFrame* child = p.frame->OpenRegister(Q(m.Log(Variant::FlippedPayload)));
    ASSERT_NE(child, nullptr);
    QSignalSpy changed(&child->doc(), &CTnSevrinerDoc::StatesChanged);
    ASSERT_TRUE(changed.wait(20000));
    EXPECT_EQ(States(*child), (std::vector<int>{1, 1, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(child->doc().log()->file_state(), kStateFailed);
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
    gui::ctrl<QComboBox>(&search, 1012)->setCurrentIndex(0);
    gui::ctrl<QLineEdit>(&search, 1035)->setText(u" 13"_s);
    EXPECT_EQ(search.Search(), 4);
    EXPECT_EQ(child->model().FoundRecord(), 13);
    EXPECT_EQ(child->model().data(child->model().index(4, 1), Qt::BackgroundRole),
              QVariant(CTnRecordModel::kFoundRecord));
    script.MessageBox(IDOK, u"Nie znaleziono więcej elementów"_s);
    EXPECT_EQ(search.Search(), -1);
    EXPECT_EQ(search.Search(), 4);
    // Text fields: a case-sensitive part of the text, upwards from the end.
    gui::ctrl<QComboBox>(&search, 1012)->setCurrentIndex(gui::ctrl<QComboBox>(&search, 1012)->findData(kFieldHost));
    gui::ctrl<QLineEdit>(&search, 1035)->setText(u"host-2"_s);
    gui::ctrl<QRadioButton>(&search, 1037)->setChecked(true);
    EXPECT_EQ(search.Search(), 2);
    gui::ctrl<QLineEdit>(&search, 1035)->clear();
    script.MessageBox(IDOK, u"Nie podano klucza"_s);
    EXPECT_EQ(search.Search(), -1);
    search.reject();
    EXPECT_EQ(child->model().FoundRecord(), -1);

    // A query saved to the folder and read back filters the list the same way.
    const std::string dir = testpki::Shared().dir + "/sevrin-queries-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    TnQueryList saved;
    auto q = std::make_unique<TnQuery>();
    q->name = u"Od rekordu 12"_s;
    TnCondition from;
    from.field = kFieldNumber;
    from.op = kOpGreaterEqual;
    from.number = 12;
    q->conditions.push_back(from);
    saved.push_back(std::move(q));
    ASSERT_TRUE(SaveQueryFolder(Q(dir), saved));
    LoadQueryFolder(Q(dir), p.app.saved_queries());
    ASSERT_EQ(p.app.saved_queries().size(), 1u);
    child->ApplyFilter(0);
    EXPECT_EQ(child->model().rowCount(), 5);
    EXPECT_EQ(child->pane(CTnChildFrame::kFilter).text(), u"Od rekordu 12");
    child->ApplyFilter(-1);
    EXPECT_EQ(child->model().rowCount(), 8);
    std::filesystem::remove_all(dir);
}

TEST(Export, HostileDescriptionIsEscapedAndTheCommandGetsThePath)
{
    const auto& m = testregister::Shared();
    const std::string dir = testpki::Shared().dir + "/sevrin-export-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A register of the material's session key, so the material's key file opens it.
    testregister::RegisterPlan plan;
    plan.description = "Opis {klamry} \\par ukośnik \\ i #Records# gęślą";
    plan.payloads = {testregister::Payload(1), testregister::Payload(2)};
    plan.session = testregister::MaterialSession();
    const testregister::Signer signer(m.log_server_key, m.log_server_cert);
    const auto written = testregister::WriteRegister(plan, signer);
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
    std::fputs("{\\rtf1\\ansi\\ansicpg1250 Opis: #RegDescr#\\par #Records#\\par Integralno\\'9c\\'e6: #RegInt#}", f);
    std::fclose(f);
    const QString output = Q(dir + "/report with blanks.rtf");

    Program p;
    gui_test::Script script;
    ExpectOpen(script, 1, nullptr);
    CTnChildFrame* child = p.frame->OpenRegister(Q(log_path), Q(dir + "/session.key"));
    ASSERT_NE(child, nullptr);
    script.Verify();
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
    const gui_test::Shown& started = seen[seen.size() - 2];
    EXPECT_EQ(started.text, u"viewer");
    EXPECT_EQ(started.args, (QStringList{u"--open"_s, output}));

    std::string text, html, err;
    ASSERT_EQ(testpki::Run({"unrtf", "--text", output.toStdString()}, &text, &err), 0) << err;
    ASSERT_EQ(testpki::Run({"unrtf", "--html", output.toStdString()}, &html, &err), 0) << err;
    EXPECT_NE(text.find("Opis: Opis {klamry} \\par uko"), std::string::npos) << text;
    EXPECT_NE(text.find("\\ i #Records# g"), std::string::npos) << text;
    EXPECT_EQ(QString::fromStdString(text).count(u"Numer rekordu"_s), 1) << text;
    // unrtf's text output keeps only the low byte of a letter beyond ASCII; its HTML names the letters.
    EXPECT_NE(html.find("g&#281;&#347;l&#261;"), std::string::npos) << html;
    EXPECT_NE(html.find("Rejestr przeszed&#322; weryfikacj&#281; integralno&#347;ci"), std::string::npos) << html;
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
    script.Dialog(u"CTnMoreDialog"_s, [child](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1003)->text(), u"10");
        gui::ctrl<QScrollBar>(&d, 1063)->setValue(2);
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1003)->text(), u"11");
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, 1004)->text(), u"Nie przeszedł testu");
        EXPECT_EQ(child->view().currentIndex().row(), 2);
        gui::ctrl<QCheckBox>(&d, 1056)->setChecked(true);
        gui::ctrl<QSpinBox>(&d, 1062)->setValue(10);
        QString shown = gui::ctrl<QPlainTextEdit>(&d, 1061)->toPlainText();
        shown.remove(u'\r');
        EXPECT_TRUE(shown.startsWith(u"Zażółć gęś\nlą jaźń: r"_s)) << shown.toStdString();
        return int(QDialog::Accepted);
    });
    child->ShowRecordDetails(1);
    EXPECT_EQ(WrapText(u"abcdefghijklmnopqrstuvwxy"_s, 10), u"abcdefghij\r\nklmnopqrst\r\nuvwxy");
    EXPECT_EQ(WrapText(u"abc"_s, 3), u"abc");
    EXPECT_EQ(WrapText(u"abc"_s, 0), u"abc");
}

TEST(Options, KeyLabelsAndShownColumns)
{
    EXPECT_EQ(SplitKeyLabels(u"A, B, "_s), (QStringList{u"A"_s, u"B"_s}));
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
    p.app.settings().slot = 13;
    const int columns = child->model().columnCount();
    script.Dialog(u"CTnOptionsDialog"_s, [](QDialog& d) {
        auto* labels = gui::ctrl<QComboBox>(&d, 1129);
        EXPECT_EQ(labels->count(), 2);
        EXPECT_EQ(gui::ctrl<QComboBox>(&d, 1130)->currentIndex(), -1); // slot 13 selects nothing
        labels->setCurrentText(u"C"_s);
        gui::ctrl<QCheckBox>(&d, 1020)->setChecked(false); // "Typ"
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return d.result();
    });
    CTnOptionsDialog dialog(p.app, p.frame.get());
    dialog.SetRefresh([child] { child->RefreshColumns(); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(p.app.settings().mru_key_labels, u"C, A, B, ");
    EXPECT_EQ(p.app.settings().slot, 0);
    EXPECT_EQ(child->model().columnCount(), columns - 1);
    const std::vector<int> shown = p.app.ShownFields();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), int(kFieldType)), shown.end());
    p.app.SetFieldShown(kFieldType, true);
}

TEST(OpenAction, SizeTexts)
{
    EXPECT_EQ(RegisterSizeText(0), u"0.00 KB");
    EXPECT_EQ(RegisterSizeText(1048576), u"1024.00 KB");
    EXPECT_EQ(RegisterSizeText(1048577), u"1.00 MB");
}

} // namespace
