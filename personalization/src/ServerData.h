// How the token code reads the bytes of the server's buffers.
#pragma once

#include "core/DynBuff.h"

#include <QByteArray>

namespace personalization {

inline QByteArray Bytes(const CDynBuff& b)
{
    return b.GetSize() > 0 ? QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize()) : QByteArray();
}

} // namespace personalization
