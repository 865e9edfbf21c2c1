/*
 * Registers the list commands of the four policy areas by calling the registration function of
 * each in turn.
 */
#include "policies/Commands.h"

#include "policies/CertPolicyCommands.h"
#include "policies/PublicationCommands.h"
#include "policies/TokenPolicyCommands.h"

#include "lists/CommandHandlers.h"

namespace policies {

void RegisterCommands()
{
    RegisterCertPolicyCommands();
    RegisterCrlPolicyCommands();
    RegisterPublicationCommands();
    RegisterTokenPolicyCommands();
}

} // namespace policies
