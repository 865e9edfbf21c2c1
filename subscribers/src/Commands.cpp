/*
 * Installs the module's command handlers, first those for subscribers, then those for cases.
 */
#include "subscribers/Commands.h"

#include "subscribers/CaseCommands.h"
#include "subscribers/SubscriberCommands.h"

#include "lists/CommandHandlers.h"

namespace subscribers {

void RegisterCommands()
{
    RegisterSubscriberCommands();
    RegisterCaseCommands();
}

} // namespace subscribers
