// What the token-request batch asks before its run: the token models of a
// space, the token policies of a model with the number of their requests,
// and the values a request field takes among the requests of chosen token
// policies that satisfy earlier filters, with the number of requests each.
#include "Handlers.h"

#include "Sql.h"

#include <algorithm>
#include <map>
#include <set>

namespace gateway_demo {

namespace {


// Objects of a kind, by identifier. A space of 0 or less lifts the space filter; a positive one
// gives that space together with space 0.
std::vector<Object> ObjectsOfKind(Context& ctx, const std::string& kind, int32_t vspace)
{
    std::vector<int32_t> ids;
    {
        // The inner block ends the statement and the lock once the identifiers are gathered, so
        // the objects are read below without holding it.
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(),
                         "SELECT id FROM objects WHERE kind = ?1 AND (?2 <= 0 OR vspace IN (0, ?2)) ORDER BY id");
        for (s.Bind({kind, int64_t{vspace}}); s.Step();)
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    }
    std::vector<Object> objects;
    for (int32_t id : ids)
        if (auto o = ctx.store.Get(kind, id))
            objects.push_back(std::move(*o));
    return objects;
}

// A row may have fewer cells than the heading has columns; a cell it lacks reads as empty text.
std::string TextCell(const Object& o, size_t column)
{
    return column < o.cells.size() ? o.cells[column] : std::string();
}

// A number kept as text in an object's load. It is 0 when the load or the value is missing or
// empty; text that is no number makes stol throw.
int32_t LoadedNumber(Context& ctx, const std::string& function, int32_t id, const std::string& name)
{
    const auto load = ctx.store.Load(function, id);
    if (!load || !load->count(name) || load->at(name).empty())
        return 0;
    return static_cast<int32_t>(std::stol(load->at(name)));
}

// The token requests of the space and subscriber profile, with their token policy.
std::vector<std::pair<Object, int32_t>> Requests(Context& ctx, int32_t vspace, int32_t profile)
{
    std::vector<std::pair<Object, int32_t>> requests;
    // A profile of 0 or less takes the requests of all profiles.
    for (Object& o : ObjectsOfKind(ctx, "TokenRequest", vspace))
        if (profile <= 0 || o.profile == profile) {
            // Read before the object is moved into the list on the next line.
            const int32_t policy = LoadedNumber(ctx, "GetTokenRequestByID", o.id, "tokenPolicyId");
            requests.emplace_back(std::move(o), policy);
        }
    return requests;
}

// Big-endian 32-bit identifiers; none for a length that is no multiple of four.
std::optional<std::set<int32_t>> PolicyIds(const std::vector<uint8_t>& bytes)
{
    // No bytes at all is a valid input and gives an empty set, which matches no request.
    if (bytes.size() % 4 != 0)
        return std::nullopt;
    std::set<int32_t> ids;
    // The bytes 0, 0, 1, 2 give 258. An identifier sent twice is kept once.
    for (size_t i = 0; i < bytes.size(); i += 4)
        ids.insert(static_cast<int32_t>(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
                                        uint32_t(bytes[i + 2]) << 8 | uint32_t(bytes[i + 3])));
    return ids;
}

// Criteria records "field number U+001F value"; none when one is malformed.
std::optional<std::vector<std::pair<size_t, std::string>>> Criteria(const std::string& text)
{
    std::vector<std::pair<size_t, std::string>> criteria;
    // Empty records are skipped, so a trailing separator does no harm, and an empty text gives an
    // empty list, which filters nothing out.
    for (const std::string& record : Split(text, kRecordSep[0])) {
        if (record.empty())
            continue;
        const auto fields = Split(record, kFieldSep[0]);
        // A field number is one to four digits, so stoul below can neither fail nor overflow. The
        // value may be empty, which asks for requests whose cell is empty.
        if (fields.size() != 2 || fields[0].empty() ||
            fields[0].find_first_not_of("0123456789") != std::string::npos || fields[0].size() > 4)
            return std::nullopt;
        criteria.emplace_back(std::stoul(fields[0]), fields[1]);
    }
    return criteria;
}

} // namespace

