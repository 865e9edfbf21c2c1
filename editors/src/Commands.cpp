#include "editors/Commands.h"

#include "editors/ExtEditors.h"
#include "lists/CommandHandlers.h"

namespace editors {

void RegisterCommands()
{
    RegisterExtensionEditors();
}

} // namespace editors
