// Numbered texts shown in this folder's windows, in the windows' current
// language (read anew, never cached).
#pragma once

#include "core/ResString.h"

#include <QString>

namespace subscribers {

inline QString ResText(uint32_t id)
{
    return LoadResString(id).value_or(QString());
}

} // namespace subscribers
