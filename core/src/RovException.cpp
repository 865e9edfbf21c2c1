/*
 * Supplies exception texts from the string resources and the functions that raise each kind of
 * error. An API error is passed to RouteException and then thrown, while a GUI error is thrown
 * directly.
 */
#include "core/RovException.h"

#include "core/ExceptionHook.h"
#include "core/ResString.h"
#include "core/StrConv.h"

QString CSimpleException::GetErrorMessage() const
{
    return GetResString(m_messageId);
}

QString CMemoryException::GetErrorMessage() const
{
    return GetResString(IDS_OUT_OF_MEMORY);
}

void ThrowGUIException()
{
    throw RovGUIException();
}

void ThrowAPIException(const char* function, int32_t code)
{
    CStrConv name(function);
    // A null result becomes an empty function name; the code is still reported.
    const char16_t* wide = name.GetWide();
    RovAPIException e(wide ? QString::fromUtf16(wide) : QString(), code);
    RouteException(e);
    throw e;
}

void ThrowSecurityException()
{
    RouteException(RovSecurityException());
}

void ThrowPKCS11Exception()
{
    RouteException(RovPKCS11Exception());
}

void ThrowMemoryException()
{
    RouteException(CMemoryException());
}
