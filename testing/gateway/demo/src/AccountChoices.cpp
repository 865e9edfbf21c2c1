// The spaces and registration points a new account may be given: every
// space to an account of all spaces, the account's own space otherwise, and
// the registration points of a space the caller works in.
#include "Handlers.h"

#include "Sql.h"

namespace gateway_demo {

namespace {

// "id:name" lines of the kind's objects of the space (0: every space), made
// within the call's room.
gateway::Reply KindLines(Context& ctx, const remote::BrixFunction& f, const gateway::Call& call,
                         const std::string& kind, int32_t vspace)
{
    std::vector<int32_t> ids;
    {
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(),
                         "SELECT id FROM objects WHERE kind = ?1 AND (?2 = 0 OR vspace = ?2) ORDER BY id");
        for (s.Bind({kind, int64_t{vspace}}); s.Step();)
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    }
    AnswerText text(ctx, call);
    for (const int32_t id : ids) {
        const auto o = ctx.store.Get(kind, id);
        text += (text.empty() ? "" : "\n") + std::to_string(id) + ":" + (o && o->cells.size() > 2 ? o->cells[2] : "");
    }
    return TextAndCount(f, std::move(text), static_cast<int64_t>(ids.size()));
}

} // namespace

void InstallAccountChoices(Context& ctx)
{
    // Every space, for the accounts that work in all of them.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetAllVSpaces"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AllSpacesRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            return KindLines(ctx, *f, call, "Vspace", 0);
        });
    // The spaces of the caller's account.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetAllVSpacesByOperID"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            return KindLines(ctx, *f, call, "Vspace", AllSpacesRole(who->type) ? 0 : who->vspace);
        });
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetAllRAByVsID"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t asked = call.inputs.empty() ? 0 : static_cast<int32_t>(call.inputs[0].Number());
            const int32_t vspace = ctx.SpaceFor(*who, asked);
            if (vspace <= 0 || !ctx.MayRead(*who, "RA"))
                return gateway::Reply{gateway::kNoPermission, {}};
            return KindLines(ctx, *f, call, "RA", vspace);
        });
}

} // namespace gateway_demo
