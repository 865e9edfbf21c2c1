// A registry key of the current user's settings.
#pragma once

#include "core/Registry.h"

#include <QString>

namespace lists {

// A key under HKEY_CURRENT_USER.
struct UserKey : CRegistry {
    explicit UserKey(const QString& path)
    {
        SetRoot(win::HKEY_CURRENT_USER);
        SetBasePath(path);
    }
};

} // namespace lists
