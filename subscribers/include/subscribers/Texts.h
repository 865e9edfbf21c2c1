// Texts of this folder's windows: numbered texts in the windows' current
// language (read anew, never cached), and texts for the remote calls.
#pragma once

#include "core/ResString.h"

#include <QString>

namespace subscribers {

inline QString ResText(uint32_t id)
{
    return LoadResString(id).value_or(QString());
}

// A text as a remote call takes it; valid while the text lives unchanged.
inline const char16_t* Utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// The profile the subscriber and node forms start from, kept by the
// program's earlier versions (never written here).
int TemplateClientProfile();

} // namespace subscribers
