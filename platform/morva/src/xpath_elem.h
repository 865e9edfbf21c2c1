// What the xpath sources share: their log source and the element record of a tree node.
#pragma once

#include "internal.h"
#include "morva/ua_xpath.h"

namespace morva {

inline constexpr char kXpathSource[] = "ua_xpath";

inline const ua_xpath_elem_t* Elem(const ua_tree_s* node)
{
    return static_cast<const ua_xpath_elem_t*>(node->data);
}

} // namespace morva
