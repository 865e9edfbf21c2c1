/*
 * The window of an issuing run: a worker thread does the work while the window shows its report,
 * progress and elapsed time, then offers saving and printing. Report calls become operations in a
 * queue, which Flush applies in order on the window's thread; prompts go through OnWindowThread,
 * which makes the worker wait. WorkerEnded and FinishOnWindow close the run and enable the
 * buttons. Saving resolves a target folder below the chosen one and leaves the files themselves to
 * the derived dialog. The worker must be stopped before the data it uses is destroyed.
 */
#include "issuance/DlgPersInfoFrame.h"
#include "RunLinesModel.h"
#include "RunLineStates.h"

#include "ui_DlgPersInfo.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/OwnerOnly.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/Controls.h"
#include "gui/FileHelpers.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QThread>
#include <QTime>
#include <QTimerEvent>

#include <condition_variable>
#include <filesystem>

namespace issuance {

namespace {

constexpr int kSecondsPerDay = 86400;

// The constructor reads the last folder from this key and StoreBaseFolder writes it there, so both
// must use the same class name.
QString DataKey(const QString& className)
{
    return QStringLiteral("Software\\Halvor\\Tarnel\\DATA\\") + className;
}

} // namespace

// Prompts of the worker waiting for the window; closing wakes them.
struct PromptGate {
    // The mutex guards closing and also the Pending flags of the calls that wait. The gate is held
    // by shared_ptr because a queued call may still refer to it when the frame is gone.
    std::mutex mutex;
    std::condition_variable wake;
    bool closing = false;
};

// One queued report call. The numbers depend on the kind: a Line has 1 in a when it moves the
// progress bar, a Step has its count there, and a Range uses a to d for step, low, high and
// position.
struct CDlgPersInfoFrame::Op {
    enum Kind { Line, Step, Range, Clock, Finished } kind = Line;
    int state = 0;
    QString text;
    int a = 0, b = 0, c = 0, d = 0;
};

// The report interface of the list: colours, copy and save; the worker's
// operations go to the frame.
class CDlgPersInfoFrame::ReportColors final : public CDlgInfoColorInterface {
public:
    ReportColors(CDlgPersInfoFrame* frame, QAbstractItemView* list)
        : CDlgInfoColorInterface(list, SessionOptions()), m_frame(frame)
    {
    }
    void RunFinished() override { m_frame->OnRunFinished(); }
    void CloseRun() override { m_frame->OnOK(); }
    // Lines already shown stay in this window's report.
    void RemoveLastLines(bool, int) override {}
    void AddLine(int state, const QString& text, bool replaceLast, bool withTime) override
    {
        m_frame->AddLine(state, text, replaceLast, withTime);
    }
    void AddBatchLine(int state, const QString& text, bool withTime) override
    {
        m_frame->AddErrorLine(state, text, withTime);
    }

private:
    CDlgPersInfoFrame* m_frame;
};

// The report's lines; the colour of a line comes from the frame's options.
class CDlgPersInfoFrame::ReportModel : public RunLinesModel {
    using RunLinesModel::RunLinesModel;
};

CDlgPersInfoFrame::CDlgPersInfoFrame(CRovDoc* doc, QWidget* parent, const QString& className,
                                     CTokenPersParams& params, const RunFrameIds& ids)
    : CRovDialog(doc, parent, className),
      m_params(params),
      m_ids(ids),
      m_ui(std::make_unique<Ui::DlgPersInfo>()),
      m_gate(std::make_shared<PromptGate>())
{
    m_ui->setupUi(this);
    // The form carries the identifiers of the PKCS#10 run; the key pair runs
    // number the same controls as their own form does.
    const std::pair<QWidget*, int> bound[] = {
        {m_ui->policyLabel, ids.policy},           {m_ui->subscriberLabel, ids.subscriber},
        {m_ui->reportGroup, ids.reportGroup},      {m_ui->elapsedLabel, ids.elapsed},
        {m_ui->progressBar, ids.progress},         {m_ui->reportList, ids.list},
        {m_ui->copyReportButton, ids.copyReport},  {m_ui->saveReportButton, ids.saveReport},
        {m_ui->folderGroup, ids.folderGroup},      {m_ui->folderEdit, ids.folderEdit},
        {m_ui->browseButton, ids.browse},          {m_ui->saveAndPrintButton, ids.saveAndPrint},
        {m_ui->reprintLabelButton, ids.reprintLabel}, {m_ui->reprintDocButton, ids.reprintDoc},
        {m_ui->reprintEnvelopeButton, ids.reprintEnvelope}, {m_ui->closeButton, ids.close},
        {m_ui->abortButton, ids.abort},
    };
    for (const auto& [widget, id] : bound)
        widget->setProperty(gui::kCtrlId, id);
    // An identifier of 0 means that the run has no envelope to print; AfterFill skips the same
    // button when it sets the anchors.
    m_ui->reprintEnvelopeButton->setVisible(ids.reprintEnvelope != 0);
    m_ui->policyLabel->setStyleSheet(QStringLiteral("color: #0000C0"));
    m_ui->subscriberLabel->setStyleSheet(QStringLiteral("color: #0000C0"));

    m_model = new ReportModel(this);
    m_ui->reportList->setModel(m_model);
    m_colors = std::make_unique<ReportColors>(this, m_ui->reportList);
    m_model->SetColors(m_colors.get());

    SetIconId(720);
    const CRovOption& options = SessionOptions();
    // With the value 1 the window starts from the folder in the options, otherwise from the one
    // last stored for this class, cut to 510 characters.
    if (options.GetSaveDefLastDir() == 1) {
        m_ui->folderEdit->setText(options.GetSaveDefDir());
    } else {
        CRegistry reg;
        reg.SetRoot(win::HKEY_CURRENT_USER);
        reg.SetBasePath(DataKey(className));
        m_ui->folderEdit->setText(reg.ReadString(u"", u"m_strEdDirName", QString()).left(510));
    }

    connect(m_ui->abortButton, &QPushButton::clicked, this, &CDlgPersInfoFrame::OnCancel);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgPersInfoFrame::OnOK);
    connect(m_ui->saveAndPrintButton, &QPushButton::clicked, this, &CDlgPersInfoFrame::OnSaveAndPrint);
    connect(m_ui->browseButton, &QToolButton::clicked, this, &CDlgPersInfoFrame::OnBrowseFolder);
    connect(m_ui->copyReportButton, &QPushButton::clicked, this, [this] { m_colors->CopyReport(); });
    connect(m_ui->saveReportButton, &QPushButton::clicked, this, [this] { m_colors->SaveReport(); });
    connect(m_ui->reprintLabelButton, &QPushButton::clicked, this, [this] { PrintLabel(); });
    connect(m_ui->reprintDocButton, &QPushButton::clicked, this, [this] { PrintDocumentation(); });
    connect(m_ui->reprintEnvelopeButton, &QPushButton::clicked, this, [this] { PrintEnvelope(); });
    connect(m_ui->folderGroup, &QGroupBox::toggled, this, [this](bool on) {
        m_ui->folderEdit->setEnabled(on);
        m_ui->browseButton->setEnabled(on);
    });
}

