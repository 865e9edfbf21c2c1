// The label and documentation of the request runs, and the tags every run
// gives its output names and documents, against the demo server: the
// subscriber's (never its PIN) and the builder's template tags.
#include "ContentKit.h"
#include "PrintKit.h"
#include "RunTestKit.h"
#include "SessionFixture.h"
#include "ShotKit.h"

#include "issuance/DlgPersInfoKeyCert.h"
#include "issuance/DlgPersInfoP10.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/SmartTag.h"
#include "gateway_demo/DemoServer.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "vocabulary/IdReqInterface.h"

#include "../../testing/gateway/demo/src/Store.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;
using issuance_test::WaitFor;

namespace {

using issuance_test::Printouts;
using issuance_test::PrintStub;
using issuance_test::Write;

// A session on the demo server with a certificate request on disk, a loaded subscriber, an output
// folder and a print log. The tests build a run window, wait for its end, set the folder, click
// save, and then compare the log, the report lines and the stored records.
class RunPrints : public sessiontest::OpenSessionTest {
protected:
    void SetUp() override
    {
        // Opens the session first; the subscriber below is loaded through its document.
        OpenSessionTest::SetUp();
        base = file("out");
        log = file("printed");
        ASSERT_TRUE(QDir().mkpath(base));
        csr = scratch("request.csr");
        // A real key and request, made anew for each test. "-nodes" leaves the key without a
        // passphrase, so openssl has nothing to ask for and cannot stall the test.
        ASSERT_EQ(testpki::Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", scratch("request.key"),
                                    "-subj", "/CN=Jan Kowalski/C=PL", "-out", csr}),
                  0);
        // Jan Kowalski of the demo data: "$(Imie)" Jan, "$(PESEL)" 80010112345.
        client = std::make_unique<CUlvClient>(*doc, 0, 0, 1);
        client->Load(1);
        // Stops here if the subscriber cannot be loaded, since the tag checks would otherwise fail
        // far from the cause.
        ASSERT_EQ(client->GetResult(), 0);
        client->Reload();
    }

    // A path in the test's scratch folder as a QString; the folder belongs to the fixture.
    QString file(const char* name) { return QString::fromStdString(scratch(name)); }

    // A new builder of the demo content (a run uses its items up), with a template tag.
    std::unique_ptr<vocabulary::IdReqInterface> Builder()
    {
        auto b = std::make_unique<vocabulary::IdReqInterface>();
        const QString error = issuance_test::FillDemoContent(*b, doc.get());
        // EXPECT and not ASSERT: a fatal assertion returns without a value and does not compile in
        // a function that returns one.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        b->m_tags.SetRtfEscape(false);
        // Set on the builder's own tags, not the subscriber's, so a "Kadry" in a folder name or
        // printout proves that the builder's tags got there.
        b->m_tags.SetTag(u"$(Dzial)"_s, u"Kadry"_s);
        return b;
    }

    // A kept document of the template, printed to the log.
    issuance::DocumentPrint Document(int kind, const QByteArray& text, int copies)
    {
        issuance::DocumentPrint d;
        d.asked = true;
        d.kind = kind;
        d.keep = true;
        // The file name follows the kind, so a label and a documentation in one test do not
        // overwrite each other's template. A second document of the same kind does replace the
        // first one's text.
        d.templatePath = Write(file(kind == issuance::kDocLabel ? "etykieta.txt" : "dokumentacja.txt"), text);
        d.copies = copies;
        d.outputFolder = base;
        d.filePattern = u"%i_$(GUID).txt"_s;
        d.print = PrintStub(log);
        return d;
    }

    // The fields of a stored document; an empty map when there is no such record, so lookups in it
    // give empty strings.
    std::map<std::string, std::string> Stored(int id)
    {
        return server->demo->store().Load("DocContent", id).value_or(std::map<std::string, std::string>{});
    }

    // The subscriber whose tags the last window test hands to each run; the other tests pass the
    // id 1 and the name directly.
    std::unique_ptr<CUlvClient> client;
    std::string csr;
    QString base, log;
};

