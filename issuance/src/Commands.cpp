/*
 * Registers the document commands, request wizards and task drivers together.
 */
#include "issuance/Commands.h"

#include "lists/CommandHandlers.h"

namespace issuance {

void RegisterCommands()
{
    RegisterDocumentCommands();
    RegisterRequestWizards();
    RegisterTaskDrivers();
}

} // namespace issuance
