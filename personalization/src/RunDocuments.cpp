/*
 * Fills and prints the papers of a token personalization (label, PIN envelope, documentation) and
 * prepares the texts for the e-mail record and the manual report. A policy and the options give a
 * print job, and the tag values come from the run, token, policy, server document and subscriber.
 * PrintRunDocument fills a template in two stages: ordinary placeholders first, which gives the
 * text registered on the server, then the codes, which go only into the bytes sent to the printer.
 * The e-mail and report paths enter the code names with empty values instead. PrintEnvelopeCodes
 * takes the same printing path for a single envelope whose template is read from a folder.
 */
#include "personalization/RunDocuments.h"

#include "personalization/EnvelopeReprint.h"
#include "personalization/TokenPersParams.h"
#include "personalization/TokenPersPkcs11.h"

#include "issuance/DlgPersInfoFrame.h"
#include "issuance/KeyCertRun.h"
#include "issuance/RequestTags.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ReportSink.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "core/SmartTag.h"
#include "core/TextFile.h"
#include "core/StrReplacer.h"
#include "core/TextHelpers.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "session/TokenPolicy.h"
#include "vocabulary/IdReqInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace personalization {

namespace {

// Binds a document to its two progress messages, the kind and format numbers given to
// CreateDocRecord, and the placeholder that receives the record's number.
struct DocumentKind {
    uint32_t generating, printing;
    int serverKind, serverFormat;
    const char16_t* idTag;
};

// The references point to static objects and stay valid. A value other than Label or Envelope is
// treated as documentation.
const DocumentKind& KindOf(RunDocument d)
{
    static const DocumentKind label{IDS_PERS_LABEL_TEMPLATE, IDS_PERS_LABEL_PRINT, 3, 4, u"$(LabelID)"};
    static const DocumentKind envelope{IDS_PERS_ENVELOPE_TEMPLATE, IDS_PERS_ENVELOPE_PRINT, 1, 1, u"$(PinID)"};
    static const DocumentKind documentation{IDS_PERS_DOCUMENTATION_TEMPLATE, IDS_PERS_DOCUMENTATION_PRINT, 2, 4,
                                            u"$(DocID)"};
    return d == RunDocument::Label ? label : d == RunDocument::Envelope ? envelope : documentation;
}

// These point into the run's parameters, so a value changed there during printing is seen at the
// next read. They must not outlive the parameters.
struct Registration {
    uint8_t* registered;
    int* id;
};

Registration RegistrationOf(CTokenPersParams& p, RunDocument d)
{
    switch (d) {
    case RunDocument::Label: return {&p.labelRegistered, &p.labelId};
    case RunDocument::Envelope: return {&p.envelopeRegistered, &p.envelopeId};
    default: return {&p.documentationRegistered, &p.documentationId};
    }
}

// The certificate requests' placeholders: one builder's as they are, several
// with "$(Cert[i])" in front of each name.
void AddCertificateTags(const CTokenPersParams& p, CStrReplacer& tags)
{
    // A null list means the run has no certificate requests, and the template's certificate
    // placeholders get no values here.
    if (!p.certEntries)
        return;
    std::vector<const CSmartTag*> entries;
    for (const auto& builder : *p.certEntries)
        entries.push_back(&builder->m_tags);
    issuance::AddCertificateTags(entries, tags);
}

// The placeholders whose values never leave the printout: the run's codes
// and the subscriber's own PIN.
QStringList KeptBack(const QStringList& codeNames)
{
    return QStringList(codeNames) << u"$(ClientPin)"_s;
}

QString Date(const QDateTime& t)
{
    return t.date().toString(u"yyyy-MM-dd"_s);
}

QString Time(const QDateTime& t)
{
    return t.time().toString(u"HH:mm:ss"_s);
}

} // namespace

