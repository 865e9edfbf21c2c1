// The frame every issuance run window shares: the run's work goes on a
// worker thread, the window shows its coloured report, elapsed time and
// progress, answers Abort (and Pause/Resume) at once, and once the run has
// ended lets the operator choose a base folder and save and print.
//
// A run window derives from the frame and gives it:
//   - Work(params), run on the worker thread: the run's steps, between which
//     it calls params.CheckAbort() (which also waits while paused) and returns
//     kRunAborted when that says so; it writes through params.GetReport()
//     (an IRunReport: report lines, progress, prompts on the window thread);
//   - FillRun(), on the window thread before the worker starts: labels and caption;
//   - SaveOutputs(folder, name, base), on the window thread from save and
//     print: the run's files in the target folder, each named name + "." +
//     its extension (RunFilePath keeps them there); true only when every
//     file was written;
//   - optionally PrintDocuments() (after the files), IssuedResult() (whether
//     save and print is offered) and OperationText().
//
//   class CDlgMyRun : public CDlgPersInfoFrame {
//       CDlgMyRun(CRovDoc* doc, QWidget* parent)
//           : CDlgPersInfoFrame(doc, parent, "CDlgMyRun", m_params, issuance::kRunIds270) { ... }
//       int Work(CTokenPersParams& p) override { p.StampStart(); GetReport()->StartClock(); ... }
//   };
//
// The worker never outlives the window: closing or destroying the window
// while it runs asks it to abort and waits, with the event loop running, for
// it to end. A prompt the worker asks while the window is closing is not
// shown (OnWindowThread answers false).
#pragma once

#include "gui/InfoColorInterface.h"
#include "gui/RovDialog.h"
#include "issuance/RunContext.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace Ui {
class DlgPersInfo;
}

namespace issuance {

// The control identifiers of a run window's form (0: the form has no such control).
struct RunFrameIds {
    int policy, subscriber, reportGroup, elapsed, progress, list, copyReport, saveReport, folderGroup, folderEdit,
        browse, saveAndPrint, reprintLabel, reprintDoc, reprintEnvelope, close, abort;
};
// The PKCS#10, public-key and CV request runs.
inline constexpr RunFrameIds kRunIds270{22615, 22616, 22679, 22617, 22618, 22619, 22622, 22623, 22628,
                                        22626, 22625, 22627, 22620, 22621, 0,     1,     2};
// The key pair runs (with the password envelope).
inline constexpr RunFrameIds kRunIds269{22777, 22778, 22779, 22780, 22781, 22782, 22783, 22784, 22785,
                                        22787, 22786, 22788, 22789, 22790, 22791, 22792, 22793};

// What a run window asks of the frame's save and print: the folder of its own
// (its name pattern, tags already replaced) and the file name pattern.
struct RunOutputNames {
    bool ownFolder = false;
    QString folderPattern;
    QString filePattern;
};

// Where a run's file may go.
enum class RunFilePlace {
    Free,    // written at the path
    Outside, // the name leaves the folder (tags or a link that climb out of it)
    Kept,    // a file is there and the operator keeps it
};

// The path of a run's file: folder, "/" and name, each "$(GUID)" made new.
// Every writer of a run's files asks this, on the window thread, before it
// writes: a file already there is replaced only when the operator says so
// (the names come from patterns and remembered folders, not from his choice).
RunFilePlace RunFilePath(const CTokenPersParams& params, const QString& folder, const QString& name, QString& path);

// A run's target folder: base, "/" and name (its "$(GUID)" already replaced),
// made when missing with its line 15059, or 15060 and the system's text; for
// a name that cannot be a folder there (or leads out of base), the default
// folder defaultName in base. No folder is made outside base. Empty when
// neither can be had. Each line goes to line(state, text, withTime);
// shownName is the name the lines give; the default folder's lines are the
// run's texts.
QString MakeRunFolder(const QString& base, const QString& name, const QString& shownName, const QString& defaultName,
                      const RunTexts& texts, const std::function<void(int, const QString&, bool)>& line);

class CDlgPersInfoFrame : public CRovDialog, public IRunReport {
    Q_OBJECT
public:
    ~CDlgPersInfoFrame() override;

    // ---- IRunReport: any thread ------------------------------------------------
    void AddReportLine(int state, const QString& text, bool step, bool withTime) override;
    void StepProgress(bool step, int count) override;
    void SetProgressRange(int step, int low, int high, int position) override;
    void StartClock() override;
    void OnRunFinished() override;
    bool OnWindowThread(const std::function<void()>& call) override;

