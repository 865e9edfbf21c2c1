// Token personalization policies: creation, the certificate configurations,
// objects, number generators and card graphics added to a new policy, the
// change of a policy's options, printouts and card graphics, their loads and
// the name check. Only administrators change policies; every entry must name
// objects the administrator reaches, a key handle is used once in a policy, a printer
// type has one card graphics entry, and a withdrawn policy takes no entry.
#include "Handlers.h"

#include "Sql.h"

#include <ctime>

namespace gateway_demo {

namespace {

constexpr const char* kTokenPolicyKind = "TokenPolicy";
constexpr const char* kTokenPolicyLoad = "GetTokenPolicyByID";
// A new policy starts at 41. Among these checks, 43 matters only for the clash of active names,
// while 44 closes a policy to entries and frees its name for a new one.
constexpr int32_t kNewTokenPolicyStatus = 41, kActiveTokenPolicyStatus = 43, kWithdrawnStatus = 44;
// Zero-based index into the policy row's cells. Creation writes five cells, so this is the last
// one, and it stays empty until a certificate configuration fills it.
constexpr size_t kCertPolicyCell = 4;
// The nine low bits are allowed: 0x1FF passes and 0x200 is refused. A negative usage has high bits
// set and is refused too.
constexpr int32_t kKeyUsageBits = 0x1FF;

// The entry kinds of a policy: stored object kind, load, id-list function.
struct EntryKind {
    const char* kind;
    // Serves twice: as the name the entry's load is stored under and as the remote function that
    // returns that load to callers.
    const char* load;
    // Not read by EntriesOf, so a caller that only lists entries may leave it null.
    const char* ids;
};
constexpr EntryKind kCert{"TokenPolicyCert", "GetTokenPolicyCert", "GetTokenPolicyCertID"};
constexpr EntryKind kObj{"TokenPolicyObj", "GetTokenPolicyObject", "GetTokenPolicyObjID"};
constexpr EntryKind kNumberEntry{"TokenPolicyNumber", "GetTokenPolicyNumber", "GetTokenPolicyNumberID"};
constexpr EntryKind kLayout{"TokenPolicyLayout", "GetTokenPolicyLayout", "GetTokenPolicyLayoutID"};
// The install loop runs over this array, so a kind placed here gets its id-list and load functions
// answered without further code.
constexpr EntryKind kEntries[] = {kCert, kObj, kNumberEntry, kLayout};

// A missing name and text that is no number both give 0, so callers that must tell "absent" from
// "zero" have to look the name up themselves. Parsing stops at the first character that is not a
// digit: "12ab" gives 12.
int32_t ToInt(const std::map<std::string, std::string>& load, const std::string& name)
{
    const auto it = load.find(name);
    return it == load.end() ? 0 : static_cast<int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
}

// The entries of a policy, in the order they were added.
std::vector<int32_t> EntriesOf(Context& ctx, const EntryKind& e, int32_t policy)
{
    std::vector<int32_t> ids;
    // The lock covers the whole stepping of the statement. The ids are collected first, so callers
    // load the entries only after it has been released.
    std::lock_guard lock(ctx.store.mutex());
    // An entry is tied to its policy only through the text value tokenPolicyId in its load. Policy
    // 17 is found by the exact text "17", the form PutEntry writes, so "017" would not match.
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT o.id FROM objects o JOIN loads l ON l.function = ?2 AND l.id = o.id"
                     " AND l.name = 'tokenPolicyId' AND l.value = ?3 WHERE o.kind = ?1 ORDER BY o.id");
    // Kept in a named variable because the statement is bound to a view of it, which must stay
    // valid while the rows are read.
    const std::string text = std::to_string(policy);
    for (s.Bind({std::string_view(e.kind), std::string_view(e.load), std::string_view(text)}); s.Step();)
        ids.push_back(static_cast<int32_t>(s.Int(0)));
    return ids;
}

// A withdrawn or blocked policy (both status 44) lets a new one take its
// name: a sheet whose commit failed half-way (and withdrew what it had made)
// is made again under the same name. It keeps the name all the same: it is
// not activated again while another policy of the name is active.
bool TokenPolicyNameTaken(Context& ctx, int32_t vspace, const std::string& name)
{
    std::lock_guard lock(ctx.store.mutex());
    // Space 0 compares with the policies of every space, any other space with its own and those of
    // space 0. For space 7, a policy of the name in 7 or 0 counts and one in 8 does not.
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT o.id FROM objects o JOIN cells c ON c.kind = o.kind AND c.id = o.id AND c.col = ?3"
                     " WHERE o.kind = ?1 AND (?2 = 0 OR o.vspace IN (0, ?2)) AND c.value = ?4 AND o.status <> ?5");
    s.Bind({std::string_view(kTokenPolicyKind), int64_t{vspace}, int64_t{kNameCell}, std::string_view(name),
            int64_t{kWithdrawnStatus}});
    return s.Step();
}

