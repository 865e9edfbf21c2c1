// The CA's own structure: account attributes, groups and their members,
// what an account may issue and serve, its place in the subscriber tree;
// groups, CAs, registration points and virtual spaces made and changed,
// with the modules and data items of a space. Administrators change, the
// auditors and the inspector read, an operator reads only his own account.
#include "Handlers.h"
#include "Codes.h"

#include "Sql.h"

#include <algorithm>
#include <ctime>

namespace gateway_demo {

namespace {

// Answered for a well-formed name already in use. The handlers test this after their other checks,
// so malformed input gets kInvalidValue first.
constexpr uint32_t kNameTaken = 42;
// Serves groups too: CreateGroup writes this status and ActiveGroups demands it. It is the same
// number that ActiveAccount compares with.
constexpr int32_t kAccountActive = 12;
// CreateCa writes kCaNew, and ModifyCa leaves the type, profile and serial kind open until the
// status is kCaActive.
constexpr int32_t kCaNew = 31, kCaActive = 33;
constexpr int32_t kRaActive = 33;
constexpr int32_t kVspaceActive = 2;
constexpr int32_t kOnceOnly = 3;
constexpr int32_t kClientProfileActive = 182;

// In admin_relations "group" pairs an account with a group, "profile", "cert" and "token" pair an
// account or group with what it was granted, "hsm" pairs a space with a module, and "seeded" holds
// the data version as item under owner 0. The primary key keeps each pair single, which Relate
// builds on. In admin_items the owner is an account or group for "attr" and a space for "data".
const char kAdminSchema[] = R"(
CREATE TABLE IF NOT EXISTS admin_relations(
  relation TEXT NOT NULL, owner INTEGER NOT NULL, item INTEGER NOT NULL,
  PRIMARY KEY(relation, owner, item)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS admin_items(
  id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, owner INTEGER NOT NULL, type INTEGER NOT NULL,
  info TEXT NOT NULL, description TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS admin_secrets(
  ca INTEGER PRIMARY KEY, aes_key TEXT NOT NULL, aes_iv TEXT NOT NULL);
)";

// The types of the space's data items, "id:name" lines.
const char kDataTypes[] = "1:Adres strony WWW\n2:Telefon kontaktowy\n3:Adres e-mail kontaktowy";

// Null when the function is not known under that name; the installers then skip its handler.
const remote::BrixFunction* Fn(const char* name)
{
    return remote::FindBrixFunction(name);
}

// at() throws when the call carries too few inputs. Context::On does not catch that, so the call
// ends without a commit.
int32_t I32(const gateway::Call& call, size_t i)
{
    return static_cast<int32_t>(call.inputs.at(i).Number());
}

std::string Str(const gateway::Call& call, size_t i)
{
    return call.inputs.at(i).Text();
}

// The length is in digits and must match exactly, so a 32-byte key is asked for as 64 and an empty
// text fails for either length used here.
bool IsHex(const std::string& text, size_t length)
{
    return text.size() == length && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

// The name is the third cell, where the rows built in this file put it. A missing object and one
// without a name both give an empty text, so callers that must tell them apart ask store.Get.
std::string NameOf(Context& ctx, const std::string& kind, int32_t id)
{
    const auto o = ctx.store.Get(kind, id);
    return o && o->cells.size() > 2 ? o->cells[2] : std::string();
}

// Read whole into a vector under the store's mutex, so callers can go on to other store calls for
// each item. The order by item gives the lists a stable order.
std::vector<int32_t> Related(Context& ctx, const std::string& relation, int32_t owner)
{
    std::vector<int32_t> items;
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT item FROM admin_relations WHERE relation = ? AND owner = ? ORDER BY item");
    for (s.Bind({relation, int64_t{owner}}); s.Step();)
        items.push_back(static_cast<int32_t>(s.Int(0)));
    return items;
}

// False when the pair was (added) already there or (removed) not there.
bool Relate(Context& ctx, const std::string& relation, int32_t owner, int32_t item, bool add)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement(ctx.store.db().handle(), add ? "INSERT OR IGNORE INTO admin_relations VALUES(?, ?, ?)"
                                                : "DELETE FROM admin_relations WHERE relation = ? AND owner = ? AND item = ?")
        .Run({relation, int64_t{owner}, int64_t{item}});
    // INSERT OR IGNORE changes no row for a pair already there, and DELETE none for a pair that is
    // absent, so the count tells both cases. It belongs to the connection's last statement, which
    // is why the lock spans the write and this read.
    return sqlite3_changes(ctx.store.db().handle()) > 0;
}

// "id U+001F name" records of the objects, in the order given, added to
// the text and counted.
void AddRecords(Context& ctx, AnswerText& text, const std::string& kind, const std::vector<int32_t>& ids,
                int64_t* count)
{
    for (int32_t id : ids) {
        // An object outside the lists (a profile whose data another system holds) by its load.
        std::string name = NameOf(ctx, kind, id);
        // The test is for the row, not for an empty name: an object with a row but no name is
        // still listed. One with neither a row nor a named load is skipped and not counted, so the
        // count matches the records written.
        if (!ctx.store.Get(kind, id)) {
            const auto load = ctx.store.Load("Get" + kind + "ByID", id);
            if (!load || !load->count("name"))
                continue;
            name = load->at("name");
        }
        // The separator goes before a record whenever the text already holds something, so records
        // can be added after a text the caller put there. The count is likewise raised from the
        // caller's value, not set.
        text += (text.empty() ? "" : kRecordSep) + std::to_string(id) + kFieldSep + name;
        ++*count;
    }
}

// Those records and their number as the function's answer.
gateway::Reply RecordsAnswer(Context& ctx, const remote::BrixFunction& f, const gateway::Call& call,
                             const std::string& kind, const std::vector<int32_t>& ids)
{
    AnswerText text(ctx, call);
    int64_t count = 0;
    AddRecords(ctx, text, kind, ids, &count);
    return TextAndCount(f, std::move(text), count);
}

// Identifiers of the kind's objects of the space (0: every space) in a status (0: any).
std::vector<int32_t> ObjectsOf(Context& ctx, const std::string& kind, int32_t vspace, int32_t status)
{
    std::vector<int32_t> ids;
    std::lock_guard lock(ctx.store.mutex());
    // Space 5 selects the rows of space 5 and the shared ones of space 0, while space 0 selects
    // the rows of every space. A status of 0 drops the status condition in the same way.
    sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = ?1 AND (?2 = 0 OR vspace IN (0, ?2)) "
                                              "AND (?3 = 0 OR status = ?3) ORDER BY id");
    for (s.Bind({kind, int64_t{vspace}, int64_t{status}}); s.Step();)
        ids.push_back(static_cast<int32_t>(s.Int(0)));
    return ids;
}

// Compares the names exactly, upper and lower case apart, whatever the status of the objects.
// Shared objects of space 0 count as well, so a name used there is taken in each space.
bool NameTaken(Context& ctx, const std::string& kind, int32_t vspace, const std::string& name)
{
    const auto ids = ObjectsOf(ctx, kind, vspace, 0);
    return std::any_of(ids.begin(), ids.end(), [&](int32_t id) { return NameOf(ctx, kind, id) == name; });
}

// "id:name" lines of the objects and their number as the function's answer,
// made within the call's room.
gateway::Reply LinesAnswer(Context& ctx, const remote::BrixFunction& f, const gateway::Call& call,
                           const std::string& kind, const std::vector<int32_t>& ids)
{
    // Each id gives one line, with an empty name if its object is gone, so the number of ids is
    // the number of lines.
    AnswerText text(ctx, call);
    for (int32_t id : ids)
        text += (text.empty() ? "" : "\n") + std::to_string(id) + ":" + NameOf(ctx, kind, id);
    return TextAndCount(f, std::move(text), static_cast<int64_t>(ids.size()));
}

// The account's groups that are active: their members hold what they grant.
std::vector<int32_t> ActiveGroups(Context& ctx, int32_t account)
{
    // Membership alone gives nothing: a group whose row is missing or has another status is left
    // out. The relation stays stored, so its grants count again once the group is active.
    std::vector<int32_t> groups;
    for (const int32_t group : Related(ctx, "group", account)) {
        const auto row = ctx.store.Get("Group", group);
        if (row && row->status == kAccountActive)
            groups.push_back(group);
    }
    return groups;
}

// What a relation gives to the account the call reads. An operator's own
// list, which his session reads, is what he holds: his own grants and those
// of his active groups; an account's or group's page lists and removes what
// was granted to it.
std::vector<int32_t> Granted(Context& ctx, const gateway::Call& call, const std::string& relation, int32_t id)
{
    std::vector<int32_t> items = Related(ctx, relation, id);
    const auto who = ctx.Who(call);
    // Only an operator reading his own id gets the merged list. For anyone else the groups' items
    // would look like direct grants, which the remove functions could not find under this id.
    if (!who || who->id != id || !OperatorRole(who->type))
        return items;
    for (const int32_t group : ActiveGroups(ctx, id))
        for (const int32_t item : Related(ctx, relation, group))
            if (std::find(items.begin(), items.end(), item) == items.end())
                items.push_back(item);
    // The groups' items were appended behind the account's own, so the order is restored here: own
    // 1 and 4 with a group's 1 and 3 give 1, 3, 4.
    std::sort(items.begin(), items.end());
    return items;
}

// An account or group the caller may read: an operator his own, the others
// those of their spaces. 0 or the refusal.
uint32_t ReadAccount(Context& ctx, const gateway::Call& call, int32_t id)
{
    const auto who = ctx.Who(call);
    if (!who)
        return gateway::kNoPermission;
    // Comes before the role test, because an operator may read his own account and no other.
    if (id == who->id)
        return 0;
    if (OperatorRole(who->type))
        return gateway::kNoPermission;
    // The Group lookup follows only when no account has this id. A refusal for an account of
    // another space stands and is not retried as a group.
    const uint32_t account = ctx.Reach(*who, "Account", id);
    return account == kInvalidValue ? ctx.Reach(*who, "Group", id) : account;
}

// A reading handler of one account or group named by the first input.
void OnAccountRead(Context& ctx, const char* name, std::function<gateway::Reply(const remote::BrixFunction&, const gateway::Call&, int32_t)> read)
{
    const remote::BrixFunction* f = Fn(name);
    if (!f)
        return;
    // The handler runs long after this installer has returned, so read is moved into it and
    // relation names are copied by the callers. ctx is held by reference and must outlive the
    // gateway's handlers.
    ctx.On(*f, [&ctx, f, read = std::move(read)](const gateway::Call& call) {
        const int32_t id = I32(call, 0);
        if (const uint32_t refused = ReadAccount(ctx, call, id))
            return gateway::Reply{refused, {}};
        return read(*f, call, id);
    });
}

// Granted objects of a relation as records.
void OnGrantedList(Context& ctx, const char* name, const std::string& relation, const std::string& kind)
{
    // Goes through Granted, so an operator asking for himself also sees what his active groups
    // give.
    OnAccountRead(ctx, name,
                  [&ctx, relation, kind](const remote::BrixFunction& f, const gateway::Call& call, int32_t id) {
                      return RecordsAnswer(ctx, f, call, kind, Granted(ctx, call, relation, id));
                  });
}

// Granting and revoking an object of the caller's space; a group is joined
// only where the caller may change it.
void OnGrant(Context& ctx, const char* name, const std::string& relation, const std::string& kind, bool add)
{
    OnAccountChange(ctx, name, [&ctx, relation, kind, add](const remote::BrixFunction&, const gateway::Call& call, int32_t id) {
        const int32_t item = I32(call, 1);
        const uint32_t reach = ReachToChange(ctx, *ctx.Who(call), kind, item);
        // The reach is held against the caller only when granting. A pair whose object has since
        // been removed or moved out of his reach can still be taken away.
        if (add && reach)
            return gateway::Reply{reach, {}};
        // Granting what is already granted and revoking what is not there both answer
        // kInvalidValue; On then leaves the call uncommitted.
        return gateway::Reply{Relate(ctx, relation, id, item, add) ? 0u : kInvalidValue, {}};
    });
}

// The policies of the kind, active in the space, that serve the subscriber profile.
std::vector<int32_t> ActivePolicies(Context& ctx, const std::string& kind, const std::string& load, int32_t vspace,
                                    int32_t profile)
{
    // Profiles are compared as decimal text, 7 with "7". A policy without clientProfileId is left
    // out, and a profile of 0 is no wildcard here, unlike in AccountCertPolicyList.
    std::vector<int32_t> ids;
    for (int32_t id : ObjectsOf(ctx, kind, vspace, kPolicyActive)) {
        const auto fields = ctx.store.Load(load, id);
        if (fields && fields->count("clientProfileId") && fields->at("clientProfileId") == std::to_string(profile))
            ids.push_back(id);
    }
    return ids;
}

} // namespace

// The account's own privileges first, then those of its active groups that are not in the list
// yet. Nothing is cached, so a change of a group's status or membership shows at the next check.
// Holds in Access.cpp decides operators' rights by this list.
std::vector<int32_t> HeldPrivileges(Context& ctx, int32_t account)
{
    std::vector<int32_t> held = ctx.store.Privileges(account);
    for (const int32_t group : ActiveGroups(ctx, account))
        for (const int32_t privilege : ctx.store.Privileges(group))
            if (std::find(held.begin(), held.end(), privilege) == held.end())
                held.push_back(privilege);
    return held;
}

// Changing a group changes what its members hold, so the caller must manage the member type and
// each present member, besides reaching the group. For a group of type 101 the member type is 7,
// which the table in Access.cpp gives to administrators of type 5. *object may be filled even when
// a later test refuses, so go by the result.
uint32_t ReachGroup(Context& ctx, const Account& who, int32_t id, std::optional<Object>* object)
{
    if (const uint32_t refused = ctx.Reach(who, "Group", id, object))
        return refused;
    const auto load = ctx.store.Load("GetAccountByID", id);
    if (!ManagesAccountType(who.type, GroupMemberType(std::atoi(Field(load, "accountType").c_str()))))
        return gateway::kNoPermission;
    std::vector<int32_t> members;
    {
        // The members are gathered first and the lock is released at the end of this block, before
        // ReachAccount makes its own store calls.
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(),
                         "SELECT owner FROM admin_relations WHERE relation = 'group' AND item = ? ORDER BY owner");
        for (s.Bind({int64_t{id}}); s.Step();)
            members.push_back(static_cast<int32_t>(s.Int(0)));
    }
    // Any failure counts as a refusal, also a member id whose account no longer exists. A group
    // without members passes.
    for (const int32_t member : members)
        if (ctx.ReachAccount(who, member) != 0)
            return gateway::kNoPermission;
    return 0;
}