// The least a request run needs: policy, input file, certificate name and subscriber. No label or
// documentation is asked for, so a test that wants printouts adds them.
issuance::P10RunOptions P10Options(const std::string& csr)
{
    issuance::P10RunOptions o;
    o.policyName = u"Demo"_s;
    o.inputPath = QString::fromStdString(csr);
    o.sourceKind = 1;
    o.certName = u"cert_$(CertID)"_s;
    o.subscriberText = u"Jan Kowalski"_s;
    return o;
}

} // namespace

// The PKCS#10 window prints the label (two copies) and the documentation
// after a save that wrote the certificate: each kept on the server once with
// its first copy, the printouts carrying the records' ids; the reprints
// follow the save and store nothing more.
TEST_F(RunPrints, TheRequestWindowPrintsKeepsAndReprintsTheLabelAndDocumentation)
{
    issuance::P10RunOptions o = P10Options(csr);
    // The operation's name is filled in by the run itself, with no tag set in the test. The
    // documentation uses the certificate's number in the same way, which is known only after the
    // issue.
    o.label = Document(issuance::kDocLabel, "L=$(LabelID) $(CopyNum)/$(CopyAll) $(OperType)\n", 2);
    o.documentation = Document(issuance::kDocDocumentation, "D=$(DocID) $(CertID)\n", 1);
    issuance::CDlgPersInfoP10 dlg(1, doc.get(), 1, u"Jan Kowalski"_s, o, nullptr, nullptr);
    // The control ids of this window differ from the key pair window's: 22627 saves, 22626 is the
    // folder, 22620 and 22621 reprint the label and the documentation.
    auto* save = gui::ctrl<QPushButton>(&dlg, 22627);
    auto* reprintLabel = gui::ctrl<QPushButton>(&dlg, 22620);
    auto* reprintDoc = gui::ctrl<QPushButton>(&dlg, 22621);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const int certId = dlg.Block().certId;
    ASSERT_GT(certId, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    // With documents asked for, the button does more than save, so its caption must not be the one
    // for saving alone.
    EXPECT_NE(save->text(), GetResString(IDS_RUN_SAVE_DATA));
    // The certificate is there, but nothing has been printed yet; the reprints wait for a
    // successful save.
    EXPECT_FALSE(reprintLabel->isEnabled());
    EXPECT_FALSE(reprintDoc->isEnabled());
    gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(dlg.ResultsSaved()) << dlg.ReportTexts().join(u'\n').toStdString();
    EXPECT_TRUE(reprintLabel->isEnabled());
    EXPECT_TRUE(reprintDoc->isEnabled());

    const int label = dlg.LabelRecord().id, documentation = dlg.DocumentationRecord().id;
    ASSERT_GT(label, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    ASSERT_GT(documentation, 0);
    // One record for each document, although the label has two copies.
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 2);
    const QString oper = GetResString(IDS_RUN_OPER_P10);
    EXPECT_EQ(Stored(label)["docType"], "3");
    // The first copy's text, with 1/2 filled in and "$(LabelID)" left as it is. The comparison is
    // made in QString because the operation's name is a translated text that may hold letters
    // outside ASCII.
    EXPECT_EQ(QString::fromStdString(Stored(label)["content"]), u"L=$(LabelID) 1/2 %1\n"_s.arg(oper));
    EXPECT_EQ(Stored(documentation)["docType"], "2");
    const QStringList printed = Printouts(log);
    // Two labels and one documentation. This run has no envelope, so the label comes first in the
    // log.
    ASSERT_EQ(printed.size(), 3);
    EXPECT_EQ(printed[0], u"L=%1 1/2 %2\n"_s.arg(label).arg(oper));
    EXPECT_EQ(printed[1], u"L=%1 2/2 %2\n"_s.arg(label).arg(oper));
    EXPECT_EQ(printed[2], u"D=%1 %2\n"_s.arg(documentation).arg(certId));

    QTest::mouseClick(reprintLabel, Qt::LeftButton);
    QTest::mouseClick(reprintDoc, Qt::LeftButton);
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 2);
    // The two reprints add the label's two copies and the documentation's one: 3 + 3 = 6. The
    // label's record goes from 2 prints to 4.
    EXPECT_EQ(Printouts(log).size(), 6);
    EXPECT_EQ(Stored(label)["printCount"], "4");
    script.CheckDone();
}

