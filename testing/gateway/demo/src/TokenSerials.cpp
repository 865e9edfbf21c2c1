// A chip token found by the serial number read from its card, and the repair
// of a serial number registered wrongly.
#include "Handlers.h"

#include "Sql.h"

#include <cstdlib>

namespace gateway_demo {

namespace {

constexpr size_t kSerialColumn = 2;

// The chip token of the space with the serial number; 0 when none.
int32_t ChipBySerial(Context& ctx, int32_t vspace, const std::string& serial)
{
    int32_t id = 0;
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT o.id FROM cells c JOIN objects o ON o.kind = c.kind AND o.id = c.id "
                     "WHERE c.kind = 'Token' AND c.col = ? AND c.value = ? AND o.vspace IN (0, ?) ORDER BY o.id LIMIT 1");
    std::lock_guard lock(ctx.store.mutex());
    if (s.Bind({static_cast<int64_t>(kSerialColumn), serial, int64_t{vspace}}).Step())
        id = static_cast<int32_t>(s.Int(0));
    return id;
}

} // namespace

void InstallTokenSerials(Context& ctx)
{
    // The demo keeps no manufacturer: the serial number alone finds the chip.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenIDBySerial"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto vspace = static_cast<int32_t>(Input(*f, call, "vspaceId")->Number());
            if (!ctx.MayRead(*who, "Token") || ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t chip = ChipBySerial(ctx, vspace, Input(*f, call, "serialNumber")->Text());
            if (!chip)
                return gateway::Reply{kInvalidValue, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Token", chip))
                return gateway::Reply{refused, {}};
            int32_t client = 0;
            if (const auto links = ctx.store.Load("TokenChip", chip); links && links->count("client"))
                client = static_cast<int32_t>(std::strtol(links->at("client").c_str(), nullptr, 10));
            return gateway::Reply{0, {gateway::Value::I32(chip), gateway::Value::I32(client)}};
        });

    // The serial number changes only from the one the token has, to one no
    // other token of its space has.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenSerialChange"))
        ctx.OnChange(*f, "Token", [&ctx, f](const gateway::Call& call) {
            std::optional<Object> token;
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "Token", id, &token))
                return gateway::Reply{refused, {}};
            const std::string current = Input(*f, call, "serialNumber")->Text();
            const std::string next = Input(*f, call, "newSerialNumber")->Text();
            if (token->cells.size() <= kSerialColumn || token->cells[kSerialColumn] != current || next.empty() ||
                next == current || ChipBySerial(ctx, token->vspace, next))
                return gateway::Reply{kInvalidValue, {}};
            token->cells[kSerialColumn] = next;
            ctx.store.Put(*token);
            return gateway::Reply{0, {}};
        });
}

} // namespace gateway_demo
