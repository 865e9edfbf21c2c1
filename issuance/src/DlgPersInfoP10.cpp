/*
 * Issues a certificate either from a P10 request or from a public key, with runKind 1 standing for
 * the request and any other value for the public key. Work prints a header about program, date,
 * account and subscriber, calls IssueP10Certificate and then resolves the output names. The
 * certificate and names stay in m_block, from which OutputNames and SaveOutputs take them once the
 * run is over.
 */
#include "issuance/DlgPersInfoP10.h"
#include "issuance/DlgPersInfoCVReq.h"
#include "RunLineStates.h"

#include "ui_DlgPersInfo.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "gui/VersionInfo.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"

#include <QDate>

namespace issuance {

namespace {

// Account types that get their own header lines in Work. Other types get only the VSpace line.
constexpr int kOperator = 7, kRaOperator = 8;

} // namespace

// Options and names are copied into m_block, while the document and builder are kept as pointers
// and must outlive the dialog. The base constructor may not read m_block, which is constructed
// after it.
CDlgPersInfoP10::CDlgPersInfoP10(int runKind, CRovDoc* doc, int32_t clientId, const QString& clientName,
                                 const P10RunOptions& options, vocabulary::IdReqInterface* builder, QWidget* parent)
    : CDlgKeyRunFrame(doc, parent, QStringLiteral("CDlgPersInfoP10"), m_block, kRunIds270)
{
    m_block.dialog = this;
    m_block.texts = &kP10RunTexts;
    m_block.options = options;
    m_block.builder = builder;
    m_block.runKind = runKind;
    // The raw runKind stays in the block for later comparisons with 1, and SetRunKind gets the
    // matching constant. A runKind of 2, for example, becomes kRunPublicKey.
    m_block.SetRunKind(runKind == 1 ? kRunP10Request : kRunPublicKey);
    m_block.clientId = clientId;
    m_block.clientName = clientName;
    m_block.policyName = options.policyName;
    m_block.policyId = options.policyId;
    // Has to follow the copy of the options above, which would overwrite the bounds. Work can then
    // use p.options as it is.
    TakeBuilderBounds(m_block.options, builder);
}

CDlgPersInfoP10::~CDlgPersInfoP10()
{
    // Ends the worker while m_block, which it works on, still exists.
    StopWorker();
}

void CDlgPersInfoP10::FillRun()
{
    Form().policyLabel->setText(m_block.options.policyName);
    Form().subscriberLabel->setText(m_block.options.subscriberText);
    setWindowTitle(GetResString(m_block.runKind == 1 ? IDS_RUN_P10_CAPTION : IDS_RUN_PUBKEY_CAPTION));
}

int CDlgPersInfoP10::Work(CTokenPersParams& params)
{
    auto& p = static_cast<PARAMS&>(params);
    IRunReport* report = p.GetReport();
    p.StampStart();
    p.StampEnd();
    report->StartClock();
    NewGui_VersionInfo version;
    // The program line is optional: if the version data can't be loaded, the report simply starts
    // with the run kind.
    if (version.Load())
        p.Report(kPlain, version.ProgramInfo(), false, false);
    p.Report(kPlain, GetResString(p.runKind == 1 ? IDS_RUN_KIND_P10 : IDS_RUN_KIND_PUBKEY), false, false);
    const QDate today = QDate::currentDate();
    p.Report(kPlain, FormatRes(IDS_RUN_DATE, today.year(), today.month(), today.day()), false, false);
    CRovDoc* doc = p.GetDoc();
    // A null document only shortens the header. The run ends with -1 further down, after the
    // general lines have been written.
    if (doc) {
        if (doc->GetAccountType() == kOperator) {
            p.Report(kPlain, FormatRes(IDS_PERS_HEADER_OPERATOR, doc->GetOperName(), doc->GetOperID()), false, false);
        } else if (doc->GetAccountType() == kRaOperator) {
            p.Report(kPlain, FormatRes(IDS_PERS_HEADER_RA_OPERATOR, doc->GetOperName(), doc->GetOperID()), false, false);
            p.Report(kPlain, FormatRes(IDS_PERS_HEADER_RA, doc->GetRaName(), doc->GetRaID()), false, false);
        }
        p.Report(kPlain, FormatRes(IDS_PERS_HEADER_VSPACE, doc->GetVSpaceName(), doc->GetVSpaceID()), false, false);
    }
    p.Report(kPlain, FormatRes(IDS_RUN_SUBSCRIBER, p.options.subscriberText), false, false);
    p.Report(kPlain, FormatRes(IDS_RUN_PARENT_NODE, p.options.parentNodeText), false, false);
    p.Report(kPlain, FormatRes(IDS_BATCH_POLICY, p.options.policyName), false, false);
    p.Report(kPlain, QString(), false, false);
    p.Report(kPlain, QString(), false, false);
    // Last point at which an abort costs nothing, as no certificate has been requested yet.
    if (p.CheckAbort())
        return kRunAborted;
    report->SetProgressRange(1, 0, 20, 0);
    if (!doc)
        return -1;
    const int result = IssueP10Certificate(p.runKind == 1, p.options, p.builder, p, *doc, p.cert);
    // An aborted issue returns before the outcome lines and the name lookup, so dirName and
    // certName are not set by this run.
    if (result == kRunAborted)
        return result;

    ReportRunOutcome(p, result);
    // Runs for failed issues too. It fills the two names that OutputNames returns.
    ResolveOutputNames(p, p.options, p.builder, p.dirName, p.certName);

    if (p.CheckAbort())
        return kRunAborted;
    report->OnRunFinished();
    return result;
}

RunOutputNames CDlgPersInfoP10::OutputNames() const
{
    // This run writes a single certificate, so its file name goes along as the third field, and
    // SaveOutputs uses the name it is given.
    return {m_block.options.createDir, m_block.dirName, m_block.certName};
}

bool CDlgPersInfoP10::SaveOutputs(const QString& folder, const QString& name, const QString& baseFolder)
{
    const bool written = SaveP10Certificate(m_block.options, m_block, m_block.cert, folder, name, baseFolder);
    SaveWritten(written);
    return written;
}

} // namespace issuance
