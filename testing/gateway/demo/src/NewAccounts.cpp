// What the making of a new operator account reads besides the spaces and
// registration points: the groups of a group type; and the login of an
// account with the certificate the demo CA issued it.
#include "Handlers.h"

#include "Sql.h"
#include "crypto.h"

#include <cstdlib>

namespace gateway_demo {

namespace {

// The fingerprint of an account's certificate, kept as a load of its own.
constexpr char kLoginLoad[] = "AccountLogin";

std::string Cell(const std::optional<Object>& o, size_t column)
{
    return o && o->cells.size() > column ? o->cells[column] : std::string();
}

// The account whose current certificate has the fingerprint; 0 when none.
int32_t AccountOf(Store& store, const std::string& fingerprint)
{
    std::lock_guard lock(store.mutex());
    sql::Statement s(store.db().handle(),
                     "SELECT id FROM loads WHERE function = ? AND name = 'fingerprint' AND value = ?");
    return s.Bind({std::string_view(kLoginLoad), fingerprint}).Step() ? static_cast<int32_t>(s.Int(0)) : 0;
}

// "id:name" lines of the objects of the kind in the space, with the
// condition on each one's load, made within the call's room.
AnswerText IdNameLines(Context& ctx, const gateway::Call& call, const std::string& kind, int32_t vspace, int64_t* count,
                       const std::function<bool(int32_t)>& keep = {})
{
    std::vector<std::pair<int32_t, std::string>> rows;
    {
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = ?1 AND (?2 = 0 OR vspace = ?2) "
                                                  "ORDER BY id");
        for (s.Bind({kind, int64_t{vspace}}); s.Step();)
            rows.emplace_back(static_cast<int32_t>(s.Int(0)), std::string());
    }
    AnswerText text(ctx, call);
    *count = 0;
    for (auto& [id, name] : rows) {
        if (keep && !keep(id))
            continue;
        text += (text.empty() ? "" : "\n") + std::to_string(id) + ":" + Cell(ctx.store.Get(kind, id), 2);
        ++*count;
    }
    return text;
}

} // namespace

void RecordAccountLogin(Store& store, int32_t account, const std::string& cert_der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(cert_der.data());
    gateway::crypto::CertPtr cert(d2i_X509(nullptr, &p, static_cast<long>(cert_der.size())));
    if (!cert)
        throw std::runtime_error("the account certificate does not parse");
    // The one load replaces the fingerprint of the certificate it had, and
    // the credential the account was first given goes.
    store.SetLoad(kLoginLoad, account, {{"fingerprint", gateway::crypto::Fingerprint(cert.get())}});
    store.RemoveLogins(account);
}

std::optional<Account> IssuedAccountLogin(Store& store, const std::string& fingerprint)
{
    const int32_t id = AccountOf(store, fingerprint);
    const auto row = id ? store.Get("Account", id) : std::nullopt;
    const auto load = row ? store.Load("GetAccountByID", id) : std::nullopt;
    if (!load)
        return std::nullopt;
    const auto field = [&](const char* name) { return load->count(name) ? load->at(name) : std::string(); };
    Account a;
    a.id = id;
    a.type = std::atoi(field("accountType").c_str());
    a.vspace = row->vspace;
    a.ra = std::atoi(field("raId").c_str());
    a.ident = Cell(row, 2);
    a.name = field("accountName");
    a.vspace_name = Cell(store.Get("Vspace", a.vspace), 2);
    a.ra_name = a.ra ? Cell(store.Get("RA", a.ra), 2) : std::string();
    return a;
}

std::string IssuedAccountCert(Store& store, const std::string& fingerprint)
{
    const int32_t id = AccountOf(store, fingerprint);
    if (!id)
        return {};
    std::lock_guard lock(store.mutex());
    sql::Statement s(store.db().handle(), "SELECT der FROM account_certs WHERE account = ?");
    return s.Bind({int64_t{id}}).Step() ? s.Text(0) : std::string();
}

void InstallNewAccounts(Context& ctx)
{
    // The groups of one group type (101 operators', 102 registration
    // points') in the space, for the administrators who give their rights.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetAllGroupsByTypeID"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto vspace = static_cast<int32_t>(call.inputs.at(0).Number());
            const std::string type = std::to_string(call.inputs.at(1).Number());
            if (!AdministratorRole(who->type) || vspace <= 0 || ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            int64_t count = 0;
            AnswerText text = IdNameLines(ctx, call, "Group", vspace, &count, [&ctx, &type](int32_t id) {
                const auto load = ctx.store.Load("GetAccountByID", id);
                return load && load->count("accountType") && load->at("accountType") == type;
            });
            return TextAndCount(*f, std::move(text), count);
        });
}

} // namespace gateway_demo
