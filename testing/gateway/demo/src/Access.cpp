// Who may do what: the caller's account and status, his role, his
// privileges and his virtual space, checked on every call.
#include "Handlers.h"

#include "Sql.h"

#include "gateway/memory.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace gateway_demo {

namespace {

// A privilege of 0 or less counts as not held. Where store.ListPrivilege gives 0 for a kind,
// MayRead and MayChange therefore refuse an operator.
bool Holds(Context& ctx, const Account& who, int32_t privilege)
{
    const auto held = HeldPrivileges(ctx, who.id);
    return privilege > 0 && std::find(held.begin(), held.end(), privilege) != held.end();
}

// The space of an object: a virtual space is its own.
int32_t SpaceOf(const Object& o)
{
    return o.kind == "Vspace" ? o.id : o.vspace;
}

} // namespace

bool HoldsPrivilege(Context& ctx, const Account& who, int32_t privilege)
{
    return Holds(ctx, who, privilege);
}

// Rows are administrator types, sets the account types they manage: type 1 manages 3 but not
// another 1, while 3 manages other 3s. A type without a row manages nobody, and type 0, read from
// a missing field, is in no set.
bool ManagesAccountType(int32_t administrator_type, int32_t account_type)
{
    static const std::map<int32_t, std::set<int32_t>> kManaged = {
        {1, {3, 9, 10}},
        {3, {3, 4, 5, 21, 9, 10, 14, 15, 16, 17, 18, 19, 20}},
        {5, {5, 6, 7, 9, 10, 11}},
    };
    const auto it = kManaged.find(administrator_type);
    return it != kManaged.end() && it->second.count(account_type) != 0;
}

// The account type whose managers may change the group: 101 gives 7, which type 5 manages above.
// Any other group type than the two gives 0, which nobody manages, so ReachGroup refuses it.
int32_t GroupMemberType(int32_t group_type)
{
    return group_type == 101 ? 7 : group_type == 102 ? 8 : 0;
}

bool LoginRole(int32_t account_type)
{
    return (account_type >= 1 && account_type <= 8) || account_type == 21;
}

bool AllSpacesRole(int32_t account_type)
{
    return account_type >= 1 && account_type <= 4;
}

bool ActiveAccount(int32_t status)
{
    return status == 12;
}

// The store's own logins are tried first, then issued certificates. Role and status must both
// pass, and the status comes from the account's row, so a login without a row is refused.
std::optional<Account> AdmittedAccount(Store& store, const std::string& fingerprint)
{
    auto who = store.Login(fingerprint);
    if (!who)
        who = IssuedAccountLogin(store, fingerprint);
    if (!who || !LoginRole(who->type))
        return std::nullopt;
    const auto row = store.Get("Account", who->id);
    if (!row || !ActiveAccount(row->status))
        return std::nullopt;
    return who;
}

void Context::On(const remote::BrixFunction& f, gateway::Handler handler)
{
    handled.insert(f.remoteName);
    gw.On(f.remoteName, [this, handler = std::move(handler)](const gateway::Call& call) {
        const auto run = [&] {
            // Handlers dereference ctx.Who(call) without a test of their own on the strength of
            // this one.
            if (!Who(call)) {
                if (log)
                    log(call.name + ": refused to an account that may not act");
                return gateway::Reply{gateway::kNoPermission, {}};
            }
            // Both exceptions become replies inside run, so they still pass the commit decision
            // below; any other exception leaves the wrapper before Commit.
            try {
                return handler(call);
            } catch (const AnswerPastRoom&) {
                return PastRoom(log, call);
            } catch (const AnswerNeverFits&) {
                return NeverFits(log, call);
            }
        };
        // A call's writes stand or fall together: one transaction from its
        // first change to its end, rolled back when it throws, when its
        // memory was refused anywhere (answered busy, or not valid when it
        // passed its account's share by itself) or when it answers an error
        // of its own (any result but 0: a call is done or failed, none tells
        // a failure beside writes that stood). Once committed, its answer is
        // its real result.
        sql::CallWrites writes(store.db(), store.mutex());
        // A call that changed nothing stored only read (Reply::read_only).
        const uint64_t changes = sql::ChangesOnThisThread();
        gateway::Reply r = run();
        r.read_only = sql::ChangesOnThisThread() == changes;
        if (!writes.Begun() || gateway::CallMemoryRefused())
            return r;
        if (r.result != 0) {
            if (log)
                log(call.name + ": answered " + std::to_string(r.result) + ", its writes undone");
            return r;
        }
        writes.Commit();
        gateway::KeepCallAnswer();
        // The writes already stand here, so a failing follow-up is logged and the reply stays as
        // it was.
        try {
            writes.RunCommitted();
        } catch (const std::exception& e) {
            if (log)
                log(call.name + ": once its writes stood: " + e.what());
        }
        return r;
    });
}

