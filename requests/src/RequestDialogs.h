// What the request dialogs share: the icon of their title bar and the value
// column of their identity lists (location, label, type, value, charset, kind).
#pragma once

namespace requests {

inline constexpr int kIconId = 735;
inline constexpr int kValueColumn = 3;

} // namespace requests
