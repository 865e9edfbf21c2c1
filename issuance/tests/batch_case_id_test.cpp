// The batch run's issue line names the request by the id the server gave
// its record, which the server then shows as that request.
#include "BatchRunKit.h"

#include "issuance/BatchP12Run.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using namespace batch_kit;

namespace {

// Keeps the text of each report line in order and drops its state and flags; the interface's other
// callbacks are not overridden.
struct Lines : issuance::IBatchRunView {
    void AddReportLine(int, const QString& text, bool, bool) override { lines << text; }
    QStringList lines;
};

class BatchCaseId : public BatchRunBase {};

TEST_F(BatchCaseId, TheIssueLineNamesTheServersRecordOfTheRequest)
{
    ASSERT_TRUE(LoadInput({kRecords[0]}));
    issuance::BatchP12Settings s = Settings();
    // With the certificate id as the whole pattern, the trimmed report file can be parsed as one
    // number.
    s.repFormat = u"$(CertID)"_s;
    Lines view;
    issuance::BatchP12Run run(*doc, *input, builder, s, view);
    run.Run();
    ASSERT_EQ(run.Counters().goodIssues, 1) << view.lines.join(u'\n').toStdString();

    const int certId = ReadAll(s.reportFile).trimmed().toInt();
    // toInt gives 0 for empty or non-numeric text, so this also catches a report without an id.
    ASSERT_GT(certId, 0);
    // Formatted with case id 0 the line ends in "[ID=0]"; dropping the last two characters leaves
    // a prefix up to "[ID=" that fits whatever id the server gave.
    const QString prefix = FormatRes(IDS_BATCH_CERT_ISSUED, certId, 0).chopped(2);
    const QStringList issued = view.lines.filter(prefix);
    ASSERT_EQ(issued.size(), 1) << view.lines.join(u'\n').toStdString();
    const QRegularExpressionMatch m = QRegularExpression(u"\\[ID=(\\d+)\\]$"_s).match(issued[0]);
    ASSERT_TRUE(m.hasMatch()) << issued[0].toStdString();
    const int caseId = m.captured(1).toInt();
    // Checked separately because the comparison below would also hold for "[ID=0]".
    EXPECT_GT(caseId, 0);
    EXPECT_EQ(issued[0], FormatRes(IDS_BATCH_CERT_ISSUED, certId, caseId));

    // The server's record of that id: the issue under the run's policy.
    CDynBuff content, signatures;
    int rows = 0;
    const BrixHandles h = doc->GetHandles();
    ASSERT_EQ(brix_CaseItemInfo(h.connection, h.userContext, h.sessionContext, caseId,
                                reinterpret_cast<char16_t**>(content.GetDataRef()),
                                reinterpret_cast<char16_t**>(signatures.GetDataRef()), &rows),
              0);
    const QString text = ListTextView(content).toString();
    // The line break after the number matters: without it, id 12 would also match a text opening
    // with 123.
    EXPECT_TRUE(text.startsWith(u"Wniosek %1\n"_s.arg(caseId))) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Wydanie certyfikatu"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Obiekt: %1"_s.arg(kPolicy))) << text.toStdString();
}

} // namespace