namespace {

// The grants of the demo data, made once for each version of the data the
// store is brought to ("seeded" records which): a store seeded by an earlier
// version is given those it lacks, and keeps those the user gave or took
// since; its account's data item is made with the store alone.
void Seed(Context& ctx)
{
    // The version the store's demo data now has is compared with the one noted in "seeded". No
    // such row means the grants were never made here, which differs from an older version further
    // down.
    const int32_t version = ctx.store.SeedVersion();
    std::optional<int64_t> seeded;
    {
        std::lock_guard lock(ctx.store.mutex());
        // Run at each start before the first query, since a new store has no admin tables yet; IF
        // NOT EXISTS keeps what an existing one holds.
        ctx.store.db().Exec(kAdminSchema);
        sql::Statement s(ctx.store.db().handle(), "SELECT item FROM admin_relations WHERE relation = 'seeded'");
        if (s.Bind({}).Step())
            seeded = s.Int(0);
    }
    if (seeded == version)
        return;
    ctx.store.Batch([&] {
        // What the dictionaries of the demo data grant: subscriber profiles and token policies.
        for (const std::string& key : ctx.store.DictionaryKeys()) {
            // A key such as "AccountClientProfileList 4 2" gives relation "profile" for account 4;
            // selections other than 2 are left alone. "AccountTokenPolicyList 4" gives "token" for
            // the same account.
            const auto words = Split(key, ' ');
            std::string relation;
            if (words.size() == 3 && words[0] == "AccountClientProfileList" && words[2] == "2")
                relation = "profile";
            else if (words.size() == 2 && words[0] == "AccountTokenPolicyList")
                relation = "token";
            if (relation.empty())
                continue;
            // Each record starts with the granted object's id, and its second field is the name.
            // Records with fewer than two fields are passed over, which covers the empty text of a
            // missing dictionary.
            for (const std::string& record : Split(ctx.store.Dictionary(key).value_or(""), kRecordSep[0])) {
                const auto fields = Split(record, kFieldSep[0]);
                if (fields.size() >= 2)
                    Relate(ctx, relation, std::stoi(words[1]), std::stoi(fields[0]), true);
            }
        }
        // Relate ignores a pair already present, so these lines can run again for a later version
        // without making doubles.
        Relate(ctx, "cert", 4, 1, true);
        // The operators' group gives its members what an operator issues under.
        Relate(ctx, "cert", 101, 1, true);
        Relate(ctx, "group", 4, 101, true);
        Relate(ctx, "hsm", 1, 1, true);
        // Guarded because admin_items has no key to stop a second copy: each insert gets a fresh
        // id, so running this for a later version would give account 4 the same attribute twice.
        if (!seeded)
            sql::Statement(ctx.store.db().handle(), "INSERT INTO admin_items(kind, owner, type, info, description, created) "
                                                    "VALUES(?, ?, ?, ?, ?, ?)")
                .Run({std::string_view("attr"), int64_t{4}, int64_t{1}, std::string_view("+48 22 000 00 00"),
                      std::string_view(""), int64_t{0}});
        // The version is part of the primary key, so a new one would be added beside the old.
        // Deleting first keeps one "seeded" row, and it is written after the grants it vouches
        // for.
        sql::Statement(ctx.store.db().handle(), "DELETE FROM admin_relations WHERE relation = 'seeded'").Run();
        Relate(ctx, "seeded", 0, version, true);
    });
}

// One row of admin_items without its kind, which the caller of Items has already chosen. The
// meaning of type depends on that kind: an attribute type or a data item type.
struct Item {
    int32_t id = 0, owner = 0, type = 0;
    std::string info, description;
    int64_t created = 0;
};

// An owner or id of 0 leaves that condition out. The remove functions use this: Items(ctx, "attr",
// 0, 12) finds attribute 12 whoever owns it, and its owner field then decides whether the caller
// may touch it.
std::vector<Item> Items(Context& ctx, const std::string& kind, int32_t owner, int32_t id = 0)
{
    std::vector<Item> items;
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(), "SELECT id, owner, type, info, description, created FROM admin_items "
                                              "WHERE kind = ?1 AND (?2 = 0 OR owner = ?2) AND (?3 = 0 OR id = ?3) ORDER BY id");
    for (s.Bind({kind, int64_t{owner}, int64_t{id}}); s.Step();)
        items.push_back({static_cast<int32_t>(s.Int(0)), static_cast<int32_t>(s.Int(1)), static_cast<int32_t>(s.Int(2)),
                         s.Text(3), s.Text(4), s.Int(5)});
    return items;
}