// Only gathers settings: nothing is read from disk, printed or checked for being empty. Labels and
// documentation take their number of copies from the policy.
RunDocumentJob RunDocumentOf(RunDocument kind, const CTokenPolicy& policy, const CRovOption& o)
{
    RunDocumentJob job;
    job.kind = kind;
    switch (kind) {
    case RunDocument::Label:
        job.templateText = policy.GetLabelTemplate();
        job.copies = policy.GetLabelCopies();
        job.print = issuance::PrintCommandOf(o.GetLabelPrintProg(), o.GetLabelPrinterName(), o.GetLabelOutputDir());
        break;
    case RunDocument::Envelope:
        job.templateText = policy.GetPinEnvelopeTemplate();
        // An envelope carries codes and is printed once, whatever the policy says about other
        // documents.
        job.copies = 1;
        job.print = issuance::PrintCommandOf(o.GetPinPrintProg(), o.GetPinPrinterName(), o.GetPinPrinterTmpDir());
        break;
    case RunDocument::Documentation:
        job.templateText = policy.GetDocTemplate();
        job.copies = policy.GetDocCopies();
        job.print = issuance::PrintCommandOf(o.GetDocPrintProg(), o.GetDocPrinterName(), o.GetDocOutputDir());
        break;
    }
    return job;
}

// Matches a code's plain and indexed placeholder, with case counting. "$(PIN)" and "$(PIN[2])"
// match, while "$(PinID)" does not and can be filled like other tags. "$(ClientPin)" does not
// match either, so callers that must hold it back also ask KeptBack.
bool IsSecretTag(const QString& name)
{
    for (const auto& code : {u"PIN"_s, u"SOPIN"_s, u"UNLOCKPASS"_s})
        if (name == u"$("_s + code + u')' || name.startsWith(u"$("_s + code + u'['))
            return true;
    return false;
}

// Asks the server for each number the policy lists. Without a server document, a policy or a
// positive card id the result is empty, and a number that cannot be read is left out without
// stopping the others.
TagValues TakeCardNumbers(const CTokenPersParams& p)
{
    TagValues numbers;
    IBrixDocument* server = p.GetDoc();
    if (!server || !p.tokenPolicy || p.cardId <= 0)
        return numbers;
    const BrixHandles h = server->GetHandles();
    for (int entry : p.tokenPolicy->GetNumberIds()) {
        // Declared inside the loop so that each number starts with empty buffers and cannot
        // inherit the previous name or value.
        CDynBuff name, value;
        if (brix_GetTokenUniqueNumber(h.connection, h.userContext, h.sessionContext, p.cardId, entry,
                                      reinterpret_cast<char16_t**>(name.GetDataRef()),
                                      reinterpret_cast<char16_t**>(value.GetDataRef())) != 0)
            continue;
        const QString tag = ListTextView(name).toString();
        // A number without a name has no placeholder and is dropped. One with an empty value is
        // kept, so its placeholder prints as nothing.
        if (!tag.isEmpty())
            numbers.emplace_back(u"$("_s + tag + u')', ListTextView(value).toString());
    }
    return numbers;
}

// Collects the values that all documents of a run share. Policy, server document and subscriber
// are optional, and a missing one adds no tags. The current date is read at the call, while the
// start and end come from the caller.
void AddRunTags(CSmartTag& tags, const CTokenPersParams& p, const QDateTime& start, const QDateTime& end,
                const TagValues& numbers)
{
    tags.SetTag(u"$(Tab)"_s, u"\t"_s);
    tags.SetTag(u"$(CURRENT_DATA)"_s, Date(QDateTime::currentDateTime()));
    tags.SetTag(u"$(OperType)"_s, GetResString(IDS_PERS_OPER_TYPE));
    tags.SetTag(u"$(DATA_START)"_s, Date(start));
    tags.SetTag(u"$(TIME_START)"_s, Time(start));
    tags.SetTag(u"$(DATA_END)"_s, Date(end));
    tags.SetTag(u"$(TIME_END)"_s, Time(end));
    // The clock may be set back during a run. An end 30 seconds before the start gives -30, which
    // is raised to 0.
    tags.SetTag(u"$(TIMESPAN)"_s, issuance::CDlgPersInfoFrame::FormatTimespan(std::max<int64_t>(0, start.secsTo(end))));
    p.AddTokenTags(tags);
    if (p.tokenPolicy)
        p.tokenPolicy->SetTags(tags);
    if (const CRovDoc* doc = p.GetDoc())
        doc->SetSmartTags(tags);
    if (p.subscriber)
        p.subscriber->SetTags(tags);
    for (const auto& [name, value] : numbers)
        tags.SetTag(name, value);
}

