#include "personalization/Commands.h"

#include "lists/CommandHandlers.h"

namespace personalization {

void RegisterCommands()
{
}

} // namespace personalization
