// A chip token found by its serial number, with the subscriber its card is
// bound to, for a card that receives further objects.
#include "Handlers.h"

namespace gateway_demo {

// Registers the handler that turns a serial number and a space into a chip token's id and the id
// of the client linked to it. The caller's rights and space are settled first, then one query
// finds the token, and its TokenChip load supplies the client.
void InstallTokenLookups(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenIDBySerial"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto vspace = static_cast<int32_t>(Input(*f, call, "vspaceId")->Number());
            const std::string serial = Input(*f, call, "serialNumber")->Text();
            // SpaceFor must give back the very space that was asked for; any other result refuses
            // the call.
            if (!ctx.MayRead(*who, "Token") || ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            int32_t id = 0;
            {
                // Column 2 of the Token cells is matched, in the asked space or space 0. If
                // several tokens share the serial, the lowest id wins.
                sql::Statement s(ctx.store.db().handle(),
                                 "SELECT o.id FROM cells c JOIN objects o ON o.kind = c.kind AND o.id = c.id "
                                 "WHERE c.kind = 'Token' AND c.col = 2 AND c.value = ? AND o.vspace IN (0, ?) "
                                 "ORDER BY o.id LIMIT 1");
                std::lock_guard lock(ctx.store.mutex());
                if (s.Bind({serial, int64_t{vspace}}).Step())
                    id = static_cast<int32_t>(s.Int(0));
            }
            if (id == 0)
                return gateway::Reply{kInvalidValue, {}};
            const auto links = ctx.store.Load("TokenChip", id).value_or(std::map<std::string, std::string>{});
            const auto client = links.find("client");
            // Stays 0 when the client link is missing or empty.
            int32_t client_id = 0;
            if (client != links.end() && !client->second.empty())
                client_id = static_cast<int32_t>(std::stol(client->second));
            return gateway::Reply{0, {gateway::Value::I32(id), gateway::Value::I32(client_id)}};
        });
}

} // namespace gateway_demo
