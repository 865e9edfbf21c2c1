// The choices of the report dialogs: the CAs of a space, the certificate and
// CRL policies of a space or of a CA, the token policies of a space. CAs and
// CRL policies answer as "id:name" lines, the other lists as id/name
// records; a policy belongs to the CA its stored load names.
#include "Handlers.h"

#include <utility>

namespace gateway_demo {

namespace {

// A list's identifiers and names, in identifier order.
using Entries = std::vector<std::pair<int64_t, std::string>>;

// The objects of a kind in the space (or in every space).
Entries InSpace(Context& ctx, const char* kind, int64_t vspace)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT o.id, coalesce(c.value, '') FROM objects o LEFT JOIN cells c"
                     " ON c.kind = o.kind AND c.id = o.id AND c.col = ?3"
                     " WHERE o.kind = ?1 AND o.vspace IN (0, ?2) ORDER BY o.id");
    Entries out;
    for (s.Bind({kind, vspace, int64_t{kNameCell}}); s.Step();)
        out.emplace_back(s.Int(0), s.Text(1));
    return out;
}

// The objects of a kind whose load names the CA, and, when profile is not 0,
// the subscriber profile.
Entries OfCa(Context& ctx, const char* kind, const char* load, int64_t ca, int64_t profile)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT o.id, coalesce(c.value, '') FROM objects o"
                     " JOIN loads l ON l.function = ?2 AND l.id = o.id AND l.name = 'caId' AND l.value = ?3"
                     " LEFT JOIN cells c ON c.kind = o.kind AND c.id = o.id AND c.col = ?5"
                     " WHERE o.kind = ?1 AND (?4 = 0 OR EXISTS(SELECT 1 FROM loads p WHERE p.function = ?2"
                     " AND p.id = o.id AND p.name = 'clientProfileId' AND p.value = ?6)) ORDER BY o.id");
    const std::string ca_text = std::to_string(ca), profile_text = std::to_string(profile);
    Entries out;
    for (s.Bind({kind, std::string_view(load), std::string_view(ca_text), profile,
                 int64_t{kNameCell}, std::string_view(profile_text)});
         s.Step();)
        out.emplace_back(s.Int(0), s.Text(1));
    return out;
}

// "id:name" lines, made within the call's room; a line break in a name
// would split its line.
AnswerText EntryLines(const Context& ctx, const gateway::Call& call, const Entries& entries)
{
    AnswerText text(ctx, call);
    for (const auto& [id, name] : entries) {
        std::string one = name;
        for (char& c : one)
            if (c == '\n' || c == '\r')
                c = ' ';
        text += (text.empty() ? "" : "\n") + std::to_string(id) + ":" + one;
    }
    return text;
}

AnswerText EntryRecords(const Context& ctx, const gateway::Call& call, const Entries& entries)
{
    AnswerText text(ctx, call);
    for (const auto& [id, name] : entries)
        text += (text.empty() ? "" : kRecordSep) + std::to_string(id) + kFieldSep + name;
    return text;
}

struct Choice {
    const char* function;
    const char* kind;
    const char* scope;      // "Vspace", or "CA" for the lists of one CA
    const char* load;       // the load that names a policy's CA
    bool lines;             // "id:name" lines, else id/name records
};

constexpr Choice kChoices[] = {
    {"GetAllCaByVsID", "CA", "Vspace", nullptr, true},
    {"GetAllCrlPolicyByVsID", "CrlPolicy", "Vspace", nullptr, true},
    {"GetAllCrlPolicyByCaID", "CrlPolicy", "CA", "GetCrlPolicyByID", true},
    {"GetAllCertPolicyByVsID", "CertPolicy", "Vspace", nullptr, false},
    {"GetAllCertPolicyByCaID", "CertPolicy", "CA", "GetCertPolicyByID", false},
    {"VspaceTokenPolicyList", "TokenPolicy", "Vspace", nullptr, false},
};

} // namespace

void InstallReportChoices(Context& ctx)
{
    for (const Choice& choice : kChoices) {
        const remote::BrixFunction* f = remote::FindBrixFunction(choice.function);
        if (!f)
            continue;
        ctx.On(*f, [&ctx, f, choice](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who)
                return gateway::Reply{gateway::kNoPermission, {}};
            // The first input names the space or the CA; an unknown one is
            // refused, and so is one of another space.
            const int64_t owner = call.inputs.empty() ? 0 : call.inputs[0].Number();
            if (const uint32_t refused = ctx.Reach(*who, choice.scope, static_cast<int32_t>(owner)))
                return gateway::Reply{refused, {}};
            const Entries entries =
                choice.load ? OfCa(ctx, choice.kind, choice.load, owner,
                                   call.inputs.size() > 1 ? call.inputs[1].Number() : 0)
                            : InSpace(ctx, choice.kind, owner);
            return TextAndCount(*f, choice.lines ? EntryLines(ctx, call, entries) : EntryRecords(ctx, call, entries),
                                static_cast<int64_t>(entries.size()));
        });
    }
}

} // namespace gateway_demo
