#include "issuance/DlgPersInfoKeyCert.h"
#include "issuance/P10Run.h"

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

constexpr int kPlain = 0;

} // namespace

CDlgPersInfoKeyCert::CDlgPersInfoKeyCert(CRovDoc* doc, int32_t clientId, const QString& clientName,
                                         const KeyCertRunOptions& options, vocabulary::IdReqInterface* builder,
                                         QWidget* parent)
    : CDlgPersInfoFrame(doc, parent, u"CDlgPersInfoKeyCert"_s, m_block, kRunIds269)
{
    m_block.dialog = this;
    m_block.options = options;
    m_block.builder = builder;
    m_block.SetRunKind(kRunKeyPair);
    m_block.clientId = clientId;
    m_block.clientName = clientName;
    m_block.policyName = options.policyName;
    m_block.policyId = options.policyId;
    // The reprints follow a save, not the issue.
    connect(this, &CDlgPersInfoFrame::RunEnded, this, [this] {
        for (QWidget* w : {static_cast<QWidget*>(Form().reprintLabelButton),
                           static_cast<QWidget*>(Form().reprintDocButton),
                           static_cast<QWidget*>(Form().reprintEnvelopeButton)})
            w->setEnabled(false);
    });
}

CDlgPersInfoKeyCert::~CDlgPersInfoKeyCert()
{
    StopWorker();
}

void CDlgPersInfoKeyCert::FillRun()
{
    Form().policyLabel->setText(m_block.options.policyName);
    Form().subscriberLabel->setText(m_block.options.subscriberText);
    setWindowTitle(GetResString(IDS_KEYCERT_CAPTION));
    m_saveText = Form().saveAndPrintButton->text();
}

void CDlgPersInfoKeyCert::AfterFill()
{
    CDlgPersInfoFrame::AfterFill();
    // The password envelope follows a save too.
    if (WantsEnvelope())
        Form().saveAndPrintButton->setText(m_saveText);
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
    int result = -1;
    if (doc && p.builder)
        result = IssueKeyAndCertificate(p.options, *p.builder, p, *doc, p.result);
    p.StampEnd();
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

bool CDlgPersInfoKeyCert::SaveOutputs(const QString& stem, const QString& baseFolder)
{
    const QString folder = QFileInfo(stem).path();
    const auto typed = [this](QString& password) {
        editors::CDlgInputP12Pass dlg(true, this);
        dlg.m_strFriendlyName = m_block.result.friendlyName;
        if (dlg.DoModal() != IDOK)
            return false;
        password = dlg.m_strPassword;
        OPENSSL_cleanse(dlg.m_strPassword.data(), static_cast<size_t>(dlg.m_strPassword.size()) * 2);
        OPENSSL_cleanse(dlg.m_strRepeat.data(), static_cast<size_t>(dlg.m_strRepeat.size()) * 2);
        return true;
    };
    m_lastSaveWritten =
        SaveKeyAndCertificate(m_block.options, m_block, m_block.result, folder, baseFolder, typed, m_block.password);
    const KeyCertRunOptions& o = m_block.options;
    if (m_lastSaveWritten && o.manualReport && !o.reportsFolder.isEmpty()) {
        QString line = o.reportFormat;
        CStrReplacer tags;
        RunTags(tags);
        tags.Replace(line);
        m_block.nameTags.Replace(line);
        QFile report(QDir(o.reportsFolder).filePath(u"RaportManualny.txt"_s));
        if (report.open(QIODevice::WriteOnly | QIODevice::Append))
            report.write((line + u'\n').toUtf8());
    }
    return m_lastSaveWritten;
}

bool CDlgPersInfoKeyCert::WantsEnvelope() const
{
    return m_block.options.p12File == 0 && m_block.options.passwordMode == 2;
}

void CDlgPersInfoKeyCert::PrintDocuments()
{
    // Nothing is printed for files that were not written.
    if (!m_lastSaveWritten)
        return;
    Form().reprintLabelButton->setEnabled(WantsLabel());
    Form().reprintDocButton->setEnabled(WantsDocumentation());
    Form().reprintEnvelopeButton->setEnabled(WantsEnvelope());
    PrintEnvelope();
    PrintLabel();
    PrintDocumentation();
}

void CDlgPersInfoKeyCert::RunTags(CStrReplacer& tags) const
{
    const PARAMS& p = m_block;
    const QDateTime now = QDateTime::currentDateTime();
    tags.Add(u"$(Tab)"_s, u"\t"_s);
    // The password is only ever the envelope's.
    tags.Add(u"$(PIN)"_s, QString());
    tags.Add(u"$(CURRENT_DATA)"_s, now.toString(u"yyyy-MM-dd"_s));
    tags.Add(u"$(PRINT_DATA_DMR)"_s, now.toString(u"dd.MM.yyyy"_s));
    tags.Add(u"$(PRINT_TIME_HMS)"_s, now.toString(u"hh:mm:ss"_s));
    tags.Add(u"$(OperType)"_s, GetResString(IDS_KEYCERT_OPER_TYPE));
    tags.Add(u"$(DATA_START)"_s, p.GetStart().toString(u"yyyy-MM-dd"_s));
    tags.Add(u"$(TIME_START)"_s, p.GetStart().toString(u"hh:mm:ss"_s));
    tags.Add(u"$(DATA_END)"_s, p.GetEnd().toString(u"yyyy-MM-dd"_s));
    tags.Add(u"$(TIME_END)"_s, p.GetEnd().toString(u"hh:mm:ss"_s));
    tags.Add(u"$(TIMESPAN)"_s, FormatTimespan(p.GetStart().secsTo(p.GetEnd())));
    CSmartTag session;
    session.SetRtfEscape(false);
    if (CRovDoc* doc = p.GetDoc())
        doc->SetSmartTags(session);
    session.ExportTo(tags);
    if (p.builder)
        p.builder->m_tags.ExportTo(tags);
}

void CDlgPersInfoKeyCert::PrintEnvelope()
{
    if (!WantsEnvelope() || m_block.password.bytes.isEmpty())
        return;
    CStrReplacer tags;
    RunTags(tags);
    PrintPasswordEnvelope(m_block.options, m_block, tags, m_block.password);
}

void CDlgPersInfoKeyCert::PrintLabel()
{
    CStrReplacer tags;
    RunTags(tags);
    PrintDocument(m_block.options.label, m_block, tags);
}

void CDlgPersInfoKeyCert::PrintDocumentation()
{
    CStrReplacer tags;
    RunTags(tags);
    PrintDocument(m_block.options.documentation, m_block, tags);
}

uint32_t CDlgPersInfoKeyCert::NotSavedQuestion() const
{
    return IDS_RUN_KEYS_NOT_SAVED;
}

} // namespace issuance
