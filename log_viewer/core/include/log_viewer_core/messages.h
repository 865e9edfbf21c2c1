// The log viewer's texts and messages: string-table entries in the current
// language, shown through the program's message-box seam.
#pragma once

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "resources/string_ids.h"

#include <QString>

#include <cstdint>

namespace sevrin {

// The entry's text in the language chosen now; empty when the table has none.
inline QString Text(uint32_t id)
{
    return LoadResString(id).value_or(QString());
}

// The entry with its conversions filled from args.
template <class... Args>
QString Format(uint32_t id, const Args&... args)
{
    return FormatString(Text(id), {FormatArg(args)...});
}

// Shows the entry, formatted with args, in a box of the type.
template <class... Args>
void ShowMessage(uint32_t id, uint32_t type, const Args&... args)
{
    AfxMessageBox(Format(id, args...), type);
}

// Shows the entry with the error icon; -1, the result of an operation that
// failed with it.
inline int Fail(uint32_t id)
{
    ShowMessage(id, MB_OK | MB_ICONERROR);
    return -1;
}

// Shows a text that is no string-table entry (a library's error text).
inline void ShowText(const QString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

} // namespace sevrin