// An empty label template is unreadable, told in the request window's own
// line (its text ends with a double quote), not in the key pair runs'.
TEST_F(RunPrints, TheRequestWindowTellsAnEmptyTemplateInItsOwnLine)
{
    issuance::P10RunOptions o = P10Options(csr);
    o.label = Document(issuance::kDocLabel, QByteArray(), 1);
    issuance::CDlgPersInfoP10 dlg(1, doc.get(), 1, u"Jan Kowalski"_s, o, nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    // The empty template does not stop the issue; it matters when the documents are printed at
    // save.
    ASSERT_GT(dlg.Block().certId, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22627), Qt::LeftButton);
    const QStringList lines = dlg.ReportTexts();
    // Looks for the message at the end of any line, which leaves room for text in front of it and
    // does not depend on the order.
    const auto ends = [&](uint32_t id, const QString& arg) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(FormatRes(id, arg)); });
    };
    EXPECT_TRUE(ends(IDS_RUN_TEMPLATE_UNREADABLE, o.label.templatePath)) << lines.join(u'\n').toStdString();
    // The announcement takes the bare file name, whereas the line about the unreadable template
    // takes the whole path.
    EXPECT_TRUE(ends(IDS_RUN_LABEL_PRINT, u"etykieta.txt"_s));
    EXPECT_TRUE(Printouts(log).isEmpty());
    script.CheckDone();
}

// Each document's opening, storing, writing and printing are told in the
// request window's own lines: the label's record refused by the server (its
// text has a colon before the code, the key pair runs' has none), written and
// printed; the documentation stored, and not written into a folder that does
// not exist.
TEST_F(RunPrints, TheRequestWindowTellsStoringWritingAndPrintingInItsOwnLines)
{
    issuance::P10RunOptions o = P10Options(csr);
    o.label = Document(issuance::kDocLabel, "L\n", 1);
    // A pattern without the GUID, so the test can predict the name: "%i" becomes 1, giving
    // etykieta_1.txt.
    o.label.filePattern = u"etykieta_%i.txt"_s;
    o.documentation = Document(issuance::kDocDocumentation, "D\n", 1);
    // A subfolder that is never created, so that writing the documentation fails while its record
    // can still be stored.
    o.documentation.outputFolder = base + u"/brak"_s;
    o.documentation.filePattern = u"dokumentacja_%i.txt"_s;
    issuance::CDlgPersInfoP10 dlg(1, doc.get(), 1, u"Jan Kowalski"_s, o, nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    ASSERT_GT(dlg.Block().certId, 0) << dlg.ReportTexts().join(u'\n').toStdString();
    gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
    // Injected after the issue and just before the save. The label is stored first and takes the
    // refusal; the documentation's call then goes through, as its id above 0 shows.
    server->gw->Inject(gateway::Fault::WrongOperation, "CreateDoc");
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22627), Qt::LeftButton);
    const QStringList lines = dlg.ReportTexts();
    ASSERT_GT(dlg.DocumentationRecord().id, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(dlg.LabelRecord().id, 0);
    // The report shows paths with the platform's separators, so the expected ones are converted in
    // the same way.
    const QString labelFile = QDir::toNativeSeparators(base + u"/etykieta_1.txt"_s);
    // Each document opens with the same three lines in this order.
    const auto opening = [](const QString& name) {
        return QStringList{GetResString(IDS_RUN_LABEL_TEMPLATE), FormatRes(IDS_RUN_LABEL_PRINT, name),
                           FormatRes(IDS_RUN_DOC_TEMPLATE, name)};
    };
    const struct {
        const char* what;
        QStringList text; // in consecutive lines
    } rows[] = {
        {"label's opening", opening(u"etykieta.txt"_s)},
        {"documentation's opening", opening(u"dokumentacja.txt"_s)},
        {"storing", {GetResString(IDS_RUN_DOC_STORING)}},
        // The refused store's code follows "0x".
        {"label not stored", {FormatRes(IDS_RUN_LABEL_NOT_STORED, 0u).chopped(1)}},
        {"documentation stored", {FormatRes(IDS_RUN_DOC_STORED, dlg.DocumentationRecord().id)}},
        {"writing", {FormatRes(IDS_RUN_DOC_WRITING, labelFile)}},
        {"not written",
         {FormatRes(IDS_RUN_DOC_NOT_WRITTEN,
                    QDir::toNativeSeparators(o.documentation.outputFolder + u"/dokumentacja_1.txt"_s))}},
        {"printing", {FormatRes(IDS_RUN_PRINTING, u"/bin/sh -c"_s)}},
    };
    // Slides a window as long as the expected text over the report. The distance to the end is
    // checked first because std::equal reads that many lines from the start position: 3 expected
    // lines in a report of 10 are tried at positions 0 to 7.
    const auto shown = [&](const QStringList& text) {
        // std::equal passes the expected part first and the report's line second; the part may
        // stand anywhere in the line.
        const auto in = [](const QString& part, const QString& line) { return line.contains(part); };
        for (auto at = lines.begin(); lines.end() - at >= text.size(); ++at)
            if (std::equal(text.begin(), text.end(), at, in))
                return true;
        return false;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(shown(row.text)) << row.text.join(u'\n').toStdString() << "\n" << lines.join(u'\n').toStdString();
    }
    // A refused record does not keep the label from being printed, but a documentation that could
    // not be written has no file to print.
    EXPECT_EQ(Printouts(log), QStringList{u"L\n"_s});
    script.CheckDone();
}

