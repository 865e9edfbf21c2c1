// The name checks of the creation dialogs: whether an object of the kind
// with exactly that name is in the space.
#include "Handlers.h"

namespace gateway_demo {

bool NameInSpace(Context& ctx, const std::string& kind, int32_t vspace, const std::string& name)
{
    PageQuery q;
    q.kind = kind;
    q.vspace = vspace;
    q.columns = {kNameCell};  // a record: identifier, its flags, the name
    q.count = 100000;  // every name, compared exactly below (a name may hold wildcards)
    const Page page = ctx.store.List(q);
    for (const std::string& record : Split(page.Text(), kRecordSep[0])) {
        const std::vector<std::string> cells = Split(record, kFieldSep[0]);
        if (cells.size() == 3 && cells[2] == name)
            return true;
    }
    return false;
}

void InstallNameChecks(Context& ctx)
{
    const struct {
        const char* function;
        const char* kind;
    } checks[] = {{"CheckX509Name", "Prof"}, {"CheckCrlPolicyName", "CrlPolicy"}, {"CheckNumberName", "Number"}};
    for (const auto& c : checks) {
        const remote::BrixFunction* f = remote::FindBrixFunction(c.function);
        if (!f || !ctx.store.Header(c.kind))
            continue;
        const std::string kind = c.kind;
        ctx.On(*f, [&ctx, f, kind](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who || !ctx.MayRead(*who, kind))
                return gateway::Reply{gateway::kNoPermission, {}};
            const gateway::Value* space = Input(*f, call, "vspaceId");
            const gateway::Value* name = Input(*f, call, "name");
            if (!space || !name)
                return gateway::Reply{kInvalidValue, {}};
            const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(space->Number()));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            return gateway::Reply{0, {gateway::Value::I64(NameInSpace(ctx, kind, vspace, name->Text()) ? 1 : 0)}};
        });
    }
}

} // namespace gateway_demo
