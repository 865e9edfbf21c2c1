// The server's reports, as text or XML: the report of cards not returned,
// for a stored token policy and a period whose ends may be open (0), and the
// quantity report of the certificates, CRLs and tokens made in a period.
#include "Handlers.h"

namespace gateway_demo {

namespace {

// Status answered when a period starts after it ends.
constexpr uint32_t kBadRange = 82;
// The "outputFormat" that gives XML; any other value gives plain text.
constexpr int32_t kXml = 2;

// Only for periods whose ends may be open: 0 prints as "-" instead of as a date.
std::string End(int64_t time)
{
    return time == 0 ? "-" : DateText(time);
}

// The objects of a kind in the space made in the period.
int32_t Made(Context& ctx, const char* kind, int32_t vspace, int64_t from, int64_t until)
{
    // Only the total of the query is used; the rows it lists are dropped.
    PageQuery q;
    q.kind = kind;
    q.vspace = vspace;
    q.select_mode = 1;
    q.from = from;
    q.to = until;
    return ctx.store.List(q).total;
}

void InstallQuantityReport(Context& ctx)
{
    const remote::BrixFunction* f = remote::FindBrixFunction("CreateQuantityReport");
    if (!f)
        return;
    ctx.On(*f, [&ctx, f](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        if (!who)
            return gateway::Reply{gateway::kNoPermission, {}};
        // The result of Input is used unchecked, so each name asked for here must be an input of
        // this function.
        auto in = [&](const char* name) { return Input(*f, call, name)->Number(); };
        const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(in("vspaceId")));
        if (vspace < 0)
            return gateway::Reply{gateway::kNoPermission, {}};
        const int64_t from = in("periodStart"), until = in("periodEnd");
        // Equal ends are allowed. Unlike in the token report, 0 is not an open end here: a start
        // of 5 with an end of 0 is refused.
        if (from > until)
            return gateway::Reply{kBadRange, {}};
        const int32_t ca = static_cast<int32_t>(in("caId"));
        if (ca != 0 && !ctx.store.Get("CA", ca))
            return gateway::Reply{kInvalidValue, {}};
        const bool xml = in("outputFormat") == kXml;
        std::string text = xml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<raport od=\"" + DateText(from) +
                                     "\" do=\"" + DateText(until) + "\">\n"
                               : "Raport ilościowy\nOd: " + DateText(from) + "\nDo: " + DateText(until) + "\n";
        // Ties the input that switches a part on to the object kind it counts and to its text
        // label and XML element. Adding a row adds a part, provided the function has that input.
        const struct {
            const char *input, *kind, *label, *element;
        } parts[] = {{"reportCerts", "Cert", "Certyfikaty", "certyfikaty"},
                     {"reportCrls", "Crl", "Listy CRL", "crl"},
                     {"reportTokens", "Token", "Tokeny", "tokeny"}};
        // Parts appear in table order. One that was not asked for is left out altogether, not
        // shown as 0; a count of 3 certificates gives "Certyfikaty: 3" or a "certyfikaty" element
        // holding 3.
        for (const auto& p : parts) {
            if (in(p.input) == 0)
                continue;
            const std::string n = std::to_string(Made(ctx, p.kind, vspace, from, until));
            text += xml ? "  <" + std::string(p.element) + ">" + n + "</" + p.element + ">\n"
                        : std::string(p.label) + ": " + n + "\n";
        }
        if (xml)
            text += "</raport>\n";
        return gateway::Reply{0, {gateway::Value::String(text)}};
    });
}

} // namespace

// The quantity report is installed first, so the early return for a missing
// "CreateMultiTokenReport" does not keep it from being registered.
void InstallReports(Context& ctx)
{
    InstallQuantityReport(ctx);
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
        // The ends are compared only when both are set: a start of 5 with an end of 0 means "from
        // 5 onwards" and passes, while 5 to 3 is refused.
        if (from != 0 && until != 0 && from > until)
            return gateway::Reply{kBadRange, {}};
        // A row with too few cells gives an empty name in the report instead of a read past the
        // end.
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
