#include "editors/Commands.h"

#include "lists/CommandHandlers.h"

namespace editors {

void RegisterCommands()
{
    RegisterValueInputs();
}

} // namespace editors
