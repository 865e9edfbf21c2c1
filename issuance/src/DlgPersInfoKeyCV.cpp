/*
 * Makes a key pair and a CV certificate for one client inside a run dialog, then writes the
 * results to disk. RunKeyPairCv merges two sets of options, builds the dialog and shows it
 * modally. Work, SaveOutputs and the label code share m_block: Work fills in the key, certificate,
 * password and output names, and SaveOutputs reads them afterwards. SaveOutputs therefore depends
 * on a Work that got as far as resolving the names.
 */
#include "issuance/DlgPersInfoKeyCV.h"
#include "RunLineStates.h"

#include "ui_DlgPersInfo.h"

#include "issuance/CvRun.h"
#include "issuance/DlgPersInfoCVReq.h"

#include "core/Format.h"
#include "remote/UlvClient.h"
#include "requests/DlgReqKeyCert.h"
#include "core/RandomString.h"
#include "core/ResString.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"

namespace issuance {

namespace {

// Work's result when GenerateCvKeyPair returns false. It is neither 0 nor replaced later, so no
// password is drawn and the failure goes to ReportRunOutcome.
constexpr int32_t kKeyNotMade = 9473;
constexpr int kPasswordLength = 20;

// The certificate part of the options, as the CV issue reads it.
P10RunOptions IssueOptions(const KeyCvRunOptions& o)
{
    // dirName and certName are left out here, since the issue itself runs without them. Work adds
    // them to a second copy when it resolves the output names.
    P10RunOptions p;
    p.policyName = o.policyName;
    p.policyId = o.policyId;
    p.subscriberText = o.subscriberText;
    p.parentNodeText = o.parentNodeText;
    p.keyFrom = o.keyFrom;
    p.keyTo = o.keyTo;
    p.certFrom = o.certFrom;
    p.certTo = o.certTo;
    p.publish = o.publish;
    return p;
}

} // namespace

// The base class gets m_block before that member is constructed, so the base constructor may only
// keep the reference and must not read it. The fields are filled in the body instead.
CDlgPersInfoKeyCV::CDlgPersInfoKeyCV(CRovDoc* doc, int32_t clientId, const QString& clientName,
                                     const KeyCvRunOptions& options, vocabulary::IdReqInterface* builder,
                                     QWidget* parent)
    : CDlgKeyRunFrame(doc, parent, QStringLiteral("CDlgPersInfoKeyCV"), m_block)
{
    m_block.dialog = this;
    m_block.options = options;
    m_block.builder = builder;
    m_block.SetRunKind(kRunKeyPair);
    m_block.clientId = clientId;
    m_block.clientName = clientName;
    m_block.policyName = options.policyName;
    m_block.policyId = options.policyId;
}

CDlgPersInfoKeyCV::~CDlgPersInfoKeyCV()
{
    // The worker uses m_block, which is destroyed right after this body, so it has to stop here
    // and not in the base destructor.
    StopWorker();
}

void CDlgPersInfoKeyCV::FillRun()
{
    Form().policyLabel->setText(m_block.policyName);
    Form().subscriberLabel->setText(m_block.options.subscriberText);
    setWindowTitle(GetResString(IDS_CV_KEYPAIR_CAPTION));
}

// Returns 0 on success, kRunAborted on an abort, -1 without a document, kKeyNotMade when there is
// no key, and otherwise the code from the issue. An abort leaves without OnRunFinished.
int CDlgPersInfoKeyCV::Work(CTokenPersParams& params)
{
    auto& p = static_cast<PARAMS&>(params);
    IRunReport* report = p.GetReport();
    p.StampStart();
    report->StartClock();
    p.Report(kPlain, FormatRes(IDS_RUN_SUBSCRIBER, p.options.subscriberText), false, false);
    p.Report(kPlain, FormatRes(IDS_RUN_PARENT_NODE, p.options.parentNodeText), false, false);
    p.Report(kPlain, FormatRes(IDS_BATCH_POLICY, p.policyName), false, false);
    p.Report(kPlain, QString(), false, false);
    p.Report(kPlain, QString(), false, false);
    report->SetProgressRange(1, 0, 20, 0);
    CRovDoc* doc = p.GetDoc();
    if (p.CheckAbort())
        return kRunAborted;
    if (!doc)
        return -1;
    // The builder's bounds go into this local copy, so p.options keeps the values the caller gave.
    P10RunOptions issue = IssueOptions(p.options);
    TakeBuilderBounds(issue, p.builder);
    int result = kKeyNotMade;
    // One flag steers both steps: the same choice that tells GenerateCvKeyPair how to make the key
    // picks the matching issue call. The CA branch passes the whole key object, the other only its
    // handle.
    const bool byCa = p.options.keySource == kKeyGenCa;
    if (GenerateCvKeyPair(p.builder, SessionKeyDevice(*doc), p.key, report, byCa)) {
        // Key generation can take a while, so an abort made meanwhile is honoured here, before a
        // certificate is requested.
        if (p.CheckAbort())
            return kRunAborted;
        result = byCa ? IssueCVCertificateWithCaKey(p.key, issue, p.builder, p, *doc, p.cert)
                      : IssueCVCertificateForKey(p.key.GetHandle(), issue, p.builder, p, *doc, p.cert);
    }
    p.StampEnd();
    if (result == kRunAborted)
        return result;

    // A password is drawn only for a certificate that really exists: result 0 with certId 0 leaves
    // it unset. SaveOutputs later passes it to SaveKeyCvFiles.
    if (result == 0 && p.certId > 0)
        p.password.bytes = RandomAlnumString(kPasswordLength).toUtf8();
    ReportRunOutcome(p, result);
    // Names are resolved after the issue, and also when it failed with a code other than
    // kRunAborted. The directory and certificate names go through ResolveOutputNames, the key and
    // public key names through the tag replacement below.
    P10RunOptions names = issue;
    names.dirName = p.options.dirName;
    names.certName = p.options.certName;
    ResolveOutputNames(p, names, p.builder, p.dirName, p.names.cert);
    p.names.key = p.options.keyName;
    p.names.pub = p.options.publicName;
    p.nameTags.ReplaceInPath(p.names.key);
    p.nameTags.ReplaceInPath(p.names.pub);
    if (p.CheckAbort())
        return kRunAborted;
    report->OnRunFinished();
    return result;
}

RunOutputNames CDlgPersInfoKeyCV::OutputNames() const
{
    // The last field stays empty because this run writes several files. Their names are in
    // m_block.names, which is why SaveOutputs ignores its name argument.
    return {m_block.options.createDir, m_block.dirName, QString()};
}

bool CDlgPersInfoKeyCV::SaveOutputs(const QString& folder, const QString& /*name*/, const QString& baseFolder)
{
    const bool written = SaveKeyCvFiles(m_block.options, m_block, m_block.key, m_block.cert, m_block.password,
                                        m_block.names, folder, baseFolder);
    SaveWritten(written);
    return written;
}

uint32_t CDlgPersInfoKeyCV::NotSavedQuestion() const
{
    return IDS_RUN_KEYS_NOT_SAVED;
}

KeyCvRunOptions KeyCvOptions(const requests::CDlgReqKeyCert& options, const KeyCertRunOptions& x509)
{
    const requests::CDlgReqKeyCert::DATA& d = options.Data();
    KeyCvRunOptions o;
    // Assigns only the KeyRunPrints base part of x509. Fields outside that base, such as
    // keySource, have to be copied one by one.
    static_cast<KeyRunPrints&>(o) = x509;
    o.keySource = x509.keySource;
    o.policyName = d.m_strCbxCertPolicy;
    o.policyId = d.m_iCbxCertPolicy;
    o.createDir = d.m_bBtnCreateDir != 0;
    o.dirName = d.m_strEdDirName;
    o.subscriberText = d.m_strClientDesc;
    o.parentNodeText = d.m_strClientDesc2;
    // The file settings are optional. With a null pointer the names and the public key flag keep
    // their defaults from KeyCvRunOptions.
    if (const editors::CDlgKeyCert::DATA* files = d.m_pKeyCert) {
        o.keyName = files->m_strEdPkName;
        o.certName = files->m_strEdCertName;
        o.savePublic = files->m_bBtnPub != 0;
        o.publicName = files->m_strEdPubName;
    }
    return o;
}

int RunKeyPairCv(CRovDoc& doc, CUlvClient& client, const requests::CDlgReqKeyCert& options,
                 const KeyCertRunOptions& x509, vocabulary::IdReqInterface* builder, QWidget* parent)
{
    CDlgPersInfoKeyCV run(&doc, client.GetId(), QString::fromUtf16(client.GetName()), KeyCvOptions(options, x509),
                          builder, parent);
    // The tags have to be in the block before DoModal, because the whole run takes place inside
    // that call.
    run.Params().subscriberTags = SubscriberTags(client);
    return run.DoModal();
}

} // namespace issuance
