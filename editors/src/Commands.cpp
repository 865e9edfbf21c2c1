#include "editors/Commands.h"

#include "lists/CommandHandlers.h"

namespace editors {

void RegisterCommands()
{
}

} // namespace editors
