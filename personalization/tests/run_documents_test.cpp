// The documents of a card's run against the demo server: printed through a
// recording print program from a private file that is gone afterwards, the
// codes only in the printout, each registered once and counted per print.
#include "PersCoreKit.h"
#include "PrintStub.h"
#include "RunTestKit.h"
#include "SessionFixture.h"

#include "personalization/DlgPersInfoToken.h"
#include "personalization/RunDocuments.h"

#include "issuance/DlgPersInfoFrame.h"

#include "core/ResString.h"
#include "core/RovOption.h"
#include "core/StrReplacer.h"
#include "gateway_demo/DemoServer.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "session/SessionOptions.h"

#include "../../testing/gateway/demo/src/Store.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace personalization;
using issuance_test::WaitFor;

namespace {

// Fixture for printing through PrintRunDocument. Each test compares three accounts of the same
// call: what the stub program recorded, what the demo server's DocContent record holds, and the
// ids and flags left in p.
class RunDocuments : public sessiontest::OpenSessionTest {
protected:
    // The base SetUp has to come first because it opens the session whose doc is handed to p. The
    // folder must exist before the stub is made in it. No modelId is set here, and the label case
    // further down runs in that state.
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        folder = QString::fromStdString(scratch("print"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(stub.Make(folder));
        p.SetDoc(doc.get());
        p.SetReport(&report);
        p.clientId = 1;
        p.policyId = 1;
    }
    // Builds a job whose print command runs the stub. The stub's folder also goes into the
    // command, and "Drukarka" comes back as the program's second argument.
    RunDocumentJob Job(RunDocument kind, const char* text, int copies)
    {
        RunDocumentJob job;
        job.kind = kind;
        job.templateText = text;
        job.copies = copies;
        job.print = issuance::PrintCommandOf(stub.Command(), u"Drukarka"_s, folder);
        return job;
    }
    // A missing record gives an empty map, so a lookup by key yields an empty string and the
    // comparison fails as an ordinary mismatch. The map is a copy, so operator[] adding a key
    // changes nothing on the server.
    std::map<std::string, std::string> Stored(int id)
    {
        return server->demo->store().Load("DocContent", id).value_or(std::map<std::string, std::string>{});
    }

    QString folder;
    perstest::PrintStub stub;
    CTokenPersParams p;
    perstest::Report report;
};

} // namespace

// The envelope holds the codes on paper only: its file is gone, the server
// keeps the text without them, and a reprint counts again without a second record.
TEST_F(RunDocuments, TheEnvelopeCarriesTheCodesOnlyToThePrinter)
{
    CStrReplacer tags;
    tags.Add(u"$(TokenID)"_s, u"7"_s);
    // Codes travel apart from the ordinary tags: tags are filled in both the stored and the
    // printed text, codes in the printed one alone. $(PinID) is in neither list. With record id 12
    // the paper reads "Token 7 nr 12: PIN 123456 ...", while the server keeps "Token 7 nr
    // $(PinID): PIN $(PIN[0]) ...".
    const std::vector<std::pair<QString, QString>> codes{{u"$(PIN[0])"_s, u"123456"_s},
                                                         {u"$(SOPIN[0])"_s, u"87654321"_s}};
    const auto job = Job(RunDocument::Envelope, "Token $(TokenID) nr $(PinID): PIN $(PIN[0]) SO-PIN $(SOPIN[0])", 1);
    ASSERT_TRUE(PrintRunDocument(p, job, tags, codes));
    ASSERT_EQ(p.envelopeRegistered, 1);
    ASSERT_GT(p.envelopeId, 0);

    auto prints = stub.Prints();
    ASSERT_EQ(prints.size(), 1u);
    // Asserted, not just expected, because both arguments are indexed below: the file's path
    // first, the printer's name second.
    ASSERT_EQ(prints[0].args.size(), 2);
    // The file is already gone when PrintRunDocument has returned; its text is still known because
    // the stub recorded it while printing.
    EXPECT_FALSE(QFileInfo::exists(prints[0].args[0]));
    EXPECT_EQ(prints[0].args[1], u"Drukarka"_s);
    EXPECT_EQ(prints[0].text, u"Token 7 nr %1: PIN 123456 SO-PIN 87654321"_s.arg(p.envelopeId));

    auto stored = Stored(p.envelopeId);
    EXPECT_EQ(stored["content"], "Token 7 nr $(PinID): PIN $(PIN[0]) SO-PIN $(SOPIN[0])");
    EXPECT_EQ(stored["printCount"], "1");

    // Kept aside because the second call works on the same p and could overwrite the id. The same
    // id afterwards, one CreateDoc in total and a count going from 1 to 2 show that a reprint
    // reuses the record.
    const int id = p.envelopeId;
    ASSERT_TRUE(PrintRunDocument(p, job, tags, codes));
    EXPECT_EQ(p.envelopeId, id);
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 1);
    EXPECT_EQ(Stored(id)["printCount"], "2");
    EXPECT_EQ(stub.Prints().size(), 2u);
}

