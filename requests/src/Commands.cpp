#include "requests/Commands.h"

#include "lists/CommandHandlers.h"

namespace requests {

void RegisterCommands()
{
    RegisterCaRequestCommands();
    RegisterCertRequestCommands();
    RegisterAccountRenewalCommand();
    RegisterCaCeremonyCommands();
    RegisterCaObjectCommands();
}

} // namespace requests
