// Publication channels: their creation, loading and change by kind, the kind
// of a stored channel, deletion, and their assignment to certificate and CRL
// policies. Publication is only recorded: nothing is sent anywhere.
//
// Only administrators change channels; the auditor roles may load them.
// Passwords and private keys are kept by the server and never sent back: a
// load gives them empty, and a change that sends them empty keeps the stored
// ones (a key is dropped once the channel no longer authenticates with it).
// An API channel's module is a library of the server's own module folder.
#include "Handlers.h"

#include "Sql.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace gateway_demo {

namespace {

// Object kind under which channel rows are stored; the handlers pass the same word to Reach, Get
// and Remove, so a channel is looked up in one place throughout.
constexpr const char* kPubConfKind = "PubConf";
// Holds the inputs of a channel by name, numbers as decimal text and binaries as hex, plus "kind".
// The object row beside it carries only space, status, kind code and the list cells.
constexpr const char* kRecord = "PubChannel"; // the stored fields (no remote function of that name)
// Both assignment tables are keyed by policy id, not by channel, and hold one field, "channels",
// with the ids joined by commas. Finding the policies of a channel therefore means going through
// the policies.
constexpr const char* kCertAssign = "PubConfCertPolicies";
constexpr const char* kCrlAssign = "PubConfCrlPolicies";
constexpr int32_t kActive = 121;
// The first two are values of "pubType": a certificate channel is bound to one subscriber profile,
// and a channel of another type must give profile 0. The last is the "pubMode" that cannot do
// without a schedule.
constexpr int32_t kCertType = 1, kCrlType = 2, kScheduledMode = 2;
constexpr const char* kModuleFolder = "/usr/lib/tarnel/publication/";
// The longest password a channel keeps (bytes of UTF-8).
constexpr size_t kMaxPassword = 256;

struct KindInfo {
    int32_t code;
    const char* word; // in the function names
    const char* shown; // the list's type column
};
// Codes must run 1, 2, 3 and so on in table order, because SetPubConfCells takes row kind - 1:
// code 4 reads the fourth row and shows "HTTP". The word completes the names of the create, modify
// and get functions, so "Ftp" gives "CreatePubFtp".
constexpr KindInfo kPublicationKinds[] = {{1, "Local", "Plik"}, {2, "Ftp", "FTP"},   {3, "Smtp", "SMTP"},
                               {4, "Http", "HTTP"},  {5, "Ldap", "LDAP"}, {6, "Api", "API"}};

// Secrets and what uses them: a key field and the switches without which it is dropped.
struct Secret {
    const char* key;
    // Either switch is enough to count as encrypted; the second is null where a channel has just
    // one.
    const char* tls[2];
    // Must be on as well as one of the switches above, or the key is cleared.
    const char* use;
};
// Rules are picked by the fields a record holds, not by its kind. Three of them share "clientKey"
// and differ in their switches, so a rule may only act on a record that has all the fields it
// names.
constexpr Secret kKeys[] = {{"clientKey", {"explicitFtps", "implicitFtps"}, "verifyPeer"},
                            {"clientKey", {"startTls", "smtpOverSsl"}, "verifyPeer"},
                            {"clientKey", {"useTls", nullptr}, "verifyPeer"},
                            {"userKey", {"useTls", nullptr}, "certAuth"}};

// Two digits for each byte, high half first: byte 165 becomes "a5". No bytes give an empty string,
// which is how a change recognises a key that was not sent.
std::string LowerHex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Reverses LowerHex pair by pair, so "a5" becomes byte 165 again. A last unpaired digit is
// ignored, and std::stoi throws on a pair that does not start as hex, so pass only text made by
// LowerHex.
std::string Unhex(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// Absent, empty, unreadable and out-of-range values all read as 0, so a caller that must tell
// "missing" from "zero" has to look in the map itself. Leading digits are enough for std::stoll:
// "12x" reads as 12.
int64_t Num(const std::map<std::string, std::string>& m, const std::string& name)
{
    const auto it = m.find(name);
    if (it == m.end() || it->second.empty())
        return 0;
    try {
        return std::stoll(it->second);
    } catch (const std::exception&) {
        return 0;
    }
}

// The call's inputs by name (binaries as hex), without the space and the channel.
std::map<std::string, std::string> InputFields(const remote::BrixFunction& f, const gateway::Call& call)
{
    std::map<std::string, std::string> out;
    // Bounded by both lists, so a call with fewer inputs than the function declares leaves those
    // fields out of the map instead of reading past the end.
    for (size_t i = 0; i < f.inputs.size() && i < call.inputs.size(); ++i) {
        const std::string name = f.inputs[i].name;
        // The space belongs to the object row and the channel id is the key of the record, so
        // neither is kept as a field.
        if (name == "vspaceId" || name == "channelId")
            continue;
        switch (f.inputs[i].type) {
        case remote::BrixType::WString:
        case remote::BrixType::String: out[name] = call.inputs[i].Text(); break;
        case remote::BrixType::Binary: out[name] = LowerHex(call.inputs[i].bytes); break;
        default: out[name] = std::to_string(call.inputs[i].Number()); break;
        }
    }
    return out;
}

// Whether the fields make a channel of the kind; profiles are checked by the caller.
bool FieldsValid(Context& ctx, int32_t kind, const std::map<std::string, std::string>& m)
{
    // A field the kind does not have reads as empty, which lets one set of checks serve all the
    // kinds.
    const auto text = [&](const char* name) {
        const auto it = m.find(name);
        return it == m.end() ? std::string() : it->second;
    };
    // The name becomes a list cell and part of a record in ChannelList, hence no line separators
    // in it. An empty password passes, and a missing mode is looked up as 0.
    if (text("name").empty() || HasLineSeparator(text("name")) || text("password").size() > kMaxPassword ||
        EntryName(ctx, "PubModeTypeList", static_cast<int32_t>(Num(m, "pubMode"))).empty())
        return false;
    if (Num(m, "pubMode") == kScheduledMode && (text("schedule").empty() || !ScheduleValid(text("schedule"))))
        return false;
    if (Num(m, "repetitions") < 0 || Num(m, "repeatInterval") < 0)
        return false;
    // Checked only where the field exists, as not every record need have a port. A port that is
    // present but empty reads as 0 and is refused.
    if (m.count("serverPort") && (Num(m, "serverPort") < 1 || Num(m, "serverPort") > 65535))
        return false;
    // 6 is the code of the "Api" row in kPublicationKinds; renumbering that table would move this
    // check to another kind.
    if (kind == 6 && !ModuleAllowed(text("module"), {kModuleFolder}))
        return false;
    return true;
}

// The row's cells: identifier, status, name, kind.
void SetPubConfCells(Context& ctx, Object& o, const std::string& name, int32_t kind)
{
    // Status must be set on the object before this runs, since its cell is looked up from it. The
    // name has to stay at index 2, where ChannelList reads it, and kind must be a code from
    // kPublicationKinds, or the index leaves the table.
    o.cells = {"", EntryName(ctx, "StatusList", o.status), name, kPublicationKinds[kind - 1].shown};
}

// Ids come back in the order they were assigned: "4,9" gives 4 and 9. A policy with no record, or
// with an empty list, gives no ids.
std::vector<int32_t> Assigned(Context& ctx, const char* table, int32_t policy)
{
    std::vector<int32_t> ids;
    const auto load = ctx.store.Load(table, policy);
    if (load && load->count("channels"))
        for (const std::string& id : Split(load->at("channels"), ','))
            if (!id.empty())
                ids.push_back(static_cast<int32_t>(std::strtol(id.c_str(), nullptr, 10)));
    return ids;
}

// Takes the complete new list, not a change to it, so callers read with Assigned, edit and write
// back. An empty list is stored as empty text, which Assigned reads as no channels.
void SetAssigned(Context& ctx, const char* table, int32_t policy, const std::vector<int32_t>& ids)
{
    std::string text;
    for (const int32_t id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    ctx.store.SetLoad(table, policy, {{"channels", text}});
}

// The lock is held only while the ids are read. Callers then go through them with separate store
// calls, so a row may be gone by the time it is loaded and they have to allow for that.
std::vector<int32_t> ObjectIds(Context& ctx, const char* kind)
{
    std::vector<int32_t> ids;
    // Declared before the statement so that it is destroyed after it: the statement is finished
    // while the lock is still held.
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = ?1 ORDER BY id");
    for (s.Bind({std::string_view(kind)}); s.Step();)
        ids.push_back(static_cast<int32_t>(s.Int(0)));
    return ids;
}

// "id U+001F name" records of the channels, made within the call's room.
gateway::Reply ChannelList(Context& ctx, const remote::BrixFunction& f, const gateway::Call& call,
                           const std::vector<int32_t>& ids)
{
    AnswerText text(ctx, call);
    int64_t count = 0;
    for (const int32_t id : ids) {
        // An assigned id whose channel cannot be found, or whose row has no name cell, is left out
        // and not counted, so the count always matches the records sent.
        const auto o = ctx.store.Get(kPubConfKind, id);
        if (!o || o->cells.size() < 3)
            continue;
        // The separator depends on the records written, not on the loop position; a skipped first
        // id leaves no separator at the front.
        text += (count ? std::string(kRecordSep) : std::string()) + std::to_string(id) + kFieldSep + o->cells[2];
        ++count;
    }
    return TextAndCount(f, std::move(text), count);
}

// The subscriber profile of a certificate policy; 0 without one.
int32_t PolicyProfile(Context& ctx, int32_t policy)
{
    const auto load = ctx.store.Load("GetCertPolicyByID", policy);
    return load ? static_cast<int32_t>(Num(*load, "clientProfileId")) : 0;
}

} // namespace

// Each handler is registered only if its remote function is found, so a missing one simply has no
// handler. The handlers keep a reference to ctx, which must outlive them, while the kind code and
// function pointer are captured by value. Handlers that write go through OnChange with the channel
// kind, those that only read through On.
void InstallPublication(Context& ctx)
{
    for (const KindInfo& k : kPublicationKinds) {
        const std::string word = k.word;
        const int32_t code = k.code;
        if (const remote::BrixFunction* f = remote::FindBrixFunction("CreatePub" + word))
            ctx.OnChange(*f, kPubConfKind, [&ctx, f, code](const gateway::Call& call) {
                const auto who = ctx.Who(call);
                if (!AdministratorRole(who->type))
                    return gateway::Reply{gateway::kNoPermission, {}};
                // A call without the input counts as space 0. Creation needs one definite space,
                // so the result must be above 0 here, whereas ActivePubConfList also accepts 0.
                const gateway::Value* space = Input(*f, call, "vspaceId");
                const int32_t vspace = ctx.SpaceFor(*who, space ? static_cast<int32_t>(space->Number()) : 0);
                if (vspace <= 0)
                    return gateway::Reply{gateway::kNoPermission, {}};
                auto fields = InputFields(*f, call);
                const auto type = static_cast<int32_t>(Num(fields, "pubType"));
                const auto profile = static_cast<int32_t>(Num(fields, "clientProfileId"));
                // All checks come before the first write, so a refused call leaves no half-made
                // channel.
                if (EntryName(ctx, "PubTypeList", type).empty() || !FieldsValid(ctx, code, fields))
                    return gateway::Reply{kInvalidValue, {}};
                // Being within the caller's reach is not enough: the profile must also be in the
                // very space the channel is made in. For the other types a profile would have no
                // meaning, so only 0 is accepted.
                if (type == kCertType) {
                    std::optional<Object> p;
                    if (const uint32_t refused = ctx.Reach(*who, "ClientProfile", profile, &p))
                        return gateway::Reply{refused, {}};
                    if (p->vspace != vspace)
                        return gateway::Reply{kInvalidValue, {}};
                } else if (profile != 0) {
                    return gateway::Reply{kInvalidValue, {}};
                }
                Object o;
                o.kind = kPubConfKind;
                o.vspace = vspace;
                o.status = kActive;
                o.second = code;
                o.created = std::time(nullptr);
                SetPubConfCells(ctx, o, fields["name"], code);
                // The row goes first because Put hands out the id under which the fields are then
                // stored.
                const int32_t id = ctx.store.Put(o);
                // The kind comes from the function that was called. ModifyPub and GetPub compare
                // it with their own code to refuse a channel of another kind.
                fields["kind"] = std::to_string(code);
                ctx.store.SetLoad(kRecord, id, fields);
                return gateway::Reply{0, {gateway::Value::I32(id)}};
            });

        if (const remote::BrixFunction* f = remote::FindBrixFunction("ModifyPub" + word))
            ctx.OnChange(*f, kPubConfKind, [&ctx, f, code](const gateway::Call& call) {
                const auto who = ctx.Who(call);
                if (!AdministratorRole(who->type))
                    return gateway::Reply{gateway::kNoPermission, {}};
                const auto id = static_cast<int32_t>(Input(*f, call, "channelId")->Number());
                std::optional<Object> o;
                if (const uint32_t refused = ctx.Reach(*who, kPubConfKind, id, &o))
                    return gateway::Reply{refused, {}};
                auto stored = ctx.store.Load(kRecord, id);
                // Without this, changing an FTP channel through the SMTP function would mix the
                // fields of two kinds in one record.
                if (!stored || Num(*stored, "kind") != code)
                    return gateway::Reply{kInvalidValue, {}};
                auto fields = InputFields(*f, call);
                // Has to run before the merge below, which would otherwise write the empty value
                // over the stored secret. It follows that a password cannot be cleared by sending
                // it empty.
                for (const char* secret : {"password", "clientKey", "userKey"})
                    if (fields.count(secret) && fields[secret].empty())
                        fields[secret] = (*stored)[secret];
                // Fields the call does not carry keep their stored values.
                for (auto& [name, value] : fields)
                    (*stored)[name] = value;
                // Runs on the merged record, so the new switches decide over both new and kept
                // keys. With "useTls" 1 and "certAuth" 0 the "userKey" is cleared; with
                // "explicitFtps" 0, "implicitFtps" 1 and "verifyPeer" 1 the "clientKey" stays.
                for (const Secret& s : kKeys) {
                    // Num would read a missing switch as off, so without this test the SMTP rule
                    // would clear the key of an FTP channel.
                    if (!stored->count(s.key) || !stored->count(s.use) || !stored->count(s.tls[0]) ||
                        (s.tls[1] && !stored->count(s.tls[1])))
                        continue;
                    const bool tls = Num(*stored, s.tls[0]) || (s.tls[1] && Num(*stored, s.tls[1]));
                    if (!tls || !Num(*stored, s.use))
                        (*stored)[s.key].clear();
                }
                // The merged record is checked, not just the call, and it is still a copy in
                // memory: on refusal the stored channel is unchanged.
                if (!FieldsValid(ctx, code, *stored))
                    return gateway::Reply{kInvalidValue, {}};
                // The name is held in both the record and the row's cells, so the row is rebuilt
                // with every change.
                SetPubConfCells(ctx, *o, (*stored)["name"], code);
                ctx.store.Put(*o);
                ctx.store.SetLoad(kRecord, id, *stored);
                return gateway::Reply{0, {}};
            });

        if (const remote::BrixFunction* f = remote::FindBrixFunction("GetPub" + word))
            ctx.On(*f, [&ctx, f, code](const gateway::Call& call) {
                const auto who = ctx.Who(call);
                if (!AdministratorRole(who->type) && !ReadOnlyRole(who->type))
                    return gateway::Reply{gateway::kNoPermission, {}};
                const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
                if (const uint32_t refused = ctx.Reach(*who, kPubConfKind, id))
                    return gateway::Reply{refused, {}};
                const auto stored = ctx.store.Load(kRecord, id);
                if (!stored || Num(*stored, "kind") != code)
                    return gateway::Reply{kInvalidValue, {}};
                gateway::Reply r;
                // The answer follows the function's declared outputs, each taking the stored field
                // of the same name. A field the record lacks answers as empty or 0, which keeps
                // the outputs in number and order.
                for (const auto& p : f->outputs) {
                    const std::string name = p.name;
                    const auto it = stored->find(name);
                    // Since ModifyPub takes an empty secret as "keep", a loaded channel can be
                    // sent back as it came without losing its password or keys.
                    const bool secret = name == "password" || name == "clientKey" || name == "userKey";
                    const std::string value = it == stored->end() || secret ? std::string() : it->second;
                    switch (p.type) {
                    case remote::BrixType::WString: r.outputs.push_back(gateway::Value::WString(value)); break;
                    case remote::BrixType::Binary: r.outputs.push_back(gateway::Value::Binary(Unhex(value))); break;
                    case remote::BrixType::U8:
                        r.outputs.push_back(gateway::Value::U8(static_cast<uint8_t>(Num(*stored, name))));
                        break;
                    default: r.outputs.push_back(gateway::Value::I32(static_cast<int32_t>(Num(*stored, name))));
                    }
                }
                return r;
            });
    }

    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetPubConfType"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type) && !ReadOnlyRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (const uint32_t refused = ctx.Reach(*who, kPubConfKind, id))
                return gateway::Reply{refused, {}};
            const auto stored = ctx.store.Load(kRecord, id);
            if (!stored)
                return gateway::Reply{kInvalidValue, {}};
            // Tells the caller which of the GetPub functions will accept this channel, as the
            // others refuse it.
            return gateway::Reply{0, {gateway::Value::I32(static_cast<int32_t>(Num(*stored, "kind")))}};
        });

