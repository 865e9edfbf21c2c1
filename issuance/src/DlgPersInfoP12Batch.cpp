/*
 * Shows and controls a batch run that BatchP12Worker carries out. The worker's signals feed two
 * line lists, the counters, the progress bar and the record labels, while the buttons pause,
 * resume or stop it. Three flags track the end: m_finished when the run is over, m_ended when the
 * worker has ended, and m_stopping once the user has asked to finish. AfterInit starts the worker
 * as the last step of opening, and the dialog closes only after calling Stop on it.
 */
#include "issuance/DlgPersInfoP12Batch.h"
#include "RunLinesModel.h"

#include "ui_DlgPersInfoP12Batch.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "gui/InfoColorInterface.h"
#include "gui/Seams.h"
#include "issuance/BatchP12Worker.h"
#include "issuance/DlgPersInfoFrame.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QEventLoop>
#include <QHeaderView>
#include <QTime>
#include <QTimerEvent>

#include <algorithm>

namespace issuance {

// One list's lines: text and state; new lines wait in a batch until the
// window's next turn, so that a fast run costs one layout per turn.
class CDlgPersInfoP12Batch::Lines : public RunLinesModel {
public:
    using RunLinesModel::RunLinesModel;
    // Lines shown plus waiting.
    int Count() const { return rowCount() + static_cast<int>(m_pending.size()); }
    // AddLine asks this before adding, to tell whether a flush is already queued for this list.
    bool HasPending() const { return !m_pending.empty(); }
    void Add(Line line) { m_pending.push_back(std::move(line)); }
    // Removes lines from the top, the waiting ones after the shown ones.
    void RemoveTop(int count)
    {
        // RemoveShown tells how many rows it really removed, and the rest comes off the waiting
        // lines. With 3 shown and 4 waiting, a count of 5 removes all 3 shown and the first 2
        // waiting.
        const int shown = RemoveShown(count);
        const int waiting = std::min(count - shown, static_cast<int>(m_pending.size()));
        if (waiting > 0)
            m_pending.erase(m_pending.begin(), m_pending.begin() + waiting);
    }
    // Shows the waiting lines; false when there were none.
    bool Flush()
    {
        if (m_pending.empty())
            return false;
        // m_pending has to be empty after this, because AddLine queues a new flush only when
        // nothing is waiting.
        Append(m_pending);
        return true;
    }
    // Oldest first, including lines that are not on the screen yet.
    QStringList Texts() const
    {
        QStringList texts;
        for (const Line& line : Shown())
            texts << line.text;
        for (const Line& line : m_pending)
            texts << line.text;
        return texts;
    }
    // Walks the lines in the same order as Texts, so that an index means the same line in both
    // results.
    std::vector<int> States() const
    {
        std::vector<int> states;
        for (const Line& line : Shown())
            states.push_back(line.state);
        for (const Line& line : m_pending)
            states.push_back(line.state);
        return states;
    }

private:
    // Lines added since the last flush. The views don't know them yet, but Count includes them so
    // that the length limit holds during a burst.
    std::vector<Line> m_pending;
};

// The colours of a list's lines by their state (the options' colours).
class CDlgPersInfoP12Batch::ListColors final : public CDlgInfoColorInterface {
public:
    explicit ListColors(QAbstractItemView* list) : CDlgInfoColorInterface(list, SessionOptions()) {}
    // Lines reach the lists through the dialog's AddLine, so this object serves for colours only
    // and the report callbacks have nothing to do.
    void RunFinished() override {}
    void CloseRun() override {}
    void RemoveLastLines(bool, int) override {}
    void AddLine(int, const QString&, bool, bool) override {}
    void AddBatchLine(int, const QString&, bool) override {}
};

// The document must not be null, as it is dereferenced for the worker. The input and builder are
// passed on by reference and have to outlive the dialog.
CDlgPersInfoP12Batch::CDlgPersInfoP12Batch(CRovDoc* doc, CTxtDbase& input, vocabulary::IdReqInterface& builder,
                                           BatchP12Settings settings, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgPersInfoP12Batch")),
      m_ui(std::make_unique<Ui::DlgPersInfoP12Batch>())
{
    m_ui->setupUi(this);
    SetIconId(720);
    m_policyName = settings.policyName;
    // Read before settings is moved into the worker below. The user is asked only in mode 1 and
    // only if the settings bring no password.
    m_askPassword = settings.passwordMode == 1 && settings.typedPassword.isEmpty();
    const CRovOption& options = SessionOptions();
    // The limits are read once, so a later change of the options doesn't affect an open dialog.
    // The two keep values are percentages of the maxima, as AddLine uses them.
    m_maxLines = options.GetBatchMaxCommand();
    m_keepLines = options.GetBatchSaveCommand();
    m_maxErrors = options.GetBatchMaxErrors();
    m_keepErrors = options.GetBatchSaveErrors();

    m_reportColors = std::make_unique<ListColors>(m_ui->reportList);
    m_errorColors = std::make_unique<ListColors>(m_ui->errorList);
    // The dialog is the parent of both models and deletes them, hence the plain pointers.
    m_report = new Lines(this);
    m_errors = new Lines(this);
    m_report->SetColors(m_reportColors.get());
    m_errors->SetColors(m_errorColors.get());
    m_ui->reportList->setModel(m_report);
    m_ui->errorList->setModel(m_errors);

    m_worker = std::make_unique<BatchP12Worker>(*doc, input, builder, std::move(settings));
    BatchP12Worker* w = m_worker.get();
    // With the dialog as context object, Qt runs these handlers in the dialog's thread even if the
    // worker emits from its own, so they may touch the widgets directly.
    connect(w, &BatchP12Worker::reportLine, this, [this](int state, const QString& text, bool step, bool withTime) {
        AddLine(*m_report, state, text, withTime, m_maxLines, m_keepLines);
        if (step && !m_finished)
            m_ui->progressBar->setValue(std::min(m_ui->progressBar->maximum(), m_ui->progressBar->value() + 1));
    });
    connect(w, &BatchP12Worker::errorLine, this, [this](int state, const QString& text, bool withTime) {
        AddLine(*m_errors, state, text, withTime, m_maxErrors, m_keepErrors);
    });
    connect(w, &BatchP12Worker::progressRange, this, [this](int top) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so a top of 0 becomes 1. The
        // bar can then still be filled at the end.
        m_ui->progressBar->setRange(0, std::max(top, 1));
        m_ui->progressBar->setValue(0);
    });
    connect(w, &BatchP12Worker::countersChanged, this, &CDlgPersInfoP12Batch::ShowCounters);
    connect(w, &BatchP12Worker::recordProgress, m_ui->recordProgressLabel, &QLabel::setText);
    connect(w, &BatchP12Worker::recordNumber, this,
            [this](int record) { m_ui->recordLabel->setText(QString::number(record)); });
    connect(w, &BatchP12Worker::runFinished, this, &CDlgPersInfoP12Batch::RunFinished);
    connect(w, &BatchP12Worker::ended, this, &CDlgPersInfoP12Batch::WorkerEnded);

    connect(m_ui->pauseButton, &QPushButton::clicked, this, &CDlgPersInfoP12Batch::OnPause);
    connect(m_ui->resumeButton, &QPushButton::clicked, this, &CDlgPersInfoP12Batch::OnResume);
    connect(m_ui->finishButton, &QPushButton::clicked, this, &CDlgPersInfoP12Batch::OnOK);
}

CDlgPersInfoP12Batch::~CDlgPersInfoP12Batch()
{
    // The worker ends before the lists it reports to.
    m_worker.reset();
}

bool CDlgPersInfoP12Batch::IsRunning() const
{
    return m_worker->IsRunning();
}

QStringList CDlgPersInfoP12Batch::ReportTexts() const
{
    return m_report->Texts();
}

std::vector<int> CDlgPersInfoP12Batch::ReportStates() const
{
    return m_report->States();
}

QStringList CDlgPersInfoP12Batch::ErrorTexts() const
{
    return m_errors->Texts();
}

const BatchCounters& CDlgPersInfoP12Batch::Counters() const
{
    return m_worker->Counters();
}

const BatchTimings& CDlgPersInfoP12Batch::Timings() const
{
    return m_worker->Timings();
}

void CDlgPersInfoP12Batch::FillDialog()
{
    // Keeps the plain title before the first SetCaption, which builds each caption from it.
    // Reading the title later would nest one caption in the next.
    m_caption = windowTitle();
    SetCaption(IDS_BATCH_CAPTION_RUNNING);
    m_ui->policyLabel->setText(m_policyName);
    for (QLabel* l : {m_ui->recordLabel, m_ui->recordsLabel, m_ui->goodRecordsLabel, m_ui->badRecordsLabel,
                      m_ui->issuesLabel, m_ui->goodIssuesLabel, m_ui->failedIssuesLabel})
        l->setText(QStringLiteral("0"));
    m_ui->recordProgressLabel->clear();
    // Finish is off while records are being processed. It comes on during a pause and when the run
    // is over.
    m_ui->finishButton->setEnabled(false);
    m_ui->resumeButton->setEnabled(false);
    m_reportColors->InitReportList(GetClassName());
    // The error list gets a name of its own, so that its settings are kept apart from those of the
    // report list.
    m_errorColors->InitReportList(GetClassName() + QStringLiteral("\\Bad"));
    for (QTreeView* list : {m_ui->reportList, m_ui->errorList})
        list->header()->setStretchLastSection(true);
}

void CDlgPersInfoP12Batch::AfterFill()
{
    for (int id : {23014, 23015, 23025})
        AddAnchor(id, {0, 0}, {100, 0});
    AddAnchor(23022, {0, 0}, {100, 100});
    AddAnchor(23026, {0, 0}, {100, 100});
    AddAnchor(23027, {0, 100}, {100, 100});
    AddAnchor(23028, {0, 100}, {100, 100});
    AddAnchor(23024, {0, 0}, {100, 0});
    for (int id : {23029, 23030, 1})
        AddAnchor(id, {100, 100});
    GetToolTip().AddToolsById();
}

void CDlgPersInfoP12Batch::AfterInit()
{
    // Last, so that a fill that failed never leaves a worker behind.
    if (m_askPassword) {
        const std::optional<QString> typed =
            gui::PromptText(this, gui::PromptKind::Password, GetResString(IDS_BATCH_P12_PASSWORD_TITLE),
                            GetResString(IDS_BATCH_P12_PASSWORD_LABEL));
        // A cancelled prompt counts as an empty password, and the run starts all the same. The
        // password must be set before Start.
        m_worker->SetTypedPassword(typed.value_or(QString()));
    }
    // Taken after the prompt, so the time spent typing doesn't count. The label is filled at once
    // because the first timer event comes a full period later.
    m_clockStart = QDateTime::currentSecsSinceEpoch();
    ShowElapsed();
    m_timer = startTimer(kClockPeriodMs);
    m_worker->Start();
}

// With max 1000 and keepPercent 20, the list is cut when it holds 1001 lines: 1000 - 200 = 800 go,
// 201 stay, and the new line makes 202. Zero percent is handled separately because the formula
// would remove 1000 and leave one line. A max of 0 or less means no limit.
void CDlgPersInfoP12Batch::AddLine(Lines& list, int state, const QString& text, bool withTime, int max,
                                   int keepPercent)
{
    // A long run keeps the list short: past its maximum, the list keeps
    // about the given percentage of it (none at 0).
    if (max > 0 && list.Count() > max)
        list.RemoveTop(keepPercent == 0 ? list.Count() : max - max * keepPercent / 100);
    QString line = text;
    line.replace(QLatin1Char('\t'), kTabBlanks);
    if (withTime)
        line.prepend(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")));
    // Must be read before Add, after which something is always waiting. Only the first line of a
    // batch queues a flush, and later ones ride along with it.
    const bool first = !list.HasPending();
    list.Add({std::move(line), state});
    if (first)
        QMetaObject::invokeMethod(this, [this, &list] { Flush(list); }, Qt::QueuedConnection);
}

void CDlgPersInfoP12Batch::Flush(Lines& list)
{
    // WorkerEnded also calls this directly. A queued call that comes after it finds nothing
    // waiting and leaves the scroll position alone.
    if (list.Flush())
        (&list == m_report ? m_ui->reportList : m_ui->errorList)->scrollToBottom();
}

// The six numbers arrive by position from countersChanged. All are int, so a changed order on
// either side would still compile and show wrong figures.
void CDlgPersInfoP12Batch::ShowCounters(int records, int goodRecords, int badRecords, int issues, int goodIssues,
                                        int failedIssues)
{
    const std::pair<QLabel*, int> shown[] = {
        {m_ui->recordsLabel, records}, {m_ui->goodRecordsLabel, goodRecords}, {m_ui->badRecordsLabel, badRecords},
        {m_ui->issuesLabel, issues},   {m_ui->goodIssuesLabel, goodIssues},   {m_ui->failedIssuesLabel, failedIssues},
    };
    for (const auto& [label, value] : shown)
        label->setText(QString::number(value));
}

void CDlgPersInfoP12Batch::RunFinished()
{
    // Both runFinished and WorkerEnded lead here. The first call does the work, so a worker that
    // ends without runFinished still leaves the dialog in its final state.
    if (m_finished)
        return;
    m_finished = true;
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
        ShowElapsed();
    }
    // Stays off if OnOK is already waiting for the worker, as that call will close the dialog
    // itself.
    m_ui->finishButton->setEnabled(!m_stopping);
    m_ui->pauseButton->setEnabled(false);
    m_ui->resumeButton->setEnabled(false);
    m_ui->progressBar->setValue(m_ui->progressBar->maximum());
}

void CDlgPersInfoP12Batch::WorkerEnded()
{
    // Set before anything else, because OnOK checks it to decide whether to wait. RunEnded goes
    // out last, so the lists are complete when OnOK continues.
    m_ended = true;
    RunFinished();
    Flush(*m_report);
    Flush(*m_errors);
    emit RunEnded();
}

void CDlgPersInfoP12Batch::SetCaption(uint32_t format)
{
    setWindowTitle(FormatRes(format, m_caption));
}

void CDlgPersInfoP12Batch::OnPause()
{
    if (m_finished || !m_worker->IsRunning())
        return;
    m_ui->resumeButton->setEnabled(true);
    m_ui->pauseButton->setEnabled(false);
    SetCaption(IDS_BATCH_CAPTION_PAUSED);
    // A paused run may be ended, so Finish is available until OnResume takes it away again.
    m_ui->finishButton->setEnabled(true);
    m_worker->Pause();
}

void CDlgPersInfoP12Batch::OnResume()
{
    // A click that was already on its way when the run ended must not switch the buttons or
    // caption back.
    if (m_finished || !m_worker->IsRunning())
        return;
    m_ui->resumeButton->setEnabled(false);
    m_ui->pauseButton->setEnabled(true);
    SetCaption(IDS_BATCH_CAPTION_RESUMED);
    m_ui->finishButton->setEnabled(false);
    m_worker->Resume();
}

void CDlgPersInfoP12Batch::OnOK()
{
    if (m_stopping)
        return;
    // Blocks a second entry: the event loop below keeps delivering clicks while this call waits.
    m_stopping = true;
    SetCaption(IDS_BATCH_CAPTION_STOPPING);
    m_ui->resumeButton->setEnabled(false);
    m_ui->pauseButton->setEnabled(false);
    m_ui->finishButton->setEnabled(false);
    if (!m_ended) {
        // The current record ends first; the window keeps serving the
        // worker's reports meanwhile, and the wait ends with the thread.
        QEventLoop loop;
        // Connected before the stop request, so that the end can't slip past unnoticed.
        connect(this, &CDlgPersInfoP12Batch::RunEnded, &loop, &QEventLoop::quit);
        m_worker->RequestStop();
        // Checked again because the end may have been handled during RequestStop. A quit that
        // comes before exec has no effect, and the loop would then wait forever.
        if (!m_ended)
            loop.exec();
    }
    m_worker->Stop();
    done(QDialog::Accepted);
}

void CDlgPersInfoP12Batch::reject()
{
    // Escape and the window's close button come here. They are refused until the run is over, and
    // Finish is the way to end it early.
    if (!m_finished) {
        AfxMessageBox(IDS_BATCH_CANNOT_CLOSE, MB_OK | MB_ICONERROR);
        return;
    }
    // runFinished can arrive before the worker has ended, so it is stopped before the dialog
    // closes.
    m_worker->Stop();
    CRovDialog::reject();
}

void CDlgPersInfoP12Batch::timerEvent(QTimerEvent* event)
{
    // Timers other than the clock belong to the base class. After RunFinished m_timer is 0, which
    // is not a valid timer id.
    if (event->timerId() != m_timer) {
        CRovDialog::timerEvent(event);
        return;
    }
    ShowElapsed();
}

void CDlgPersInfoP12Batch::ShowElapsed()
{
    // Measured on the wall clock from m_clockStart. The timer goes on during a pause, so paused
    // time is included.
    m_ui->elapsedLabel->setText(CDlgPersInfoFrame::FormatElapsed(QDateTime::currentSecsSinceEpoch() - m_clockStart));
}

bool CDlgPersInfoP12Batch::IsRedLabel(int id)
{
    // The ids here, in IsGreenLabel and in IsBlueLabel don't overlap, so it doesn't matter which
    // test is asked first. An id moved to another colour has to leave its old list.
    return id == 23018 || id == 23021;
}

bool CDlgPersInfoP12Batch::IsGreenLabel(int id)
{
    return id == 23017 || id == 23020;
}

bool CDlgPersInfoP12Batch::IsBlueLabel(int id)
{
    return id == 23014 || id == 23015 || id == 23016 || id == 23019 || id == 23023 || id == 23024;
}

} // namespace issuance
