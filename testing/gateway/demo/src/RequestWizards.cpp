// What the request wizards read: the format of a certificate policy's
// profile and the profile of a subscriber.
#include "Handlers.h"

namespace gateway_demo {

namespace {

constexpr int32_t kFormatX509 = 1;
constexpr int32_t kFormatCv = 2;

int32_t Input(const gateway::Call& call)
{
    return call.inputs.empty() ? 0 : static_cast<int32_t>(call.inputs[0].Number());
}

}  // namespace

void InstallRequestWizards(Context& ctx)
{
    // 1 for an X.509 profile, 2 for a CV profile.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCertPolicyFormat"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const int32_t id = Input(call);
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
            if (const uint32_t refused = ctx.Reach(*who, "Client", Input(call), &client))
                return gateway::Reply{refused, {}};
            return gateway::Reply{0, {gateway::Value::I32(client->profile)}};
        });
}

}  // namespace gateway_demo
