/*
 * Runs the registration of profile commands, value inputs and extension editors through one call.
 */
#include "editors/Commands.h"

#include "editors/ExtEditors.h"
#include "editors/ProfileCommands.h"

namespace editors {

void RegisterCommands()
{
    RegisterProfileCommands();
    RegisterValueInputs();
    RegisterExtensionEditors();
}

} // namespace editors
