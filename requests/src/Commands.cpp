/*
 * Registers the command handlers of the requests module by calling one registration function per
 * command group in turn.
 */
#include "requests/Commands.h"

#include "lists/CommandHandlers.h"

namespace requests {

void RegisterCommands()
{
    RegisterCaRequestCommands();
    RegisterCertRequestCommands();
    RegisterAccountRenewalCommand();
    RegisterCentralIssueCommands();
    RegisterCaCeremonyCommands();
    RegisterCaObjectCommands();
}

} // namespace requests