// Builds the policy's six mail texts in index order. The caller must pass the names of all the
// run's codes, since these are what gets blanked.
QStringList CodesEmailTexts(const CTokenPolicy& policy, const CSmartTag& tags, const QStringList& codeNames)
{
    // The codes have no value here: an e-mail is no place for them.
    CStrReplacer replacer;
    const QStringList kept = KeptBack(codeNames);
    for (const QString& name : kept)
        replacer.Add(name, QString());
    QStringList listed;
    tags.ForEach([&](const QString& name, const QString& value) {
        // A code may also be present among the ordinary tags. Skipping it here keeps its value out
        // of the replacer and its name out of the list used for the last text.
        if (IsSecretTag(name) || kept.contains(name))
            return;
        replacer.Add(name, value);
        listed << name;
    });
    QStringList texts;
    for (int k = 0; k < 6; ++k) {
        QString text = policy.GetMailText(k);
        replacer.Replace(text);
        // Only the text with index 5 can also take all tags at once, and it gets the filtered
        // names, so the codes are not among them.
        if (k == 5)
            replacer.ReplaceAllTags(text, listed);
        texts << text;
    }
    return texts;
}

// Does nothing without a policy, because the mail texts come from it.
void SendCodesEmail(CTokenPersParams& p, const CSmartTag& runTags, const CSmartTag* contextTags,
                    const QStringList& codeNames)
{
    if (!p.tokenPolicy)
        return;
    p.Report(IReportSink::kProgress, GetResString(IDS_PERS_EMAIL_ENVELOPE), true, true);
    // The run's tags, then the context's and the certificate requests'.
    CSmartTag tags;
    // Set before the first copy, since these values go into mail texts.
    tags.SetRtfEscape(false);
    tags.CopyFrom(runTags);
    if (contextTags)
        tags.CopyFrom(*contextTags);
    if (p.certEntries) {
        const auto& builders = *p.certEntries;
        for (size_t i = 0; i < builders.size(); ++i) {
            // With a single request the tags keep their names. With two, the tag "$(X)" of the
            // second becomes "$(Cert[1])$(X)", as the index starts at 0.
            if (builders.size() == 1) {
                tags.CopyFrom(builders[i]->m_tags);
                continue;
            }
            builders[i]->m_tags.ForEach([&](const QString& name, const QString& value) {
                tags.SetTag(u"$(Cert[%1])"_s.arg(i) + name, value);
            });
        }
    }
    const QStringList texts = CodesEmailTexts(*p.tokenPolicy, tags, codeNames);
    // An e-mail already registered for this run gets no second record.
    if (!p.emailRegistered)
        p.CreateEmailRecord(1, texts);
}

// Passes the batch report settings and the tags to the line writer. The code names go in with
// empty values, so the report has placeholders for them but not the codes.
void WriteCardManualReport(const CTokenPersParams& p, const CRovOption& options, const CSmartTag& runTags,
                           const CSmartTag* contextTags, const QStringList& codeNames)
{
    issuance::KeyRunPrints o;
    o.manualReport = options.GetBatchManualRep() != 0;
    o.reportsFolder = options.GetBatchReports();
    o.reportFormat = options.GetBatchRepFormat();
    CStrReplacer tags;
    for (const QString& name : KeptBack(codeNames))
        tags.Add(name, QString());
    runTags.ExportTo(tags);
    // Only the first certificate request supplies tags, under their plain names; the "$(Cert[i])"
    // form is not available in this report.
    if (p.certEntries && !p.certEntries->empty())
        p.certEntries->front()->m_tags.ExportTo(tags);
    if (contextTags)
        contextTags->ExportTo(tags);
    issuance::WriteManualReportLine(o, p, tags);
}

