#include "log_viewer_app/LoadRunner.h"

#include "ui_TnProgressDialog.h"

#include <QEventLoop>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace sevrin {

CTnProgressDialog::CTnProgressDialog(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CTnProgressDialog")), m_ui(std::make_unique<Ui::TnProgressDialog>())
{
    m_ui->setupUi(this);
    m_ui->progressBar->setRange(0, 1000);
    SetRememberSize(false);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CTnProgressDialog::~CTnProgressDialog() = default;

void CTnProgressDialog::AfterInit()
{
    // After the show: the read starts from the event loop the dialog runs.
    QTimer::singleShot(0, this, &CTnProgressDialog::Shown);
}

void CTnProgressDialog::SetProgress(qint64 done, qint64 total)
{
    m_ui->progressBar->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
}

CTnBackgroundRead::CTnBackgroundRead(TnLog& log, TnReadMode mode, QObject* parent)
    : QObject(parent), m_job(std::make_unique<TnLoadJob>(log, mode)), m_thread(std::make_unique<QThread>())
{
    m_job->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::started, m_job.get(), &TnLoadJob::Run);
    connect(m_job.get(), &TnLoadJob::Progress, this, &CTnBackgroundRead::Progress, Qt::QueuedConnection);
    connect(m_job.get(), &TnLoadJob::Finished, this, &CTnBackgroundRead::Finished, Qt::QueuedConnection);
    // Ends the worker's event loop from the worker itself: a queued quit
    // would wait for the GUI thread, which may be waiting for the worker.
    connect(m_job.get(), &TnLoadJob::Finished, m_thread.get(), &QThread::quit, Qt::DirectConnection);
}

CTnBackgroundRead::~CTnBackgroundRead()
{
    m_job->Cancel();
    if (m_thread->isRunning())
        m_thread->wait();
}

void CTnBackgroundRead::Start()
{
    if (!m_thread->isRunning() && !m_thread->isFinished())
        m_thread->start(QThread::LowestPriority);
}

bool CTnBackgroundRead::Running() const
{
    return m_thread->isRunning();
}

void CTnBackgroundRead::Wait()
{
    Start();
    m_thread->wait();
    // The queued end report is delivered now, so the owner sees it once.
    QCoreApplication::sendPostedEvents(this);
}

int RunRead(TnLog& log, TnReadMode mode, QWidget* parent)
{
    CTnBackgroundRead read(log, mode);
    int result = kLoadCancelled;
    bool finished = false;
    QEventLoop* waiting = nullptr;
    CTnProgressDialog dialog(parent);
    QObject::connect(&dialog, &CTnProgressDialog::Shown, &read, &CTnBackgroundRead::Start);
    // Cancel takes effect at once, even before the worker starts.
    QObject::connect(&dialog, &QDialog::rejected, &read, &CTnBackgroundRead::Cancel);
    QObject::connect(&read, &CTnBackgroundRead::Progress, &dialog, &CTnProgressDialog::SetProgress);
    QObject::connect(&read, &CTnBackgroundRead::Finished, &dialog, [&](int r) {
        result = r;
        finished = true;
        if (dialog.isVisible())
            dialog.accept();
        if (waiting)
            waiting->quit();
    });
    if (dialog.DoModal() != QDialog::Accepted)
        read.Cancel();
    if (!finished) {
        // Cancelled, or the dialog was never shown: the read ends at its
        // next step, with the event loop running meanwhile.
        QEventLoop loop;
        waiting = &loop;
        read.Start();
        if (!finished)
            loop.exec();
        waiting = nullptr;
    }
    return result;
}

} // namespace sevrin
