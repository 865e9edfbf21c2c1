// What the request wizards and the subscriber certificate commands read:
// the format of a certificate policy's profile, the profile of a
// subscriber, a certificate's profile format; and the renewal attempt
// counter of a certificate, which the commands clear.
#include "Handlers.h"

namespace gateway_demo {

namespace {

constexpr int32_t kFormatX509 = 1;
constexpr int32_t kFormatCv = 2;

int32_t FirstInput(const gateway::Call& call)
{
    return call.inputs.empty() ? 0 : static_cast<int32_t>(call.inputs[0].Number());
}

}  // namespace

void InstallRequestWizards(Context& ctx)
{
    // 1 for an X.509 profile, 2 for a CV profile.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCertPolicyFormat"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const int32_t id = FirstInput(call);
            const auto who = ctx.Who(call);
            if (!who || !ctx.MayLoad(*who, "CertPolicy", id))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "CertPolicy", id))
                return gateway::Reply{refused, {}};
            const std::string xml = PolicyProfileXml(ctx, id);
            const int32_t format = xml.find("<cvcProfile") != std::string::npos   ? kFormatCv
                                   : xml.find("<x509Profile") != std::string::npos ? kFormatX509
                                                                                   : 0;
            if (format == 0)
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {gateway::Value::I32(format)}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientProfileID"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            std::optional<Object> client;
            if (!who)
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Client", FirstInput(call), &client))
                return gateway::Reply{refused, {}};
            return gateway::Reply{0, {gateway::Value::I32(client->profile)}};
        });
}

void InstallCertCommands(Context& ctx)
{
    // The demo CA issues X.509 certificates only.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCertProfileFormat"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who || !ctx.MayRead(*who, "Cert"))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Cert", FirstInput(call)))
                return gateway::Reply{refused, {}};
            return gateway::Reply{0, {gateway::Value::I32(kFormatX509)}};
        });

    // Operators clear it for a certificate they reach.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("ClearCertRenewalCounter"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who || !OperatorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Cert", FirstInput(call)))
                return gateway::Reply{refused, {}};
            return gateway::Reply{0, {}};
        });
}

}  // namespace gateway_demo
