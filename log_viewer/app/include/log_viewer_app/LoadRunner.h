// Long reads of a register: a worker thread runs the read's steps while the
// modal progress dialog shows how far it got; Cancel in the dialog stops the
// read at its next step. The register is touched by the worker only until
// the read ends, which the runner waits for with the event loop running.
#pragma once

#include "gui/RovDialog.h"
#include "log_viewer_core/load_job.h"

#include <memory>

namespace Ui {
class TnProgressDialog;
}

namespace sevrin {

class CTnProgressDialog : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CTnProgressDialog, 1, 0)
    explicit CTnProgressDialog(QWidget* parent = nullptr);
    ~CTnProgressDialog() override;

public slots:
    void SetProgress(qint64 done, qint64 total);

signals:
    // The dialog is on screen: the read may start.
    void Shown();

protected:
    void FillDialog() override {}
    void AfterInit() override;

private:
    std::unique_ptr<Ui::TnProgressDialog> m_ui;
};

// Runs the read on a worker thread behind the progress dialog; the read's
// result, kLoadCancelled when the user stopped it.
int RunRead(TnLog& log, TnReadMode mode, QWidget* parent);

// A read that goes on while the user works (the background check): the job
// runs on its own thread; the owner is told by Finished and waits for the
// end (Wait) before the register goes.
class CTnBackgroundRead : public QObject {
    Q_OBJECT
public:
    CTnBackgroundRead(TnLog& log, TnReadMode mode, QObject* parent = nullptr);
    ~CTnBackgroundRead() override; // cancels and waits
    void Start();
    void Cancel() { m_job->Cancel(); }
    // Waits for the end of the read.
    void Wait();
    bool Running() const;
    TnLoadJob& job() { return *m_job; }

signals:
    void Progress(qint64 done, qint64 total);
    void Finished(int result);

private:
    std::unique_ptr<TnLoadJob> m_job;
    std::unique_ptr<QThread> m_thread;
};

} // namespace sevrin