// Returns true only if every copy was printed; a failed copy does not stop the next ones. The tags
// must not contain codes, because text filled from them is sent to the server. Codes belong in the
// separate list.
bool PrintRunDocument(CTokenPersParams& p, const RunDocumentJob& job, const CStrReplacer& tags,
                      const std::vector<std::pair<QString, QString>>& codes)
{
    const DocumentKind& kind = KindOf(job.kind);
    p.Report(IReportSink::kProgress, GetResString(kind.generating), true, true);
    // A label needs both a model and a policy. Without them there is nothing to print, and the run
    // goes on as successful.
    if (job.kind == RunDocument::Label && (!p.tokenModel || !p.tokenPolicy))
        return true;
    p.Report(IReportSink::kProgress, FormatRes(kind.printing, p.policyId), false, true);

    // What the server may keep: every placeholder but the codes.
    QString text = QString::fromUtf8(job.templateText);
    tags.Replace(text);
    {
        CStrReplacer certificates;
        AddCertificateTags(p, certificates);
        certificates.Replace(text);
    }
    const Registration reg = RegistrationOf(p, job.kind);
    CTextFile lines;
    // One text serves all copies, so what is filled in before the loop is done once.
    lines.SetText(text);
    bool all = true;
    for (int copy = 1; copy <= job.copies; ++copy) {
        if (job.copies > 1)
            p.Report(IReportSink::kProgress, FormatRes(IDS_PERS_DOC_COPY, copy), false, true);
        lines.ExpandCopies(copy, job.copies);
        // Only the first copy may create the record, and only if none exists. The stored text
        // still has the id placeholder, because the number is not known until the record exists.
        if (copy == 1 && !*reg.registered)
            p.CreateDocRecord(kind.serverKind, kind.serverFormat, lines.GetText().toUtf8());
        // Zero means there is no record number, and the placeholder then stays in the text.
        if (*reg.id != 0)
            lines.ReplaceInLines(QString::fromUtf16(kind.idTag), QString::number(*reg.id));

        // The codes go into a separate string for each copy and are never written back to the
        // shared text. The string is wiped as soon as its bytes have been taken for printing.
        issuance::Secret printed;
        {
            QString filled = lines.GetText();
            CStrReplacer secrets;
            for (const auto& [name, value] : codes)
                secrets.Add(name, value);
            secrets.Replace(filled);
            printed.bytes = filled.toUtf8();
            WipeText(filled);
        }
        // Shows the print program and its arguments, not the document's content.
        p.Report(IReportSink::kProgress,
                 FormatRes(IDS_PERS_DOC_PRINTING, (QStringList{job.print.program} + job.print.arguments).join(u' ')),
                 false, true);
        if (QString failure; !issuance::PrintPrivately(job.print, printed.bytes, &failure)) {
            p.Report(IReportSink::kFailure, failure, false, true);
            p.Report(IReportSink::kFailure, GetResString(IDS_PERS_DOC_NOT_PRINTED), false, true);
            all = false;
            // Skips the counter below, so the server counts only copies that were printed.
            continue;
        }
        if (IBrixDocument* server = p.GetDoc())
            IncrementDocCounter(*server, *reg.id, p.GetReport());
    }
    return all;
}