CDlgPersInfoFrame::~CDlgPersInfoFrame()
{
    // A derived class whose Work uses its own fields has to call StopWorker in its own destructor,
    // since those fields are gone by now. A repeated call does no harm: the finished thread is not
    // waited for again.
    StopWorker();
}

// ---- The worker ------------------------------------------------------------------

void CDlgPersInfoFrame::StartWorker()
{
    // A frame has one run: the thread object is kept after it ends, and its presence also tells
    // Flush that the end will come through WorkerEnded.
    if (m_thread)
        return;
    // The worker reads these from the parameters, so they are set before the thread exists.
    m_params.SetReport(this);
    m_params.SetDialog(this);
    m_params.SetDoc(GetDoc());
    m_thread.reset(QThread::create([this] {
        int result = 0;
        // An exception leaving the thread function would end the program. It becomes a report line
        // and the result -1 instead.
        try {
            result = Work(m_params);
        } catch (const std::exception& e) {
            AddReportLine(kFailure, FormatRes(IDS_RUN_EXCEPTION, QString::fromLocal8Bit(e.what())), false, true);
            result = -1;
        } catch (...) {
            AddReportLine(kFailure, FormatRes(IDS_RUN_EXCEPTION, QStringLiteral("?")), false, true);
            result = -1;
        }
        m_params.result = result;
    }));
    // Queued to the window's thread, so WorkerEnded runs after the worker has stored its result.
    connect(m_thread.get(), &QThread::finished, this, &CDlgPersInfoFrame::WorkerEnded, Qt::QueuedConnection);
    m_thread->start(QThread::IdlePriority);
}

