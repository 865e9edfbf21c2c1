// Keys of the viewer's values in the application registry.
#pragma once

namespace sevrin {

inline constexpr char16_t kSettings[] = u"Settings";
// Under a column's title: whether the list shows it.
inline constexpr char16_t kEnable[] = u"ListView\\Enable";

} // namespace sevrin
