/*
 * Makes a key and its certificate for one client in a run dialog and saves both afterwards. Work
 * writes the opening report lines, leaves key and certificate to a single call of
 * IssueKeyAndCertificate and keeps what comes back in m_block.result. OutputNames and SaveOutputs
 * read that result, so they depend on Work having run. Saving can also ask the user for a password
 * through a callback.
 */
#include "issuance/DlgPersInfoKeyCert.h"
#include "issuance/P10Run.h"
#include "RunLineStates.h"

#include "ui_DlgPersInfo.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "editors/DlgInputP12Pass.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>

namespace issuance {

namespace {

using namespace Qt::Literals::StringLiterals;

} // namespace

// Only a reference to m_block may be kept by the base constructor, as the member is not yet
// constructed at that point. The options are copied into the block, so the caller's object need
// not outlive this call.
CDlgPersInfoKeyCert::CDlgPersInfoKeyCert(CRovDoc* doc, int32_t clientId, const QString& clientName,
                                         const KeyCertRunOptions& options, vocabulary::IdReqInterface* builder,
                                         QWidget* parent)
    : CDlgKeyRunFrame(doc, parent, u"CDlgPersInfoKeyCert"_s, m_block)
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

CDlgPersInfoKeyCert::~CDlgPersInfoKeyCert()
{
    // Has to come before the members go, since the worker still reads and writes m_block.
    StopWorker();
}

void CDlgPersInfoKeyCert::FillRun()
{
    Form().policyLabel->setText(m_block.options.policyName);
    Form().subscriberLabel->setText(m_block.options.subscriberText);
    setWindowTitle(GetResString(IDS_KEYCERT_CAPTION));
}

int CDlgPersInfoKeyCert::Work(CTokenPersParams& params)
{
    auto& p = static_cast<PARAMS&>(params);
    IRunReport* report = p.GetReport();
    p.StampStart();
    report->StartClock();
    p.Report(kPlain, FormatRes(IDS_RUN_SUBSCRIBER, p.options.subscriberText), false, false);
    p.Report(kPlain, FormatRes(IDS_RUN_PARENT_NODE, p.options.parentNodeText), false, false);
    p.Report(kPlain, FormatRes(IDS_BATCH_POLICY, p.options.policyName), false, false);
    p.Report(kPlain, QString(), false, false);
    p.Report(kPlain, QString(), false, false);
    report->SetProgressRange(1, 0, 20, 0);
    CRovDoc* doc = p.GetDoc();
    // Stays -1 when the document or the builder is null. That case is not an early return: it
    // still gets its end stamp, outcome lines and OnRunFinished.
    int result = -1;
    if (doc && p.builder)
        result = IssueKeyAndCertificate(p.options, *p.builder, p, *doc, p.result);
    p.StampEnd();
    // Both conditions are needed to leave quietly. A kRunAborted code without the block's own
    // abort state is reported like any other result.
    if (result == kRunAborted && p.Aborted())
        return result;

    ReportRunOutcome(p, result);
    report->OnRunFinished();
    return result;
}

RunOutputNames CDlgPersInfoKeyCert::OutputNames() const
{
    return {m_block.options.createDir, m_block.result.dirName, QString()};
}

bool CDlgPersInfoKeyCert::SaveOutputs(const QString& folder, const QString& /*name*/, const QString& baseFolder)
{
    // Handed to SaveKeyAndCertificate as the way to ask for a password. Returns false on cancel
    // and then leaves the caller's string untouched.
    const auto typed = [this](QString& password) {
        editors::CDlgInputP12Pass dlg(false, this);
        dlg.m_strFriendlyName = m_block.result.friendlyName;
        if (dlg.DoModal() != IDOK)
            return false;
        password = dlg.m_strPassword;
        // The assignment above shares one buffer between both strings. The non-const data()
        // detaches first, so the wipe hits the dialog's own copy and not the password just handed
        // out; constData() would destroy both. The size is doubled because a QChar takes two
        // bytes.
        OPENSSL_cleanse(dlg.m_strPassword.data(), static_cast<size_t>(dlg.m_strPassword.size()) * 2);
        OPENSSL_cleanse(dlg.m_strRepeat.data(), static_cast<size_t>(dlg.m_strRepeat.size()) * 2);
        return true;
    };
    const bool written =
        SaveKeyAndCertificate(m_block.options, m_block, m_block.result, folder, baseFolder, typed, m_block.password);
    SaveWritten(written);
    return written;
}

bool CDlgPersInfoKeyCert::WantsEnvelope() const
{
    // Both values must match: passwordMode 2 with p12File 1 gives false, and so does p12File 0
    // with passwordMode 1.
    return m_block.options.p12File == 0 && m_block.options.passwordMode == 2;
}

uint32_t CDlgPersInfoKeyCert::NotSavedQuestion() const
{
    return IDS_RUN_KEYS_NOT_SAVED;
}

} // namespace issuance
