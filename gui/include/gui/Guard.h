// Exceptions never cross a Qt event handler: slots, command handlers and
// dialog entry points run their work through Guarded, which hands what they
// throw to the application's exception routing with the event's site.
#pragma once

#include "core/ExceptionHook.h"
#include "core/RovException.h"

#include <QApplication>

#include <exception>
#include <utility>

namespace gui {

// A standard exception on its way to the routing; reports its what() text.
class CStdException : public CException {
public:
    explicit CStdException(QString text) : m_text(std::move(text)) {}
    QString GetErrorMessage() const override { return m_text; }
    const char* what() const noexcept override { return "CStdException"; }

private:
    QString m_text;
};

// Runs f with the site set; true when it ended without an exception.
template <class F>
bool Guarded(QObject* window, ExceptionSite::Message message, F&& f)
{
    ExceptionSiteScope scope(ExceptionSite{message, window});
    try {
        std::forward<F>(f)();
        return true;
    } catch (const CException& e) {
        RouteException(e);
    } catch (const std::exception& e) {
        RouteException(CStdException(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

// The application object of a window program: whatever an event handler
// lets escape is routed instead of ending the event loop.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace gui
