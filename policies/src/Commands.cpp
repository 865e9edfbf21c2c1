#include "policies/Commands.h"

#include "policies/CertPolicyCommands.h"
#include "policies/PublicationCommands.h"
#include "policies/ElementMapCommands.h"

#include "lists/CommandHandlers.h"

namespace policies {

void RegisterCommands()
{
    RegisterCertPolicyCommands();
    RegisterCrlPolicyCommands();
    RegisterPublicationCommands();
    RegisterElementMapCommands();
}

} // namespace policies
