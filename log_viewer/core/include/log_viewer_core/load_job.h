// A read of a register run by a worker thread: the read goes in steps, each
// step reports its progress by a signal, and a cancel asked from any thread
// stops it between steps. The job owns no window; whoever shows the
// progress connects to its signals (queued across threads).
#pragma once

#include "log_viewer_core/log.h"

#include <QObject>

#include <atomic>

namespace sevrin {

class TnLoadJob : public QObject {
    Q_OBJECT
public:
    TnLoadJob(TnLog& log, TnReadMode mode);

    // Stops the read at the next step; any thread.
    void Cancel() { cancel_ = true; }
    bool Cancelled() const { return cancel_; }
    TnReadMode mode() const { return mode_; }

public slots:
    // Runs the whole read in the calling thread; emits Finished at its end.
    void Run();

signals:
    // done of total (bytes of the file for loads, records for the check),
    // sent when the whole percent changes and at the end.
    void Progress(qint64 done, qint64 total);
    void Finished(int result);

private:
    TnLog& log_;
    TnReadMode mode_;
    std::atomic<bool> cancel_{false};
};

} // namespace sevrin
