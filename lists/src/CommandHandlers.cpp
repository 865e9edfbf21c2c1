#include "lists/CommandHandlers.h"

namespace lists {

namespace {
std::map<int, ListCommandHandler>& Registry()
{
    static std::map<int, ListCommandHandler> handlers;
    return handlers;
}
} // namespace

void RegisterListCommandHandler(int command, ListCommandHandler handler)
{
    Registry()[command] = std::move(handler);
}

void ClearListCommandHandlers()
{
    Registry().clear();
}

const std::map<int, ListCommandHandler>& ListCommandHandlers()
{
    return Registry();
}

} // namespace lists
