// CRL issuing policies: creation and modification, and the X.509 profiles a
// full or a delta CRL may use. Only administrators change policies; a
// policy belongs to one virtual space, its name is unique there, the CA and
// the profiles must be reachable, and a policy keeps its name. Its values
// are checked as a publication channel's are: times are not negative nor
// beyond ten years, an automatic periodic generation has a period, modes,
// reactions and entry orders are entries of their dictionaries, and a
// schedule is made of rules of five fields.
#include "Handlers.h"
#include "Codes.h"

#include "Sql.h"

#include <ctime>
#include <tuple>

namespace gateway_demo {

namespace {

constexpr const char* kCrlPolicyKind = "CrlPolicy";
constexpr const char* kCrlPolicyLoad = "GetCrlPolicyByID";
constexpr int32_t kNewCrlPolicyStatus = 41;
constexpr int32_t kFullCrlProfile = 5, kDeltaCrlProfile = 6;
constexpr int32_t kAutomaticMode = 2, kScheduledGeneration = 2, kDeltaReaction = 3;
constexpr int32_t kPeriodicGeneration = 1;
constexpr size_t kModeCell = 3, kPeriodCell = 4;
// The longest validity, delay or generation period a policy gives (seconds):
// ten years.
constexpr int32_t kMaxCrlSeconds = 10 * 366 * 86400;

// Gives the ids of a kind in ascending order. Space 0 selects the objects of every space; another
// number selects that space's objects together with the shared ones stored under space 0.
std::vector<int32_t> Ids(Context& ctx, const char* kind, int32_t vspace)
{
    std::vector<int32_t> ids;
    // The statement uses the store's database handle directly, so the store's mutex is held until
    // the ids are collected. It is released on return, before the callers fetch the objects one by
    // one.
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT id FROM objects WHERE kind = ?1 AND (?2 = 0 OR vspace IN (0, ?2)) ORDER BY id");
    for (s.Bind({std::string_view(kind), int64_t{vspace}}); s.Step();)
        ids.push_back(static_cast<int32_t>(s.Int(0)));
    return ids;
}

// For space 5 a name clashes with a policy of space 5 or of space 0, as Ids returns both. The
// comparison is exact.
bool CrlPolicyNameTaken(Context& ctx, int32_t vspace, const std::string& name)
{
    for (const int32_t id : Ids(ctx, kCrlPolicyKind, vspace)) {
        const auto o = ctx.store.Get(kCrlPolicyKind, id);
        // The object is fetched after Ids has given up the lock, so it may be gone by now; a
        // missing object or a short row counts as no match.
        if (o && o->cells.size() > kNameCell && o->cells[kNameCell] == name)
            return true;
    }
    return false;
}

// The profile's type when the account reaches it; -1 otherwise.
int32_t ProfileType(Context& ctx, const Account& who, int32_t id)
{
    // Since -1 equals neither CRL profile type, callers refuse an unreachable profile in the same
    // way as one of the wrong type.
    if (ctx.Reach(who, "Prof", id))
        return -1;
    const auto load = ctx.store.Load(kProfileLoad, id);
    if (!load || !load->count("profTypeId"))
        return -1;
    // A text that is no number reads as 0, which is neither a full nor a delta CRL profile.
    return static_cast<int32_t>(std::strtol(load->at("profTypeId").c_str(), nullptr, 10));
}

// The fields a policy stores, read from a create or modify call.
struct Fields {
    // The values as they will be stored, under their input names. The numbers below are copies
    // that Read takes from this map once, so a later change of the map does not reach them.
    std::map<std::string, std::string> load;
    int32_t ca = 0, full = 0, delta = 0, mode = 0, fullValidity = 0, fullPeriod = 0;
    // An absent field reads as 0, so the checks cannot tell it from a 0 that was sent.
    int32_t Number(const char* name) const
    {
        const auto it = load.find(name);
        return it == load.end() ? 0 : static_cast<int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
    }
    std::string Text(const char* name) const
    {
        const auto it = load.find(name);
        return it == load.end() ? std::string() : it->second;
    }
};

Fields Read(const remote::BrixFunction& f, const gateway::Call& call)
{
    // Only the inputs named in these two lists reach the load. The name, the space and the GUID
    // are left out, which is why ModifyCrlPolicy cannot rename or move a policy.
    static const char* const kNumbers[] = {"caId",         "fullProfileId", "deltaProfileId", "mode",
                                           "revocationReaction", "delay",   "entryOrder",     "fullValidity",
                                           "deltaValidity", "fullGenMode",  "fullGenPeriod",  "deltaGenMode",
                                           "deltaGenPeriod", "publishAllowed"};
    static const char* const kTexts[] = {"description", "fullGenSchedule", "deltaGenSchedule"};
    Fields out;
    // An input the function does not have adds no key, so a merge leaves the stored value of that
    // field alone.
    for (const char* name : kNumbers)
        if (const gateway::Value* v = Input(f, call, name))
            out.load[name] = std::to_string(v->Number());
    for (const char* name : kTexts)
        if (const gateway::Value* v = Input(f, call, name))
            out.load[name] = v->Text();
    // These read from the map and so must follow the loops that fill it.
    out.ca = out.Number("caId");
    out.full = out.Number("fullProfileId");
    out.delta = out.Number("deltaProfileId");
    out.mode = out.Number("mode");
    out.fullValidity = out.Number("fullValidity");
    out.fullPeriod = out.Number("fullGenPeriod");
    return out;
}

// 0 when the fields make a policy the account may store, else the refusal.
uint32_t Check(Context& ctx, const Account& who, const Fields& fields)
{
    if (const uint32_t refused = ctx.Reach(who, "CA", fields.ca))
        return refused;
    if (ProfileType(ctx, who, fields.full) != kFullCrlProfile)
        return kInvalidValue;
    // A delta profile of 0 means that the policy makes no delta lists, and several rules below
    // depend on that.
    if (fields.delta != 0 && ProfileType(ctx, who, fields.delta) != kDeltaCrlProfile)
        return kInvalidValue;
    if (EntryName(ctx, "CrlModeList", fields.mode).empty() || fields.fullValidity <= 0)
        return kInvalidValue;
    const int32_t reaction = fields.Number("revocationReaction");
    // A reaction that publishes a delta list makes sense only with a delta profile, so reaction 3
    // with profile 0 is refused.
    if (EntryName(ctx, "CrlPublishTypeList", reaction).empty() || (reaction == kDeltaReaction && fields.delta == 0) ||
        EntryName(ctx, "CrlSortList", fields.Number("entryOrder")).empty() || fields.Number("delay") < 0)
        return kInvalidValue;
    // Without a delta profile the delta validity may be 0; with one it must be positive. It may
    // never be negative.
    if (fields.Number("deltaValidity") < 0 || (fields.delta != 0 && fields.Number("deltaValidity") <= 0))
        return kInvalidValue;
    // Only the upper limit is tested here. The lower limits differ from field to field and are
    // tested separately.
    for (const char* time : {"fullValidity", "deltaValidity", "delay", "fullGenPeriod", "deltaGenPeriod"})
        if (fields.Number(time) > kMaxCrlSeconds)
            return kInvalidValue;
    // The full list's generation, and the delta list's when there is one.
    for (const auto& [gen, period, schedule, used] :
         {std::tuple{"fullGenMode", "fullGenPeriod", "fullGenSchedule", true},
          std::tuple{"deltaGenMode", "deltaGenPeriod", "deltaGenSchedule", fields.delta != 0}}) {
        // The loop body runs for the full list, always in use, and for the delta list, in use only
        // with a delta profile.
        const int32_t kind = fields.Number(gen);
        const std::string text = fields.Text(schedule);
        // A list in use needs a generation type from the dictionary, while for an unused one any
        // number from 0 up will do: with no delta profile, deltaGenMode 0 passes. The period's
        // sign and a schedule that was sent are checked in both cases.
        if ((used ? EntryName(ctx, "CrlGenTypeList", kind).empty() : kind < 0) || fields.Number(period) < 0 ||
            (!text.empty() && !ScheduleValid(text)))
            return kInvalidValue;
        // In automatic mode a scheduled generation has nothing to go by without a schedule. In
        // other modes the schedule may be left empty.
        if (used && fields.mode == kAutomaticMode && kind == kScheduledGeneration && text.empty())
            return kInvalidValue;
        // A list made periodically is made at some interval.
        if (used && fields.mode == kAutomaticMode && kind == kPeriodicGeneration && fields.Number(period) <= 0)
            return kInvalidValue;
    }
    return 0;
}

// The row's mode and period cells.
void SetCells(Context& ctx, Object& o, const Fields& fields)
{
    // The first three cells keep their contents, so this serves a new row as well as a stored one.
    o.cells.resize(kPeriodCell + 1);
    o.cells[kModeCell] = EntryName(ctx, "CrlModeList", fields.mode);
    // The period cell shows the full list's validity in whole hours: 86400 seconds give 24, and
    // 5400 give 1.
    o.cells[kPeriodCell] = std::to_string(fields.fullValidity / 3600);
}

} // namespace

void InstallCrlPolicies(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateCrlPolicy"))
        ctx.OnChange(*f, kCrlPolicyKind, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const gateway::Value* space = Input(*f, call, "vspaceId");
            // A policy belongs to one space: none is made for every space.
            const int32_t asked = space ? static_cast<int32_t>(space->Number()) : 0;
            // A missing space was read as 0 and is refused here too. The test comes before
            // SpaceFor, so 0 never gets there as a request.
            if (asked <= 0 || !ctx.store.Get("Vspace", asked))
                return gateway::Reply{kInvalidValue, {}};
            const int32_t vspace = ctx.SpaceFor(*who, asked);
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            const gateway::Value* name = Input(*f, call, "name");
            const gateway::Value* guid = Input(*f, call, "guid");
            Fields fields = Read(*f, call);
            // The pointers are tested before their texts are read, and the name check, which goes
            // through the stored policies, comes last.
            if (!name || name->Text().empty() || HasLineSeparator(name->Text()) || !guid || guid->Text().empty() ||
                CrlPolicyNameTaken(ctx, vspace, name->Text()))
                return gateway::Reply{kInvalidValue, {}};
            if (const uint32_t refused = Check(ctx, *who, fields))
                return gateway::Reply{refused, {}};
            Object o;
            o.kind = kCrlPolicyKind;
            o.vspace = vspace;
            o.created = std::time(nullptr);
            o.status = kNewCrlPolicyStatus;
            o.cells = {"", EntryName(ctx, "StatusList", kNewCrlPolicyStatus), name->Text()};
            SetCells(ctx, o, fields);
            // The load is stored under the id that Put returns, so the object has to be stored
            // first.
            const int32_t id = ctx.store.Put(o);
            // Read does not collect these three, so they are added at creation. As a modification
            // merges only what Read gives, they then stay as written here, including the id of the
            // account that made the policy.
            fields.load["vspaceId"] = std::to_string(vspace);
            fields.load["name"] = name->Text();
            fields.load["accountId"] = std::to_string(who->id);
            ctx.store.SetLoad(kCrlPolicyLoad, id, fields.load);
            return gateway::Reply{0, {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ModifyCrlPolicy"))
        ctx.OnChange(*f, kCrlPolicyKind, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            // A call without the input asks for policy 0, and Reach decides about that as about
            // any other id.
            const gateway::Value* policy = Input(*f, call, "policyId");
            std::optional<Object> object;
            if (const uint32_t refused =
                    ctx.Reach(*who, kCrlPolicyKind, policy ? static_cast<int32_t>(policy->Number()) : 0, &object))
                return gateway::Reply{refused, {}};
            auto load = ctx.store.Load(kCrlPolicyLoad, object->id);
            const Fields fields = Read(*f, call);
            // A policy without a stored load is refused, as there would be nothing to merge the
            // new values into.
            if (!load)
                return gateway::Reply{kInvalidValue, {}};
            if (const uint32_t refused = Check(ctx, *who, fields))
                return gateway::Reply{refused, {}};
            // Values sent by the call replace the stored ones; keys it lacks, such as name and
            // accountId, survive.
            for (const auto& [key, value] : fields.load)
                (*load)[key] = value;
            ctx.store.SetLoad(kCrlPolicyLoad, object->id, *load);
            SetCells(ctx, *object, fields);
            ctx.store.Put(*object);
            return gateway::Reply{0, {}};
        });

    // The profiles of the space of a full and of a delta CRL, as "id:name" lines.
    for (const auto& [function, type] :
         {std::pair{"GetX509ProfCRL", kFullCrlProfile}, std::pair{"GetX509ProfDeltaCRL", kDeltaCrlProfile}})
        if (const remote::BrixFunction* f = remote::FindBrixFunction(function))
            ctx.On(*f, [&ctx, f, type](const gateway::Call& call) {
                const auto who = ctx.Who(call);
                const gateway::Value* space = Input(*f, call, "vspaceId");
                // A missing space input is taken as 0, and SpaceFor turns it into the space the
                // account may list.
                const int32_t vspace = ctx.SpaceFor(*who, space ? static_cast<int32_t>(space->Number()) : 0);
                if (vspace < 0 || !ctx.MayRead(*who, "Prof"))
                    return gateway::Reply{gateway::kNoPermission, {}};
                AnswerText text(ctx, call);
                int64_t count = 0;
                for (const int32_t id : Ids(ctx, "Prof", vspace)) {
                    const auto o = ctx.store.Get("Prof", id);
                    // ProfileType also checks the account's reach, so profiles it may not use are
                    // left out together with those of another type.
                    if (!o || o->cells.size() <= kNameCell || ProfileType(ctx, *who, id) != type)
                        continue;
                    // The line break goes before each entry but the first, so the text does not
                    // end with an empty line.
                    text += (text.empty() ? "" : "\n") + std::to_string(id) + ":" + o->cells[kNameCell];
                    ++count;
                }
                return TextAndCount(*f, std::move(text), count);
            });
}

} // namespace gateway_demo
