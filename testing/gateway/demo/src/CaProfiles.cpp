// The profiles the CA ceremonies read: the X.509 profile of a CA (the
// profile the CA was made with) and the profiles a cross-certificate may be
// requested under (the active X.509 profiles of the space).
#include "Handlers.h"
#include "Codes.h"

#include "Sql.h"

namespace gateway_demo {

// Registers the two lookups, each only when FindBrixFunction knows its name. Both handlers capture
// ctx by reference, so ctx must outlive them.
void InstallCaProfiles(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCaX509ProfXml"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const gateway::Value* in = Input(*f, call, "caId");
            // who is tested before MayRead dereferences it, and a missing caId gets the same
            // refusal as a missing right.
            if (!who || !in || !ctx.MayRead(*who, "CA"))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto ca = static_cast<int32_t>(in->Number());
            if (const uint32_t refused = ctx.Reach(*who, "CA", ca))
                return gateway::Reply{refused, {}};
            // The CA row holds its profile's id as text. An empty one skips std::stoi, which would
            // throw on it, and the reply becomes kInvalidValue.
            const std::string profile = Field(ctx.store.Load("GetCaByID", ca), "profileId");
            const auto load = profile.empty() ? std::nullopt : ctx.store.Load("GetX509ProfByID", std::stoi(profile));
            if (!load)
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {gateway::Value::WString(Field(load, "profileXml"))}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetX509ProfCACross"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const gateway::Value* in = Input(*f, call, "vspaceId");
            if (!who || !in || !AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(in->Number()));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            AnswerText text(ctx, call);
            int64_t count = 0;
            std::vector<int32_t> ids;
            {
                std::lock_guard lock(ctx.store.mutex());
                // Takes the active profiles of space 0 and of the space SpaceFor settled on. The
                // ids are gathered first, so the lock and statement are gone before the loads for
                // each profile.
                sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = 'Prof' AND status = ?1 "
                                                          "AND vspace IN (0, ?2) ORDER BY id");
                for (s.Bind({int64_t{kProfileActive}, int64_t{vspace}}); s.Step();)
                    ids.push_back(static_cast<int32_t>(s.Int(0)));
            }
            for (int32_t id : ids) {
                const auto profile = ctx.store.Get("Prof", id);
                // Rows of kind Prof without a stored profileXml are left out, so count can end up
                // smaller than ids.size().
                if (!profile || Field(ctx.store.Load("GetX509ProfByID", id), "profileXml").empty())
                    continue;
                // One line per profile, made of id and cell 2: ids 4 and 9 named A and B give
                // "4:A" and "9:B" parted by a newline. A row of fewer than three cells gets an
                // empty name.
                text += (text.empty() ? "" : "\n") + std::to_string(id) + ":" +
                        (profile->cells.size() > 2 ? profile->cells[2] : std::string());
                ++count;
            }
            return TextAndCount(*f, std::move(text), count);
        });
}

} // namespace gateway_demo
