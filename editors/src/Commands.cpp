#include "editors/Commands.h"

#include "editors/ProfileCommands.h"

namespace editors {

void RegisterCommands()
{
    RegisterProfileCommands();
    RegisterValueInputs();
}

} // namespace editors
