// Token requests and e-mail messages moved on by the operators: a token
// request changes status only along the steps its type allows to an
// operator holding the step's privilege, and production or an e-mail
// acceptance moves the items of a structure node at once.
#include "Handlers.h"
#include "Codes.h"

#include "Sql.h"

#include "remote/UlvRequest.h"

#include <set>

namespace gateway_demo {

namespace {

constexpr int32_t kTokenRequestRejected = 226;
constexpr int32_t kProductionPrivilege = 72;
constexpr int32_t kEmailPrivilege = 72; // as the other group steps
constexpr int32_t kEmailAccepted = 193;

// Group production: the statuses moved, by direction (1 into production,
// 0 released after it).
struct GroupStep {
    int32_t from, to;
};
constexpr GroupStep kIntoProduction[] = {{222, 203}};
constexpr GroupStep kAfterProduction[] = {{144, 223}, {145, kTokenRequestRejected}};

// An operator holding the privilege, or an administrator; nobody who only reads.
bool Permitted(Context& ctx, const Account& who, int32_t privilege)
{
    return OperatorRole(who.type) ? HoldsPrivilege(ctx, who, privilege) : AdministratorRole(who.type);
}

// The subscribers at a node: the node and its children, or its whole branch.
std::set<int32_t> NodeScope(Context& ctx, const Account& who, int32_t node, bool branch)
{
    std::map<int32_t, std::vector<int32_t>> children;
    {
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(),
                         "SELECT id, value FROM loads WHERE function = 'GetClientByID' AND name = 'parentId'");
        for (s.Bind({}); s.Step();)
            children[static_cast<int32_t>(std::stoll(s.Text(1).empty() ? "0" : s.Text(1)))].push_back(
                static_cast<int32_t>(s.Int(0)));
    }
    std::set<int32_t> scope{node};
    std::vector<int32_t> open{node};
    while (!open.empty()) {
        const int32_t at = open.back();
        open.pop_back();
        for (int32_t child : children[at])
            if (scope.insert(child).second && branch)
                open.push_back(child);
    }
    std::erase_if(scope, [&](int32_t id) { return ctx.Reach(who, "Client", id) != 0; });
    return scope;
}

int32_t ClientOf(Context& ctx, const Object& o)
{
    if (o.kind == "Email")
        return o.second;
    const auto load = ctx.store.Load("GetTokenRequestByID", o.id).value_or(std::map<std::string, std::string>{});
    const auto it = load.find("clientId");
    try {
        return it != load.end() ? std::stoi(it->second) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// The objects of the kind a group change moves: in the caller's reach, of a
// subscriber in scope, made by the end of the day, in a status it moves.
template <class Steps>
std::vector<std::pair<Object, int32_t>> GroupOf(Context& ctx, const Account& who, const std::string& kind,
                                                const gateway::Call& call, const Steps& steps)
{
    const auto node = static_cast<int32_t>(call.inputs.at(0).Number());
    const bool branch = call.inputs.at(1).Number() != 0;
    const int64_t until = call.inputs.at(2).Number();
    std::vector<std::pair<Object, int32_t>> moved;
    if (node != 0 && ctx.Reach(who, "Client", node) != 0)
        return moved;
    const std::set<int32_t> scope = NodeScope(ctx, who, node, branch);
    std::vector<int32_t> ids;
    {
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = ?1 ORDER BY id");
        for (s.Bind({kind}); s.Step();)
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    }
    for (int32_t id : ids) {
        std::optional<Object> o;
        if (ctx.Reach(who, kind, id, &o) != 0 || o->created > until || !scope.count(ClientOf(ctx, *o)))
            continue;
        for (const GroupStep& step : steps)
            if (o->status == step.from)
                moved.emplace_back(*o, step.to);
    }
    return moved;
}

// A count of a group (outputs the count) or its change.
void OnGroup(Context& ctx, const char* name, const std::string& kind, int32_t privilege,
             std::function<std::vector<GroupStep>(const gateway::Call&)> steps)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(name);
    if (!f)
        return;
    ctx.On(*f, [&ctx, f, kind, privilege, steps = std::move(steps)](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        if (!Permitted(ctx, *who, privilege))
            return gateway::Reply{gateway::kNoPermission, {}};
        // Node 0 is the top of the caller's space, which the node lists offer.
        if (const auto node = static_cast<int32_t>(call.inputs.at(0).Number());
            node != 0 && ctx.Reach(*who, "Client", node) != 0)
            return gateway::Reply{kInvalidValue, {}};
        const auto moved = GroupOf(ctx, *who, kind, call, steps(call));
        if (!f->outputs.empty())
            return gateway::Reply{0, {gateway::Value::I32(static_cast<int32_t>(moved.size()))}};
        ctx.store.Batch([&] {
            for (auto [object, to] : moved)
                PutWithStatus(ctx, object, to);
        });
        return gateway::Reply{0, {}};
    });
}

std::vector<GroupStep> ProductionSteps(const gateway::Call& call)
{
    if (call.inputs.at(3).Number() != 0)
        return {std::begin(kIntoProduction), std::end(kIntoProduction)};
    return {std::begin(kAfterProduction), std::end(kAfterProduction)};
}

std::vector<GroupStep> EmailSteps(const gateway::Call&)
{
    return {{kEmailNew, kEmailAccepted}};
}

} // namespace

void InstallTokenRequests(Context& ctx)
{
    // Only the steps of the request's type, with their privilege; a
    // rejection gives its reason.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("ChangeTokenRequestStatus"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            const auto status = static_cast<int32_t>(call.inputs.at(1).Number());
            std::optional<Object> request;
            if (const uint32_t refused = ctx.Reach(*who, "TokenRequest", id, &request))
                return gateway::Reply{refused, {}};
            // The request's type is its information's third value.
            const int type = request->third;
            const int privilege = TokenRequestStepPrivilege(type, request->status, status);
            if (privilege == 0 || (status == kTokenRequestRejected && call.inputs.at(2).Text().empty()))
                return gateway::Reply{kInvalidValue, {}};
            if (!Permitted(ctx, *who, privilege))
                return gateway::Reply{gateway::kNoPermission, {}};
            ctx.store.Batch([&] {
                auto load = ctx.store.Load("GetTokenRequestByID", id).value_or(std::map<std::string, std::string>{});
                load["out16"] = call.inputs.at(2).Text();
                ctx.store.SetLoad("GetTokenRequestByID", id, load);
                PutWithStatus(ctx, *request, status);
            });
            return gateway::Reply{0, {}};
        });

    OnGroup(ctx, "ChangeTokenRequestProdStatus", "TokenRequest", kProductionPrivilege, ProductionSteps);
    OnGroup(ctx, "GetTokenRequestProdCount", "TokenRequest", kProductionPrivilege, ProductionSteps);
    OnGroup(ctx, "ChangeEmailProdStatus", "Email", kEmailPrivilege, EmailSteps);
    OnGroup(ctx, "GetEmailProdCount", "Email", kEmailPrivilege, EmailSteps);

    // The node an account's structure starts at: the top of its space.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetAccountBaseClient"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto account = static_cast<int32_t>(call.inputs.at(0).Number());
            if (account != who->id && !AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            return gateway::Reply{0, {gateway::Value::I32(0)}};
        });
}

} // namespace gateway_demo
