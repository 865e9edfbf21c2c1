#include "issuance/Commands.h"

#include "lists/CommandHandlers.h"

namespace issuance {

void RegisterCommands()
{
    RegisterDocumentCommands();
}

} // namespace issuance
