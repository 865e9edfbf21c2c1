// The batch PKCS#12 run on a thread of its own, for its window: every
// report of the run arrives as a signal in the thread that owns the worker
// (queued), so the window only connects its controls. Stop ends the run
// after its current record and waits for the thread; the worker never
// outlives its owner.
#pragma once

#include "issuance/BatchP12Run.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class CRovDoc;

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CTxtDbase;

class BatchP12Worker : public QObject, private IBatchRunView {
    Q_OBJECT
public:
    // The document, the import file and the builder must outlive the worker.
    BatchP12Worker(CRovDoc& doc, CTxtDbase& input, vocabulary::IdReqInterface& builder, BatchP12Settings settings,
                   QObject* parent = nullptr);
    ~BatchP12Worker() override;

    // The password typed for the whole run (password mode 1); before Start.
    void SetTypedPassword(const QString& password) { m_run->SetTypedPassword(password); }
    // Starts the run once; false when it runs or ran already.
    bool Start();
    void Pause();
    void Resume();
    // Ends the run after its current record (at once when it is done) and
    // waits for its thread to end.
    void Stop();
    // Asks the run to end after its current record and returns at once;
    // ended() follows.
    void RequestStop();
    bool IsRunning() const;
    bool IsPaused() const { return m_run->IsPaused(); }
    // Read once the run has ended.
    const BatchCounters& Counters() const { return m_run->Counters(); }
    const BatchTimings& Timings() const { return m_run->Timings(); }

signals:
    void reportLine(int state, const QString& text, bool step, bool withTime);
    void errorLine(int state, const QString& text, bool withTime);
    void progressRange(int top);
    void countersChanged(int records, int goodRecords, int badRecords, int issues, int goodIssues, int failedIssues);
    void recordProgress(const QString& text);
    void recordNumber(int record);
    // The last record is done (not sent after a stop).
    void runFinished();
    // The thread has ended, whichever way.
    void ended();

private:
    void AddReportLine(int state, const QString& text, bool step, bool withTime) override;
    void AddErrorLine(int state, const QString& text, bool withTime) override;
    void SetProgressRange(int top) override;
    void ShowCounters(const BatchCounters& counters) override;
    void ShowRecordProgress(const QString& text) override;
    void SetRecordNumber(int record) override;
    void OnRunFinished() override;

    std::unique_ptr<BatchP12Run> m_run;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_running{false};
};

} // namespace issuance