int32_t AddItem(Context& ctx, const std::string& kind, int32_t owner, int32_t type, const std::string& info,
                const std::string& description, int64_t created)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement(ctx.store.db().handle(), "INSERT INTO admin_items(kind, owner, type, info, description, created) "
                                            "VALUES(?, ?, ?, ?, ?, ?)")
        .Run({kind, int64_t{owner}, int64_t{type}, info, description, created});
    // Read under the same lock as the insert, so no other insert made under the store's mutex can
    // come between and change the last id.
    return static_cast<int32_t>(ctx.store.db().LastId());
}

// Deletes by id alone, whatever the kind. Callers find the row through Items first, so the id of a
// space's data item given to RemoveAccountAttr does not get this far.
void RemoveItem(Context& ctx, int32_t id)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement(ctx.store.db().handle(), "DELETE FROM admin_items WHERE id = ?").Run({int64_t{id}});
}

// An empty result means an unknown type, and then *occurrence is left untouched, which is why
// callers set it to 0 beforehand. A known type without an occurrence also gives 0, so it may be
// carried repeatedly.
std::string AttrTypeName(Context& ctx, int32_t type, int32_t* occurrence)
{
    const auto load = ctx.store.Load("GetAccountAttrTypeByID", type);
    if (!load || !load->count("name"))
        return {};
    *occurrence = load->count("occurrence") ? std::atoi(load->at("occurrence").c_str()) : 0;
    return load->at("name");
}

// Whether the name is taken is the value, 1 or 0; the result code stays 0, as the question itself
// was answered.
gateway::Reply Flag(bool taken)
{
    return gateway::Reply{0, {gateway::Value::I64(taken ? 1 : 0)}};
}

