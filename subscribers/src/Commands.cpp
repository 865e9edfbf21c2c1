#include "subscribers/Commands.h"

#include "lists/CommandHandlers.h"

namespace subscribers {

void RegisterCommands()
{
}

} // namespace subscribers
