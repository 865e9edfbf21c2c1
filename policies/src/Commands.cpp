#include "policies/Commands.h"

#include "lists/CommandHandlers.h"

namespace policies {

void RegisterCommands()
{
    RegisterCrlPolicyCommands();
}

} // namespace policies
