#include "subscribers/Commands.h"

#include "subscribers/CaseCommands.h"

#include "lists/CommandHandlers.h"

namespace subscribers {

void RegisterCommands()
{
    RegisterCaseCommands();
}

} // namespace subscribers
