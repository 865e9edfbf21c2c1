/*
 * The dialog that runs one CV certificate issue, from a request or from a public key, and saves
 * the result. The constructor fills m_block with the options and the builder's defaults; Work then
 * runs on the frame's worker thread with that block, issues the certificate and resolves the
 * output names. The frame later asks OutputNames and SaveOutputs for them on the window's side.
 */
#include "issuance/DlgPersInfoCVReq.h"
#include "RunLineStates.h"

#include "ui_DlgPersInfo.h"

#include "issuance/CvRun.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"

namespace issuance {

void TakeBuilderBounds(P10RunOptions& o, const vocabulary::IdReqInterface* builder)
{
    if (!builder)
        return;
    // The two bounds are replaced as a pair, when neither was given. With a start but no end in
    // the options, the end stays empty and is not mixed with the builder's.
    if (o.keyFrom.isEmpty() && o.keyTo.isEmpty()) {
        o.keyFrom = builder->m_strKeyValidFrom;
        o.keyTo = builder->m_strKeyValidTo;
    }
    if (o.certFrom.isEmpty() && o.certTo.isEmpty()) {
        o.certFrom = builder->m_strCertValidFrom;
        o.certTo = builder->m_strCertValidTo;
    }
    // Either side can ask for publishing; the builder cannot withdraw what the options ask for.
    o.publish = o.publish || builder->m_bPublish;
}

void ResolveOutputNames(CTokenPersParams& p, const P10RunOptions& o, const vocabulary::IdReqInterface* builder,
                        QString& dirName, QString& certName)
{
    AddNameTags(p, builder);
    // The replacement works on copies, so the patterns in the options remain as they were entered.
    dirName = o.dirName;
    certName = o.certName;
    p.nameTags.ReplaceInPath(dirName);
    p.nameTags.ReplaceInPath(certName);
}

CDlgPersInfoCVReq::CDlgPersInfoCVReq(int runKind, CRovDoc* doc, const P10RunOptions& options,
                                     vocabulary::IdReqInterface* builder, QWidget* parent)
    : CDlgKeyRunFrame(doc, parent, QStringLiteral("CDlgPersInfoCVReq"), m_block, kRunIds270)
{
    m_block.dialog = this;
    m_block.options = options;
    m_block.builder = builder;
    m_block.runKind = runKind;
    m_block.SetRunKind(runKind == 1 ? kRunCvRequest : kRunCvPublicKey);
    m_block.texts = &kCvRunTexts;
    m_block.policyName = options.policyName;
    m_block.policyId = options.policyId;
    // Works on the dialog's own copy, so it has to follow the assignment of options.
    TakeBuilderBounds(m_block.options, builder);
}

CDlgPersInfoCVReq::~CDlgPersInfoCVReq()
{
    // The worker uses m_block and the Work of this class, so it must have ended before they are
    // destroyed; the base destructor would be too late.
    StopWorker();
}

void CDlgPersInfoCVReq::SetSubscriber(int32_t clientId, const QString& clientName)
{
    m_block.clientId = clientId;
    m_block.clientName = clientName;
}

void CDlgPersInfoCVReq::FillRun()
{
    Form().policyLabel->setText(m_block.policyName);
    Form().subscriberLabel->setText(m_block.options.subscriberText);
    setWindowTitle(GetResString(m_block.runKind == 1 ? IDS_CV_REQ_CAPTION : IDS_CV_PUBKEY_CAPTION));
}

int CDlgPersInfoCVReq::Work(CTokenPersParams& params)
{
    auto& p = static_cast<PARAMS&>(params);
    IRunReport* report = p.GetReport();
    p.StampStart();
    report->StartClock();
    p.Report(kPlain, FormatRes(IDS_RUN_SUBSCRIBER, p.options.subscriberText), false, false);
    p.Report(kPlain, FormatRes(IDS_RUN_PARENT_NODE, p.options.parentNodeText), false, false);
    p.Report(kPlain, QString(), false, false);
    p.Report(kPlain, QString(), false, false);
    if (p.CheckAbort())
        return kRunAborted;
    report->SetProgressRange(1, 0, 20, 0);
    CRovDoc* doc = p.GetDoc();
    // Without a document the run ends with -1 before the end time is stamped or an outcome
    // reported.
    if (!doc)
        return -1;
    const int result = IssueCVCertificate(p.runKind == 1, p.options, p.builder, p, *doc, p.cert);
    p.StampEnd();
    // An aborted run skips the outcome and the names; the frame adds the line about the abort when
    // the thread ends.
    if (result == kRunAborted)
        return result;

    ReportRunOutcome(p, result);
    // Done after issuing and also after a failed issue. OutputNames later hands out what is stored
    // here.
    ResolveOutputNames(p, p.options, p.builder, p.dirName, p.certName);
    if (p.CheckAbort())
        return kRunAborted;
    report->OnRunFinished();
    return result;
}

RunOutputNames CDlgPersInfoCVReq::OutputNames() const
{
    return {m_block.options.createDir, m_block.dirName, m_block.certName};
}

bool CDlgPersInfoCVReq::SaveOutputs(const QString& folder, const QString& name, const QString& baseFolder)
{
    const bool written = SaveCVCertificate(m_block.options, m_block, m_block.cert, folder, name, baseFolder);
    SaveWritten(written);
    return written;
}

} // namespace issuance
