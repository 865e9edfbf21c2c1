// What the demo server's handlers share: the store, the caller's account
// and the catalogue's view of a call.
#pragma once

#include "DemoCa.h"
#include "Store.h"

#include "gateway/gateway.h"
#include "remote/BrixCatalogue.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gateway_demo {

// Results the demo server gives besides the gateway's own.
inline constexpr uint32_t kInvalidValue = 41; // a value not valid here: unknown id, out of range

// Account types whose sessions only read.
bool ReadOnlyRole(int32_t account_type);
bool OperatorRole(int32_t account_type);

// The parts of a text between separators (one part for a text without any).
std::vector<std::string> Split(std::string_view text, char sep);

// The records of a list text and their number, in the function's outputs
// (the number as wide as each output is).
gateway::Reply TextAndCount(const remote::BrixFunction& f, const std::string& text, int64_t count);

// "YYYY-MM-DD" of a time (seconds since 1970, UTC).
std::string DateText(int64_t time);

// The named input of a catalogue function in a call; null when it has none.
const gateway::Value* Input(const remote::BrixFunction& f, const gateway::Call& call, std::string_view name);

struct Context {
    Store& store;
    DemoCa& ca;
    gateway::Gateway& gw;
    std::function<void(const std::string&)> log;
    std::set<std::string> handled; // remote names with a handler

    // The logged-in operator's account.
    std::optional<Account> Who(const gateway::Call& call) { return store.Login(call.operator_fingerprint); }
    // Registers a handler (the catalogue signature is already expected).
    void On(const remote::BrixFunction& f, gateway::Handler handler)
    {
        handled.insert(f.remoteName);
        gw.On(f.remoteName, std::move(handler));
    }
    // A handler of a change: refused (54) for an unknown account or a role that only reads.
    void OnChange(const remote::BrixFunction& f, gateway::Handler handler);
};

// The privileges an account may hold, by identifier, with their names.
std::map<int32_t, std::string> PrivilegeNames(Context& ctx);

// Account types that manage accounts: the administrators.
bool AdministratorRole(int32_t account_type);

// The name of an entry of a stored dictionary; empty when it has none.
std::string EntryName(Context& ctx, const std::string& dictionary, int32_t id);

// The stored list kind named by an object's word in a function name
// ("Client", "VSpace", "X509Prof"); empty when none.
std::string KindOf(Context& ctx, std::string_view object);

// Certificates for the listed certificates of the demo data that have none,
// issued by the demo CA (and revoked as their status says).
void IssueListedCertificates(Store& store, DemoCa& ca);

void InstallSession(Context& ctx);
void InstallLoads(Context& ctx);
void InstallTokens(Context& ctx);
void InstallLists(Context& ctx);
void InstallChanges(Context& ctx);
void InstallCaExchange(Context& ctx);
void InstallStructure(Context& ctx);
void InstallHistories(Context& ctx);
void InstallReports(Context& ctx);
void InstallReportChoices(Context& ctx);
void InstallExternalSystem(Context& ctx);

// The log server's registers: made once in material, served from served
// (seeded when missing, or anew when fresh).
struct LogServerFolders {
    std::string material, served;
    bool fresh = false;
};
void InstallLogServer(Context& ctx, const testpki::Pki& pki, const LogServerFolders& folders);

} // namespace gateway_demo
