// Registers the extension editors under their extension names.
#pragma once

namespace editors {

void RegisterExtensionEditors();

}  // namespace editors
