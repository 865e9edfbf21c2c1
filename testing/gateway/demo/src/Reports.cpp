// The report of cards not returned, as text or XML, for a stored token
// policy and a period whose ends may be open (0).
#include "Handlers.h"

namespace gateway_demo {

namespace {

constexpr uint32_t kBadRange = 82;
constexpr int32_t kXml = 2;
constexpr size_t kNameCell = 2;

std::string End(int64_t time)
{
    return time == 0 ? "-" : DateText(time);
}

} // namespace

void InstallReports(Context& ctx)
{
    const remote::BrixFunction* f = remote::FindBrixFunction("CreateMultiTokenReport");
    if (!f)
        return;
    ctx.On(*f, [&ctx, f](const gateway::Call& call) {
        if (!ctx.Who(call))
            return gateway::Reply{gateway::kNoPermission, {}};
        const auto policy = ctx.store.Get("TokenPolicy", static_cast<int32_t>(Input(*f, call, "tokenPolicyId")->Number()));
        const int64_t from = Input(*f, call, "issuedFrom")->Number();
        const int64_t until = Input(*f, call, "issuedUntil")->Number();
        if (!policy)
            return gateway::Reply{kInvalidValue, {}};
        if (from != 0 && until != 0 && from > until)
            return gateway::Reply{kBadRange, {}};
        const std::string name = policy->cells.size() > kNameCell ? policy->cells[kNameCell] : std::string();
        const std::string text =
            Input(*f, call, "outputFormat")->Number() == kXml
                ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<raport profil=\"" + name + "\" od=\"" + End(from) +
                      "\" do=\"" + End(until) + "\"/>\n"
                : "Raport z nieoddanych tokenów\nProfil: " + name + "\nOd: " + End(from) + "\nDo: " + End(until) +
                      "\n";
        return gateway::Reply{0, {gateway::Value::String(text)}};
    });
}

} // namespace gateway_demo
