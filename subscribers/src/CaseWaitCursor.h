// The wait cursor while a case command works (none without a window system).
#pragma once

#include <QApplication>

namespace subscribers {

struct CaseWaitCursor {
    CaseWaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CaseWaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
    CaseWaitCursor(const CaseWaitCursor&) = delete;
    CaseWaitCursor& operator=(const CaseWaitCursor&) = delete;
};

} // namespace subscribers