// Three copies: registered once with the first copy's text, three prints
// counted, each copy announced.
TEST_F(RunDocuments, EveryCopyIsPrintedAndCounted)
{
    CStrReplacer tags;
    // Documentation has no codes, so that list is empty. $(DocID) is filled with the record's id,
    // as $(PinID) is on the envelope.
    ASSERT_TRUE(PrintRunDocument(p, Job(RunDocument::Documentation, "Dokumentacja $(DocID)", 3), tags, {}));
    ASSERT_GT(p.documentationId, 0);
    EXPECT_EQ(server->gw->Calls("CreateDoc"), 1);
    EXPECT_EQ(Stored(p.documentationId)["printCount"], "3");
    const auto prints = stub.Prints();
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[2].text, u"Dokumentacja %1"_s.arg(p.documentationId));
    // Copies are numbered from 1, and each number must be announced exactly once, in a report line
    // of state 3.
    for (int copy = 1; copy <= 3; ++copy)
        EXPECT_EQ(report.Count(3, u"Generacja kopii dokumentu nr %1"_s.arg(copy)), 1);
}

// Two copies: the printouts differ exactly in the copy's number; the server
// keeps the first copy's text.
TEST_F(RunDocuments, EachCopyCarriesItsNumber)
{
    CStrReplacer tags;
    // The copy tags are filled for each printout, so copy 2 of 2 reads "kopia 2 z 2".
    const auto job = Job(RunDocument::Documentation, "Dokumentacja $(DocID), kopia $(CopyNum) z $(CopyAll)", 2);
    ASSERT_TRUE(PrintRunDocument(p, job, tags, {}));
    const auto prints = stub.Prints();
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].text, u"Dokumentacja %1, kopia 1 z 2"_s.arg(p.documentationId));
    EXPECT_EQ(prints[1].text, u"Dokumentacja %1, kopia 2 z 2"_s.arg(p.documentationId));
    // The stored text mixes both kinds of tag: the copy tags already hold the first copy's values,
    // while $(DocID) stays a tag.
    EXPECT_EQ(Stored(p.documentationId)["content"], "Dokumentacja $(DocID), kopia 1 z 2");
}

// No print program, or a label without model and policy: nothing is
// printed; the first is reported as a failure.
TEST_F(RunDocuments, NothingIsPrintedWithoutAProgramOrALabelsPolicy)
{
    CStrReplacer tags;
    auto job = Job(RunDocument::Documentation, "Dokumentacja", 1);
    // Only the program is emptied; the template and the copy count stay valid, so the missing
    // program alone causes the failure.
    job.print.program.clear();
    EXPECT_FALSE(PrintRunDocument(p, job, tags, {}));
    EXPECT_EQ(report.Count(1, u"Dokument nie został wydrukowany"_s), 1);
    // A skipped label counts as success: the call returns true and registers nothing. This job
    // does have the stub as its program, so the empty print list below shows that the label was
    // really left out.
    EXPECT_TRUE(PrintRunDocument(p, Job(RunDocument::Label, "Etykieta", 1), tags, {}));
    EXPECT_EQ(p.labelRegistered, 0);
    EXPECT_TRUE(stub.Prints().empty());
}

// 3570 seconds stay in minutes, as "59 min 30 sec"; 3725 seconds reach the hour and give "1 h 2
// min 05 sec", with the seconds padded to two digits and the minutes not. The secret tag checks
// separate the codes from $(PinID), which resembles $(PIN[1]) but holds only a record number.
TEST(RunTags, TheSpanIsWrittenInItsLargestUnit)
{
    EXPECT_EQ(issuance::CDlgPersInfoFrame::FormatTimespan(40), u"40 sec"_s);
    EXPECT_EQ(issuance::CDlgPersInfoFrame::FormatTimespan(59 * 60 + 30), u"59 min 30 sec"_s);
    EXPECT_EQ(issuance::CDlgPersInfoFrame::FormatTimespan(3600 + 2 * 60 + 5), u"1 h 2 min 05 sec"_s);
    EXPECT_TRUE(IsSecretTag(u"$(PIN[1])"_s));
    EXPECT_TRUE(IsSecretTag(u"$(UNLOCKPASS)"_s));
    EXPECT_FALSE(IsSecretTag(u"$(PinID)"_s));
}