void CDlgPersInfoFrame::StopWorker()
{
    {
        // closing is set under the lock, so a worker about to wait in OnWindowThread cannot miss
        // it. It is not cleared again: from here on, prompts from the worker return false.
        std::lock_guard lock(m_gate->mutex);
        m_gate->closing = true;
    }
    m_gate->wake.notify_all();
    if (!m_thread)
        return;
    // The loop keeps the window's thread handling events while the worker winds down, which a
    // plain wait would not. It is connected before isRunning is asked: a thread that ends earlier
    // is seen as not running, and one that ends later posts its quit to the loop.
    QEventLoop loop;
    connect(m_thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    if (m_thread->isRunning()) {
        m_params.RequestAbort();
        loop.exec();
    }
    m_thread->wait();
    // Brings in the lines the worker posted last, whose queued Flush may not have been delivered
    // yet.
    Flush();
}

bool CDlgPersInfoFrame::IsRunning() const
{
    // Stays true between the end of the thread and FinishOnWindow, so the window counts as busy
    // until its buttons are set.
    return m_thread && !m_finished;
}

void CDlgPersInfoFrame::WorkerEnded()
{
    // The worker's remaining lines go in first, then the note about the abort, and after that the
    // run is closed.
    Flush();
    if (m_abortAsked)
        AddReportLine(kFailure, GetResString(AbortedText()), false, true);
    FinishOnWindow();
}

// ---- IRunReport --------------------------------------------------------------------

void CDlgPersInfoFrame::AddReportLine(int state, const QString& text, bool step, bool withTime)
{
    Op op;
    op.kind = Op::Line;
    op.state = state;
    op.text = text;
    op.text.replace(QLatin1Char('\t'), kTabBlanks);
    // The time is taken on the calling thread when the line is made, not when the window gets
    // round to showing it.
    if (withTime)
        op.text.prepend(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")));
    // While the progress is held, the line is still added but does not move the bar.
    op.a = step && !m_params.GetProgressHold() ? 1 : 0;
    Post(std::move(op));
}

void CDlgPersInfoFrame::StepProgress(bool step, int count)
{
    if (!step || m_params.GetProgressHold())
        return;
    Op op;
    op.kind = Op::Step;
    op.a = count;
    Post(std::move(op));
}

void CDlgPersInfoFrame::SetProgressRange(int step, int low, int high, int position)
{
    Op op;
    op.kind = Op::Range;
    op.a = step;
    op.b = low;
    op.c = high;
    op.d = position;
    Post(std::move(op));
}

void CDlgPersInfoFrame::StartClock()
{
    Op op;
    op.kind = Op::Clock;
    Post(std::move(op));
}

void CDlgPersInfoFrame::OnRunFinished()
{
    Op op;
    op.kind = Op::Finished;
    Post(std::move(op));
}

// Runs the call on the window's thread and returns after it has run; false means that the window
// is closing and the call was not made. The caller must then do without an answer.
bool CDlgPersInfoFrame::OnWindowThread(const std::function<void()>& call)
{
    // On the window's own thread the call is made directly. Queuing it and waiting would block the
    // very thread that has to deliver it.
    if (QThread::currentThread() == thread()) {
        call();
        return true;
    }
    struct Pending {
        bool running = false;
        bool done = false;
        bool dropped = false;
    };
    auto pending = std::make_shared<Pending>();
    std::shared_ptr<PromptGate> gate = m_gate;
    {
        std::lock_guard lock(gate->mutex);
        if (gate->closing)
            return false;
    }
    // The lambda owns copies of gate, pending and call, and does not use the frame's members, so
    // they stay valid whichever side finishes first.
    QMetaObject::invokeMethod(
        this,
        [gate, pending, call] {
            {
                std::lock_guard lock(gate->mutex);
                if (pending->dropped || gate->closing)
                    return;
                // Marked under the lock: from now on the waiting side stays until done, even if
                // closing is set, because the call may be using its variables.
                pending->running = true;
            }
            call();
            {
                std::lock_guard lock(gate->mutex);
                pending->done = true;
            }
            gate->wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(gate->mutex);
    // Wakes for a finished call, or for closing as long as the call has not begun. A call already
    // under way is waited for in both cases.
    gate->wake.wait(lock, [&] { return pending->done || (gate->closing && !pending->running); });
    // Still under the lock, so a queued call that arrives later sees dropped and returns without
    // running.
    pending->dropped = !pending->done;
    return pending->done;
}

void CDlgPersInfoFrame::Post(Op op)
{
    bool first = false;
    {
        std::lock_guard lock(m_queueMutex);
        // Only the operation that finds the queue empty asks for a Flush. Those behind it are
        // taken along by the same one: 50 lines posted before the window gets to them cost one
        // queued call.
        first = m_queue.empty();
        m_queue.push_back(std::move(op));
    }
    // On the window's thread the queue is emptied at once, including what the worker put in
    // before, so the order is kept.
    if (QThread::currentThread() == thread())
        Flush();
    else if (first)
        QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
}

void CDlgPersInfoFrame::Flush()
{
    std::vector<Op> ops;
    {
        std::lock_guard lock(m_queueMutex);
        // The queue is taken over in one swap and worked through without the lock, so the worker
        // can go on posting while the window is being updated.
        ops.swap(m_queue);
    }
    if (ops.empty())
        return;
    std::vector<ReportModel::Line> batch;
    int steps = 0;
    // Adds the lines collected so far in one go and moves the bar by their steps, stopping at its
    // maximum: at 18 of 20, three steps of 1 would give 21 and are cut to 20.
    auto flushLines = [&] {
        m_model->Append(batch);
        if (steps) {
            QProgressBar* bar = m_ui->progressBar;
            bar->setValue(std::min(bar->maximum(), bar->value() + steps * m_progressStep));
            steps = 0;
        }
    };
    bool added = false;
    bool finished = false;
    for (Op& op : ops) {
        switch (op.kind) {
        case Op::Line:
            batch.push_back({std::move(op.text), op.state});
            steps += op.a;
            added = true;
            continue;
        case Op::Step: steps += op.a; continue;
        default: break;
        }
        // Lines and steps are merely collected above. Before another kind of operation takes
        // effect they are applied, so steps posted before a new range still count in the old one.
        flushLines();
        switch (op.kind) {
        case Op::Range:
            m_progressStep = op.a;
            m_ui->progressBar->setRange(op.b, op.c);
            m_ui->progressBar->setValue(op.d);
            break;
        case Op::Clock:
            if (!isVisible())
                show();
            m_clockStart = QDateTime::currentSecsSinceEpoch();
            m_ui->elapsedLabel->setText(FormatElapsed(0));
            // A second StartClock resets the start time but keeps the running timer.
            if (!m_timer)
                m_timer = startTimer(kClockPeriodMs);
            break;
        case Op::Finished:
            // A worker's run ends with its thread (WorkerEnded), once its result is known.
            finished = !m_thread;
            break;
        default: break;
        }
    }
    flushLines();
    if (added)
        m_ui->reportList->scrollToBottom();
    // Comes after the last lines and steps, because FinishOnWindow moves the bar to its end.
    if (finished)
        FinishOnWindow();
}

// ---- The window ----------------------------------------------------------------------

void CDlgPersInfoFrame::FillDialog()
{
    FillRun();
    if (!WantsLabel() && !WantsDocumentation())
        m_ui->saveAndPrintButton->setText(GetResString(m_params.texts->saveData));
    // Nothing can be copied, saved, printed or closed by button until the run is over;
    // FinishOnWindow enables what the result allows.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->reprintLabelButton), static_cast<QWidget*>(m_ui->reprintDocButton),
                       static_cast<QWidget*>(m_ui->reprintEnvelopeButton),
                       static_cast<QWidget*>(m_ui->copyReportButton), static_cast<QWidget*>(m_ui->saveReportButton),
                       static_cast<QWidget*>(m_ui->closeButton), static_cast<QWidget*>(m_ui->saveAndPrintButton)})
        w->setEnabled(false);
    m_colors->InitReportList(GetClassName());
    m_ui->reportList->header()->setStretchLastSection(true);
    // The group signals toggled only when its state changes. If it was unchecked already, the two
    // fields would stay enabled without the lines below.
    m_ui->folderGroup->setChecked(false);
    m_ui->folderEdit->setEnabled(false);
    m_ui->browseButton->setEnabled(false);
}

void CDlgPersInfoFrame::AfterFill()
{
    const RunFrameIds& i = m_ids;
    for (int id : {i.policy, i.subscriber, i.elapsed, i.progress})
        AddAnchor(id, {0, 0}, {100, 0});
    AddAnchor(i.reportGroup, {0, 0}, {100, 100});
    AddAnchor(i.list, {0, 0}, {100, 100});
    for (int id : {i.copyReport, i.saveReport, i.browse, i.close, i.abort})
        AddAnchor(id, {100, 100});
    AddAnchor(i.folderGroup, {0, 100}, {100, 100});
    AddAnchor(i.folderEdit, {0, 100}, {100, 100});
    for (int id : {i.saveAndPrint, i.reprintLabel, i.reprintDoc, i.reprintEnvelope})
        if (id)
            AddAnchor(id, {0, 100});
}

void CDlgPersInfoFrame::AfterInit()
{
    // Last, so that a fill that failed never leaves a worker behind.
    StartWorker();
}

void CDlgPersInfoFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        CRovDialog::timerEvent(event);
        return;
    }
    // Computed from the start time at each tick and not counted up, so late or lost ticks do not
    // add up to an error.
    m_ui->elapsedLabel->setText(FormatElapsed(QDateTime::currentSecsSinceEpoch() - m_clockStart));
}

