// What a card's personalization run records: the edition of its chip, with
// the certificates put on it and its codes (kept sealed, as the codes of
// every edition are).
#include "Handlers.h"

#include "Sql.h"

#include <openssl/crypto.h>

#include <ctime>

namespace gateway_demo {

namespace {

constexpr char kEditionLinks[] = "TokenEdition";
constexpr char kEditionCerts[] = "TokenEditionCert";
constexpr char kSealedCodes[] = "TokenEditionCodes";
constexpr int32_t kTokenPrivilege = 58;

int32_t NextLoadId(Context& ctx, const char* what)
{
    sql::Statement s(ctx.store.db().handle(), "SELECT COALESCE(MAX(id), 0) FROM loads WHERE function = ?1");
    std::lock_guard lock(ctx.store.mutex());
    s.Bind({std::string(what)});
    return s.Step() ? static_cast<int32_t>(s.Int(0)) + 1 : 1;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char date[16];
    strftime(date, sizeof date, "%Y-%m-%d", &tm);
    return date;
}

// The certificate ids of the list's records "request U+001F cert U+001F entry U+001E".
std::vector<std::string> CertIds(const std::string& list)
{
    std::vector<std::string> ids;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\x1E', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string record = list.substr(start, end - start);
        const size_t a = record.find('\x1F');
        const size_t b = a == std::string::npos ? a : record.find('\x1F', a + 1);
        if (b != std::string::npos)
            ids.push_back(record.substr(a + 1, b - a - 1));
        start = end + 1;
    }
    return ids;
}

} // namespace

void InstallTokenEditionRuns(Context& ctx)
{
    // Only an operator who hands out chip tokens records the codes of one.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("AddTokenEdition"))
        ctx.OnChange(*f, "Token", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!OperatorRole(who->type) || !HoldsPrivilege(ctx, *who, kTokenPrivilege))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto chip = static_cast<int32_t>(call.inputs.at(1).Number());
            if (const uint32_t refused = ctx.Reach(*who, "Token", chip))
                return gateway::Reply{refused, {}};
            std::string unlock = call.inputs.at(2).Text(), pins = call.inputs.at(5).Text();
            const std::string certs = call.inputs.at(3).Text();
            const int64_t pinCount = call.inputs.at(6).Number();
            const std::string sealedPins = SealTokenCodes(ctx, pins), sealedUnlock = SealTokenCodes(ctx, unlock);
            OPENSSL_cleanse(pins.data(), pins.size());
            OPENSSL_cleanse(unlock.data(), unlock.size());
            if (sealedPins.empty() || sealedUnlock.empty())
                return gateway::Reply{kInvalidValue, {}};
            const int32_t edition = NextLoadId(ctx, kEditionLinks);
            ctx.store.SetLoad(kEditionLinks, edition,
                              {{"chip", std::to_string(chip)}, {"created", Today()}, {"validTo", ""}, {"codes", "1"}});
            ctx.store.SetLoad(kSealedCodes, edition,
                              {{"list", sealedPins}, {"count", std::to_string(pinCount)}, {"unlock", sealedUnlock}});
            for (const std::string& cert : CertIds(certs))
                ctx.store.SetLoad(kEditionCerts, NextLoadId(ctx, kEditionCerts),
                                  {{"edition", std::to_string(edition)}, {"cert", cert}});
            return gateway::Reply{0, {gateway::Value::I32(edition)}};
        });
}

} // namespace gateway_demo