// Nothing to print: the save command says so and the reprints stay off.
TEST_F(RunPrints, WithoutPrintoutsTheRequestWindowOnlySaves)
{
    issuance::CDlgPersInfoP10 dlg(1, doc.get(), 1, u"Jan Kowalski"_s, P10Options(csr), nullptr, nullptr);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    // The caption is settled by the options: no label and no documentation leaves plain saving.
    EXPECT_EQ(gui::ctrl<QPushButton>(&dlg, 22627)->text(), GetResString(IDS_RUN_SAVE_DATA));
    gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
    QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22627), Qt::LeftButton);
    EXPECT_TRUE(dlg.ResultsSaved());
    // Still off after a successful save, because there is no document to print again.
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 22620)->isEnabled());
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 22621)->isEnabled());
    EXPECT_TRUE(Printouts(log).isEmpty());
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 0);
}

// Every run: the subscriber's tags and the builder's template tags name the
// folder of the outputs and fill the label; the subscriber's PIN is never a tag.
TEST_F(RunPrints, TheSubscribersAndTheBuildersTagsReachTheNamesAndDocumentsOfEveryRun)
{
    // One kind of run: how its window is made from the shared label and a fresh builder, and the
    // ids of its save button and folder field, which differ between the windows.
    struct Row {
        const char* name;
        std::function<std::unique_ptr<issuance::CDlgPersInfoFrame>(const issuance::DocumentPrint&,
                                                                   vocabulary::IdReqInterface&)>
            make;
        int saveButton, folderEdit;
    };
    // One part from the subscriber and one from the builder, so the folder "Jan_Kadry" appears
    // only when both sets of tags reach the names.
    const QString dirName = u"$(Imie)_$(Dzial)"_s;
    const auto p10 = [&](int runKind) {
        // runKind is captured by value because it is a parameter of the outer lambda and is gone
        // when the row's maker is called. The rest is captured by reference and lives as long as
        // the test.
        return [&, runKind](const issuance::DocumentPrint& label,
                            vocabulary::IdReqInterface& builder) -> std::unique_ptr<issuance::CDlgPersInfoFrame> {
            issuance::P10RunOptions o = P10Options(csr);
            o.createDir = true;
            o.dirName = dirName;
            o.label = label;
            auto dlg = std::make_unique<issuance::CDlgPersInfoP10>(runKind, doc.get(), client->GetId(),
                                                                   u"Jan Kowalski"_s, o, &builder, nullptr);
            // The window is given the subscriber's id and name, but the tags are set here
            // separately, before it is shown.
            dlg->Params().subscriberTags = issuance::SubscriberTags(*client);
            return dlg;
        };
    };
    const Row rows[] = {
        {"PKCS#10 request", p10(1), 22627, 22626},
        {"public key", p10(0), 22627, 22626},
        {"key pair",
         [&](const issuance::DocumentPrint& label,
             vocabulary::IdReqInterface& builder) -> std::unique_ptr<issuance::CDlgPersInfoFrame> {
             issuance::KeyCertRunOptions o;
             o.policyName = u"Demo"_s;
             o.subscriberText = u"Jan Kowalski"_s;
             o.createDir = true;
             o.dirName = dirName;
             // Puts a subscriber tag into a file name too; the check at the end of the loop looks
             // for 80010112345.p12 inside the tagged folder.
             o.p12Name = u"$(PESEL).p12"_s;
             o.passwordMode = 0;
             o.label = label;
             auto dlg = std::make_unique<issuance::CDlgPersInfoKeyCert>(doc.get(), client->GetId(), u"Jan Kowalski"_s,
                                                                        o, &builder, nullptr);
             dlg->Params().subscriberTags = issuance::SubscriberTags(*client);
             return dlg;
         },
         22788, 22787},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new builder for each row, since a run uses up its items. It is declared before the
        // window, which holds its address, and so is destroyed after it.
        const std::unique_ptr<vocabulary::IdReqInterface> builder = Builder();
        // The rows give the same folder name and printout. Without clearing the folder and the
        // log, what an earlier row left could satisfy the checks of a later one.
        QDir(base).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(base));
        QFile::remove(log);
        issuance::DocumentPrint label =
            Document(issuance::kDocLabel, "$(Imie)|$(PESEL)|$(Dzial)|$(ClientDisplayName)|$(ClientPin)\n", 1);
        // Printed without a record: this test is about the tags, not about storing.
        label.keep = false;
        const std::unique_ptr<issuance::CDlgPersInfoFrame> dlg = row.make(label, *builder);
        dlg->show();
        ASSERT_TRUE(WaitFor([&] { return dlg->IsFinished(); }));
        ASSERT_GT(dlg->Params().certId, 0) << dlg->ReportTexts().join(u'\n').toStdString();
        gui::ctrl<QLineEdit>(dlg.get(), row.folderEdit)->setText(base);
        QTest::mouseClick(gui::ctrl<QPushButton>(dlg.get(), row.saveButton), Qt::LeftButton);
        ASSERT_TRUE(dlg->ResultsSaved()) << dlg->ReportTexts().join(u'\n').toStdString();
        EXPECT_TRUE(QFileInfo(base + u"/Jan_Kadry"_s).isDir())
            << QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
        const QStringList printed = Printouts(log);
        ASSERT_EQ(printed.size(), 1) << dlg->ReportTexts().join(u'\n').toStdString();
        // "$(ClientPin)" must come out exactly as written in the template, which shows that no
        // such tag was offered, not even an empty one.
        EXPECT_EQ(printed[0], u"Jan|80010112345|Kadry|Jan Kowalski|$(ClientPin)\n"_s);
        // The button's id marks the key pair row, the one whose options name a .p12 file.
        if (row.saveButton == 22788) {
            EXPECT_TRUE(QFile::exists(base + u"/Jan_Kadry/80010112345.p12"_s));
        }
    }
    script.CheckDone();
}