// Below a day the hours are shown without days: 86399 gives 23, 59, 59. From 86400 on the days are
// split off: 90061 gives 1 day and 1, 1, 1.
QString CDlgPersInfoFrame::FormatElapsed(int64_t seconds)
{
    const int64_t s = seconds % 60, m = seconds / 60 % 60, h = seconds / 3600 % 24, days = seconds / kSecondsPerDay;
    if (seconds < kSecondsPerDay)
        return FormatRes(IDS_ELAPSED, static_cast<int>(seconds / 3600), static_cast<int>(m), static_cast<int>(s));
    return FormatRes(IDS_ELAPSED_DAYS, static_cast<int>(days), static_cast<int>(h), static_cast<int>(m),
                     static_cast<int>(s));
}

// Leaves out leading units that are zero and pads the seconds after minutes: 7 gives "7 sec", 65
// gives "1 min 05 sec" and 3725 gives "1 h 2 min 05 sec".
QString CDlgPersInfoFrame::FormatTimespan(int64_t seconds)
{
    const int s = static_cast<int>(seconds % 60), m = static_cast<int>(seconds / 60 % 60),
              h = static_cast<int>(seconds / 3600 % 24);
    if (seconds >= 3600)
        return QStringLiteral("%1 h %2 min %3 sec").arg(h).arg(m).arg(s, 2, 10, QLatin1Char('0'));
    if (seconds >= 60)
        return QStringLiteral("%1 min %2 sec").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 sec").arg(s);
}

