// A case's time as the case windows show it.
#pragma once

#include "core/DateTime.h"

#include <QString>

#include <cstdint>

namespace subscribers {

inline QString Date(int64_t time)
{
    QString text;
    return FormatDateTime(time, text, QString());
}

} // namespace subscribers
