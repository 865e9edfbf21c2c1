// "Yes" or "No" in the descriptions the session writes.
#pragma once

#include "core/StrLoader.h"

#include <QString>

namespace session {

inline const QString& YesNo(bool value)
{
    return value ? CStrLoader::Instance().GetYes() : CStrLoader::Instance().GetNo();
}

} // namespace session