void Context::EndRefusedLogins()
{
    // Queued for the commit, so logins are judged by the statuses as stored, not by a change that
    // may yet be undone.
    sql::CallWrites::WhenCommitted(store.db().handle(), [this] { gw.EndRefusedLogins(); });
}

// Adds the right to change the kind to what On does, so the refusal and the handler both run
// within On's transaction and its account check.
void Context::OnChange(const remote::BrixFunction& f, const std::string& kind, gateway::Handler handler)
{
    On(f, [this, kind, handler = std::move(handler)](const gateway::Call& call) {
        const auto who = Who(call);
        if (!who || !MayChange(*who, kind)) {
            if (log)
                log(call.name + ": refused to account type " + std::to_string(who ? who->type : 0));
            return gateway::Reply{gateway::kNoPermission, {}};
        }
        return handler(call);
    });
}

// For an account of space 5, asked 0 gives 5, asked 5 gives 5 and asked 7 gives -1. An account of
// all spaces gets back what it asked, 0 included, which the list queries take as every space.
int32_t Context::SpaceFor(const Account& who, int32_t asked)
{
    if (AllSpacesRole(who.type))
        return asked;
    return asked <= 0 || asked == who.vspace ? who.vspace : -1;
}

// Space 0 marks objects shared by the spaces, so each caller reaches them.
bool Context::InSpace(const Account& who, int32_t vspace)
{
    return vspace == 0 || AllSpacesRole(who.type) || vspace == who.vspace;
}

bool Context::MayRead(const Account& who, const std::string& kind)
{
    if (!OperatorRole(who.type))
        return true;
    return Holds(*this, who, store.ListPrivilege(kind));
}

bool Context::MayLoad(const Account& who, const std::string& kind, int32_t id)
{
    if (!OperatorRole(who.type))
        return true;
    // A privilege set for the kind decides alone. Without one an operator loads his own account,
    // space and registration point, no group or module, and objects of the remaining kinds.
    if (const int32_t privilege = store.ListPrivilege(kind))
        return Holds(*this, who, privilege);
    if (kind == "Account")
        return id == who.id;
    if (kind == "Vspace")
        return id == who.vspace;
    if (kind == "RA")
        return id == who.ra;
    return kind != "Group" && kind != "Hsm";
}

bool Context::MayChange(const Account& who, const std::string& kind)
{
    if (OperatorRole(who.type))
        return Holds(*this, who, store.ListPrivilege(kind));
    return AdministratorRole(who.type);
}

// Existence is tested before the space, and *object is written on success alone, so a caller must
// look at the result before using it.
uint32_t Context::Reach(const Account& who, const std::string& kind, int32_t id, std::optional<Object>* object)
{
    std::vector<size_t> apart; // large cells the caller does not see are not read
    auto o = store.Get(kind, id, object ? nullptr : &apart);
    if (!o)
        return kInvalidValue;
    if (!InSpace(who, SpaceOf(*o)))
        return gateway::kNoPermission;
    if (object)
        *object = std::move(o);
    return 0;
}

// The privilege comes first, so a caller without it gets the same refusal whether or not the id
// exists.
uint32_t Context::Readable(const Account& who, const std::string& kind, int32_t id, std::optional<Object>* object)
{
    if (!MayRead(who, kind))
        return gateway::kNoPermission;
    return Reach(who, kind, id, object);
}

bool WithheldFromReader(const Account& who, std::string_view output)
{
    return output == "authPin" && ReadOnlyRole(who.type);
}

uint32_t ReachToChange(Context& ctx, const Account& who, const std::string& kind, int32_t id,
                       std::optional<Object>* object)
{
    if (kind == "Account")
        return ctx.ReachAccount(who, id, object);
    if (kind == "Group")
        return ReachGroup(ctx, who, id, object);
    return ctx.Reach(who, kind, id, object);
}

// Reaching the account's space is not enough: its type must be one the caller manages. A load
// without a number in accountType reads as 0 and is refused.
uint32_t Context::ReachAccount(const Account& who, int32_t id, std::optional<Object>* object)
{
    if (const uint32_t refused = Reach(who, "Account", id, object))
        return refused;
    const auto load = store.Load("GetAccountByID", id);
    const int32_t type = std::atoi(Field(load, "accountType").c_str());
    return ManagesAccountType(who.type, type) ? 0 : uint32_t{gateway::kNoPermission};
}

} // namespace gateway_demo
