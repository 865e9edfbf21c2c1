// A chip token read by its id, for the repair of its serial number: the
// card's kind, its serial number and its status.
#include "Handlers.h"

namespace gateway_demo {

void InstallTokenRepair(Context& ctx)
{
    // Token cells: id, status name, serial number, card kind, holder.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenByID"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs[0].Number());
            std::optional<Object> row;
            if (!ctx.MayRead(*who, "Token"))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Token", id, &row))
                return gateway::Reply{refused, {}};
            const auto cell = [&](size_t i) { return row->cells.size() > i ? row->cells[i] : std::string(); };
            return gateway::Reply{0,
                                  {gateway::Value::WString(""), gateway::Value::WString(cell(3)),
                                   gateway::Value::WString(cell(2)), gateway::Value::I32(row->status)}};
        });
}

} // namespace gateway_demo