// Whether a policy other than the one, of the name, in the space or for
// every space, is active.
bool TokenPolicyNameActive(Context& ctx, const Object& policy)
{
    // A row too short to hold a name cannot clash with another, and the guard keeps the cell
    // access below in range.
    if (policy.cells.size() <= kNameCell)
        return false;
    std::lock_guard lock(ctx.store.mutex());
    // The same space rule as in TokenPolicyNameTaken, but looking for status 43 alone and leaving
    // out the policy itself, which would otherwise block its own activation.
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT o.id FROM objects o JOIN cells c ON c.kind = o.kind AND c.id = o.id AND c.col = ?3"
                     " WHERE o.kind = ?1 AND (?2 = 0 OR o.vspace IN (0, ?2)) AND c.value = ?4 AND o.status = ?5"
                     " AND o.id <> ?6");
    s.Bind({std::string_view(kTokenPolicyKind), int64_t{policy.vspace}, int64_t{kNameCell},
            std::string_view(policy.cells[kNameCell]), int64_t{kActiveTokenPolicyStatus}, int64_t{policy.id}});
    return s.Step();
}

bool InDictionary(Context& ctx, const char* dictionary, int32_t id)
{
    // An entry with an empty name counts as missing, since the name is all that is looked at.
    return !EntryName(ctx, dictionary, id).empty();
}

// The inputs as a load: numbers as decimal text, texts and bytes as they are.
std::map<std::string, std::string> LoadOfCall(const remote::BrixFunction& f, const gateway::Call& call)
{
    std::map<std::string, std::string> load;
    // Inputs are matched with their declarations by position. If the call brings fewer than
    // declared, the rest get no key at all, which ToInt later reads as 0.
    for (size_t i = 0; i < f.inputs.size() && i < call.inputs.size(); ++i) {
        const auto& p = f.inputs[i];
        // These three types are kept as their bytes. The others become decimal text, which ToInt
        // can read back.
        const bool text = p.type == remote::BrixType::WString || p.type == remote::BrixType::String ||
                          p.type == remote::BrixType::Binary;
        load[p.name] = text ? call.inputs[i].Text() : std::to_string(call.inputs[i].Number());
    }
    return load;
}

// The outputs of a load by their names.
gateway::Reply Outputs(const remote::BrixFunction& f, const std::map<std::string, std::string>& load)
{
    gateway::Reply r;
    // One value is pushed for each declared output, in the declared order, even when the load
    // lacks the name; it is then an empty text or 0, so the reply keeps its shape.
    for (const auto& p : f.outputs) {
        const auto it = load.find(p.name);
        const std::string value = it == load.end() ? std::string() : it->second;
        // Parsed as 64 bits so that I64 outputs keep their full range; the narrower types cut it
        // down in their own case. Text types ignore this number.
        const int64_t n = value.empty() ? 0 : std::strtoll(value.c_str(), nullptr, 10);
        switch (p.type) {
        case remote::BrixType::WString: r.outputs.push_back(gateway::Value::WString(value)); break;
        case remote::BrixType::String: r.outputs.push_back(gateway::Value::String(value)); break;
        case remote::BrixType::Binary: r.outputs.push_back(gateway::Value::Binary(value)); break;
        case remote::BrixType::File: r.outputs.push_back(gateway::Value::File(value)); break;
        case remote::BrixType::U8: r.outputs.push_back(gateway::Value::U8(static_cast<uint8_t>(n))); break;
        case remote::BrixType::U16: r.outputs.push_back(gateway::Value::U16(static_cast<uint16_t>(n))); break;
        case remote::BrixType::I32: r.outputs.push_back(gateway::Value::I32(static_cast<int32_t>(n))); break;
        case remote::BrixType::I64: r.outputs.push_back(gateway::Value::I64(n)); break;
        case remote::BrixType::Record: r.outputs.push_back(gateway::Value::Record({})); break;
        }
    }
    return r;
}

