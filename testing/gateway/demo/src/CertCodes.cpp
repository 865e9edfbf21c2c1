// Certificates seen from a case: the revocation code a certificate carries.
// The code lets a revocation skip the acceptance, so only the roles that
// set it read it (administrators, and operators holding the certificate
// list's privilege, within their space); the roles that only read get
// neither. A code keeps the rule the client keeps.
#include "Handlers.h"

#include "remote/RevocationCode.h"

namespace gateway_demo {

namespace {

constexpr const char* kCodes = "CertRevokeCode";

} // namespace

void InstallCertCodes(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCertRevokeCode"))
        ctx.OnChange(*f, "Cert", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (const uint32_t refused = ctx.Reach(*who, "Cert", id))
                return gateway::Reply{refused, {}};
            const auto code = ctx.store.Load(kCodes, id).value_or(std::map<std::string, std::string>{});
            return gateway::Reply{0, {gateway::Value::WString(code.count("code") ? code.at("code") : "")}};
        });
    if (const remote::BrixFunction* f = remote::FindBrixFunction("ChangeCertRevokeCode"))
        ctx.OnChange(*f, "Cert", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (const uint32_t refused = ctx.Reach(*who, "Cert", id))
                return gateway::Reply{refused, {}};
            const std::string code = call.inputs.at(1).Text();
            if (!remote::RevocationCodeAcceptable(std::string_view(code)))
                return gateway::Reply{kInvalidValue, {}};
            ctx.store.SetLoad(kCodes, id, {{"code", code}});
            return gateway::Reply{0, {}};
        });
}

} // namespace gateway_demo
