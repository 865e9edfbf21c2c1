// The external system behind the subscriber profiles: the searchable
// attributes of a profile and the people it knows ("load ExternalPerson"
// entries: profileId, parentId, raId, id in the CA's database or 0, and one
// value per attribute label), answered as the reply document.
#include "Handlers.h"

namespace gateway_demo {
namespace {

// The label's place in a profile attribute record.
constexpr size_t kLabelField = 3;
// The highest person number the search below tries.
constexpr int32_t kMostPeople = 1000;

// The attribute labels of a profile, by attribute identifier.
std::vector<std::pair<int32_t, std::string>> Labels(Context& ctx, int32_t profile)
{
    std::vector<std::pair<int32_t, std::string>> labels;
    const auto load = ctx.store.Load("GetClientProfileByID", profile);
    if (!load || !load->count("attributes"))
        return labels;
    // A record of fields 5, a, b, City gives the pair 5 and "City". Records with fewer than four
    // fields are skipped, and the order of the stored text is kept.
    for (const std::string& record : Split(load->at("attributes"), kRecordSep[0])) {
        const auto fields = Split(record, kFieldSep[0]);
        if (fields.size() > kLabelField)
            labels.emplace_back(std::atoi(fields[0].c_str()), fields[kLabelField]);
    }
    return labels;
}

// Escapes what element text needs. Quotes stay as they are, so the result does not suit an
// attribute value. Each character is looked at once, so the ampersands of inserted entities are
// not escaped again.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

void InstallExternalSystem(Context& ctx)
{
    // A function the catalogue lacks gets no handler. The handler holds the context by reference,
    // so the context must outlive it.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientSearchAttrs"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            std::string text;
            // The separator goes only between labels. A profile that is not stored gives an empty
            // text with result 0.
            for (const auto& [id, label] : Labels(ctx, static_cast<int32_t>(Input(*f, call, "profileId")->Number())))
                text += (text.empty() ? "" : kFieldSep) + label;
            return gateway::Reply{0, {gateway::Value::WString(text)}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientExtSystem"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            // The account is needed here for its virtual space, which goes into each client entry
            // below.
            const auto who = ctx.Who(call);
            if (!who)
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t profile = static_cast<int32_t>(Input(*f, call, "profileId")->Number());
            // "attribute id" U+001F value U+001E
            const auto criterion = Split(Input(*f, call, "criterion")->Text(), kFieldSep[0]);
            // The parts 7 and "Ann" search attribute 7 for values beginning with "Ann". A
            // criterion without a field separator leaves the value empty, which matches any value.
            const int32_t attribute = criterion.empty() ? -1 : std::atoi(criterion[0].c_str());
            std::string value = criterion.size() > 1 ? criterion[1] : std::string();
            // Splitting at the field separator leaves the closing record separator on the value.
            // Kept there, it would become part of the prefix and spoil the match.
            if (!value.empty() && value.back() == kRecordSep[0])
                value.pop_back();
            const auto labels = Labels(ctx, profile);
            // When two records share the identifier, the last one's label wins. An unknown
            // attribute leaves the label empty, so each person is passed over and the client list
            // comes out empty.
            std::string label;
            for (const auto& [id, name] : labels)
                if (id == attribute)
                    label = name;

            std::string clients;
            // People are numbered from 1 without gaps: the first missing number ends the search,
            // so an entry stored after a gap is not found.
            for (int32_t n = 1; n <= kMostPeople; ++n) {
                const auto person = ctx.store.Load("ExternalPerson", n);
                if (!person)
                    break;
                // A column the person lacks reads as empty text.
                const auto field = [&](const std::string& name) {
                    return person->count(name) ? person->at(name) : std::string();
                };
                // The profile is compared as text, so a stored "07" does not match profile 7. The
                // value is a case-sensitive prefix: "An" finds "Anna" but not "anna".
                if (field("profileId") != std::to_string(profile) || label.empty() ||
                    !field(label).starts_with(value))
                    continue;
                // The space reported is that of the asking account, not one stored with the
                // person.
                clients += "<client><parentClientId>" + field("parentId") + "</parentClientId><clientProfileId>" +
                           field("profileId") + "</clientProfileId><raId>" + field("raId") + "</raId><id>" +
                           field("id") + "</id><vspaceId>" + std::to_string(who->vspace) + "</vspaceId><attributes>";
                // Attributes follow the profile's order. One the person lacks is left out, while
                // one stored empty is listed with an empty value.
                for (const auto& [id, name] : labels)
                    if (person->count(name))
                        clients += "<attribute><label>" + Escaped(name) + "</label><value>" + Escaped(field(name)) +
                                   "</value></attribute>";
                clients += "</attributes></client>";
            }
            // The document reports code 0 also when nobody matched; the client list is then empty.
            const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ulv:getClientDataResponse "
                                    "xmlns:ulv=\"urn:tarnel:ulv\"><result><code>0</code><description/></result><clients>" +
                                    clients + "</clients></ulv:getClientDataResponse>";
            return gateway::Reply{0, {gateway::Value::WString(xml)}};
        });
}

} // namespace gateway_demo
