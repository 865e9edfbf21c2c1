// The label and documentation of the key pair runs: every copy carries its
// number, a request of several certificates gives each entry's tags under
// "$(Cert[i])", and a kept document is stored on the demo server once per
// window, without the password the envelope carries.
#include "ContentKit.h"
#include "PrintKit.h"
#include "RunTestKit.h"
#include "SessionFixture.h"

#include "issuance/DlgPersInfoKeyCert.h"
#include "issuance/RequestTags.h"

#include "core/Format.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "gateway_demo/DemoServer.h"
#include "gui/Controls.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include "../../testing/gateway/demo/src/Store.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using issuance_test::WaitFor;

namespace {

// Control ids of the key pair window, looked up through gui::ctrl. The last table in
// run_prints_test.cpp spells the first two as plain numbers, so a change of the window's ids has
// to reach both places.
constexpr int kDocSaveAndPrint = 22788, kDocFolderEdit = 22787, kReprintLabel = 22789;
using issuance_test::Printouts;
using issuance_test::PrintStub;
using issuance_test::Write;

// Builds a request for one document that prints through PrintStub into the given log. It does not
// set keep, so a caller that cares whether the document is stored sets it on the result, as
// Options does.
issuance::DocumentPrint Document(int kind, const QString& templatePath, int copies, const QString& folder,
                                 const QString& log)
{
    issuance::DocumentPrint d;
    d.asked = true;
    d.kind = kind;
    d.templatePath = templatePath;
    d.copies = copies;
    d.outputFolder = folder;
    // The tests here look at the printouts and never open these output files by name, so the
    // unpredictable part of the name does no harm.
    d.filePattern = u"%i_$(GUID).txt"_s;
    d.print = PrintStub(log);
    return d;
}

// The report's texts.
struct TextReport : issuance::IRunReport {
    // Keeps the bare text and drops the state and both flags, so the tests can compare lines with
    // FormatRes results directly.
    void AddReportLine(int, const QString& text, bool, bool) override { lines << text; }
    void StepProgress(bool, int) override {}
    void SetProgressRange(int, int, int, int) override {}
    void StartClock() override {}
    void OnRunFinished() override {}
    // False says the function was not run: there is no window here to run it. A caller must
    // therefore treat a prompt under this report as unanswered.
    bool OnWindowThread(const std::function<void()>&) override { return false; }
    QStringList lines;
};

} // namespace

