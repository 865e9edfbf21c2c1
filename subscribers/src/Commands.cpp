#include "subscribers/Commands.h"

#include "subscribers/SubscriberCommands.h"

#include "lists/CommandHandlers.h"

namespace subscribers {

void RegisterCommands()
{
    RegisterSubscriberCommands();
}

} // namespace subscribers