void InstallTokenBatches(Context& ctx)
{
    // Token policies of the model (by the model their list names), each with
    // the number of the profile's requests registered for it.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenPoliciesByModelID"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who || !ctx.MayRead(*who, "TokenRequest"))
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t modelId = static_cast<int32_t>(call.inputs.at(0).Number());
            const int32_t profile = static_cast<int32_t>(call.inputs.at(2).Number());
            const auto model = ctx.store.Get("TokenModel", modelId);
            if (!model)
                return gateway::Reply{kInvalidValue, {}};
            const int32_t vspace = ctx.SpaceFor(*who, 0);
            std::map<int32_t, int64_t> counts;
            // Requests without a policy are counted under 0.
            for (const auto& [request, policy] : Requests(ctx, vspace, profile))
                ++counts[policy];
            AnswerText text(ctx, call);
            int64_t count = 0;
            for (const Object& policy : ObjectsOfKind(ctx, "TokenPolicy", vspace)) {
                // A policy is tied to its model by text: its cell 3 must equal the model's cell 2.
                if (TextCell(policy, 3) != TextCell(*model, 2))
                    continue;
                // Indexing the map gives 0 for a policy without requests, so it is still listed.
                // The separator ends each record here, the last one included.
                text += std::to_string(policy.id) + kFieldSep + TextCell(policy, 2) + kFieldSep +
                        std::to_string(counts[policy.id]) + kRecordSep;
                ++count;
            }
            return TextAndCount(*f, std::move(text), count);
        });

    // Records "number of requests U+001F value", by value.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetTokenRequestValues"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who || !ctx.MayRead(*who, "TokenRequest"))
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t vspace = ctx.SpaceFor(*who, static_cast<int32_t>(call.inputs.at(0).Number()));
            // A negative space has to stop here, because ObjectsOfKind would take it as no filter
            // and give the requests of all spaces.
            if (vspace < 0)
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t profile = static_cast<int32_t>(call.inputs.at(1).Number());
            const auto ids = PolicyIds(call.inputs.at(2).bytes);
            const auto criteria = Criteria(call.inputs.at(3).Text());
            const int64_t field = call.inputs.at(4).Number();
            const auto header = ctx.store.Header("TokenRequest");
            // The columns are counted from the stored heading of the request list. Without a
            // heading there are none, and any field is refused.
            const size_t columns = header ? Split(*header, kFieldSep[0]).size() : 0;
            // The sign is tested before the cast, which would turn a negative field into a huge
            // number.
            if (!ids || !criteria || field < 0 || size_t(field) >= columns)
                return gateway::Reply{kInvalidValue, {}};
            for (const auto& [column, value] : *criteria)
                if (column >= columns)
                    return gateway::Reply{kInvalidValue, {}};
            std::map<std::string, int64_t> values;
            for (const auto& [request, policy] : Requests(ctx, vspace, profile)) {
                if (!ids->count(policy))
                    continue;
                // A request must meet all criteria, compared as exact text.
                const bool matches = std::all_of(criteria->begin(), criteria->end(), [&](const auto& c) {
                    return TextCell(request, c.first) == c.second;
                });
                // Requests holding A, B and A in the field give the records "2, A" and "1, B", in
                // the map's order of the values.
                if (matches)
                    ++values[TextCell(request, size_t(field))];
            }
            AnswerText text(ctx, call);
            for (const auto& [value, number] : values)
                text += std::to_string(number) + kFieldSep + value + kRecordSep;
            // The count is that of the distinct values, not of the requests behind them.
            return TextAndCount(*f, std::move(text), int64_t(values.size()));
        });
}

} // namespace gateway_demo