void InstallAccounts(Context& ctx)
{
    // One handler serves both names because a group's type is stored like an account's, as
    // accountType in the load of GetAccountByID; CreateGroup writes it there.
    for (const char* name : {"GetAccountType", "GetGroupType"})
        OnAccountRead(ctx, name, [&ctx](const remote::BrixFunction&, const gateway::Call&, int32_t id) {
            const auto load = ctx.store.Load("GetAccountByID", id);
            if (!load || !load->count("accountType"))
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {gateway::Value::I32(std::atoi(load->at("accountType").c_str()))}};
        });

    if (const remote::BrixFunction* f = Fn("GetAllAccountEditableAttrTypes"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            AnswerText text(ctx, call);
            int64_t count = 0;
            std::vector<std::pair<int32_t, std::string>> types;
            {
                // An attribute type is known by the 'name' row of its load, so a type without one
                // does not appear. That agrees with AttrTypeName, which treats such a type as
                // unknown.
                std::lock_guard lock(ctx.store.mutex());
                sql::Statement s(ctx.store.db().handle(), "SELECT id, value FROM loads WHERE function = "
                                                          "'GetAccountAttrTypeByID' AND name = 'name' ORDER BY id");
                for (s.Bind({}); s.Step();)
                    types.emplace_back(static_cast<int32_t>(s.Int(0)), s.Text(1));
            }
            for (const auto& [id, name] : types) {
                text += (text.empty() ? "" : "\n") + std::to_string(id) + ":" + name;
                ++count;
            }
            return TextAndCount(*f, std::move(text), count);
        });

    OnAccountRead(ctx, "AccountEditableAttrList", [&ctx](const remote::BrixFunction& f, const gateway::Call& call,
                                                         int32_t id) {
        AnswerText text(ctx, call);
        int64_t count = 0;
        for (const Item& item : Items(ctx, "attr", id)) {
            int32_t occurrence = 0;
            // The separators keep an empty field in its place, so an attribute whose type has no
            // name still gives three fields.
            text += (text.empty() ? "" : kRecordSep) + std::to_string(item.id) + kFieldSep +
                    AttrTypeName(ctx, item.type, &occurrence) + kFieldSep + item.info;
            ++count;
        }
        return TextAndCount(f, std::move(text), count);
    });

    // A type that an account carries once is refused a second time.
    OnAccountChange(ctx, "CreateAccountAttr", [&ctx](const remote::BrixFunction&, const gateway::Call& call, int32_t id) {
        const int32_t type = I32(call, 1);
        const std::string value = Str(call, 2);
        int32_t occurrence = 0;
        // The empty name stands for an unknown type. The call also fills occurrence, which the
        // test for a second attribute below needs.
        if (AttrTypeName(ctx, type, &occurrence).empty() || value.empty() || HasLineSeparator(value))
            return gateway::Reply{kInvalidValue, {}};
        const auto held = Items(ctx, "attr", id);
        // Only types whose occurrence is kOnceOnly are limited; with another value the account may
        // hold several attributes of the type.
        if (occurrence == kOnceOnly &&
            std::any_of(held.begin(), held.end(), [&](const Item& i) { return i.type == type; }))
            return gateway::Reply{kInvalidValue, {}};
        return gateway::Reply{0, {gateway::Value::I32(AddItem(ctx, "attr", id, type, value, "", time(nullptr)))}};
    });

    if (const remote::BrixFunction* f = Fn("RemoveAccountAttr"))
        ctx.OnChange(*f, "Account", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto items = Items(ctx, "attr", 0, I32(call, 0));
            // OnChange also lets through an operator who holds the privilege for the kind. This
            // second test, repeated in other handlers here, keeps the change to administrators.
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (items.empty())
                return gateway::Reply{kInvalidValue, {}};
            // The input names the attribute, not its owner, so the right to change is judged by
            // the owner found in the row, which may be an account or a group.
            if (const uint32_t refused = ReachAccountOrGroup(ctx, *who, items[0].owner))
                return gateway::Reply{refused, {}};
            RemoveItem(ctx, items[0].id);
            return gateway::Reply{0, {}};
        });

    if (const remote::BrixFunction* f = Fn("GetAllGroupsByVsID"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            // An input of 0 means the caller's own space for an account of one space and every
            // space for the others. Only a foreign space gives the negative answer refused below.
            const int32_t vspace = ctx.SpaceFor(*ctx.Who(call), I32(call, 0));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto ids = ObjectsOf(ctx, "Group", vspace, 0);
            return LinesAnswer(ctx, *f, call, "Group", ids);
        });

    OnGrantedList(ctx, "AccountGroupList", "group", "Group");
    OnGrant(ctx, "CreateAccountGroup", "group", "Group", true);
    OnGrant(ctx, "RemoveAccountGroup", "group", "Group", false);

    // Subscriber profiles granted (selection 2); the other selections are the demo data's.
    if (const remote::BrixFunction* f = Fn("AccountClientProfileList")) {
        const remote::BrixFunction* list = f;
        ctx.On(*f, [&ctx, list](const gateway::Call& call) {
            const int32_t id = I32(call, 0);
            if (const uint32_t refused = ReadAccount(ctx, call, id))
                return gateway::Reply{refused, {}};
            // Selection 2 is answered from the stored grants alone, further down. The others start
            // from the demo data's text, to which later grants are added.
            if (call.inputs.at(1).Number() != 2) {
                // The demo data's, then the profiles granted beyond what the demo data grant.
                std::string text = ctx.store
                                       .Dictionary("AccountClientProfileList " + std::to_string(id) + " " +
                                                   std::to_string(call.inputs.at(1).Number()))
                                       .value_or("");
                // Joins the records of selection 2 and of this selection so one search finds
                // either. The separator in front lets the first record match like the rest, and
                // searching with separators on both sides compares whole ids: 2 is not found in a
                // record of 12.
                const std::string seeded =
                    kRecordSep +
                    ctx.store.Dictionary("AccountClientProfileList " + std::to_string(id) + " 2").value_or("") +
                    kRecordSep + text;
                std::vector<int32_t> granted;
                for (int32_t profile : Granted(ctx, call, "profile", id))
                    if (seeded.find(kRecordSep + std::to_string(profile) + kFieldSep) == std::string::npos)
                        granted.push_back(profile);
                AnswerText answer(ctx, call);
                answer += text;
                // Records are separated, not terminated, so three records hold two separators and
                // count as 3. The empty text needs its own case, or it would count as 1.
                // AddRecords goes on from this number.
                int64_t count = text.empty() ? 0 : 1 + std::count(text.begin(), text.end(), kRecordSep[0]);
                AddRecords(ctx, answer, "ClientProfile", granted, &count);
                return TextAndCount(*list, std::move(answer), count);
            }
            return RecordsAnswer(ctx, *list, call, "ClientProfile", Granted(ctx, call, "profile", id));
        });
    }
    OnGrant(ctx, "AddAccountClientProfile", "profile", "ClientProfile", true);
    OnGrant(ctx, "RemoveAccountClientProfile", "profile", "ClientProfile", false);

    if (const remote::BrixFunction* f = Fn("ActiveClientProfileList"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const int32_t vspace = ctx.SpaceFor(*ctx.Who(call), I32(call, 0));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            // Unlike the account's own list this ignores grants: it offers the profiles of the
            // space, shared ones included, that have the active status.
            return RecordsAnswer(ctx, *f, call, "ClientProfile",
                                 ObjectsOf(ctx, "ClientProfile", vspace, kClientProfileActive));
        });

    // Certificate policies granted; with a subscriber profile only those serving it.
    OnAccountRead(ctx, "AccountCertPolicyList", [&ctx](const remote::BrixFunction& f, const gateway::Call& call, int32_t id) {
        const int32_t profile = I32(call, 1);
        std::vector<int32_t> ids;
        for (int32_t policy : Granted(ctx, call, "cert", id)) {
            const auto load = ctx.store.Load("GetCertPolicyByID", policy);
            // A profile of 0 or less switches the filter off. Otherwise a policy without a load or
            // without clientProfileId is dropped.
            if (profile <= 0 || (load && load->count("clientProfileId") && load->at("clientProfileId") == std::to_string(profile)))
                ids.push_back(policy);
        }
        return RecordsAnswer(ctx, f, call, "CertPolicy", ids);
    });
    OnGrant(ctx, "AddAccountCertPolicy", "cert", "CertPolicy", true);
    OnGrant(ctx, "RemoveAccountCertPolicy", "cert", "CertPolicy", false);
    OnGrantedList(ctx, "AccountTokenPolicyList", "token", "TokenPolicy");
    OnGrant(ctx, "AddAccountTokenPolicy", "token", "TokenPolicy", true);
    OnGrant(ctx, "RemoveAccountTokenPolicy", "token", "TokenPolicy", false);
    // The two lists differ only in the kind and the load that holds clientProfileId. Each handler
    // gets its own copies, since the loop's names are bound anew for the next entry.
    for (const auto& [name, kind, load] : {std::tuple{"ActiveCertPolicyList", "CertPolicy", "GetCertPolicyByID"},
                                           std::tuple{"ActiveTokenPolicyList", "TokenPolicy", "GetTokenPolicyByID"}})
        if (const remote::BrixFunction* f = Fn(name))
            ctx.On(*f, [&ctx, f, kind = std::string(kind), load = std::string(load)](const gateway::Call& call) {
                const int32_t vspace = ctx.SpaceFor(*ctx.Who(call), I32(call, 0));
                if (vspace < 0)
                    return gateway::Reply{gateway::kNoPermission, {}};
                return RecordsAnswer(ctx, *f, call, kind, ActivePolicies(ctx, kind, load, vspace, I32(call, 1)));
            });

    // The node of the subscriber tree an account is bound to (0: none).
    OnAccountRead(ctx, "GetAccountBaseClient", [&ctx](const remote::BrixFunction&, const gateway::Call&, int32_t id) {
        const auto load = ctx.store.Load("GetAccountByID", id);
        // An account that was never bound has no baseClient in its load and reads as 0, with
        // result 0 and not an error.
        const int32_t node = load && load->count("baseClient") ? std::atoi(load->at("baseClient").c_str()) : 0;
        return gateway::Reply{0, {gateway::Value::I32(node)}};
    });
    if (const remote::BrixFunction* f = Fn("SetAccountBaseClient"))
        ctx.OnChange(*f, "Account", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t account = I32(call, 1), node = I32(call, 2);
            // Comparing SpaceFor with the input demands that the space be named outright. For an
            // account of space 5 an input of 0 gives 5, which differs from 0, so it is refused
            // instead of silently taken as 5.
            if (!AdministratorRole(who->type) || ctx.SpaceFor(*who, I32(call, 0)) != I32(call, 0))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.ReachAccount(*who, account))
                return gateway::Reply{refused, {}};
            // The node must lie in exactly the space named; one from another space is refused even
            // to a caller who works in both.
            const auto client = ctx.store.Get("Client", node);
            if (!client || client->vspace != I32(call, 0))
                return gateway::Reply{kInvalidValue, {}};
            // Starts from the stored load so that accountType and the other fields go back
            // unchanged with the new node. Those fields decide who may manage the account.
            auto load = ctx.store.Load("GetAccountByID", account).value_or(std::map<std::string, std::string>{});
            load["baseClient"] = std::to_string(node);
            ctx.store.SetLoad("GetAccountByID", account, load);
            return gateway::Reply{0, {}};
        });
}