namespace {

// The run window of a card without a chip: straight to its documents.
class RunWindowDocuments : public RunDocuments {
protected:
    // Changes the demo model, the demo policy and the session options before a test opens the
    // window, so that the run has only documents to make. Each record is loaded, changed in a few
    // fields and put back, which keeps its other demo values.
    void SetUp() override
    {
        RunDocuments::SetUp();
        auto& store = server->demo->store();
        auto model = store.Load("GetTokenModelByID", 1);
        ASSERT_TRUE(model);
        (*model)["hasChip"] = "0";
        (*model)["graphicPersonalization"] = "0";
        store.SetLoad("GetTokenModelByID", 1, *model);
        auto policy = store.Load("GetTokenPolicyByID", 1);
        ASSERT_TRUE(policy);
        (*policy)["printPinEnvelope"] = "1";
        (*policy)["pinEnvelopeTemplate"] = "Koperta $(TokenPolicyName)";
        (*policy)["labelCopies"] = "1";
        (*policy)["labelTemplate"] = "Etykieta";
        (*policy)["docCopies"] = "1";
        (*policy)["docTemplate"] = "Dokumentacja";
        store.SetLoad("GetTokenPolicyByID", 1, *policy);
        // The options are replaced, not edited: the old object is kept for TearDown and the
        // changes go into a copy of it.
        previous = std::make_shared<CRovOption>(SessionOptions());
        auto options = std::make_shared<CRovOption>(*previous);
        // All three document kinds get the same stub, so its single list of prints also shows the
        // order in which they were printed.
        for (auto set : {&CRovOption::SetPinPrintProg, &CRovOption::SetLabelPrintProg, &CRovOption::SetDocPrintProg})
            (options.get()->*set)(stub.Command());
        options->SetPinPrinterTmpDir(folder);
        SetSessionOptions(options);
    }
    // Without this, later tests in the same process would still print through this test's stub and
    // folder.
    void TearDown() override { SetSessionOptions(previous); }

    std::shared_ptr<const CRovOption> previous;
};

} // namespace

// The run prints the envelope, the label and the documentation; the
// reprint buttons print again and count again.
TEST_F(RunWindowDocuments, TheRunPrintsItsDocumentsAndReprintsThem)
{
    // Both languages run for the screenshots, but only the Polish pass checks the prints. The stub
    // keeps adding to one list, so in the English pass a count of 3 would no longer hold.
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        gui::SetUiLanguage(language);
        CDlgPersInfoToken dlg(doc.get(), 1, nullptr, nullptr, nullptr);
        dlg.Context().subscriberText = u"Jan Kowalski"_s;
        dlg.Context().policyName = u"Legitymacja pracownicza"_s;
        dlg.Context().clientId = 1;
        dlg.Context().modelId = 1;
        dlg.Context().policyId = 1;
        dlg.show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
        gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "pers_run_documents_pl" : "pers_run_documents_en");
        if (language == kLangEnglish)
            break;
        const auto prints = stub.Prints();
        ASSERT_EQ(prints.size(), 3u) << dlg.ReportTexts().join(u'\n').toStdString();
        // The template's $(TokenPolicyName) is filled from the policyName put into the context
        // above.
        EXPECT_EQ(prints[0].text, u"Koperta Legitymacja pracownicza"_s);
        EXPECT_EQ(prints[1].text, u"Etykieta"_s);
        EXPECT_EQ(prints[2].text, u"Dokumentacja"_s);
        const int label = dlg.Context().labelId;
        ASSERT_GT(label, 0);
        auto* reprint = gui::ctrl<QPushButton>(&dlg, kPersRunIds.reprintLabel);
        ASSERT_TRUE(reprint && reprint->isEnabled());
        QTest::mouseClick(reprint, Qt::LeftButton);
        // The fourth print is expected as soon as the click returns, with no wait. The count of 2
        // is read under the label id taken before the click, so the reprint must use the same
        // record.
        EXPECT_EQ(stub.Prints().size(), 4u);
        EXPECT_EQ(Stored(label)["printCount"], "2");
    }
    // The loop is left with English set; Polish is put back for the tests that follow.
    gui::SetUiLanguage(kLangPolish);
}

// An additional-objects run changes no code: no envelope, before or after.
TEST_F(RunWindowDocuments, AnAdditionalObjectsRunPrintsNoEnvelope)
{
    CDlgPersInfoToken dlg(doc.get(), 1, nullptr, nullptr, nullptr);
    dlg.Context().clientId = 1;
    dlg.Context().modelId = 1;
    dlg.Context().policyId = 1;
    // The policy still asks for an envelope, so this flag alone keeps it from being printed. That
    // leaves two prints, the label first, and with no envelope id the envelope's reprint button
    // stays disabled.
    dlg.Context().objectsOnly = 1;
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsFinished(); }));
    const auto prints = stub.Prints();
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].text, u"Etykieta"_s);
    EXPECT_EQ(dlg.Context().envelopeId, 0);
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, kPersRunIds.reprintEnvelope)->isEnabled());
    EXPECT_TRUE(gui::ctrl<QPushButton>(&dlg, kPersRunIds.reprintDoc)->isEnabled());
}