// The PKCS#10 window after a save that printed, in Polish and English, for a person to look at.
TEST_F(RunPrints, ShotsInBothLanguages)
{
    for (const auto& [lang, suffix] : {std::pair{kLangPolish, "pl"}, std::pair{kLangEnglish, "en"}}) {
        // Set before the window is built, so its captions and report lines come up in that
        // language.
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        issuance::P10RunOptions o = P10Options(csr);
        o.label = Document(issuance::kDocLabel, "L\n", 1);
        o.documentation = Document(issuance::kDocDocumentation, "D\n", 1);
        issuance::CDlgPersInfoP10 dlg(1, doc.get(), 1, u"Jan Kowalski"_s, o, nullptr, nullptr);
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        gui::ctrl<QLineEdit>(&dlg, 22626)->setText(base);
        QTest::mouseClick(gui::ctrl<QPushButton>(&dlg, 22627), Qt::LeftButton);
        EXPECT_TRUE(dlg.ResultsSaved());
        // Gives the pictures run_p10_prints_pl and run_p10_prints_en.
        Shot(dlg, (std::string("run_p10_prints_") + suffix).c_str());
    }
    // The language outlasts the test, so it is set back to Polish for whatever runs next in the
    // same process.
    gui::SetUiLanguage(kLangPolish);
}