// Returns true only when the envelope was printed. Every failure is shown in a message box before
// returning, so the caller need not report it again.
bool PrintEnvelopeCodes(CRovDoc& doc, const QString& templateName, const EnvelopeCodes& codes)
{
    const CRovOption& options = SessionOptions();
    const QString folder = options.GetTemplatesPin();
    const QString unreadable = FormatRes(IDS_KEYCERT_TEMPLATE_UNREADABLE, templateName);
    // The template must be a bare file name inside the configured folder. For "sub/a.rtf"
    // fileName() gives "a.rtf", the two differ, and the name is refused.
    if (folder.isEmpty() || templateName.isEmpty() || QFileInfo(templateName).fileName() != templateName) {
        AfxMessageBox(unreadable, MB_OK | MB_ICONERROR);
        return false;
    }
    const QString path = QDir(folder).filePath(templateName);
    QByteArray templateText;
    if (const RegularFileResult read = ReadRegularFile(path, kMaxInputFileBytes, templateText);
        read != RegularFileResult::Ok) {
        AfxMessageBox(RegularFileMessage(read, path, unreadable), MB_OK | MB_ICONERROR);
        return false;
    }
    // Stands in for a run's parameters, with only the ids and serial that are known here. No
    // policy or model is set, which PrintRunDocument requires for labels but not for envelopes.
    CTokenPersParams p;
    p.SetDoc(&doc);
    p.clientId = codes.clientId;
    p.chipTokenId = codes.tokenId;
    p.chipEditionId = codes.editionId;
    p.cardSerial = codes.cardSerial;
    RunDocumentJob job;
    job.kind = RunDocument::Envelope;
    job.templateText = templateText;
    job.print = issuance::PrintCommandOf(options.GetPinPrintProg(), options.GetPinPrinterName(),
                                         options.GetPinPrinterTmpDir());
    CStrReplacer tags;
    std::vector<std::pair<QString, QString>> secrets;
    // Decides which stage of PrintRunDocument sees a value. "$(PIN)" and "$(ClientPin)" go to the
    // secrets and reach only the printed copy, while a card number goes to the tags and also into
    // the registered text.
    const auto add = [&](const QString& name, const QString& value) {
        if (IsSecretTag(name) || KeptBack({}).contains(name))
            secrets.emplace_back(name, value);
        else
            tags.Add(name, value);
    };
    // The token's subscriber; one that does not load adds nothing.
    if (codes.clientId > 0) {
        CUlvClient client(doc, 0, 0, 1);
        client.Load(codes.clientId);
        if (client.GetResult() == 0)
            client.Reload();
        CSmartTag subscriber;
        // The subscriber's values are collected in their own tag set first, so that each one
        // passes through the sorting above and the client's PIN lands among the secrets.
        subscriber.SetRtfEscape(false);
        client.SetTags(subscriber);
        subscriber.ForEach(add);
    }
    for (const auto& [name, value] : codes.tags)
        add(name, value);
    CSmartTag session;
    session.SetRtfEscape(false);
    doc.SetSmartTags(session);
    session.ExportTo(tags);
    // The failure lines of the printing tell the operator why nothing was
    // printed; a command that cannot print registers no document.
    QStringList failures;
    // Progress lines are dropped, as there is no report window here. The callback holds a
    // reference to the failures list, which therefore has to be declared before it.
    issuance::LineReport report([&failures](int state, const QString& text, bool) {
        if (state == IReportSink::kFailure)
            failures << text;
    });
    p.SetReport(&report);
    bool printed = false;
    if (const QString problem = issuance::PrintCommandProblem(job.print); !problem.isEmpty())
        failures << problem << GetResString(IDS_PERS_DOC_NOT_PRINTED);
    else
        printed = PrintRunDocument(p, job, tags, secrets);
    // The report is a local declared after the parameters and is destroyed first, so the pointer
    // to it is taken back.
    p.SetReport(nullptr);
    // Runs on success and failure alike, after printing has made its last use of the values.
    for (auto& [name, value] : secrets)
        WipeText(value);
    if (!printed)
        AfxMessageBox(failures.join(u'\n'), MB_OK | MB_ICONERROR);
    return printed;
}

} // namespace personalization
