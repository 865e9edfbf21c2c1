/*
 * Runs one batch on a low-priority thread of its own and passes its reports to the owner. Start
 * launches the thread, the run calls the view methods from there, and they repeat their arguments
 * as signals through queued calls, so slots fire in the thread this object lives in. Pause, Resume
 * and the stop calls go straight to the run while m_running is set.
 */
#include "issuance/BatchP12Worker.h"

#include <QMetaObject>

namespace issuance {

BatchP12Worker::BatchP12Worker(CRovDoc& doc, CTxtDbase& input, vocabulary::IdReqInterface& builder,
                               BatchP12Settings settings, QObject* parent)
    : QObject(parent)
{
    IBatchRunView& view = *this;
    m_run = std::make_unique<BatchP12Run>(doc, input, builder, std::move(settings), view);
}

BatchP12Worker::~BatchP12Worker()
{
    Stop();
}

bool BatchP12Worker::Start()
{
    // The thread object stays in place after the run has ended, so a second Start returns false.
    if (m_thread)
        return false;
    // Set before the thread starts, so that an abort asked for right after Start still reaches the
    // run.
    m_running = true;
    m_thread.reset(QThread::create([this] {
        m_run->Run();
        m_running = false;
        // Posted after the run's own reports, so ended() arrives behind them.
        QMetaObject::invokeMethod(this, [this] { emit ended(); }, Qt::QueuedConnection);
    }));
    // As every run's worker: the window's thread goes first.
    m_thread->start(QThread::IdlePriority);
    return true;
}

void BatchP12Worker::Pause()
{
    if (m_running)
        m_run->Pause();
}

void BatchP12Worker::Resume()
{
    if (m_running)
        m_run->Resume();
}

void BatchP12Worker::Stop()
{
    if (!m_thread)
        return;
    if (m_running)
        m_run->Abort();
    // Blocks the caller until Run has returned; RequestStop asks for the same abort without
    // waiting.
    m_thread->wait();
}

void BatchP12Worker::RequestStop()
{
    if (m_running)
        m_run->Abort();
}

bool BatchP12Worker::IsRunning() const
{
    return m_running;
}

// The run's reports, handed to the owner's thread.
void BatchP12Worker::AddReportLine(int state, const QString& text, bool step, bool withTime)
{
    QMetaObject::invokeMethod(this, [=, this] { emit reportLine(state, text, step, withTime); }, Qt::QueuedConnection);
}

void BatchP12Worker::AddErrorLine(int state, const QString& text, bool withTime)
{
    QMetaObject::invokeMethod(this, [=, this] { emit errorLine(state, text, withTime); }, Qt::QueuedConnection);
}

void BatchP12Worker::SetProgressRange(int top)
{
    QMetaObject::invokeMethod(this, [=, this] { emit progressRange(top); }, Qt::QueuedConnection);
}

void BatchP12Worker::ShowCounters(const BatchCounters& c)
{
    // The lambda copies the counters, because c may have changed or gone by the time the owner's
    // thread emits them.
    QMetaObject::invokeMethod(
        this,
        [=, this] { emit countersChanged(c.records, c.goodRecords, c.badRecords, c.issues, c.goodIssues, c.failedIssues); },
        Qt::QueuedConnection);
}

void BatchP12Worker::ShowRecordProgress(const QString& text)
{
    QMetaObject::invokeMethod(this, [=, this] { emit recordProgress(text); }, Qt::QueuedConnection);
}

void BatchP12Worker::SetRecordNumber(int record)
{
    QMetaObject::invokeMethod(this, [=, this] { emit recordNumber(record); }, Qt::QueuedConnection);
}

void BatchP12Worker::OnRunFinished()
{
    QMetaObject::invokeMethod(this, [this] { emit runFinished(); }, Qt::QueuedConnection);
}

} // namespace issuance
