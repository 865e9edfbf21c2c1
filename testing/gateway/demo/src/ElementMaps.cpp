// The element maps of certificate policies (read by those who load the
// policy, replaced by an administrator), the profile a policy's requests are
// built from, and the creation of a space's number generators.
#include "Handlers.h"

#include "vocabulary/ProfileXml.h"

#include <algorithm>
#include <ctime>

namespace gateway_demo {

namespace {

constexpr const char* kPolicy = "CertPolicy";
constexpr const char* kMapLoad = "GetCertPolicyMapXml";
constexpr const char* kNumberKind = "Number";
constexpr int32_t kNumberActive = 131;
constexpr size_t kMaxMapSize = 1 << 20;

// An element map as the server accepts it: empty, or one ElementMap
// document of a bounded size that parses.
bool MapAccepted(const std::string& text)
{
    if (text.empty())
        return true;
    if (text.size() > kMaxMapSize)
        return false;
    const auto doc = vocabulary::XmlDocument::FromUtf8(text);
    return doc && doc->Exists("/ElementMap");
}

// The policy's id when the caller may read it; else the refusal.
uint32_t ReadablePolicy(Context& ctx, const gateway::Call& call, int32_t id)
{
    const auto who = ctx.Who(call);
    if (!ctx.MayLoad(*who, kPolicy, id))
        return gateway::kNoPermission;
    return ctx.Reach(*who, kPolicy, id);
}

}  // namespace

std::string PolicyProfileXml(Context& ctx, int32_t policyId)
{
    std::string xml = Field(ctx.store.Load("GetCertPolicyProfileXml", policyId), "profileXml");
    const std::string profile = Field(ctx.store.Load("GetCertPolicyByID", policyId), "x509ProfileId");
    if (xml.empty() && !profile.empty() && profile.size() < 10
        && std::all_of(profile.begin(), profile.end(), ::isdigit))
        xml = Field(ctx.store.Load("GetX509ProfByID", std::stoi(profile)), "profileXml");
    return xml;
}

void InstallElementMaps(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction(kMapLoad))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto id = static_cast<int32_t>(InputNumber(*f, call, "policyId"));
            if (const uint32_t refused = ReadablePolicy(ctx, call, id))
                return gateway::Reply{refused, {}};
            // A policy without a map has no rules.
            return gateway::Reply{0, {gateway::Value::WString(Field(ctx.store.Load(kMapLoad, id), "mapXml"))}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ChangeCertPolicyMapXml"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto id = static_cast<int32_t>(InputNumber(*f, call, "policyId"));
            if (const uint32_t refused = ctx.Reach(*who, kPolicy, id))
                return gateway::Reply{refused, {}};
            const std::string map = InputText(*f, call, "mapXml");
            if (!MapAccepted(map))
                return gateway::Reply{kInvalidValue, {}};
            ctx.store.SetLoad(kMapLoad, id, {{"mapXml", map}});
            return gateway::Reply{0, {}};
        });

    // The profile document stored with the policy; a policy made since the
    // server started gives its X.509 profile's document.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCertPolicyProfileXml"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto id = static_cast<int32_t>(InputNumber(*f, call, "policyId"));
            if (const uint32_t refused = ReadablePolicy(ctx, call, id))
                return gateway::Reply{refused, {}};
            const std::string xml = PolicyProfileXml(ctx, id);
            if (xml.empty())
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {gateway::Value::WString(xml)}};
        });

    // A generator's name is unique in its space, its start lies in its
    // range, and it resets at most once a period.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateNumber"))
        ctx.OnChange(*f, kNumberKind, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(InputNumber(*f, call, "vspaceId")));
            if (vspace <= 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            const std::string name = InputText(*f, call, "name"), format = InputText(*f, call, "format");
            const int64_t minimum = InputNumber(*f, call, "minimum"), maximum = InputNumber(*f, call, "maximum"),
                          start = InputNumber(*f, call, "startValue");
            const int64_t yearly = InputNumber(*f, call, "resetYearly"), monthly = InputNumber(*f, call, "resetMonthly"),
                          daily = InputNumber(*f, call, "resetDaily"), wrap = InputNumber(*f, call, "wrapAround");
            const auto bit = [](int64_t v) { return v == 0 || v == 1; };
            if (name.empty() || HasLineSeparator(name) || HasSeparator(format) ||
                HasSeparator(InputText(*f, call, "description")) || format.empty() || minimum > maximum || start < minimum ||
                start > maximum
                || !bit(yearly) || !bit(monthly) || !bit(daily) || !bit(wrap) || yearly + monthly + daily > 1
                || NameInSpace(ctx, kNumberKind, vspace, name))
                return gateway::Reply{kInvalidValue, {}};
            const char* reset = yearly ? "Co rok" : monthly ? "Co miesiąc" : daily ? "Co dzień" : "Bez zerowania";
            Object o;
            o.kind = kNumberKind;
            o.vspace = vspace;
            o.created = std::time(nullptr);
            o.cells = {"",
                       "",
                       name,
                       std::to_string(start),
                       InputText(*f, call, "description"),
                       format,
                       std::to_string(minimum),
                       std::to_string(maximum),
                       wrap ? "Tak" : "Nie",
                       reset};
            o.status = kNumberActive;
            o.cells[1] = EntryName(ctx, "StatusList", kNumberActive);
            const int32_t id = ctx.store.Put(o);
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });
}

}  // namespace gateway_demo
