#include "policies/Commands.h"

#include "policies/CertPolicyCommands.h"

#include "lists/CommandHandlers.h"

namespace policies {

void RegisterCommands()
{
    RegisterCertPolicyCommands();
    RegisterCrlPolicyCommands();
}

} // namespace policies