// 0 when the account reads the policy and its entries, else the refusal.
uint32_t MayReadPolicy(Context& ctx, const Account& who, int32_t policy)
{
    // Two separate questions: whether the account may load policies of this kind, then whether it
    // reaches this one. The second passes on its own refusal code.
    if (!ctx.MayLoad(who, kTokenPolicyKind, policy))
        return gateway::kNoPermission;
    return ctx.Reach(who, kTokenPolicyKind, policy);
}

// The policy an administrator adds an entry to: result 0 and the policy,
// else the refusal (a withdrawn policy takes nothing more).
uint32_t PolicyForEntry(Context& ctx, const Account& who, int32_t id, std::optional<Object>* policy)
{
    // The role is tested before the policy is looked up, so an account without it gets the same
    // answer for any id.
    if (!AdministratorRole(who.type))
        return gateway::kNoPermission;
    if (const uint32_t refused = ctx.Reach(who, kTokenPolicyKind, id, policy))
        return refused;
    // Relies on Reach having filled the policy whenever it returns 0. The callers rely on the same
    // when they use the policy after a result of 0.
    return (*policy)->status == kWithdrawnStatus ? kInvalidValue : 0;
}

// Whether the key handle is free in the policy (certificates and objects).
bool HandleFree(Context& ctx, int32_t policy, int32_t handle)
{
    // Certificates and objects share one set of handles: if a certificate entry uses handle 3, an
    // object entry with handle 3 is refused as well. An entry whose load cannot be read is passed
    // over.
    for (const EntryKind* e : {&kCert, &kObj})
        for (const int32_t id : EntriesOf(ctx, *e, policy))
            if (const auto load = ctx.store.Load(e->load, id); load && ToInt(*load, "handleId") == handle)
                return false;
    return true;
}

// Stores an entry of the policy; the reply carries its id.
gateway::Reply PutEntry(Context& ctx, const EntryKind& e, const Object& policy,
                        std::map<std::string, std::string> load)
{
    int32_t id = 0;
    // The object goes in first because its new id is the key of the load. The id is captured by
    // reference and read after the batch for the reply.
    ctx.store.Batch([&] {
        Object o;
        o.kind = e.kind;
        // An entry lives in the space of its policy, whatever space the administrator works in.
        o.vspace = policy.vspace;
        o.created = std::time(nullptr);
        id = ctx.store.Put(o);
        // Written from the stored policy, replacing what the call sent, so that it has exactly the
        // text EntriesOf searches for.
        load["tokenPolicyId"] = std::to_string(policy.id);
        ctx.store.SetLoad(e.load, id, load);
    });
    return gateway::Reply{0, {gateway::Value::I32(id)}};
}

using EntryCheck = std::function<uint32_t(const Account&, const Object&, const std::map<std::string, std::string>&)>;

// Registers the handler shared by the functions that add an entry. It finds the policy, turns the
// inputs into a load, lets the check decide and stores the entry with PutEntry. The check returns
// 0 to accept, or the code to answer with.
void OnAddEntry(Context& ctx, const char* function, const EntryKind& e, EntryCheck check)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(function);
    // A function name without a definition is skipped quietly, and no handler is registered for
    // it.
    if (!f)
        return;
    // The handler runs long after this call returns, so the entry kind and the check are captured
    // by value. The context is captured by reference and must outlive the handlers.
    ctx.OnChange(*f, kTokenPolicyKind, [&ctx, f, e, check](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        std::optional<Object> policy;
        if (const uint32_t refused = PolicyForEntry(ctx, *who, InputInt32(*f, call, "tokenPolicyId"), &policy))
            return gateway::Reply{refused, {}};
        auto load = LoadOfCall(*f, call);
        // Runs before the entry is stored, so a refusal adds nothing to the policy.
        if (const uint32_t refused = check(*who, *policy, load))
            return gateway::Reply{refused, {}};
        return PutEntry(ctx, e, *policy, std::move(load));
    });
}

