// Writing the reader's tree back as XML text.
#pragma once

#include "internal.h"

#include <string>

namespace morva {

// Appends the element and its descendants, one element a line.
void PrintElement(const ua_tree_s* node, std::string& out);

} // namespace morva
