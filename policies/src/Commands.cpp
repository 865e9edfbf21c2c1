#include "policies/Commands.h"

#include "policies/CertPolicyCommands.h"
#include "policies/TokenModelCommands.h"

#include "lists/CommandHandlers.h"

namespace policies {

void RegisterCommands()
{
    RegisterCertPolicyCommands();
    RegisterCrlPolicyCommands();
    RegisterTokenModelCommands();
}

} // namespace policies