using Load = std::map<std::string, std::string>;

// A change of a stored policy's load: the change gets the load and the call's
// inputs and answers 0, or the refusal that leaves the load as it was.
void OnChangePolicy(Context& ctx, const char* function, std::function<uint32_t(Load&, Load)> change)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(function);
    if (!f)
        return;
    ctx.OnChange(*f, kTokenPolicyKind, [&ctx, f, change](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        std::optional<Object> policy;
        if (const uint32_t refused = PolicyForEntry(ctx, *who, InputInt32(*f, call, "tokenPolicyId"), &policy))
            return gateway::Reply{refused, {}};
        // The change works on this copy. If it refuses after altering some values, the copy is
        // dropped and the stored load is untouched.
        auto load = ctx.store.Load(kTokenPolicyLoad, policy->id);
        if (!load)
            return gateway::Reply{kInvalidValue, {}};
        if (const uint32_t refused = change(*load, LoadOfCall(*f, call)))
            return gateway::Reply{refused, {}};
        // Writes back the whole load, including the values the change did not touch.
        ctx.store.SetLoad(kTokenPolicyLoad, policy->id, *load);
        return gateway::Reply{0, {}};
    });
}

} // namespace

// Only a move to 43 is tested; other statuses get 0. Since a withdrawn policy frees its name, two
// policies may come to share one. If policy 9 is active under that name in space 7, policy 5 of
// space 7 is refused here until 9 leaves status 43.
uint32_t TokenPolicyStatusRefusal(Context& ctx, const Object& policy, int32_t status)
{
    return status == kActiveTokenPolicyStatus && TokenPolicyNameActive(ctx, policy) ? kInvalidValue : 0;
}

// Opens the entry listing to code outside the unnamed namespace. The kind and the load must belong
// together, as in the table of entry kinds, or the join finds no rows.
std::vector<int32_t> TokenPolicyEntries(Context& ctx, const char* kind, const char* load, int32_t policy)
{
    return EntriesOf(ctx, EntryKind{kind, load, nullptr}, policy);
}

