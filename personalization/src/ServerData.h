// How the token code reads the server's answers: the marks of its list
// texts and the bytes of its buffers.
#pragma once

#include "core/DynBuff.h"

#include <QByteArray>
#include <QChar>

namespace personalization {

// A list text's record and field separators.
inline constexpr QChar kRecord(0x1E), kField(0x1F);

inline QByteArray Bytes(const CDynBuff& b)
{
    return b.GetSize() > 0 ? QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize()) : QByteArray();
}

} // namespace personalization
