#include "administration/Commands.h"

#include "lists/CommandHandlers.h"

namespace administration {

void RegisterCommands()
{
}

} // namespace administration
