// Certificate issuing policies: creation and modification by an
// administrator, the check of a name in a space, and the expiry notices. The server keeps every
// value it is sent under the name of its input, which is also the name of
// the load's output.
#include "Handlers.h"

#include <algorithm>
#include <ctime>

namespace gateway_demo {

namespace {

constexpr const char* kCertPolicyKind = "CertPolicy";
constexpr const char* kCertPolicyLoad = "GetCertPolicyByID";
constexpr int32_t kNewCertPolicyStatus = 43;
// The create handler fills cells 0 to 2 itself and FillRow adds these two, so a policy's row ends
// up with five cells.
constexpr size_t kProfileCell = 3, kDaysCell = 4;

// Whether a certificate policy of the space (or of every space) has the name.
bool CertPolicyNameTaken(Context& ctx, int32_t vspace, const std::string& name)
{
    PageQuery q;
    q.kind = kCertPolicyKind;
    q.vspace = vspace;
    // Only the name column is asked for, which is why a record is expected to split into three
    // cells below, with the name as the last.
    q.columns = {static_cast<int>(kNameCell)};
    q.count = 100000;
    for (const std::string& record : Split(ctx.store.List(q).Text(), kRecordSep[0])) {
        const std::vector<std::string> cells = Split(record, kFieldSep[0]);
        // A record with any other number of cells is passed over, so an empty list gives no match.
        // The comparison is exact, including upper and lower case.
        if (cells.size() == 3 && cells[2] == name)
            return true;
    }
    return false;
}

// The values the rules of a policy need: references that exist and numbers in range.
bool Valid(Context& ctx, const Account& who, const remote::BrixFunction& f, const gateway::Call& call)
{
    // The number is compared as a 64-bit value, so one above INT32_MAX fails the range instead of
    // wrapping round into it. Both bounds are included.
    const auto in = [&](std::string_view name, int64_t low, int64_t high) {
        const int64_t v = InputNumber(f, call, name);
        return v >= low && v <= high;
    };
    // Reach answers 0 when the account may use the object and a refusal otherwise. The CA and the
    // profile are mandatory, so there is no way round these two checks.
    if (ctx.Reach(who, "CA", static_cast<int32_t>(InputNumber(f, call, "caId"))) != 0 ||
        ctx.Reach(who, "Prof", static_cast<int32_t>(InputNumber(f, call, "x509ProfileId"))) != 0)
        return false;
    // Here 0 means that the policy has no CRL policy; any other number must be one the account
    // reaches.
    const auto crl = static_cast<int32_t>(InputNumber(f, call, "crlPolicyId"));
    if (crl != 0 && ctx.Reach(who, "CrlPolicy", crl) != 0)
        return false;
    // The periods that must exist start at 1, while overlapPeriod and autoRevokeSuspended also
    // accept 0. FillRow divides certValidity without looking at it again, so its range has to be
    // settled here.
    return !InputText(f, call, "uniqueness").empty() && in("keyUsagePeriod", 1, INT32_MAX) &&
           in("certValidity", 1, INT32_MAX) && in("approvals", 1, 10) && in("revokingOperators", 1, 10) &&
           in("uniquenessRule", 1, 3) && in("renewalOption", 1, 3) && in("overlapPeriod", 0, INT32_MAX) &&
           in("autoRevokeSuspended", 0, INT32_MAX);
}

// The load's fields from every input of the call but the space and the GUID.
void Keep(const remote::BrixFunction& f, const gateway::Call& call, std::map<std::string, std::string>& load)
{
    // The function's declared inputs and the call's values run in parallel by position; stopping
    // at the shorter of the two keeps both indexes in range.
    for (size_t i = 0; i < f.inputs.size() && i < call.inputs.size(); ++i) {
        const std::string name = f.inputs[i].name;
        // These inputs say where the object lives or which one is meant, so they are not values of
        // the policy. A field added to a function under any other name is stored without further
        // work.
        if (name == "vspaceId" || name == "guid" || name == "policyId")
            continue;
        const gateway::Value& v = call.inputs[i];
        // Everything is kept as text, numbers in decimal. An existing key is overwritten and the
        // others stay, which lets ModifyCertPolicy merge a call into the stored load.
        load[name] = f.inputs[i].type == remote::BrixType::WString || f.inputs[i].type == remote::BrixType::String
                         ? v.Text()
                         : std::to_string(v.Number());
    }
}

// The list row's profile name and validity in days.
void FillRow(Context& ctx, Object& o, const std::map<std::string, std::string>& load)
{
    // Growing the row to five cells leaves the id, status and name cells as they were, so the same
    // method serves a new policy and a changed one.
    o.cells.resize(kDaysCell + 1);
    // The load must already hold x509ProfileId and certValidity, since at() throws on a missing
    // key. Both handlers therefore call Keep first.
    const auto profile = ctx.store.Get("Prof", std::stoi(load.at("x509ProfileId")));
    // The profile's own name is copied into the row; the cell stays empty when the profile cannot
    // be fetched or its row is too short.
    o.cells[kProfileCell] = profile && profile->cells.size() > 2 ? profile->cells[2] : std::string();
    // The division drops a part of a day: 31536000 seconds show as 365 and 100000 seconds as 1.
    o.cells[kDaysCell] = std::to_string(std::stoll(load.at("certValidity")) / 86400);
}

// The policy's load and the smaller loads that repeat its periods,
// publication and archiving.
void StoreLoads(Context& ctx, int32_t id, std::map<std::string, std::string>& load)
{
    // The three loads share the policy's id and repeat the same values, so they have to be written
    // together; writing one alone would make the functions disagree about a policy.
    ctx.store.SetLoad(kCertPolicyLoad, id, load);
    // The operator [] gives an empty text for an absent key and adds that key to the map, hence
    // the non-const parameter. The full load has been stored by then and does not receive such
    // keys.
    ctx.store.SetLoad("GetCertPolicyPeriods", id,
                      {{"certValidity", load["certValidity"]}, {"keyUsagePeriod", load["keyUsagePeriod"]}});
    // The publication kind is stored here under the key out1, not under its input's name.
    ctx.store.SetLoad("GetCertPolicyPublishAndArch", id,
                      {{"out1", load["publicationKind"]}, {"archiveKey", load["archiveKey"]}});
}

} // namespace

void InstallCertPolicies(Context& ctx)
{
    // A function absent from the catalogue simply gets no handler. The lambda keeps a reference to
    // the context and the pointer f, so both must outlive the registration.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateCertPolicy"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            // A negative answer means that the account may not act in the space it asked for. The
            // space returned here, not the one sent, is used from now on.
            const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(InputNumber(*f, call, "vspaceId")));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            const std::string name = InputText(*f, call, "name");
            // Lists are split at separator characters, so a name holding one would break its
            // record and slip past the name check. The client profile is tested here and not in
            // Valid, because Valid also serves ModifyCertPolicy.
            if (name.empty() || HasLineSeparator(name) || InputText(*f, call, "guid").empty() ||
                CertPolicyNameTaken(ctx, vspace, name) ||
                ctx.Reach(*who, "ClientProfile", static_cast<int32_t>(InputNumber(*f, call, "clientProfileId"))) != 0 ||
                !Valid(ctx, *who, *f, call))
                return gateway::Reply{kInvalidValue, {}};
            std::map<std::string, std::string> load;
            Keep(*f, call, load);
            Object o;
            o.kind = kCertPolicyKind;
            o.vspace = vspace;
            o.created = std::time(nullptr);
            o.status = kNewCertPolicyStatus;
            o.cells = {"", EntryName(ctx, "StatusList", kNewCertPolicyStatus), name};
            FillRow(ctx, o, load);
            // Put runs first, as an argument, and its result is the new id under which the loads
            // are stored. FillRow has to come before it, or the stored row would lack the profile
            // name and the days.
            StoreLoads(ctx, ctx.store.Put(o), load);
            return gateway::Reply{0, {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ModifyCertPolicy"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto id = static_cast<int32_t>(InputNumber(*f, call, "policyId"));
            std::optional<Object> object;
            // A result other than 0 is passed on as the refusal; past this point the object has
            // been filled in and may be dereferenced.
            if (const uint32_t refused = ctx.Reach(*who, kCertPolicyKind, id, &object))
                return gateway::Reply{refused, {}};
            // A locked policy is refused even to an administrator who reaches it.
            if (object->locked)
                return gateway::Reply{gateway::kNoPermission, {}};
            if (!Valid(ctx, *who, *f, call))
                return gateway::Reply{kInvalidValue, {}};
            // Starting from the stored load keeps the fields this call does not carry; a policy
            // without a load starts from an empty one.
            auto load = ctx.store.Load(kCertPolicyLoad, id).value_or(std::map<std::string, std::string>{});
            Keep(*f, call, load);
            StoreLoads(ctx, id, load);
            FillRow(ctx, *object, load);
            ctx.store.Put(*object);
            return gateway::Reply{0, {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("CheckCertPolicyName"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!ctx.MayRead(*who, kCertPolicyKind))
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(InputNumber(*f, call, "vspaceId")));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            // The answer is 1 when the name is taken and 0 when it is free.
            return gateway::Reply{0, {gateway::Value::I64(CertPolicyNameTaken(ctx, vspace, InputText(*f, call, "name")) ? 1 : 0)}};
        });

    // The expiry notices of a policy: read by those who load the policy,
    // changed by an administrator; the time of day is within one day.
    constexpr const char* kAck = "GetCertPolicyAckByID";
    if (const remote::BrixFunction* f = remote::FindBrixFunction(kAck))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(InputNumber(*f, call, "policyId"));
            // Two separate conditions apply: the right to load this policy, and then the policy
            // being within the account's reach.
            if (!ctx.MayLoad(*who, kCertPolicyKind, id))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, kCertPolicyKind, id))
                return gateway::Reply{refused, {}};
            // A policy whose notices were never set is no error: it answers with zeros and empty
            // texts.
            const auto load = ctx.store.Load(kAck, id).value_or(std::map<std::string, std::string>{});
            const auto field = [&load](const char* name) {
                const auto it = load.find(name);
                return it == load.end() ? std::string() : it->second;
            };
            // An empty text has to be caught before std::stoi, which throws on it.
            const auto number = [&field](const char* name) {
                const std::string v = field(name);
                return v.empty() ? 0 : std::stoi(v);
            };
            gateway::Reply r;
            // Outputs are matched by position, so the four numbers come first and the texts follow
            // in the order of the list below.
            r.outputs = {gateway::Value::U8(static_cast<uint8_t>(number("notify"))),
                         gateway::Value::I32(number("daysBefore")), gateway::Value::I32(number("sendTime")),
                         gateway::Value::I32(number("periodDays"))};
            for (const char* name : {"mailFrom", "mailTo", "mailCc", "mailBcc", "subject", "body"})
                r.outputs.push_back(gateway::Value::WString(field(name)));
            return r;
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ModifyCertPolicyAck"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto id = static_cast<int32_t>(InputNumber(*f, call, "policyId"));
            if (const uint32_t refused = ctx.Reach(*who, kCertPolicyKind, id))
                return gateway::Reply{refused, {}};
            const int64_t time = InputNumber(*f, call, "sendTime");
            // The time of day counts in seconds from 0 to 86399, so 86399 stands for 23:59:59 and
            // 86400 is refused.
            if (time < 0 || time >= 86400 || InputNumber(*f, call, "daysBefore") < 0 || InputNumber(*f, call, "periodDays") < 0)
                return gateway::Reply{kInvalidValue, {}};
            // The map starts empty, so the new notices replace the old ones whole, unlike
            // ModifyCertPolicy, which merges. The keys are the input names, and the reading
            // handler above looks for the same ones.
            std::map<std::string, std::string> load;
            Keep(*f, call, load);
            ctx.store.SetLoad(kAck, id, load);
            return gateway::Reply{0, {}};
        });
}

} // namespace gateway_demo
