// Stored documents and CRLs handed out for export, and the subscriber node
// found by its name and profile name.
#include "Handlers.h"
#include "Sql.h"

#include "remote/BrixCatalogue.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace gateway_demo {

namespace {

// The stored content of a document, by the document's id (not a remote function).
constexpr const char* kDocContent = "DocContent";
// Document type 1, the password envelope, holds sensitive data.
constexpr int32_t kEnvelopeDocument = 1;

int32_t FieldNumber(const std::map<std::string, std::string>& fields, const char* name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? 0 : static_cast<int32_t>(std::atoi(it->second.c_str()));
}

// A CRL of the demo CA for every listed CRL of the demo data that has none.
void SignListedCrls(Context& ctx)
{
    ctx.store.Batch([&] {
        std::vector<int64_t> missing;
        sql::Statement s(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = 'Crl' AND id NOT IN "
                                                  "(SELECT crl_id FROM crls) ORDER BY id");
        for (s.Bind({}); s.Step();)
            missing.push_back(s.Int(0));
        for (const int64_t id : missing) {
            const std::string der = ctx.ca.Crl({}, id, nullptr);
            if (!der.empty())
                sql::Statement(ctx.store.db().handle(), "INSERT INTO crls(crl_id, der) VALUES(?, ?)")
                    .Run({id, sql::Blob{der}});
        }
    });
}

} // namespace

void InstallDocuments(Context& ctx)
{
    SignListedCrls(ctx);

    // A document stored for a subscriber; the envelope type is marked sensitive.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateDoc"))
        ctx.OnChange(*f, "Doc", [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto vspace = static_cast<int32_t>(Input(*f, call, "vspaceId")->Number());
            const auto client = static_cast<int32_t>(Input(*f, call, "clientId")->Number());
            const auto type = static_cast<int32_t>(Input(*f, call, "docType")->Number());
            const auto format = static_cast<int32_t>(Input(*f, call, "docFormat")->Number());
            if (ctx.SpaceFor(*who, vspace) != vspace ||
                (client != 0 && ctx.Reach(*who, "Client", client) != 0))
                return gateway::Reply{gateway::kNoPermission, {}};
            const int64_t now = time(nullptr);
            Object row{"Doc", 0, vspace, 0, 1, 0, type == kEnvelopeDocument ? 1 : 0, 0, now, {}};
            const std::string name =
                client != 0 ? ctx.store.LoadText("GetClientByID", client, "displayName").value_or("") : std::string();
            row.cells = {"", "Aktywny", EntryName(ctx, "DocTypeList", type), EntryName(ctx, "DocFormatList", format),
                         name};
            int32_t id = 0;
            ctx.store.Batch([&] {
                id = ctx.store.Put(std::move(row)); // its identifier cell is set to the id taken
                ctx.store.SetLoad(kDocContent, id,
                                  {{"docType", std::to_string(type)}, {"docFormat", std::to_string(format)}});
                // Bound as it came: a large document is not copied on its way.
                const std::vector<uint8_t>& content = Input(*f, call, "content")->bytes;
                ctx.store.SetLoadField(kDocContent, id, "content",
                                       {reinterpret_cast<const char*>(content.data()), content.size()});
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    // The document's type, format and content as it was stored.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("DocExport"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (!ctx.MayRead(*who, "Doc") || ctx.Reach(*who, "Doc", id) == gateway::kNoPermission)
                return gateway::Reply{gateway::kNoPermission, {}};
            std::vector<std::string> apart; // the content, when large: read below into its output
            const auto fields = ctx.store.Load(kDocContent, id, &apart);
            if (!fields)
                return gateway::Reply{kInvalidValue, {}};
            // A sensitive document goes to no role that only reads.
            if (FieldNumber(*fields, "docType") == kEnvelopeDocument && ReadOnlyRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            // Moved into the answer: a list of outputs in braces would copy it.
            gateway::Reply r{0, {gateway::Value::I32(FieldNumber(*fields, "docType")),
                                 gateway::Value::I32(FieldNumber(*fields, "docFormat"))}};
            r.outputs.push_back({gateway::Type::File, OutputBytes(ctx.store, kDocContent, id, *fields, apart, "content")});
            return r;
        });

    // The subscriber whose display name is the node name, of the profile
    // with that name (letter case ignored), then what its load gives.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientNodeByUnique"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who || !ctx.MayRead(*who, "Client"))
                return gateway::Reply{gateway::kNoPermission, {}};
            auto lower = [](std::string s) {
                std::ranges::transform(s, s.begin(), [](unsigned char c) { return std::tolower(c); });
                return s;
            };
            const std::string node = call.inputs.at(0).Text();
            const std::string profileName = lower(call.inputs.at(1).Text());
            for (const int32_t id : ctx.store.LoadsWhere("GetClientByID", "displayName", node)) {
                std::vector<std::string> apart; // large values: read into their outputs
                const auto fields = ctx.store.Load("GetClientByID", id, &apart);
                const auto profile = fields ? ctx.store.Load("GetClientProfileByID", FieldNumber(*fields, "profileId"))
                                            : std::nullopt;
                if (!profile || !profile->count("name") || lower(profile->at("name")) != profileName ||
                    ctx.Reach(*who, "Client", id) != 0)
                    continue;
                gateway::Reply r;
                r.outputs.push_back(gateway::Value::I32(id));
                for (size_t i = 1; i < f->outputs.size(); ++i) {
                    const auto& p = f->outputs[i];
                    const auto it = fields->find(p.name);
                    const bool withheld = WithheldFromReader(*who, p.name);
                    if (const auto type = BytesType(p.type)) {
                        r.outputs.push_back({*type, withheld ? std::vector<uint8_t>()
                                                             : OutputBytes(ctx.store, "GetClientByID", id, *fields,
                                                                           apart, p.name)});
                        continue;
                    }
                    const std::string value = it == fields->end() || withheld ? std::string() : it->second;
                    switch (p.type) {
                    case remote::BrixType::U8:
                        r.outputs.push_back(gateway::Value::U8(static_cast<uint8_t>(std::atoi(value.c_str()))));
                        break;
                    default: r.outputs.push_back(gateway::Value::I32(std::atoi(value.c_str()))); break;
                    }
                }
                return r;
            }
            return gateway::Reply{kInvalidValue, {}};
        });
}

} // namespace gateway_demo