void InstallGroups(Context& ctx)
{
    if (const remote::BrixFunction* f = Fn("CheckGroupName"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const int32_t vspace = ctx.SpaceFor(*ctx.Who(call), I32(call, 0));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            return Flag(NameTaken(ctx, "Group", vspace, Str(call, 1)));
        });

    // A group of the caller's space, of a group type, with a name free there.
    if (const remote::BrixFunction* f = Fn("CreateGroup"))
        ctx.OnChange(*f, "Group", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const std::string name = Str(call, 0);
            const int32_t type = I32(call, 1);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            // The two types are the ones GroupMemberType maps to a member type; with any other
            // number ReachGroup would refuse the new group to everybody.
            if (name.empty() || HasLineSeparator(name) || (type != 101 && type != 102))
                return gateway::Reply{kInvalidValue, {}};
            // Asked again although CheckGroupName exists, because that is a separate call and the
            // name may have been taken in between. The space is the caller's own, not an input.
            if (NameTaken(ctx, "Group", who->vspace, name))
                return gateway::Reply{kNameTaken, {}};
            const int64_t now = time(nullptr);
            // The name goes into the third cell, where NameOf and NameTaken look for it. The id is
            // 0 until Put assigns one.
            Object row{"Group", 0, who->vspace, 0, kAccountActive, 0, 0, 0, now,
                       {"", EntryName(ctx, "StatusList", kAccountActive), name, ""}};
            int32_t id = 0;
            // The row and the load belong together: without accountType in the load ReachGroup
            // refuses each change of the group, and GetGroupType answers kInvalidValue. The load
            // needs the id that Put returns.
            ctx.store.Batch([&] {
                id = ctx.store.Put(row);
                ctx.store.SetLoad("GetAccountByID", id,
                                  {{"accountType", std::to_string(type)},
                                   {"vspaceId", std::to_string(who->vspace)},
                                   {"accountName", name}});
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    if (const remote::BrixFunction* f = Fn("RemoveGroup"))
        ctx.OnChange(*f, "Group", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t id = I32(call, 0);
            std::optional<Object> group;
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            // Removing a group takes its grants from the members, so the caller must manage them
            // all. The row is fetched along with the test for its locked flag.
            if (const uint32_t refused = ReachGroup(ctx, *who, id, &group))
                return gateway::Reply{refused, {}};
            if (group->locked)
                return gateway::Reply{gateway::kNoPermission, {}};
            ctx.store.Remove("Group", id, "GetAccountByID");
            std::lock_guard lock(ctx.store.mutex());
            // The group's id stands on the item side of memberships and on the owner side of its
            // grants, so both are cleared. "hsm" is left out on purpose of the keys: its owner is
            // a space, whose number may equal this id.
            sql::Statement(ctx.store.db().handle(),
                           "DELETE FROM admin_relations WHERE (relation = 'group' AND item = ?1) OR "
                           "(relation IN ('profile', 'cert', 'token') AND owner = ?1)")
                .Run({int64_t{id}});
            // Privileges of groups are stored under the account column too, which is how
            // HeldPrivileges reads them, so they go with the group.
            sql::Statement(ctx.store.db().handle(), "DELETE FROM privileges WHERE account = ?").Run({int64_t{id}});
            return gateway::Reply{0, {}};
        });
}

// The AES key and IV of a serial kind 2 are kept apart and never read back.
void InstallCas(Context& ctx)
{
    if (const remote::BrixFunction* f = Fn("CheckCaName"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const int32_t vspace = ctx.SpaceFor(*ctx.Who(call), I32(call, 0));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            return Flag(NameTaken(ctx, "CA", vspace, Str(call, 1)));
        });

    // The active certificate profiles of the space: the X.509 ones, or by
    // kind (1 X.509, 2 CV certificate, as the CA's own profile is).
    const auto profiles = [&ctx](const remote::BrixFunction& f, const gateway::Call& call, int32_t kind) {
        // Shared by five functions, hence the kind as a parameter. The lambda is copied into each
        // handler, as the local one ends with this installer.
        const int32_t vspace = ctx.SpaceFor(*ctx.Who(call), I32(call, 0));
        if (vspace < 0)
            return gateway::Reply{gateway::kNoPermission, {}};
        if (kind != 1 && kind != 2)
            return gateway::Reply{kInvalidValue, {}};
        std::vector<int32_t> ids;
        for (int32_t id : ObjectsOf(ctx, "Prof", vspace, kProfileActive)) {
            const auto load = ctx.store.Load("GetX509ProfByID", id);
            // Two tests select a profile: profTypeId must be "1", and the root element of its XML
            // must fit the kind asked. Profiles of both kinds share the same load, so the root is
            // what tells them apart.
            if (load && load->count("profTypeId") && load->at("profTypeId") == "1" && load->count("profileXml") &&
                ProfileRoot(load->at("profileXml")) == (kind == 1 ? "x509Profile" : "cvcProfile"))
                ids.push_back(id);
        }
        return LinesAnswer(ctx, f, call, "Prof", ids);
    };
    // Three names with one answer: the X.509 profiles of the space, whichever of the uses the name
    // asks for.
    for (const char* name : {"GetX509ProfCA", "GetX509ProfSubCA", "GetX509ProfSub"})
        if (const remote::BrixFunction* f = Fn(name))
            ctx.On(*f, [f, profiles](const gateway::Call& call) { return profiles(*f, call, 1); });
    // Here the caller chooses the kind in the second input; a number other than 1 or 2 is refused
    // by the shared lambda.
    for (const char* name : {"GetProfSub", "GetProfSubCA"})
        if (const remote::BrixFunction* f = Fn(name))
            ctx.On(*f, [f, profiles](const gateway::Call& call) { return profiles(*f, call, I32(call, 1)); });

    // The fields of a CA: the serial kind decides which serial fields count.
    struct CaFields {
        // The order of these members matters: CreateCa and ModifyCa fill the struct by position
        // from inputs that come in another order, so a new member must be placed in both lists.
        int32_t type, serial, profile, maxLength;
        std::string description, initial, key, iv;
        // Callers reduce these inputs to 0 or 1, so they are stored as "0" or "1"; ModifyCa
        // compares the stored text with "1".
        uint8_t ocsp, unique;
    };
    // Gives 0 or the code to answer, for a new CA and a changed one alike; modify tells them apart
    // for the key and IV. Names and the caller's reach to the CA itself are left to the handlers.
    const auto check = [&ctx](const Account& who, const CaFields& c, bool modify) -> uint32_t {
        if (c.type != 3 && c.type != 4)
            return kInvalidValue;
        // The profile's existence is tested first, so an unknown id answers kInvalidValue and one
        // in a foreign space, just below, kNoPermission.
        if (EntryName(ctx, "CaSerialTypesList", c.serial).empty() || !ctx.store.Get("Prof", c.profile))
            return kInvalidValue;
        if (ctx.Reach(who, "Prof", c.profile))
            return gateway::kNoPermission;
        // Serial kind 1 needs a first serial made of whole bytes in hex: "0A" passes, "A" and the
        // empty text do not.
        if (c.serial == 1 && (c.initial.empty() || c.initial.size() % 2 ||
                              c.initial.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos))
            return kInvalidValue;
        // Since the stored key and IV cannot be read back, a caller changing something else sends
        // both empty to keep them. Sending just one is no such case: the empty one then fails
        // IsHex.
        const bool keep = modify && c.key.empty() && c.iv.empty();
        if (c.serial == 2 && !keep && (!IsHex(c.key, 64) || !IsHex(c.iv, 32)))
            return kInvalidValue;
        // Serial kind 3 alone uses the length; both bounds, 2 and 20, are allowed.
        if (c.serial == 3 && (c.maxLength < 2 || c.maxLength > 20))
            return kInvalidValue;
        return HasLineSeparator(c.description) ? kInvalidValue : 0;
    };
    // The caller's load is taken as the base, so fields outside CaFields, such as name and
    // vspaceId, survive a change.
    const auto store = [&ctx](int32_t id, const CaFields& c, std::map<std::string, std::string> load) {
        load["caType"] = std::to_string(c.type);
        load["serialKind"] = std::to_string(c.serial);
        load["profileId"] = std::to_string(c.profile);
        load["description"] = c.description;
        load["ocspAllowed"] = std::to_string(c.ocsp);
        load["keyUniqueness"] = std::to_string(c.unique);
        load["initialSerial"] = c.initial;
        load["maxSerialLength"] = std::to_string(c.maxLength);
        ctx.store.SetLoad("GetCaByID", id, load);
        // The key and IV go to their own table and not into the load. With an empty key, which
        // check admits for kind 2 only on a change, the stored row is left as it is.
        if (c.serial == 2 && !c.key.empty()) {
            std::lock_guard lock(ctx.store.mutex());
            // The CA's id is the primary key, so a new pair replaces the old one instead of
            // standing beside it.
            sql::Statement(ctx.store.db().handle(), "INSERT OR REPLACE INTO admin_secrets VALUES(?, ?, ?)")
                .Run({int64_t{id}, c.key, c.iv});
        }
    };

    if (const remote::BrixFunction* f = Fn("CreateCa"))
        ctx.OnChange(*f, "CA", [&ctx, check, store](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t vspace = I32(call, 0);
            const std::string name = Str(call, 5);
            // Taken by position: inputs 2, 3, 4 and 12 are the numbers, 6 and 9 to 11 the texts, 7
            // and 8 the flags. Inputs 0, 1 and 5 are handled apart from the struct.
            const CaFields c{I32(call, 2), I32(call, 3), I32(call, 4), I32(call, 12), Str(call, 6), Str(call, 9),
                             Str(call, 10), Str(call, 11), static_cast<uint8_t>(call.inputs.at(7).Number() != 0),
                             static_cast<uint8_t>(call.inputs.at(8).Number() != 0)};
            if (!AdministratorRole(who->type) || ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            // Being allowed to work in the space does not prove that it exists: SpaceFor hands an
            // account of all spaces any number back, so the row is looked up.
            if (!ctx.store.Get("Vspace", vspace) || name.empty() || HasLineSeparator(name) || Str(call, 1).empty())
                return gateway::Reply{kInvalidValue, {}};
            if (const uint32_t refused = check(*who, c, false))
                return gateway::Reply{refused, {}};
            if (NameTaken(ctx, "CA", vspace, name))
                return gateway::Reply{kNameTaken, {}};
            const int64_t now = time(nullptr);
            Object row{"CA", 0, vspace, 0, kCaNew, 0, c.type, 0, now,
                       {"", EntryName(ctx, "StatusList", kCaNew), name, EntryName(ctx, "CaTypesList", c.type), ""}};
            // Put comes first because the load and the secrets are keyed by the id it returns. If
            // storing them throws, Context::On does not commit, so no CA without a load is left.
            const int32_t id = ctx.store.Put(row);
            store(id, c, {{"vspaceId", std::to_string(vspace)}, {"name", name}, {"out2", Str(call, 1)},
                          {"accountId", std::to_string(who->id)}});
            return gateway::Reply{0, {}};
        });

    // An active CA keeps its type, profile and serial numbering; its key
    // uniqueness check may be switched off, not on.
    if (const remote::BrixFunction* f = Fn("ModifyCa"))
        ctx.OnChange(*f, "CA", [&ctx, check, store](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t id = I32(call, 0);
            std::optional<Object> ca;
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "CA", id, &ca))
                return gateway::Reply{refused, {}};
            // The same fields as in CreateCa, but each input sits two places earlier, or one for
            // type, serial and profile, as this call has the CA's id in front and neither space
            // nor name.
            const CaFields c{I32(call, 1), I32(call, 2), I32(call, 3), I32(call, 10), Str(call, 4), Str(call, 7),
                             Str(call, 8), Str(call, 9), static_cast<uint8_t>(call.inputs.at(5).Number() != 0),
                             static_cast<uint8_t>(call.inputs.at(6).Number() != 0)};
            if (const uint32_t refused = check(*who, c, true))
                return gateway::Reply{refused, {}};
            auto load = ctx.store.Load("GetCaByID", id).value_or(std::map<std::string, std::string>{});
            // A field missing from the load reads as empty instead of throwing. For an active CA
            // an empty caType, profileId or serialKind then differs from the new value and the
            // change is refused.
            const auto old = [&](const char* n) { return load.count(n) ? load.at(n) : std::string(); };
            // Applies to the active status alone. For key uniqueness, a stored "1" accepts both 0
            // and 1, while anything else accepts just 0. The other serial fields and the
            // description are not compared.
            if (ca->status == kCaActive &&
                (old("caType") != std::to_string(c.type) || old("profileId") != std::to_string(c.profile) ||
                 old("serialKind") != std::to_string(c.serial) || (old("keyUniqueness") != "1" && c.unique)))
                return gateway::Reply{kInvalidValue, {}};
            store(id, c, load);
            return gateway::Reply{0, {}};
        });
}

// The texts of a registration point in the order of its load's outputs.
void InstallRas(Context& ctx)
{
    if (const remote::BrixFunction* f = Fn("CheckRAName"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const int32_t vspace = ctx.SpaceFor(*ctx.Who(call), I32(call, 0));
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            return Flag(NameTaken(ctx, "RA", vspace, Str(call, 1)));
        });

    // Copies the inputs from first up to, but not including, last into the load, under the names
    // the function's description gives them. On false the load may be partly filled; both callers
    // then answer without storing it.
    const auto texts = [](const remote::BrixFunction& f, const gateway::Call& call, size_t first, size_t last,
                          std::map<std::string, std::string>& load) {
        for (size_t i = first; i < last; ++i) {
            const std::string value = Str(call, i);
            if (HasLineSeparator(value))
                return false;
            load[f.inputs[i].name] = value;
        }
        return true;
    };

    if (const remote::BrixFunction* f = Fn("CreateRA"))
        ctx.OnChange(*f, "RA", [&ctx, f, texts](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t vspace = I32(call, 0), type = I32(call, 1);
            const std::string name = Str(call, 2);
            if (!AdministratorRole(who->type) || ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            // The numeric inputs 1 and 29 go in by hand as decimal text, since the texts lambda
            // reads inputs through Str; it takes those between, 2 to 28.
            std::map<std::string, std::string> load{{"raType", std::to_string(type)},
                                                    {"permittedRequests", std::to_string(I32(call, 29))}};
            // The texts call stands last because it also fills the load; the cheaper tests before
            // it can end the handler first.
            if (!ctx.store.Get("Vspace", vspace) || EntryName(ctx, "RATypesList", type).empty() || name.empty() ||
                !texts(*f, call, 2, 29, load))
                return gateway::Reply{kInvalidValue, {}};
            if (NameTaken(ctx, "RA", vspace, name))
                return gateway::Reply{kNameTaken, {}};
            const int64_t now = time(nullptr);
            // By now the load holds the texts, so regLocality comes from the input of that name.
            // Should there be none, the index operator adds an empty entry and the cell is empty.
            Object row{"RA", 0, vspace, 0, kRaActive, 0, type, 0, now,
                       {"", EntryName(ctx, "StatusList", kRaActive), name, EntryName(ctx, "RATypesList", type), load["regLocality"]}};
            int32_t id = 0;
            // The row feeds the lists and the name check, the load feeds GetRAByID, and the load
            // needs the id made by Put.
            ctx.store.Batch([&] {
                id = ctx.store.Put(row);
                ctx.store.SetLoad("GetRAByID", id, load);
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    if (const remote::BrixFunction* f = Fn("ModifyRA"))
        ctx.OnChange(*f, "RA", [&ctx, f, texts](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t id = I32(call, 0);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "RA", id))
                return gateway::Reply{refused, {}};
            // The stored load is the base, so raType, which this call does not carry, is kept.
            auto load = ctx.store.Load("GetRAByID", id).value_or(std::map<std::string, std::string>{});
            // With the id alone in front, the texts are inputs 1 to 26 and the permitted requests
            // are input 27, against 2 to 28 and 29 in CreateRA.
            if (!texts(*f, call, 1, 27, load))
                return gateway::Reply{kInvalidValue, {}};
            load["permittedRequests"] = std::to_string(I32(call, 27));
            ctx.store.SetLoad("GetRAByID", id, load);
            return gateway::Reply{0, {}};
        });
}

// Spaces are made by the system's administrator; a space's administrator
// changes his own.
void InstallSpaces(Context& ctx)
{
    // Space 0 makes the check run over every space, as a space's name must be unique in the whole
    // store and not inside another space.
    if (const remote::BrixFunction* f = Fn("CheckVspaceName"))
        ctx.On(*f, [&ctx](const gateway::Call& call) { return Flag(NameTaken(ctx, "Vspace", 0, Str(call, 0))); });

    const auto texts_ok = [](const gateway::Call& call, size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            if (HasLineSeparator(Str(call, i)))
                return false;
        return true;
    };

    if (const remote::BrixFunction* f = Fn("CreateVspace"))
        ctx.OnChange(*f, "Vspace", [&ctx, texts_ok](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const std::string name = Str(call, 0);
            // OnChange has admitted administrators in general, but making a space is kept to
            // account type 1.
            if (who->type != 1)
                return gateway::Reply{gateway::kNoPermission, {}};
            // Input 2 is the country and must be two characters long; whether they name a country
            // is not tested. Inputs 5 and 6 are numbers and so are outside the text check.
            if (name.empty() || Str(call, 2).size() != 2 || !texts_ok(call, 0, 5))
                return gateway::Reply{kInvalidValue, {}};
            if (NameTaken(ctx, "Vspace", 0, name))
                return gateway::Reply{kNameTaken, {}};
            const int64_t now = time(nullptr);
            Object row{"Vspace", 0, 0, 0, kVspaceActive, 0, 0, 0, now,
                       {"", EntryName(ctx, "StatusList", kVspaceActive), name, Str(call, 1), DateText(now)}};
            int32_t id = 0;
            ctx.store.Batch([&] {
                id = ctx.store.Put(row);
                // A space's row carries its own id as its space, which is known only after the
                // first Put, so the row is completed and put again. Left at 0 it would count as a
                // shared object in ObjectsOf and show up in other spaces' lists.
                row.id = row.vspace = id;
                row.cells[0] = std::to_string(id);
                ctx.store.Put(row);
                ctx.store.SetLoad("GetVspaceByID", id,
                                  {{"name", name},
                                   {"description", Str(call, 1)},
                                   {"country", Str(call, 2)},
                                   {"organization", Str(call, 3)},
                                   {"organizationalUnit", Str(call, 4)},
                                   {"validFrom", std::to_string(call.inputs.at(5).Number())},
                                   {"validTo", std::to_string(call.inputs.at(6).Number())},
                                   {"builtIn", "0"}});
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    // Stores nothing: it answers 0 when the caller is of type 1 and the space exists, and
    // kInvalidValue otherwise, also for a caller of another type.
    if (const remote::BrixFunction* f = Fn("LogCreateVSpace"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            return gateway::Reply{who->type == 1 && ctx.store.Get("Vspace", I32(call, 0)) ? 0u : kInvalidValue, {}};
        });

    if (const remote::BrixFunction* f = Fn("ModifyVspace"))
        ctx.OnChange(*f, "Vspace", [&ctx, texts_ok](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t id = I32(call, 0);
            if ((who->type != 1 && who->type != 3) || ctx.SpaceFor(*who, id) != id)
                return gateway::Reply{gateway::kNoPermission, {}};
            auto load = ctx.store.Load("GetVspaceByID", id);
            // An empty country is accepted here, while CreateVspace demands two characters. The
            // space's name is not among the inputs, so the loaded name is passed back unchanged.
            if (!load || !texts_ok(call, 1, 5) || (!Str(call, 2).empty() && Str(call, 2).size() != 2))
                return gateway::Reply{kInvalidValue, {}};
            (*load)["description"] = Str(call, 1);
            (*load)["country"] = Str(call, 2);
            (*load)["organization"] = Str(call, 3);
            (*load)["organizationalUnit"] = Str(call, 4);
            (*load)["validFrom"] = std::to_string(call.inputs.at(5).Number());
            (*load)["validTo"] = std::to_string(call.inputs.at(6).Number());
            ctx.store.SetLoad("GetVspaceByID", id, *load);
            return gateway::Reply{0, {}};
        });

    // Modules: the space's own, and every available one.
    const auto space_read = [&ctx](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        return !OperatorRole(who->type) && ctx.SpaceFor(*who, I32(call, 0)) == I32(call, 0);
    };
    if (const remote::BrixFunction* f = Fn("VspaceHsmList"))
        ctx.On(*f, [&ctx, f, space_read](const gateway::Call& call) {
            if (!space_read(call))
                return gateway::Reply{gateway::kNoPermission, {}};
            return RecordsAnswer(ctx, *f, call, "Hsm", Related(ctx, "hsm", I32(call, 0)));
        });
    if (const remote::BrixFunction* f = Fn("ActiveHsmList"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            if (OperatorRole(ctx.Who(call)->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            // Modules are listed across the spaces, by status alone; 111 is the status that
            // AddVspaceHsm demands of a module, so what is listed here can be added.
            return RecordsAnswer(ctx, *f, call, "Hsm", ObjectsOf(ctx, "Hsm", 0, 111));
        });
    // Only the system's administrator hands out modules; the built-in space keeps its own.
    for (const auto& [name, add] : {std::pair{"AddVspaceHsm", true}, std::pair{"RemoveVspaceHsm", false}})
        if (const remote::BrixFunction* f = Fn(name))
            ctx.OnChange(*f, "Vspace", [&ctx, add](const gateway::Call& call) {
                const int32_t vspace = I32(call, 0), hsm = I32(call, 1);
                std::optional<Object> space;
                // Space 1 is refused in both directions, even to type 1; its module comes from
                // Seed.
                if (ctx.Who(call)->type != 1 || vspace == 1)
                    return gateway::Reply{gateway::kNoPermission, {}};
                const auto module = ctx.store.Get("Hsm", hsm);
                // The status matters only when adding, so a module that has left status 111 can
                // still be taken from a space. The module's row must exist in both cases.
                if (!ctx.store.Get("Vspace", vspace) || !module || (add && module->status != 111))
                    return gateway::Reply{kInvalidValue, {}};
                return gateway::Reply{Relate(ctx, "hsm", vspace, hsm, add) ? 0u : kInvalidValue, {}};
            });

    // The count must follow the lines of kDataTypes by hand. The range check in AddVspaceDataItem
    // is tied to the same three lines.
    if (const remote::BrixFunction* f = Fn("GetAllVSpaceDataTypes"))
        ctx.On(*f, [f](const gateway::Call&) { return TextAndCount(*f, kDataTypes, 3); });

    // Lines of tab-separated fields: id, type, created, information, description.
    if (const remote::BrixFunction* f = Fn("VspaceDataItemList"))
        ctx.On(*f, [&ctx, f, space_read](const gateway::Call& call) {
            if (!space_read(call))
                return gateway::Reply{gateway::kNoPermission, {}};
            AnswerText text(ctx, call);
            int64_t count = 0;
            for (const Item& item : Items(ctx, "data", I32(call, 0))) {
                const std::string type = Split(Split(kDataTypes, '\n').at(static_cast<size_t>(item.type - 1)), ':').at(1);
                text += (text.empty() ? "" : "\n") + std::to_string(item.id) + "\t" + type + "\t" +
                        DateText(item.created) + "\t" + item.info + "\t" + item.description;
                ++count;
            }
            return TextAndCount(*f, std::move(text), count);
        });
    if (const remote::BrixFunction* f = Fn("AddVspaceDataItem"))
        ctx.OnChange(*f, "Vspace", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t type = I32(call, 0), vspace = I32(call, 1);
            const std::string info = Str(call, 2), description = Str(call, 3);
            if ((who->type != 1 && who->type != 3) || ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            // Line separators are refused because the list gives one item per line, and a break
            // inside a text would split it. The description may be empty, the information may not.
            if (type < 1 || type > 3 || info.empty() || HasLineSeparator(info) || HasLineSeparator(description) ||
                !ctx.store.Get("Vspace", vspace))
                return gateway::Reply{kInvalidValue, {}};
            // Taken once and used for both the stored row and the answer, so the date shown after
            // adding is the one the list gives later.
            const int64_t now = time(nullptr);
            const int32_t id = AddItem(ctx, "data", vspace, type, info, description, now);
            return gateway::Reply{0, {gateway::Value::I32(id), gateway::Value::WString(DateText(now))}};
        });
    if (const remote::BrixFunction* f = Fn("RemoveVspaceDataItem"))
        ctx.OnChange(*f, "Vspace", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto items = Items(ctx, "data", 0, I32(call, 0));
            // The existence test comes before the permission test here, because the space to judge
            // by is the owner of the row found.
            if (items.empty())
                return gateway::Reply{kInvalidValue, {}};
            // SpaceFor gets the stored owner, not an input, so the caller cannot pass off an item
            // of one space as belonging to another.
            if ((who->type != 1 && who->type != 3) || ctx.SpaceFor(*who, items[0].owner) != items[0].owner)
                return gateway::Reply{gateway::kNoPermission, {}};
            RemoveItem(ctx, items[0].id);
            return gateway::Reply{0, {}};
        });
}

} // namespace

void InstallAdministration(Context& ctx)
{
    // Must come first: it creates the admin tables that the handlers query, and HeldPrivileges
    // reads admin_relations in the checks of operators' calls to other handlers as well.
    Seed(ctx);
    InstallAccounts(ctx);
    InstallGroups(ctx);
    InstallCas(ctx);
    InstallRas(ctx);
    InstallSpaces(ctx);
}

} // namespace gateway_demo
