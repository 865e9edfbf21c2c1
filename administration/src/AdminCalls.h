// What the folder's dialogs share: remote calls with the session's handles,
// texts in and out of them, and the message of a failed check.
#pragma once

#include "session/RovDoc.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/WaitCursor.h"
#include "remote/BrixFunctions.h"

#include <QApplication>
#include <QCursor>
#include <QString>
#include <QWidget>

namespace administration {

// Runs a remote function with the session's three handles first.
template <class F>
int Brix(CRovDoc& doc, F&& f)
{
    const BrixHandles h = doc.GetHandles();
    return f(h.connection, h.userContext, h.sessionContext);
}

inline char16_t** Out(CDynBuff& buffer)
{
    return reinterpret_cast<char16_t**>(buffer.GetDataRef());
}

inline QString Text(const CDynBuff& buffer)
{
    return buffer.GetString() ? QString::fromUtf16(buffer.GetString()) : QString();
}

inline const char16_t* W(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// A string-table text (empty when the table has none).
inline QString Res(uint32_t id)
{
    return LoadResString(id).value_or(QString());
}

using gui::WaitCursor;

// A failed check: its message (when messages are on) and the focus on the field.
inline bool Refuse(bool show, const QString& message, QWidget* field)
{
    if (show)
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    if (field)
        field->setFocus();
    return false;
}

// The identifier kept as a combo entry's or list row's data; -1 for none.
inline int DataId(const QVariant& data)
{
    bool ok = false;
    const int id = data.toInt(&ok);
    return ok ? id : -1;
}

} // namespace administration
