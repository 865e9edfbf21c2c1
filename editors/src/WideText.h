// A QString as the char16_t text the remote calls take.
#pragma once

#include <QString>

namespace editors {

inline const char16_t* W(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace editors