    // A channel that a policy still publishes through is not deleted.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("DeletePubConf"))
        ctx.OnChange(*f, kPubConfKind, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (const uint32_t refused = ctx.Reach(*who, kPubConfKind, id))
                return gateway::Reply{refused, {}};
            // Assignments are stored with the policies, so both tables are searched policy by
            // policy, whatever space the policy is in. One match is enough to refuse.
            for (const auto& [kind, table] : {std::pair{"CertPolicy", kCertAssign}, std::pair{"CrlPolicy", kCrlAssign}})
                for (const int32_t policy : ObjectIds(ctx, kind))
                    if (std::ranges::count(Assigned(ctx, table, policy), id))
                        return gateway::Reply{kInvalidValue, {}};
            ctx.store.Remove(kPubConfKind, id, kRecord);
            return gateway::Reply{0, {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ActivePubConfList"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type) && !ReadOnlyRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            // A negative result means refusal, and 0 switches off the space filter below, so
            // channels of all spaces are listed.
            const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(call.inputs.at(0).Number()));
            const auto type = static_cast<int32_t>(call.inputs.at(1).Number());
            const auto profile = static_cast<int32_t>(call.inputs.at(2).Number());
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            std::vector<int32_t> ids;
            for (const int32_t id : ObjectIds(ctx, kPubConfKind)) {
                const auto o = ctx.store.Get(kPubConfKind, id);
                const auto stored = ctx.store.Load(kRecord, id);
                // The profile input matters only for certificate channels; for other types it is
                // ignored. The null checks cover a channel removed since its id was read.
                if (!o || !stored || o->status != kActive || (vspace > 0 && o->vspace != vspace) ||
                    Num(*stored, "pubType") != type || (type == kCertType && Num(*stored, "clientProfileId") != profile))
                    continue;
                ids.push_back(id);
            }
            return ChannelList(ctx, *f, call, ids);
        });