// Three copies: the printouts differ in the copy number alone; a later
// "$(CopyNum)" stays as it is.
TEST(RunDocumentCopies, EachCopyCarriesItsNumber)
{
    testpki::Scratch scratch;
    const QString folder = QString::fromStdString(scratch("out")), log = QString::fromStdString(scratch("printed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The second "$(CopyNum)" stands behind another tag on a later line, while "$(CopyAll)" also
    // occurs twice. The pair shows that the two tags are filled differently: the number once, the
    // total wherever it stands.
    const QString templ = Write(QString::fromStdString(scratch("kopie.txt")),
                                "Kopia $(CopyNum) z $(CopyAll)\n$(CERT_POLICYNAME) $(CopyNum)\nkoniec $(CopyAll)\n");
    ASSERT_FALSE(templ.isEmpty());
    issuance::CTokenPersParams p;
    CStrReplacer tags;
    tags.Add(u"$(CERT_POLICYNAME)"_s, u"Polityka"_s);
    ASSERT_TRUE(issuance::PrintDocument(Document(issuance::kDocLabel, templ, 3, folder, log), p, tags));
    const QStringList printed = Printouts(log);
    ASSERT_EQ(printed.size(), 3);
    // Printouts are in copy order, counted from 1. Copy 2 must read "Kopia 2 z 3", then "Polityka
    // $(CopyNum)", then "koniec 3".
    for (int copy = 1; copy <= 3; ++copy)
        EXPECT_EQ(printed[copy - 1], u"Kopia %1 z 3\nPolityka $(CopyNum)\nkoniec 3\n"_s.arg(copy));
}

// The printer and the file go into the print arguments wherever they stand
// ("lpr -P%p %f"); a copy whose print ends with a code other than 0 is not
// printed, and its line says so.
TEST(RunDocumentCopies, ThePrintArgumentsTakeThePrinterInsideThemAndAFailedPrintIsReported)
{
    testpki::Scratch scratch;
    const QString folder = QString::fromStdString(scratch("out")), out = QString::fromStdString(scratch("wydruk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString templ = Write(QString::fromStdString(scratch("etykieta.txt")), "Etykieta\n");
    // One way of printing: the arguments given to the print program and whether PrintDocument is
    // to report success.
    struct Row {
        const char* name;
        QStringList args;
        bool printed;
    };
    // After "sh -c" and its script, the next argument is $0 and the one after it $1. The script
    // strips "--file=" from $0 and copies that file to $1, so it works only if "%f" was filled in
    // the middle of one argument and "%p" in the middle of the other.
    const Row rows[] = {
        {"inside the arguments", {u"-c"_s, u"cat \"${0#--file=}\" > \"$1\""_s, u"--file=%f"_s, out + u"-%p.txt"_s}, true},
        {"exits non-zero", {u"-c"_s, u"exit 3"_s}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The log is empty because the stub's own arguments are replaced on the next line; its
        // program, /bin/sh, stays and runs the row's script.
        issuance::DocumentPrint d = Document(issuance::kDocLabel, templ, 1, folder, QString());
        d.print.arguments = row.args;
        d.print.printerName = u"Etykiety"_s;
        TextReport report;
        issuance::CTokenPersParams p;
        p.SetReport(&report);
        // The result follows the exit code of the print: "exit 3" must make PrintDocument return
        // false although the document itself could be written.
        EXPECT_EQ(issuance::PrintDocument(d, p, CStrReplacer()), row.printed);
        const QString all = report.lines.join(u'\n');
        if (row.printed) {
            // With the printer "Etykiety" the target "wydruk-%p.txt" becomes
            // "wydruk-Etykiety.txt". If "%p" were left alone, this file would not exist and the
            // open would fail.
            QFile printed(out + u"-Etykiety.txt"_s);
            ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << all.toStdString();
            EXPECT_EQ(printed.readAll(), "Etykieta\n");
        } else {
            // The line names the program and its code, here /bin/sh and 3.
            EXPECT_TRUE(report.lines.contains(FormatRes(IDS_PRINT_EXIT_CODE, u"/bin/sh"_s, 3))) << all.toStdString();
        }
    }
}

// A template that is there but empty has no line: it is unreadable, and
// nothing is written or printed.
TEST(RunDocumentCopies, AnEmptyTemplateIsUnreadable)
{
    testpki::Scratch scratch;
    const QString folder = QString::fromStdString(scratch("out")), log = QString::fromStdString(scratch("printed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString templ = Write(QString::fromStdString(scratch("pusty.txt")), QByteArray());
    // Rules out a template that could not be written at all, so that the failure below comes from
    // the empty content.
    ASSERT_FALSE(templ.isEmpty());
    TextReport report;
    issuance::CTokenPersParams p;
    p.SetReport(&report);
    EXPECT_FALSE(issuance::PrintDocument(Document(issuance::kDocLabel, templ, 1, folder, log), p, CStrReplacer()));
    // The text id is taken from the parameters' own set of texts, because the windows word this
    // line differently; run_prints_test.cpp checks the request window's wording.
    EXPECT_TRUE(report.lines.contains(FormatRes(p.texts->templateUnreadable, templ))) << report.lines.join(u'\n').toStdString();
    // The folder was made above, so an empty one means that no output file was left behind by the
    // failed document.
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(Printouts(log).isEmpty());
}

// One certificate entry gives its tags as they are; several give each
// entry's tags with "$(Cert[i])" in front.
TEST(RunDocumentCopies, CertificateEntriesArePrefixedOnlyWhenThereAreSeveral)
{
    CSmartTag first, second;
    // The text to fill is plain, so the values must go in without RTF escapes.
    first.SetRtfEscape(false);
    second.SetRtfEscape(false);
    first.SetTag(u"$(CERT_POLICYNAME)"_s, u"Pierwsza"_s);
    second.SetTag(u"$(CERT_POLICYNAME)"_s, u"Druga"_s);
    const QString text = u"$(CERT_POLICYNAME)|$(Cert[0])$(CERT_POLICYNAME)|$(Cert[1])$(CERT_POLICYNAME)"_s;
    // With one entry the key is the bare tag, which also matches behind "$(Cert[0])" and leaves
    // that prefix standing in the text. With two entries the keys include the prefix, so the
    // prefix disappears with the tag and a bare tag matches nothing.
    const struct {
        std::vector<const CSmartTag*> entries;
        QString filled;
    } cases[] = {
        {{&first}, u"Pierwsza|$(Cert[0])Pierwsza|$(Cert[1])Pierwsza"_s},
        {{&first, &second}, u"$(CERT_POLICYNAME)|Pierwsza|Druga"_s},
    };
    for (const auto& c : cases) {
        // A new replacer for each case, so the bare tag added for one entry cannot fill the text
        // of the two-entry case.
        CStrReplacer tags;
        issuance::AddCertificateTags(c.entries, tags);
        // Replace changes its argument in place; the copy keeps the text intact for the next case.
        QString filled = text;
        tags.Replace(filled);
        EXPECT_EQ(filled, c.filled);
    }
}

namespace {

// A session on the demo server with what a key pair run needs: content for the builder, two
// certificate entries and the record's own tags. A test builds the window from Options, lets
// RunAndSave take it through issue and save, then compares the print log with the records read by
// Stored.
class KeyRunDocuments : public sessiontest::OpenSessionTest {
protected:
    void SetUp() override
    {
        // Has to come first: the content below is filled in from the session's document.
        OpenSessionTest::SetUp();
        const QString error = issuance_test::FillDemoContent(builder, doc.get());
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        base = QString::fromStdString(scratch("out"));
        log = QString::fromStdString(scratch("printed"));
        ASSERT_TRUE(QDir().mkpath(base));
        first.SetRtfEscape(false);
        first.SetTag(u"$(CERT_POLICYNAME)"_s, u"Pierwsza"_s);
        second.SetRtfEscape(false);
        second.SetTag(u"$(CERT_POLICYNAME)"_s, u"Druga"_s);
        // A tag that neither certificate entry has. It shows which document gets the record's own
        // tags: the label's text has "wniosek", the documentation keeps "$(CERT_REQ)".
        own.SetRtfEscape(false);
        own.SetTag(u"$(CERT_REQ)"_s, u"wniosek"_s);
    }

    // Options for a run with an envelope, a label in two copies and documentation in one. The flag
    // decides for both documents whether they are stored on the server.
    issuance::KeyCertRunOptions Options(bool keep)
    {
        issuance::KeyCertRunOptions o;
        o.policyName = u"Demo"_s;
        o.subscriberText = u"Jan Kowalski"_s;
        o.passwordMode = 2;
        // The kept-document test checks this length on the password read back from the envelope,
        // so the two must change together.
        o.passwordLength = 10;
        // RunAndSave finds the password by this "PIN=" at the start of the printout; a change of
        // the template has to be made there too.
        o.envelopeTemplate = Write(QString::fromStdString(scratch("koperta.txt")), "PIN=$(PIN)\n");
        o.envelopePrint = PrintStub(log);
        // Label and documentation share one template, so differences between their printouts come
        // from the run: the tags offered to each, the record id and the number of copies.
        const QString templ = Write(QString::fromStdString(scratch("dokument.txt")),
                                    "$(Cert[0])$(CERT_POLICYNAME)/$(Cert[1])$(CERT_POLICYNAME) $(CERT_REQ) "
                                    "L=$(LabelID) D=$(DocID) PIN=[$(PIN)] $(CopyNum)/$(CopyAll)\n");
        o.label = Document(issuance::kDocLabel, templ, 2, base, log);
        o.label.keep = keep;
        o.documentation = Document(issuance::kDocDocumentation, templ, 1, base, log);
        o.documentation.keep = keep;
        return o;
    }

    // Runs the window to its issue and saves; the password the envelope printed.
    QString RunAndSave(issuance::CDlgPersInfoKeyCert& dlg)
    {
        // Set before the window is shown. The window gets addresses of fixture members, and these
        // live longer than the dialog, which is local to the test. Two entries are passed, so
        // their tags need the "$(Cert[i])" prefix.
        dlg.SetRequestRecord({&first, &second}, &own);
        dlg.show();
        // A run can finish without a certificate, and then there is nothing to save. The empty
        // string returned here makes the calling test fail with the report's lines shown.
        if (!WaitFor([&] { return dlg.IsFinished(); }) || dlg.Block().certId <= 0)
            return {};
        gui::ctrl<QLineEdit>(&dlg, kDocFolderEdit)->setText(base);
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kDocSaveAndPrint), Qt::LeftButton);
        // Read straight after the click without waiting: the save and its printing are expected to
        // be done when the click returns.
        const QStringList printed = Printouts(log);
        if (!dlg.ResultsSaved() || printed.isEmpty())
            return {};
        // The envelope is the first printout, ahead of the labels. If it does not match,
        // captured(1) is empty and the caller's check of the password fails.
        return QRegularExpression(u"^PIN=(\\w+)\n"_s).match(printed[0]).captured(1);
    }

    // A missing record gives an empty map, so a test that looks up a field compares an empty
    // string and fails instead of crashing.
    std::map<std::string, std::string> Stored(int id)
    {
        return server->demo->store().Load("DocContent", id).value_or(std::map<std::string, std::string>{});
    }

    vocabulary::IdReqInterface builder;
    CSmartTag first, second, own;
    QString base, log;
};

} // namespace

// Kept: one label and one documentation record, stored with the first copy
// (its number in place), without the password; the printouts carry the
// records' ids; a reprint stores nothing more and is counted.
TEST_F(KeyRunDocuments, AKeptDocumentIsStoredOnceWithoutThePassword)
{
    issuance::CDlgPersInfoKeyCert dlg(doc.get(), 1, u"Jan Kowalski"_s, Options(true), &builder, nullptr);
    const QString password = RunAndSave(dlg);
    ASSERT_EQ(password.size(), 10) << dlg.ReportTexts().join(u'\n').toStdString();
    const int label = dlg.LabelRecord().id, documentation = dlg.DocumentationRecord().id;
    ASSERT_GT(label, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    ASSERT_GT(documentation, 0);
    // Three document printouts but two records: the label's second copy creates none.
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 2);
    // The record's own tags are the label's alone.
    const std::string stored = "Pierwsza/Druga wniosek L=$(LabelID) D=$(DocID) PIN=[] 1/";
    // The stored text keeps "$(LabelID)" as written, although the printouts carry the number.
    // "PIN=[]" shows that the tag was filled with nothing, not left standing.
    auto labelRecord = Stored(label);
    EXPECT_EQ(labelRecord["docType"], "3");
    EXPECT_EQ(labelRecord["content"], stored + "2\n");
    // Both copies are counted on the one record.
    EXPECT_EQ(labelRecord["printCount"], "2");
    auto docRecord = Stored(documentation);
    EXPECT_EQ(docRecord["docType"], "2");
    // No "wniosek" here, and 1/1 because the documentation has a single copy.
    EXPECT_EQ(docRecord["content"], "Pierwsza/Druga $(CERT_REQ) L=$(LabelID) D=$(DocID) PIN=[] 1/1\n");
    EXPECT_EQ(docRecord["printCount"], "1");

    const QStringList printed = Printouts(log);
    // In order: the envelope, label copies 1 and 2, the documentation.
    ASSERT_EQ(printed.size(), 4);
    // Each printout gets its own record's id alone: the label leaves "$(DocID)" standing and the
    // documentation leaves "$(LabelID)".
    const QString ids = u"Pierwsza/Druga wniosek L=%1 D=$(DocID) PIN=[] "_s.arg(label);
    EXPECT_EQ(printed[1], ids + u"1/2\n"_s);
    EXPECT_EQ(printed[2], ids + u"2/2\n"_s);
    EXPECT_EQ(printed[3], u"Pierwsza/Druga $(CERT_REQ) L=$(LabelID) D=%1 PIN=[] 1/1\n"_s.arg(documentation));
    // The password must not leak into the window's report either, whatever line it might come in.
    for (const QString& line : dlg.ReportTexts())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();

    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, kReprintLabel), Qt::LeftButton);
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 2);
    // The reprint runs both label copies again: the count goes from 2 to 4 and the log from 4
    // printouts to 6.
    EXPECT_EQ(Stored(label)["printCount"], "4");
    EXPECT_EQ(Printouts(log).size(), 6);
    script.CheckDone();
}

// Not kept: printed, nothing stored.
TEST_F(KeyRunDocuments, ADocumentNotKeptIsOnlyPrinted)
{
    issuance::CDlgPersInfoKeyCert dlg(doc.get(), 1, u"Jan Kowalski"_s, Options(false), &builder, nullptr);
    ASSERT_FALSE(RunAndSave(dlg).isEmpty()) << dlg.ReportTexts().join(u'\n').toStdString();
    // The same four printouts as for kept documents, so storing has no influence on what is
    // printed.
    EXPECT_EQ(Printouts(log).size(), 4);
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 0);
    // An id of 0 stands for a document without a record.
    EXPECT_EQ(dlg.LabelRecord().id, 0);
    script.CheckDone();
}
