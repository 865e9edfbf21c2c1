#include "personalization/Commands.h"

#include "personalization/TokenCommands.h"

#include "lists/CommandHandlers.h"

namespace personalization {

void RegisterCommands()
{
    RegisterTokenCommands();
}

} // namespace personalization
