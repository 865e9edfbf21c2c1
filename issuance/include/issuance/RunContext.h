// The context of an issuance or personalization run: what the run dialog
// hands its worker thread (session, subscriber, policy, the report it writes
// to) and the one thing both threads change, the operator's abort and pause
// requests. Widget-free: a test drives a run with a recording report.
#pragma once

#include "core/ReportSink.h"
#include "core/StrReplacer.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class CRovDoc;
class CUlvClient;
class QWidget;

namespace issuance {

// A run that stopped at the operator's request.
inline constexpr int32_t kRunAborted = 9535;

// Run kind codes of the context.
enum RunKind : int {
    kRunBatchP12 = 5,
    kRunP10Request = 7,
    kRunPublicKey = 8,
    kRunKeyPair = 9,
    kRunCvRequest = 11,
    kRunCvPublicKey = 12,
};

// What a worker may call on its run's window, from its own thread. Every
// call returns at once (lines and progress are queued to the window), except
// OnWindowThread, which waits for the window's answer.
class IRunReport : public IReportSink {
public:
    enum : int { kPlain = 0 };

    // A line; step advances the progress bar by one (unless the context holds
    // the progress); withTime puts "HH:MM:SS " in front; a tab becomes 16 blanks.
    virtual void AddReportLine(int state, const QString& text, bool step, bool withTime) = 0;
    // The batch run's error list; the single runs ignore it.
    virtual void AddErrorLine(int /*state*/, const QString& /*text*/, bool /*withTime*/) {}
    virtual void StepProgress(bool step, int count) = 0;
    virtual void SetProgressRange(int step, int low, int high, int position) = 0;
    // Shows the window and starts its elapsed-time clock.
    virtual void StartClock() = 0;
    // The worker's last act when it was not aborted (the window also finishes
    // the run by itself when the worker ends).
    virtual void OnRunFinished() = 0;
    // Runs the call on the window thread (prompts, message boxes) and waits
    // for it; false, without running it, when the window is closing.
    virtual bool OnWindowThread(const std::function<void()>& call) = 0;
    // A placeholder pair for the run's outputs (the personalization run's
    // codes). Values may be secrets: the window keeps them out of every
    // report, log and file but the outputs.
    virtual void AddTag(const QString& /*tag*/, const QString& /*value*/) {}
    virtual void AddTagOwned(QString /*tag*/, const QString& /*value*/) {}

    // IReportSink: replaceLast is not supported by the run reports; the line is added.
    void AddLine(int state, const QString& text, bool /*replaceLast*/, bool withTime) override
    {
        AddReportLine(state, text, false, withTime);
    }
};

// A run's own copies of the texts the frame and the shared steps write
// (string-table ids).
struct RunTexts {
    // The closing lines of the run.
    uint32_t succeeded, waitingForSave, errors;
    // The window: save command without printouts, abort, base folder, folder picker.
    uint32_t saveData, aborting, aborted, noBaseFolder, folderTitle;
    // The default folder: announced, cannot be made, made, exists; the default file name.
    uint32_t defaultFolder, defaultFolderFailed, defaultFolderMade, defaultFolderExists, defaultFile;
    // A certificate file written, not written.
    uint32_t certWritten, certWriteFailed;
    // Printing a document.
    uint32_t labelTemplate, labelPrint, docTemplate, templateUnreadable, copy, docStoring, labelStored, labelNotStored,
        docStored, docNotStored, docWriting, docNotWritten, printing;
};
// The key pair runs' texts, the PKCS#10 and public-key run's (its own
// print lines), and the CV request run's.
extern const RunTexts kRequestRunTexts;
extern const RunTexts kP10RunTexts;
extern const RunTexts kCvRunTexts;
// The batch PKCS#12 run's (its own print lines).
extern const RunTexts kBatchRunTexts;

// A report with no window: each line goes to the function (state, text,
// with time); progress, the clock and window calls do nothing.
class LineReport : public IRunReport {
public:
    using Line = std::function<void(int state, const QString& text, bool withTime)>;
    explicit LineReport(Line line) : m_line(std::move(line)) {}
    void AddReportLine(int state, const QString& text, bool, bool withTime) override { m_line(state, text, withTime); }
    void StepProgress(bool, int) override {}
    void SetProgressRange(int, int, int, int) override {}
    void StartClock() override {}
    void OnRunFinished() override {}
    bool OnWindowThread(const std::function<void()>&) override { return false; }

private:
    Line m_line;
};

// The subscriber's tags without its PIN ("$(ClientPin)").
std::vector<std::pair<QString, QString>> SubscriberTags(const CUlvClient& client);

class CTokenPersParams {
public:
    CTokenPersParams() = default;
    virtual ~CTokenPersParams() = default;
    CTokenPersParams(const CTokenPersParams&) = delete;
    CTokenPersParams& operator=(const CTokenPersParams&) = delete;

    void SetDoc(CRovDoc* doc) { m_doc = doc; }
    CRovDoc* GetDoc() const { return m_doc; }
    void SetRunKind(int kind) { m_runKind = kind; }
    int GetRunKind() const { return m_runKind; }
    void SetReport(IRunReport* report) { m_report = report; }
    IRunReport* GetReport() const { return m_report; }
    void SetDialog(QWidget* dialog) { m_dialog = dialog; }
    QWidget* GetDialog() const { return m_dialog; }

    // ---- Requests of the operator (window thread) ----------------------------
    void RequestAbort();
    void Pause();
    void Resume();
    bool AbortRequested() const { return m_abort.load(); }
    bool Paused() const;

    // ---- The worker's side ------------------------------------------------------
    // Between steps: waits while paused (until resumed or aborted); on an
    // abort writes "Przerwanie procesu przez operatora", clears the request
    // and returns true. Every later call returns true as well.
    bool CheckAbort();
    bool Aborted() const { return m_aborted.load(); }
    // The report line through the report, when there is one.
    void Report(int state, const QString& text, bool step = false, bool withTime = true) const;

    // Report lines and StepProgress do not move the progress bar (the batch run).
    void SetProgressHold(bool hold) { m_progressHold = hold; }
    bool GetProgressHold() const { return m_progressHold.load(); }

    // Start and end stamps of the run.
    void StampStart();
    void StampEnd();
    const QDateTime& GetStart() const { return m_start; }
    const QDateTime& GetEnd() const { return m_end; }

    // ---- What the run is about ------------------------------------------------
    int32_t clientId = 0;
    QString clientName;   // the subscriber's display name
    QString policyName;
    int32_t policyId = 0;
    int32_t caseId = 0;
    int32_t certId = 0;
    int32_t result = 0;   // the worker's result: 0, kRunAborted or an error code
    CStrReplacer nameTags; // tags of the file and folder name patterns
    // The subscriber's tags (its identifiers and attributes, never its PIN),
    // for the name patterns and the printed documents.
    std::vector<std::pair<QString, QString>> subscriberTags;
    const RunTexts* texts = &kRequestRunTexts;

private:
    CRovDoc* m_doc = nullptr;
    int m_runKind = 0;
    IRunReport* m_report = nullptr;
    QWidget* m_dialog = nullptr;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_progressHold{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_paused = false;
    QDateTime m_start, m_end;
};

} // namespace issuance
