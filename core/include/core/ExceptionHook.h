// The application's exception routing. The throw helpers hand an exception
// to the hook before they throw or return; event handlers catch what escapes
// them and hand it over too, so no exception crosses the event loop. The
// application installs the hook that reports and decides what follows (go
// on, close a dialog, quit); the default does nothing.
#pragma once

#include "core/Seam.h"

class CException;
class QObject;

// What the current thread was doing when the exception arose: the event
// dispatch of the windows sets it for the span of each event.
struct ExceptionSite {
    enum class Message { None, Create, Paint, InitDialog, Command };
    Message message = Message::None;
    QObject* window = nullptr;  // the window that handled the event
};

class IExceptionHook {
public:
    virtual ~IExceptionHook() = default;
    // Reports the exception and returns the handler's result (0: the event
    // is finished, 1: work goes on). Called on any thread.
    virtual long Handle(const CException& e, const ExceptionSite& site) = 0;
};

template <>
IExceptionHook& Seam<IExceptionHook>::Default();

// The calling thread's current site (Message::None outside an event).
const ExceptionSite& CurrentExceptionSite();

// Sets the calling thread's site for the life of the scope.
class ExceptionSiteScope {
public:
    explicit ExceptionSiteScope(const ExceptionSite& site);
    ~ExceptionSiteScope();
    ExceptionSiteScope(const ExceptionSiteScope&) = delete;
    ExceptionSiteScope& operator=(const ExceptionSiteScope&) = delete;

private:
    ExceptionSite previous_;
};

// Hands the exception to the installed hook with the current site.
long RouteException(const CException& e);