void InstallTokenPolicies(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateTokenPolicy"))
        ctx.OnChange(*f, kTokenPolicyKind, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            // A negative space means that the account may not use the one it asked for.
            const int32_t vspace = ctx.SpaceFor(*who, InputInt32(*f, call, "vspaceId"));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            auto load = LoadOfCall(*f, call);
            const std::string name = load["name"];
            std::optional<Object> profile;
            // Indexing the map creates an empty guid if the call had none, so missing and empty
            // are refused alike. The name is checked against the resolved space, not the requested
            // one.
            if (name.empty() || HasLineSeparator(name) || load["guid"].empty() || TokenPolicyNameTaken(ctx, vspace, name))
                return gateway::Reply{kInvalidValue, {}};
            if (const uint32_t refused = ctx.Reach(*who, "ClientProfile", ToInt(load, "clientProfileId"), &profile))
                return gateway::Reply{refused, {}};
            // Only negative values are refused. Zero passes, and so does a missing input, which
            // reads as 0.
            if (ToInt(load, "tokenValidity") < 0 || ToInt(load, "maxRemoteUnblocks") < 0 ||
                ToInt(load, "maxErrors") < 0)
                return gateway::Reply{kInvalidValue, {}};
            int32_t id = 0;
            ctx.store.Batch([&] {
                Object o;
                o.kind = kTokenPolicyKind;
                o.vspace = vspace;
                o.profile = profile->id;
                o.created = std::time(nullptr);
                o.status = kNewTokenPolicyStatus;
                // Index 1 shows the status name, index 2 the policy name and index 4 the
                // certificate policy, still empty here. The name checks find the name through
                // kNameCell, so the order of these cells must not change.
                o.cells = {"", EntryName(ctx, "StatusList", kNewTokenPolicyStatus), name, "", ""};
                id = ctx.store.Put(o);
                // Replaces the space sent by the call with the resolved one, so that the load and
                // the object agree.
                load["vspaceId"] = std::to_string(vspace);
                load["created"] = std::to_string(o.created);
                ctx.store.SetLoad(kTokenPolicyLoad, id, load);
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    OnAddEntry(ctx, "AddTokenPolicyCert", kCert,
               [&ctx](const Account& who, const Object& policy, const std::map<std::string, std::string>& in) {
                   const int32_t ca = ToInt(in, "caId"), certPolicy = ToInt(in, "certPolicyId");
                   std::optional<Object> cp;
                   // Reach comes first for both objects, so its refusal code is answered before
                   // any kInvalidValue about the other inputs.
                   if (const uint32_t refused = ctx.Reach(who, "CA", ca))
                       return refused;
                   if (const uint32_t refused = ctx.Reach(who, "CertPolicy", certPolicy, &cp))
                       return refused;
                   const auto cpLoad = ctx.store.Load("GetCertPolicyByID", certPolicy);
                   const int32_t usage = ToInt(in, "keyUsage");
                   // The certificate policy must belong to the CA named in the same call; reaching
                   // both is not enough. The handle test stands last because it loads the policy's
                   // entries one by one.
                   if (!cpLoad || ToInt(*cpLoad, "caId") != ca ||
                       !InDictionary(ctx, "TokenHandle", ToInt(in, "handleId")) ||
                       !InDictionary(ctx, "TokenGenTypeList", ToInt(in, "keyGenKind")) ||
                       (usage & ~kKeyUsageBits) != 0 || ToInt(in, "keyValidity") < 0 ||
                       ToInt(in, "certValidity") < 0 || !HandleFree(ctx, policy.id, ToInt(in, "handleId")))
                       return kInvalidValue;
                   // The list shows the certificate policy of the first configuration.
                   if (Object row = policy; row.cells.size() > kCertPolicyCell && row.cells[kCertPolicyCell].empty() &&
                                            cp->cells.size() > kNameCell) {
                       // Works on a copy, as the check gets the policy as const. Only an empty
                       // cell is filled, so a second configuration leaves the first name showing.
                       row.cells[kCertPolicyCell] = cp->cells[kNameCell];
                       ctx.store.Put(row);
                   }
                   // Spelled as uint32_t because the return type of the lambda is deduced and must
                   // be the same at every return; a plain 0 would be an int.
                   return uint32_t{0};
               });

    OnAddEntry(ctx, "AddTokenPolicyObj", kObj,
               [&ctx](const Account&, const Object& policy, const std::map<std::string, std::string>& in) {
                   const auto value = in.find("value");
                   // The test against end() stands before the value is read, so a call without the
                   // input is refused and not dereferenced.
                   if (!InDictionary(ctx, "TokenObjectType", ToInt(in, "objectType")) ||
                       !InDictionary(ctx, "TokenObjectClass", ToInt(in, "aclClass")) ||
                       !InDictionary(ctx, "TokenHandle", ToInt(in, "handleId")) || value == in.end() ||
                       value->second.empty() || !HandleFree(ctx, policy.id, ToInt(in, "handleId")))
                       return kInvalidValue;
                   return uint32_t{0};
               });

    OnAddEntry(ctx, "AddTokenPolicyNumber", kNumberEntry,
               [&ctx](const Account& who, const Object&, const std::map<std::string, std::string>& in) {
                   if (const uint32_t refused = ctx.Reach(who, "Number", ToInt(in, "numberId")))
                       return refused;
                   const auto tag = in.find("tag");
                   // A missing tag and an empty one are refused alike.
                   return tag == in.end() || tag->second.empty() ? kInvalidValue : uint32_t{0};
               });

    OnAddEntry(ctx, "AddTokenPolicyLayout", kLayout,
               [&ctx](const Account&, const Object& policy, const std::map<std::string, std::string>& in) {
                   const int32_t printer = ToInt(in, "printerType");
                   if (!InDictionary(ctx, "TokenPrinterTypeList", printer))
                       return kInvalidValue;
                   // If the policy already has an entry for printer type 2, another for type 2 is
                   // refused; its graphics are altered through ChangeTokenPolicyLayout.
                   for (const int32_t id : EntriesOf(ctx, kLayout, policy.id))
                       if (const auto load = ctx.store.Load(kLayout.load, id);
                           load && ToInt(*load, "printerType") == printer)
                           return kInvalidValue;
                   return uint32_t{0};
               });

    // The options and the code e-mail; the rest of the policy stays.
    OnChangePolicy(ctx, "ChangeTokenPolicyOptions", [](Load& load, Load in) {
        if (ToInt(in, "maxRemoteUnblocks") < 0 || ToInt(in, "maxErrors") < 0)
            return kInvalidValue;
        // Names the target policy and is no option, so it must not end up among the stored values
        // copied below.
        in.erase("tokenPolicyId");
        // Each remaining input overwrites the value of the same name, so the function's declared
        // inputs decide which options can change.
        for (auto& [name, value] : in)
            load[name] = value;
        return uint32_t{0};
    });

    // The printouts whose change flag is set; the others stay.
    OnChangePolicy(ctx, "ChangeTokenPolicyForm", [](Load& load, Load in) {
        // Each row names the change flag, the count and the template bytes of one printout. They
        // are the input names of the function and, for the last two, also the keys in the policy's
        // load.
        for (const auto& [flag, value, bytes] : {std::tuple{"changePinEnvelope", "printPinEnvelope", "pinEnvelopeTemplate"},
                                                 std::tuple{"changeLabel", "labelCopies", "labelTemplate"},
                                                 std::tuple{"changeDoc", "docCopies", "docTemplate"}}) {
            if (!ToInt(in, flag))
                continue;
            // An earlier printout may already be changed in the load at this point. With a valid
            // PIN envelope and labelCopies of -1, the refusal makes OnChangePolicy discard both. A
            // count of 0 is accepted.
            if (ToInt(in, value) < 0)
                return kInvalidValue;
            load[value] = in.at(value);
            load[bytes] = in.at(bytes);
        }
        return uint32_t{0};
    });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ChangeTokenPolicyLayout"))
        ctx.OnChange(*f, kTokenPolicyKind, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t entry = InputInt32(*f, call, "layoutEntryId");
            auto load = ctx.store.Load(kLayout.load, entry);
            // The load alone is not enough: the object must exist under the layout kind as well.
            if (!load || !ctx.store.Get(kLayout.kind, entry))
                return gateway::Reply{kInvalidValue, {}};
            std::optional<Object> policy;
            // The call names only the entry, so the policy is taken from the entry's load. The
            // role, reach and withdrawn rules then apply as they do when an entry is added.
            if (const uint32_t refused = PolicyForEntry(ctx, *who, ToInt(*load, "tokenPolicyId"), &policy))
                return gateway::Reply{refused, {}};
            const auto in = LoadOfCall(*f, call);
            // Front and back are replaced independently. With neither flag set, the same load is
            // written back and the call still succeeds.
            if (ToInt(in, "changeFront"))
                (*load)["frontLayout"] = in.at("frontLayout");
            if (ToInt(in, "changeBack"))
                (*load)["backLayout"] = in.at("backLayout");
            ctx.store.SetLoad(kLayout.load, entry, *load);
            return gateway::Reply{0, {}};
        });

    for (const EntryKind& e : kEntries) {
        // The entry identifiers of a policy, four big-endian bytes apiece.
        if (const remote::BrixFunction* f = remote::FindBrixFunction(e.ids))
            ctx.On(*f, [&ctx, f, e](const gateway::Call& call) {
                const auto who = ctx.Who(call);
                const int32_t policy = InputInt32(*f, call, "tokenPolicyId");
                if (const uint32_t refused = MayReadPolicy(ctx, *who, policy))
                    return gateway::Reply{refused, {}};
                std::string bytes;
                // Id 258 becomes the bytes 00 00 01 02. The cast to unsigned keeps the shifts well
                // defined, and a policy without entries gives an empty binary with result 0.
                for (const int32_t id : EntriesOf(ctx, e, policy))
                    for (int shift = 24; shift >= 0; shift -= 8)
                        bytes.push_back(static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF));
                return gateway::Reply{0, {gateway::Value::Binary(bytes)}};
            });
        if (const remote::BrixFunction* f = remote::FindBrixFunction(e.load))
            ctx.On(*f, [&ctx, f, e](const gateway::Call& call) {
                const auto who = ctx.Who(call);
                // The entry id is taken by position as the first input; a call without inputs asks
                // for id 0.
                const int32_t id = call.inputs.empty() ? 0 : static_cast<int32_t>(call.inputs[0].Number());
                const auto load = ctx.store.Load(e.load, id);
                if (!load || !ctx.store.Get(e.kind, id))
                    return gateway::Reply{kInvalidValue, {}};
                // Access to an entry is decided by the policy it belongs to, so the entry must be
                // loaded before the account can be checked.
                const int32_t policy = ToInt(*load, "tokenPolicyId");
                if (const uint32_t refused = MayReadPolicy(ctx, *who, policy))
                    return gateway::Reply{refused, {}};
                return Outputs(*f, *load);
            });
    }

    // The certificate policies of a policy's configurations, as id/name records.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenPolicyCertPolicyList"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t policy = InputInt32(*f, call, "tokenPolicyId");
            if (const uint32_t refused = MayReadPolicy(ctx, *who, policy))
                return gateway::Reply{refused, {}};
            AnswerText text(ctx, call);
            int64_t count = 0;
            for (const int32_t entry : EntriesOf(ctx, kCert, policy)) {
                const auto load = ctx.store.Load(kCert.load, entry);
                // Configurations whose certificate policy is gone or has no name cell are left out
                // of both the text and the count. A certificate policy used by two configurations
                // appears twice.
                const auto cp = load ? ctx.store.Get("CertPolicy", ToInt(*load, "certPolicyId")) : std::nullopt;
                if (!cp || cp->cells.size() <= kNameCell)
                    continue;
                text += (text.empty() ? "" : kRecordSep) + std::to_string(cp->id) + kFieldSep + cp->cells[kNameCell];
                ++count;
            }
            return TextAndCount(*f, std::move(text), count);
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("CheckTokenPolicyName"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const gateway::Value* name = Input(*f, call, "name");
            if (!ctx.MayRead(*who, kTokenPolicyKind))
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t vspace = ctx.SpaceFor(*who, InputInt32(*f, call, "vspaceId"));
            // The refused space is answered ahead of the missing name.
            if (vspace < 0 || !name)
                return gateway::Reply{vspace < 0 ? gateway::kNoPermission : kInvalidValue, {}};
            // Answers 1 for taken and 0 for free, by the same test as creation; a name held only
            // by withdrawn policies is therefore free.
            return gateway::Reply{0, {gateway::Value::I64(TokenPolicyNameTaken(ctx, vspace, name->Text()) ? 1 : 0)}};
        });

    // The number generators of a space as "id:name" lines (unless another
    // area answers them already).
    const remote::BrixFunction* numbers = remote::FindBrixFunction("GetAllNumberByVsID");
    // Looks at what has been registered so far, so an area that answers this function itself has
    // to be installed before this one.
    if (numbers && !ctx.handled.count(numbers->remoteName))
        ctx.On(*numbers, [&ctx, numbers](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t vspace = ctx.SpaceFor(*who, InputInt32(*numbers, call, "vspaceId"));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            AnswerText text(ctx, call);
            int64_t count = 0;
            // Held until the reply is built, because the rows go straight from the statement into
            // the text.
            std::lock_guard lock(ctx.store.mutex());
            // The outer join keeps generators that have no name cell; number 12 without a name is
            // listed as "12:".
            sql::Statement s(ctx.store.db().handle(),
                             "SELECT o.id, coalesce(c.value, '') FROM objects o LEFT JOIN cells c ON c.kind = o.kind"
                             " AND c.id = o.id AND c.col = ?3 WHERE o.kind = 'Number' AND (?1 = 0 OR o.vspace IN (0, ?1)) ORDER BY o.id");
            // The second value holds a place that the statement does not use, so that the name
            // column lands on ?3.
            for (s.Bind({int64_t{vspace}, int64_t{0}, int64_t{kNameCell}}); s.Step(); ++count)
                text += (text.empty() ? "" : "\n") + std::to_string(s.Int(0)) + ":" + s.Text(1);
            return TextAndCount(*numbers, std::move(text), count);
        });
}

} // namespace gateway_demo
