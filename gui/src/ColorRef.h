// Colours kept as COLORREF values (0x00BBGGRR).
#pragma once

#include "core/Tools.h"

#include <QColor>

namespace gui {

inline QColor FromColorRef(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace gui