void CDlgPersInfoFrame::FinishOnWindow()
{
    // Both Flush and WorkerEnded lead here; the flag lets the buttons be set and RunEnded be
    // emitted once.
    if (m_finished)
        return;
    m_finished = true;
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
        // The timer is gone, so the label gets its final value here instead of keeping that of the
        // last tick.
        m_ui->elapsedLabel->setText(FormatElapsed(QDateTime::currentSecsSinceEpoch() - m_clockStart));
    }
    m_ui->copyReportButton->setEnabled(true);
    m_ui->saveReportButton->setEnabled(true);
    m_ui->closeButton->setEnabled(true);
    m_ui->abortButton->setEnabled(false);
    // Saving and printing are opened only for an issued result. Checking the group also enables
    // the folder field and the browse button through its toggled signal.
    if (IssuedResult()) {
        m_ui->folderGroup->setChecked(true);
        m_ui->saveAndPrintButton->setEnabled(true);
        m_ui->reprintLabelButton->setEnabled(WantsLabel());
        m_ui->reprintDocButton->setEnabled(WantsDocumentation());
        m_ui->reprintEnvelopeButton->setEnabled(WantsEnvelope());
    }
    m_ui->progressBar->setValue(m_ui->progressBar->maximum());
    emit RunEnded();
}

