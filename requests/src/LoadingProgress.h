// The loading stages of a dialog as the operator sees them: the wait cursor
// for the whole load, and a bar in the dialog's status bar that advances
// after each stage and is hidden when the load ends, however it ends.
#pragma once

#include "gui/WaitCursor.h"

#include <QProgressBar>
#include <QStatusBar>

namespace requests {

// The bar of the stages, kept hidden at the status bar's right end.
inline QProgressBar* AddLoadingBar(QStatusBar* status)
{
    auto* bar = new QProgressBar(status);
    bar->setObjectName(QStringLiteral("loadingProgress"));
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    bar->hide();
    status->addPermanentWidget(bar);
    return bar;
}

class LoadingStages {
public:
    LoadingStages(QProgressBar* bar, int steps) : m_bar(bar)
    {
        m_bar->show();
        Restart(steps);
    }
    ~LoadingStages() { m_bar->hide(); }
    LoadingStages(const LoadingStages&) = delete;
    LoadingStages& operator=(const LoadingStages&) = delete;

    void Restart(int steps)
    {
        m_bar->setRange(0, steps);
        m_bar->setValue(0);
    }
    void Step() { m_bar->setValue(m_bar->value() + 1); }

private:
    gui::WaitCursor m_wait;
    QProgressBar* m_bar;
};

} // namespace requests
