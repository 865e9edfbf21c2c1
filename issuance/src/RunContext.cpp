/*
 * Holds what the issuance runs share: tables of message ids for each kind of run, and the control
 * state through which a run is paused, resumed or aborted. Whoever controls the run sets flags
 * under a mutex, and the run meets them when it calls CheckAbort, which blocks during a pause and
 * reports an abort once. The file also turns a subscriber into plain tag pairs for the run's
 * parameters.
 */
#include "issuance/RunContext.h"

#include "core/ResString.h"
#include "core/SmartTag.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"

#include <array>

namespace issuance {

// Filled by position, so the ids must follow the field order of RunTexts. All of them are plain
// numbers, and a swapped pair would compile and show the wrong message. It stands above the tables
// copied from it so that it is initialised first.
const RunTexts kRequestRunTexts{
    IDS_RUN_SUCCEEDED, IDS_RUN_WAITING_FOR_SAVE, IDS_RUN_ERRORS,
    IDS_RUN_SAVE_DATA, IDS_RUN_ABORTING, IDS_RUN_ABORTED, IDS_RUN_NO_BASE_FOLDER, IDS_RUN_FOLDER_TITLE,
    IDS_RUN_DEFAULT_FOLDER, IDS_RUN_DEFAULT_FOLDER_FAILED, IDS_RUN_DEFAULT_FOLDER_MADE, IDS_RUN_DEFAULT_FOLDER_EXISTS,
    IDS_RUN_DEFAULT_FILE,
    IDS_RUN_CERT_WRITTEN, IDS_RUN_CERT_WRITE_FAILED,
    IDS_KEYCERT_LABEL_TEMPLATE, IDS_KEYCERT_LABEL_PRINT, IDS_KEYCERT_DOC_TEMPLATE, IDS_KEYCERT_TEMPLATE_UNREADABLE,
    IDS_KEYCERT_COPY, IDS_KEYCERT_DOC_STORING, IDS_KEYCERT_LABEL_STORED, IDS_KEYCERT_LABEL_NOT_STORED,
    IDS_KEYCERT_DOC_STORED, IDS_KEYCERT_DOC_NOT_STORED, IDS_KEYCERT_DOC_WRITING, IDS_KEYCERT_DOC_NOT_WRITTEN,
    IDS_KEYCERT_PRINTING,
};

namespace {

// The request run's texts with another run's print lines, given in the
// order of RunTexts' print fields.
RunTexts WithPrintLines(const std::array<uint32_t, 13>& lines)
{
    RunTexts texts = kRequestRunTexts;
    // Pairs position with field: lines[2], for example, lands in docTemplate. This list and the
    // array size of 13 must grow together, or the loop would run past the end of fields.
    uint32_t* const fields[] = {&texts.labelTemplate, &texts.labelPrint, &texts.docTemplate, &texts.templateUnreadable,
                                &texts.copy, &texts.docStoring, &texts.labelStored, &texts.labelNotStored,
                                &texts.docStored, &texts.docNotStored, &texts.docWriting, &texts.docNotWritten,
                                &texts.printing};
    for (size_t i = 0; i < lines.size(); ++i)
        *fields[i] = lines[i];
    return texts;
}

} // namespace

// The PKCS#10 and public-key run prints with lines of its own.
const RunTexts kP10RunTexts = WithPrintLines({IDS_RUN_LABEL_TEMPLATE, IDS_RUN_LABEL_PRINT, IDS_RUN_DOC_TEMPLATE,
                              IDS_RUN_TEMPLATE_UNREADABLE, IDS_RUN_COPY, IDS_RUN_DOC_STORING, IDS_RUN_LABEL_STORED,
                              IDS_RUN_LABEL_NOT_STORED, IDS_RUN_DOC_STORED, IDS_RUN_DOC_NOT_STORED,
                              IDS_RUN_DOC_WRITING, IDS_RUN_DOC_NOT_WRITTEN, IDS_RUN_PRINTING});

// Written out in full because this run has its own wording for the general lines too, not just for
// printing.
const RunTexts kCvRunTexts{
    IDS_CV_SUCCEEDED, IDS_CV_WAITING_FOR_SAVE, IDS_CV_ERRORS,
    IDS_CV_SAVE_DATA, IDS_CV_ABORTING, IDS_CV_ABORTED, IDS_CV_NO_BASE_FOLDER, IDS_CV_FOLDER_TITLE,
    IDS_CV_DEFAULT_FOLDER, IDS_CV_DEFAULT_FOLDER_FAILED, IDS_CV_DEFAULT_FOLDER_MADE, IDS_CV_DEFAULT_FOLDER_EXISTS,
    IDS_CV_DEFAULT_FILE,
    IDS_CV_CERT_WRITTEN, IDS_CV_CERT_WRITE_FAILED,
    IDS_CV_LABEL_TEMPLATE, IDS_CV_LABEL_PRINT, IDS_CV_DOC_TEMPLATE, IDS_CV_TEMPLATE_UNREADABLE,
    IDS_CV_COPY, IDS_CV_DOC_STORING, IDS_CV_LABEL_STORED, IDS_CV_LABEL_NOT_STORED,
    IDS_CV_DOC_STORED, IDS_CV_DOC_NOT_STORED, IDS_CV_DOC_WRITING, IDS_CV_DOC_NOT_WRITTEN,
    IDS_CV_PRINTING,
};

// The batch PKCS#12 run prints its label and documentation with lines of its own.
const RunTexts kBatchRunTexts = WithPrintLines({IDS_BATCH_LABEL_TEMPLATE, IDS_BATCH_LABEL_PRINT, IDS_BATCH_DOC_TEMPLATE,
                              IDS_BATCH_TEMPLATE_UNREADABLE, IDS_BATCH_COPY, IDS_BATCH_DOC_STORING,
                              IDS_BATCH_LABEL_STORED, IDS_BATCH_LABEL_NOT_STORED, IDS_BATCH_DOC_STORED,
                              IDS_BATCH_DOC_NOT_STORED, IDS_BATCH_DOC_WRITING, IDS_BATCH_DOC_NOT_WRITTEN,
                              IDS_BATCH_PRINTING});

// Leaves a request that stays set until the run next calls CheckAbort. The notify is needed for a
// paused run, which would otherwise sleep on.
void CTokenPersParams::RequestAbort()
{
    std::lock_guard lock(m_mutex);
    m_abort = true;
    m_wake.notify_all();
}

// Stops nothing at once: the run goes on to its next CheckAbort and waits there.
void CTokenPersParams::Pause()
{
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void CTokenPersParams::Resume()
{
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_wake.notify_all();
}

bool CTokenPersParams::Paused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

// The run calls this between steps and must stop when it returns true. Once an abort has been
// taken, later calls return true at once, even during a pause.
bool CTokenPersParams::CheckAbort()
{
    if (m_aborted)
        return true;
    {
        std::unique_lock lock(m_mutex);
        // An abort ends the wait as well as Resume does. With m_paused and m_abort both true the
        // condition holds, so a paused run can be aborted without being resumed.
        m_wake.wait(lock, [this] { return !m_paused || m_abort; });
        if (!m_abort)
            return false;
        // The request is used up and becomes the lasting m_aborted, so the line below is reported
        // once.
        m_abort = false;
        m_aborted = true;
    }
    // Reported after the lock is released, so that a sink calling Paused() or Resume() does not
    // block on m_mutex.
    Report(IReportSink::kSuccess, GetResString(IDS_RUN_ABORTED_BY_OPERATOR));
    return true;
}

void CTokenPersParams::Report(int state, const QString& text, bool step, bool withTime) const
{
    // Without a sink the line is dropped, so a run can also work unreported.
    if (m_report)
        m_report->AddReportLine(state, text, step, withTime);
}

std::vector<std::pair<QString, QString>> SubscriberTags(const CUlvClient& client)
{
    CSmartTag store;
    // Switched off before the store is filled, as the values are collected as plain text and not
    // written into an RTF document here.
    store.SetRtfEscape(false);
    client.SetTags(store);
    std::vector<std::pair<QString, QString>> tags;
    store.ForEach([&tags](const QString& name, const QString& value) {
        // The client PIN is held back from the run's parameters. The comparison is exact, so the
        // name has to be given with its $( ) wrapping.
        if (name != QStringLiteral("$(ClientPin)"))
            tags.emplace_back(name, value);
    });
    return tags;
}

void CTokenPersParams::StampStart()
{
    // Local wall-clock time: a clock change during the run shifts the span between start and end.
    m_start = QDateTime::currentDateTime();
}

void CTokenPersParams::StampEnd()
{
    m_end = QDateTime::currentDateTime();
}

} // namespace issuance
