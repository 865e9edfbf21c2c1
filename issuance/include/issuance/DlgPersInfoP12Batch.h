// The batch PKCS#12 run's window: the run works on its own thread
// (BatchP12Worker); the window shows the policy, the record in progress, six
// counters, the report and the error list, and offers pause, resume and
// finish. "Zakończ" ends a paused run after its current record; Esc and the
// close box do nothing while the run goes on.
#pragma once

#include "gui/RovDialog.h"
#include "issuance/BatchP12Run.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Ui {
class DlgPersInfoP12Batch;
}

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class BatchP12Worker;
class CTxtDbase;

class CDlgPersInfoP12Batch : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPersInfoP12Batch, 1, 0)

    // The document, the import file and the builder must outlive the window.
    // With password mode 1 and no typed password, the window asks for it once
    // before the run starts.
    CDlgPersInfoP12Batch(CRovDoc* doc, CTxtDbase& input, vocabulary::IdReqInterface& builder,
                         BatchP12Settings settings, QWidget* parent = nullptr);
    ~CDlgPersInfoP12Batch() override;

    bool IsRunning() const;
    bool IsFinished() const { return m_finished; }
    // The run's thread has ended and the lists show every line it reported
    // (the run is finished a moment before its last lines arrive).
    bool HasEnded() const { return m_ended; }
    QStringList ReportTexts() const;
    std::vector<int> ReportStates() const;
    QStringList ErrorTexts() const;
    // The run's counters and times, once it has ended.
    const BatchCounters& Counters() const;
    const BatchTimings& Timings() const;

public slots:
    void OnPause();
    void OnResume();
    // "Zakończ": ends a running run after its current record, then closes.
    void OnOK();
    void reject() override;

signals:
    // The run's thread has ended and the window shows it.
    void RunEnded();

protected:
    void FillDialog() override;
    void AfterFill() override;
    void AfterInit() override;
    void timerEvent(QTimerEvent* event) override;
    bool IsRedLabel(int id) override;
    bool IsGreenLabel(int id) override;
    bool IsBlueLabel(int id) override;

private:
    class Lines;
    class ListColors;

    void AddLine(Lines& list, int state, const QString& text, bool withTime, int max, int keepPercent);
    // Shows the list's waiting lines, the last one in view.
    void Flush(Lines& list);
    void ShowCounters(int records, int goodRecords, int badRecords, int issues, int goodIssues, int failedIssues);
    void ShowElapsed();
    void RunFinished();
    void WorkerEnded();
    void SetCaption(uint32_t format);

    std::unique_ptr<Ui::DlgPersInfoP12Batch> m_ui;
    std::unique_ptr<BatchP12Worker> m_worker;
    Lines* m_report = nullptr;
    Lines* m_errors = nullptr;
    std::unique_ptr<ListColors> m_reportColors, m_errorColors;
    QString m_policyName, m_caption;
    bool m_askPassword = false;
    int m_maxLines = 1000, m_keepLines = 10, m_maxErrors = 100, m_keepErrors = 10;
    int m_timer = 0;
    qint64 m_clockStart = 0;
    bool m_finished = false;  // the last record is done or the thread has ended
    bool m_ended = false;     // the thread has ended
    bool m_stopping = false;
};

} // namespace issuance