    // ---- The window's state (window thread) --------------------------------------
    bool IsRunning() const;
    bool IsFinished() const { return m_finished; }
    bool ResultsSaved() const { return m_saved; }
    CTokenPersParams& Params() { return m_params; }
    // The report list's colours, copy and save (forwarding its report
    // operations to this window).
    CDlgInfoColorInterface& ReportInterface() { return *m_colors; }
    // The report as shown: texts and states, in order.
    QStringList ReportTexts() const;
    std::vector<int> ReportStates() const;
    // The elapsed-time text for a number of seconds.
    static QString FormatElapsed(int64_t seconds);
    // The "$(TIMESPAN)" text of a span in seconds.
    static QString FormatTimespan(int64_t seconds);
    // Whether the path lies below the folder (a name pattern whose tags
    // climbed out of its folder does not), the folder and the path each
    // taken as they resolve: every link that exists on the way, one at the
    // file's own name too, leads where it points.
    static bool IsInside(const QString& folder, const QString& path);

public slots:
    // Abort: asks the worker to stop at its next step; the window stays usable.
    void OnCancel();
    // Pause and resume the worker between its steps (the batch run's buttons).
    void OnPause();
    void OnResume();
    // Close: asks when an issued result was not saved.
    void OnOK();
    void OnSaveAndPrint();
    void OnBrowseFolder();
    void reject() override; // Esc and the close box: Abort while running, else Close
    void done(int result) override;

signals:
    // The run has ended and the window shows it (after OnRunFinished).
    void RunEnded();

protected:
    // The parameter block may be a member of the run window: the frame only
    // keeps the reference until the worker starts (then it sets the block's
    // document, report and dialog).
    CDlgPersInfoFrame(CRovDoc* doc, QWidget* parent, const QString& className, CTokenPersParams& params,
                      const RunFrameIds& ids);

    // ---- What the run window gives ---------------------------------------------
    virtual int Work(CTokenPersParams& params) = 0;
    virtual void FillRun() {}
    virtual RunOutputNames OutputNames() const { return {}; }
    virtual bool SaveOutputs(const QString& /*folder*/, const QString& /*name*/, const QString& /*baseFolder*/)
    {
        return true;
    }
    virtual void PrintDocuments() {}
    // Whether save and print is offered after the run.
    virtual bool IssuedResult() const { return m_params.result == 0 && m_params.certId > 0; }
    // Whether the reprint buttons are offered.
    virtual bool WantsLabel() const { return false; }
    virtual bool WantsDocumentation() const { return false; }
    virtual bool WantsEnvelope() const { return false; }
    virtual void PrintLabel() {}
    virtual void PrintDocumentation() {}
    virtual void PrintEnvelope() {}
    // The texts of this run (string-table ids).
    virtual uint32_t AbortingText() const;
    virtual uint32_t AbortedText() const;
    virtual uint32_t NotSavedQuestion() const;

    void FillDialog() final;
    void AfterFill() override;
    void AfterInit() override;
    // Asks a running worker to abort and waits for its end with the event
    // loop running; a run window's destructor calls it first.
    void StopWorker();
    void timerEvent(QTimerEvent* event) override;

    const RunFrameIds& Ids() const { return m_ids; }
    QString BaseFolder() const;
    void SetBaseFolder(const QString& folder);
    Ui::DlgPersInfo& Form() { return *m_ui; }

private:
    struct Op;
    class ReportModel;
    class ReportColors;

    void StartWorker();
    void Post(Op op);
    void Flush();
    void WorkerEnded();
    void FinishOnWindow();
    void StoreBaseFolder();
    // The folder the files go to, made when needed; empty when save and print stops.
    QString TargetFolder(const QString& base, const RunOutputNames& names);

    CTokenPersParams& m_params;
    RunFrameIds m_ids;
    std::unique_ptr<Ui::DlgPersInfo> m_ui;
    std::unique_ptr<CDlgInfoColorInterface> m_colors;
    ReportModel* m_model = nullptr;
    std::unique_ptr<QThread> m_thread;

    std::mutex m_queueMutex;
    std::vector<Op> m_queue;

    // Prompts waiting for the window: woken when the window closes.
    std::shared_ptr<struct PromptGate> m_gate;

    int m_timer = 0;
    int64_t m_clockStart = 0;
    int m_progressStep = 1;
    bool m_finished = false;
    bool m_abortAsked = false;
    bool m_saved = false;
    bool m_closing = false;
};

} // namespace issuance
