/*
 * Supplies fallback implementations for three seams (message box, status text, exception hook) and
 * free functions that forward to the object Seam<T>::Get() returns. The fallbacks neither display
 * nor block: status texts are dropped, the hook answers 0. The exception site is kept per thread,
 * so RouteException hands the hook the site that the calling thread's scopes last set.
 */
#include "core/ExceptionHook.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/StatusText.h"

namespace {

class QuietMessageBox : public IMessageBox {
public:
    int Show(const QString&, uint32_t type) override
    {
        // The mask strips icon and default-button flags. Each answer is a button the box really
        // has: MB_OKCANCEL, for instance, reaches the default and gives IDCANCEL.
        switch (type & MB_TYPEMASK) {
        case MB_OK: return IDOK;
        case MB_YESNO: return IDNO;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDCANCEL;
        }
    }
};

class DroppingStatusSink : public IStatusTextSink {
public:
    void SetStatusText(const QString&) override {}
};

class QuietExceptionHook : public IExceptionHook {
public:
    long Handle(const CException&, const ExceptionSite&) override { return 0; }
};

thread_local ExceptionSite t_site;

} // namespace

template <>
IMessageBox& Seam<IMessageBox>::Default()
{
    static QuietMessageBox quiet;
    return quiet;
}

template <>
IStatusTextSink& Seam<IStatusTextSink>::Default()
{
    static DroppingStatusSink dropping;
    return dropping;
}

template <>
IExceptionHook& Seam<IExceptionHook>::Default()
{
    static QuietExceptionHook quiet;
    return quiet;
}

int AfxMessageBox(const QString& text, uint32_t type)
{
    return Seam<IMessageBox>::Get().Show(text, type);
}

int AfxMessageBox(uint32_t stringId, uint32_t type)
{
    return AfxMessageBox(GetResString(stringId), type);
}

void SetStatusText(const QString& text)
{
    Seam<IStatusTextSink>::Get().SetStatusText(text);
}

const ExceptionSite& CurrentExceptionSite()
{
    return t_site;
}

ExceptionSiteScope::ExceptionSiteScope(const ExceptionSite& site) : previous_(t_site)
{
    t_site = site;
}

// Scopes must nest on one thread, because each puts back the site it found when it was created.
ExceptionSiteScope::~ExceptionSiteScope()
{
    t_site = previous_;
}

long RouteException(const CException& e)
{
    return Seam<IExceptionHook>::Get().Handle(e, t_site);
}