void CDlgPersInfoFrame::OnCancel()
{
    // A finished run has nothing to abort, and a second request would repeat the report line.
    if (m_finished || m_abortAsked)
        return;
    AddReportLine(kFailure, GetResString(AbortingText()), false, true);
    m_ui->abortButton->setEnabled(false);
    m_abortAsked = true;
    m_params.RequestAbort();
    // With no thread at work there is nothing to wait for, so the run is ended directly. Otherwise
    // the window stays open until the worker notices the request and ends.
    if (!m_thread || !m_thread->isRunning())
        WorkerEnded();
}

void CDlgPersInfoFrame::OnPause()
{
    m_params.Pause();
}

void CDlgPersInfoFrame::OnResume()
{
    m_params.Resume();
}

// Qt calls this for Esc and, by default, for the window's close box. During a run it asks for an
// abort and leaves the window open; afterwards it acts like the close button.
void CDlgPersInfoFrame::reject()
{
    if (IsRunning())
        OnCancel();
    else
        OnOK();
}

void CDlgPersInfoFrame::done(int result)
{
    // However the dialog is closed, the worker has ended before the result is handed to the
    // caller.
    StopWorker();
    CRovDialog::done(result);
}

void CDlgPersInfoFrame::OnOK()
{
    if (IsRunning())
        return;
    // Asked when something was issued but no save has succeeded. Any answer but Yes keeps the
    // window open.
    if (!m_saved && IssuedResult() &&
        AfxMessageBox(NotSavedQuestion(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    StoreBaseFolder();
    done(QDialog::Accepted);
}

uint32_t CDlgPersInfoFrame::AbortingText() const
{
    return m_params.texts->aborting;
}

uint32_t CDlgPersInfoFrame::AbortedText() const
{
    return m_params.texts->aborted;
}

uint32_t CDlgPersInfoFrame::NotSavedQuestion() const
{
    return IDS_RUN_CERT_NOT_SAVED;
}

QString CDlgPersInfoFrame::BaseFolder() const
{
    return m_ui->folderEdit->text();
}

void CDlgPersInfoFrame::SetBaseFolder(const QString& folder)
{
    m_ui->folderEdit->setText(folder);
}

void CDlgPersInfoFrame::StoreBaseFolder()
{
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(DataKey(GetClassName()));
    reg.WriteString(u"", u"m_strEdDirName", BaseFolder());
}

void CDlgPersInfoFrame::OnBrowseFolder()
{
    const QString chosen = BrowseForFolder(GetResString(m_params.texts->folderTitle), this, BaseFolder());
    if (!chosen.isEmpty())
        SetBaseFolder(chosen);
}

QStringList CDlgPersInfoFrame::ReportTexts() const
{
    QStringList texts;
    for (const auto& line : m_model->Shown())
        texts << line.text;
    return texts;
}

std::vector<int> CDlgPersInfoFrame::ReportStates() const
{
    std::vector<int> states;
    for (const auto& line : m_model->Shown())
        states.push_back(line.state);
    return states;
}

// ---- Save and print ----------------------------------------------------------------

bool CDlgPersInfoFrame::IsInside(const QString& folder, const QString& path)
{
    // Compares cleaned paths as text. The added slash keeps "/out2/x" from passing as inside
    // "/out", and the length test demands a name after it. "/out/../etc/x" cleans to "/etc/x" and
    // is refused.
    const auto below = [](const QString& base, const QString& clean) {
        return !base.isEmpty() && clean.startsWith(base + QLatin1Char('/')) && clean.size() > base.size() + 1;
    };
    if (!below(QDir::cleanPath(folder), QDir::cleanPath(path)))
        return false;
    // The file is written where the path resolves: a link on the way
    // ("link/../x", "link/new/x") or at the file's own name leads where the
    // link does, not where the text says.
    const QString name = QFileInfo(path).fileName();
    // Cleaning hides a final dot name: "/out/a/b/.." becomes "/out/a" and passes the text test, so
    // the name is looked at as it was written.
    return name != u".." && name != u"." && IsBelowFolder(folder, path);
}

RunFilePlace RunFilePath(const CTokenPersParams& params, const QString& folder, const QString& name, QString& path)
{
    path = folder + QLatin1Char('/') + name;
    // The tag is filled in before the place is judged, so the check sees the path that will be
    // written. path is set in all three outcomes, and a caller can name it in a message.
    params.nameTags.ReplaceGuid(path);
    if (!CDlgPersInfoFrame::IsInside(folder, path))
        return RunFilePlace::Outside;
    // A link at the name is asked about as the file it leads to: some
    // writers replace that file, the others refuse the link.
    return MayReplaceFile(path) ? RunFilePlace::Free : RunFilePlace::Kept;
}

// Returns the folder to write into, or an empty string when there is none. An existing folder is
// used as it is and a missing one is created; defaultName takes over when the wanted name lies
// outside base or cannot be a folder name here.
QString MakeRunFolder(const QString& base, const QString& name, const QString& shownName, const QString& defaultName,
                      const RunTexts& texts, const std::function<void(int, const QString&, bool)>& line)
{
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    bool fallBack = !CDlgPersInfoFrame::IsInside(base, path);
    if (!fallBack) {
        if (QFileInfo(path).isDir())
            return path;
        const std::error_code ec = MakeOwnerOnlyFolders(base, path);
        if (!ec) {
            line(kSuccess, FormatRes(IDS_FOLDER_CREATED, shownName, base), true);
            return path;
        }
        line(kFailure, FormatRes(IDS_FOLDER_NOT_CREATED, shownName, base, ec.value()), true);
        line(kFailure, QString::fromStdString(ec.message()), false);
        // These errors point to the name itself, so another name may work. With others, such as a
        // denied permission, the default folder is not tried and the result is empty.
        fallBack = ec == std::errc::no_such_file_or_directory || ec == std::errc::filename_too_long ||
                   ec == std::errc::invalid_argument;
        if (!fallBack)
            return {};
    }
    const QString target = base + QLatin1Char('/') + defaultName;
    line(kRunning, GetResString(texts.defaultFolder), true);
    // An earlier save of the same certificate may have made this folder already; it is used again.
    if (CDlgPersInfoFrame::IsInside(base, target) && QFileInfo(target).isDir()) {
        line(kSuccess, FormatRes(texts.defaultFolderExists, defaultName, base), true);
        return target;
    }
    const std::error_code ec = MakeOwnerOnlyFolders(base, target);
    if (!ec) {
        line(kSuccess, FormatRes(texts.defaultFolderMade, defaultName, base), true);
        return target;
    }
    line(kFailure, FormatRes(texts.defaultFolderFailed, defaultName, base, ec.value()), true);
    line(kFailure, QString::fromStdString(ec.message()), false);
    return {};
}

QString CDlgPersInfoFrame::TargetFolder(const QString& base, const RunOutputNames& names)
{
    // Without a folder of its own the run writes straight into the base folder.
    if (!names.ownFolder)
        return base;
    QString name = names.folderPattern;
    m_params.nameTags.ReplaceGuid(name);
    // Messages show the pattern, while the resolved name is used on disk. The fallback name joins
    // three numbers: client 12, policy 3 and certificate 456 give "12_3_456".
    return MakeRunFolder(
        base, name, names.folderPattern,
        QStringLiteral("%1_%2_%3").arg(m_params.clientId).arg(m_params.policyId).arg(m_params.certId), *m_params.texts,
        [this](int state, const QString& text, bool withTime) { AddReportLine(state, text, false, withTime); });
}

void CDlgPersInfoFrame::OnSaveAndPrint()
{
    if (!m_finished || !IssuedResult())
        return;
    const QString base = BaseFolder();
    AddReportLine(kRunning, QString(), false, false);
    // A relative path would depend on the current directory of the process, so an absolute path to
    // an existing folder is required. Missing base folders are not created.
    if (!QDir::isAbsolutePath(base) || !QFileInfo(base).isDir()) {
        const QString text = FormatRes(m_params.texts->noBaseFolder, base);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        AddReportLine(kFailure, text, false, true);
        return;
    }
    const RunOutputNames names = OutputNames();
    const QString target = TargetFolder(QDir::cleanPath(base), names);
    // MakeRunFolder has already reported why there is no folder; nothing is written or printed
    // then.
    if (target.isEmpty())
        return;
    const bool written = SaveOutputs(target, names.filePattern, QDir::cleanPath(base));
    // Called whether or not the files could be written.
    PrintDocuments();
    if (SessionOptions().GetSaveDefLastDir() == 0)
        StoreBaseFolder();
    // Set by success and not cleared by a later failed save. OnOK then closes without asking.
    if (written)
        m_saved = true;
}

} // namespace issuance
