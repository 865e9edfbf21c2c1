// Certificates seen from a case: the revocation code a certificate carries
// (read by the readers of certificates, set by those who may change them;
// an empty code is refused).
#include "Handlers.h"

namespace gateway_demo {

namespace {

constexpr const char* kCodes = "CertRevokeCode";

} // namespace

void InstallCertCodes(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCertRevokeCode"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (!ctx.MayRead(*who, "Cert"))
                return gateway::Reply{gateway::kNoPermission, {}};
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
            if (code.empty())
                return gateway::Reply{kInvalidValue, {}};
            ctx.store.SetLoad(kCodes, id, {{"code", code}});
            return gateway::Reply{0, {}};
        });
}

} // namespace gateway_demo
