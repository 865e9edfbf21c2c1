// One line of the profile XML writers.
#pragma once

#include "editors/ElementRecords.h"

#include <QString>

namespace editors {

// The markup indented by depth tabs, with its line end.
inline QString Line(int depth, const QString& markup)
{
    return CTabString(depth) + markup + QLatin1Char('\n');
}

} // namespace editors
