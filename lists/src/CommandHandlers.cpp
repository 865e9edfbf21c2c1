#include "lists/CommandHandlers.h"

namespace lists {

namespace {
std::map<int, ListCommandHandler>& Registry()
{
    static std::map<int, ListCommandHandler> handlers;
    return handlers;
}
std::map<int, ExtListCommandHandler>& ExtRegistry()
{
    static std::map<int, ExtListCommandHandler> handlers;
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
    ExtRegistry().clear();
}

const std::map<int, ListCommandHandler>& ListCommandHandlers()
{
    return Registry();
}

void RegisterExtListCommandHandler(int command, ExtListCommandHandler handler)
{
    ExtRegistry()[command] = std::move(handler);
}

const std::map<int, ExtListCommandHandler>& ExtListCommandHandlers()
{
    return ExtRegistry();
}

} // namespace lists
