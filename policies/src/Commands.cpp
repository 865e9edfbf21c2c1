#include "policies/Commands.h"

#include "policies/CertPolicyCommands.h"
#include "policies/ElementMapCommands.h"

#include "lists/CommandHandlers.h"

namespace policies {

void RegisterCommands()
{
    RegisterCertPolicyCommands();
    RegisterCrlPolicyCommands();
    RegisterElementMapCommands();
}

} // namespace policies