    // One row describes everything that differs between certificate and CRL policies, so the same
    // three handlers serve both.
    struct Assignment {
        const char* list;
        const char* add;
        const char* remove;
        const char* policyKind;
        const char* table;
        // The "pubType" a channel must have to be assigned to this kind of policy.
        int32_t type;
    };
    // Must stay static: the handlers hold references to these rows and run after this function has
    // returned.
    static constexpr Assignment kAssignments[] = {
        {"PubConfCertPolicyList", "AddPubConfCertPolicy", "RemovePubConfCertPolicy", "CertPolicy", kCertAssign, kCertType},
        {"PubConfCrlPolicyList", "AddPubConfCrlPolicy", "RemovePubConfCrlPolicy", "CrlPolicy", kCrlAssign, kCrlType}};
    for (const Assignment& a : kAssignments) {
        if (const remote::BrixFunction* f = remote::FindBrixFunction(a.list))
            ctx.On(*f, [&ctx, f, &a](const gateway::Call& call) {
                const auto who = ctx.Who(call);
                const auto policy = static_cast<int32_t>(call.inputs.at(0).Number());
                if (!AdministratorRole(who->type) && !ReadOnlyRole(who->type))
                    return gateway::Reply{gateway::kNoPermission, {}};
                if (const uint32_t refused = ctx.Reach(*who, a.policyKind, policy))
                    return gateway::Reply{refused, {}};
                return ChannelList(ctx, *f, call, Assigned(ctx, a.table, policy));
            });
        // The channel must be active, of the policy's space and of the policy's
        // publication type (a certificate policy's: of its subscriber profile).
        for (const bool add : {true, false})
            if (const remote::BrixFunction* f = remote::FindBrixFunction(add ? a.add : a.remove))
                ctx.OnChange(*f, kPubConfKind, [&ctx, &a, add](const gateway::Call& call) {
                    const auto who = ctx.Who(call);
                    if (!AdministratorRole(who->type))
                        return gateway::Reply{gateway::kNoPermission, {}};
                    // Both the add and the remove function take the channel first and the policy
                    // second.
                    const auto channel = static_cast<int32_t>(call.inputs.at(0).Number());
                    const auto policy = static_cast<int32_t>(call.inputs.at(1).Number());
                    std::optional<Object> c, p;
                    if (const uint32_t refused = ctx.Reach(*who, kPubConfKind, channel, &c))
                        return gateway::Reply{refused, {}};
                    if (const uint32_t refused = ctx.Reach(*who, a.policyKind, policy, &p))
                        return gateway::Reply{refused, {}};
                    std::vector<int32_t> ids = Assigned(ctx, a.table, policy);
                    const bool there = std::ranges::count(ids, channel) > 0;
                    // Removal skips the checks on status, space, type and profile, so a channel
                    // that no longer meets them can still be taken off a policy. Removing one that
                    // is not assigned is refused.
                    if (!add) {
                        if (!there)
                            return gateway::Reply{kInvalidValue, {}};
                        std::erase(ids, channel);
                        SetAssigned(ctx, a.table, policy, ids);
                        return gateway::Reply{0, {}};
                    }
                    const auto stored = ctx.store.Load(kRecord, channel);
                    // An id already on the list is refused, so each channel appears there once.
                    // For a certificate policy the profiles must match too: a channel of profile 7
                    // cannot join a policy of profile 8.
                    if (there || !stored || c->status != kActive || c->vspace != p->vspace ||
                        Num(*stored, "pubType") != a.type ||
                        (a.type == kCertType && Num(*stored, "clientProfileId") != PolicyProfile(ctx, policy)))
                        return gateway::Reply{kInvalidValue, {}};
                    ids.push_back(channel);
                    SetAssigned(ctx, a.table, policy, ids);
                    return gateway::Reply{0, {}};
                });
    }
}

} // namespace gateway_demo
