// Arguments of the remote calls the policy windows make: texts in and out,
// and the sizes of byte blocks.
#pragma once

#include "core/DynBuff.h"
#include "core/ListText.h"

#include <QByteArray>
#include <QString>

namespace policies {

inline const char16_t* W(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

inline char16_t** Out(CDynBuff& b)
{
    return reinterpret_cast<char16_t**>(b.GetDataRef());
}

// A list text the call gave back; empty when it gave none.
inline QString TextOf(const CDynBuff& b)
{
    return b.GetString() ? ListTextView(b).toString() : QString();
}

inline int Size(const QByteArray& b)
{
    return static_cast<int>(b.size());
}

} // namespace policies
