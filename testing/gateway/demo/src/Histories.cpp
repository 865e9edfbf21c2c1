// Status-change histories: one row per object, its creation with the status
// it holds now, under the server's column titles.
#include "Handlers.h"

namespace gateway_demo {

namespace {

// The stored kind of each history function's objects.
constexpr std::pair<const char*, const char*> kHistories[] = {
    {"VSpaceStatHistory", "Vspace"},         {"AccountStatHistory", "Account"},
    {"GroupStatHistory", "Group"},           {"CaStatHistory", "CA"},
    {"ProfStatHistory", "Prof"},             {"CrlPolStatHistory", "CrlPolicy"},
    {"CertPolStatHistory", "CertPolicy"},    {"TokenPolStatHistory", "TokenPolicy"},
    {"ClientStatHistory", "Client"},         {"TokenStatHistory", "Token"},
    {"TokenMifareStatHistory", "TokenMifare"}, {"TokenUniqueStatHistory", "TokenUnique"},
    {"CertRevHistory", "Cert"},              {"CertStatHistory", "Cert"},
    {"CaCertStatHistory", "CACert"},         {"KaCertStatHistory", "KaCert"},
    {"CaCertRevHistory", "CACert"},          {"RAStatHistory", "RA"},
    {"TokenUniqueDistHistory", "TokenUnique"}, {"PubConfStatHistory", "PubConf"},
    {"TokenModelStatHistory", "TokenModel"}, {"TokenRequestStatHistory", "TokenRequest"},
    {"CertPubHistory", "Cert"},
};


} // namespace

// Registers one handler for each kHistories entry. The handlers hold ctx by reference and f as a
// pointer, so both must outlive them. Entries that share a kind, such as CertRevHistory and
// CertStatHistory, build the same history text for a given id.
void InstallHistories(Context& ctx)
{
    for (const auto& [function, kind] : kHistories) {
        const remote::BrixFunction* f = remote::FindBrixFunction(function);
        // A name the catalogue lacks is skipped, and the rest are still registered.
        if (!f)
            continue;
        ctx.On(*f, [&ctx, f, kind = std::string(kind)](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            // The empty account must be tested first, since MayLoad is given *who.
            if (!who || !ctx.MayLoad(*who, kind, id))
                return gateway::Reply{gateway::kNoPermission, {}};
            std::optional<Object> object;
            // A non-zero code goes back to the caller unchanged. Below here object is dereferenced
            // without a test, so this relies on Reach filling it whenever it returns 0.
            if (const uint32_t refused = ctx.Reach(*who, kind, id, &object))
                return gateway::Reply{refused, {}};
            // Two records, the titles and then the row. DateText works in UTC, so a created value
            // of 0 reads 1970-01-01.
            const std::string history = std::string("Data zmiany") + kFieldSep + "Status" + kRecordSep +
                                        DateText(object->created) + kFieldSep +
                                        EntryName(ctx, "StatusList", object->status);
            gateway::Reply r;
            bool text_seen = false;
            // One value is pushed per declared output, in catalogue order. The two names are
            // tested before the type, or rowCount would be answered with the object's id.
            for (const auto& p : f->outputs) {
                const std::string_view name = p.name;
                if (name == "history") {
                    r.outputs.push_back(gateway::Value::WString(history));
                } else if (name == "rowCount") {
                    // Counts the title record as well as the single data row.
                    r.outputs.push_back(gateway::Value::I32(2));
                } else if (p.type == remote::BrixType::I32) {
                    // The status, or the token of an edition (the object itself here).
                    r.outputs.push_back(gateway::Value::I32(name.ends_with("tatus") ? object->status : object->id));
                } else {
                    // The object's name first; further texts (maker, model, number) are not stored.
                    const bool first = !text_seen && name.ends_with("Name");
                    // Set by whichever text comes first, so if that one does not end in "Name", a
                    // later one that does stays empty.
                    text_seen = true;
                    r.outputs.push_back(gateway::Value::WString(
                        first && object->cells.size() > kNameCell ? object->cells[kNameCell] : std::string()));
                }
            }
            return gateway::Reply{0, std::move(r.outputs)};
        });
    }
}

} // namespace gateway_demo
