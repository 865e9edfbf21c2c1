// Subscribers beyond their loads: the authentication PIN, the versions of a
// subscriber's data that every change keeps, the operator's base node and
// profiles, and the subscriber profiles with their attribute definitions.
#include "Handlers.h"
#include "Codes.h"

#include "Sql.h"

#include <ctime>

namespace gateway_demo {

namespace {

constexpr int32_t kProfileNew = 181;
// Layout of a record: 0 the attribute id, 1 the data type, 2 the column, 3 to 9 the texts in the
// order of the list "strings" below, 10 to 12 the flags required, exportable and shownInPortal, 13
// the position. The handlers that add and modify attributes address fields by these indexes, so a
// change of order must be made in both, and stored records would have to follow.
constexpr size_t kProfileFields = 14;
constexpr int kMaxPin = 20;

// The attribute records of a profile, each of its fourteen fields.
std::vector<std::vector<std::string>> ProfileAttributes(const std::map<std::string, std::string>& load)
{
    std::vector<std::vector<std::string>> records;
    const auto it = load.find("attributes");
    // A profile without attributes has an empty text, as CreateClientProfile writes it, and gives
    // an empty list.
    if (it == load.end() || it->second.empty())
        return records;
    // Empty records are dropped, but the number of fields is not checked here. Callers compare it
    // with kProfileFields before they index into a record.
    for (const std::string& r : Split(it->second, kRecordSep[0]))
        if (!r.empty())
            records.push_back(Split(r, kFieldSep[0]));
    return records;
}

// Writes the records back into the load in the form ProfileAttributes reads. The vector is taken
// by value, so the caller's own order stays as it was. The load is changed in memory; the caller
// still has to store it with SetLoad.
void PutProfileAttributes(std::map<std::string, std::string>& load, std::vector<std::vector<std::string>> records)
{
    // Sorted by position, field 13, which must be present and numeric because stol throws on other
    // text. The sort is stable: records with positions 2, 1, 2 come out as 1, 2, 2, with the two
    // equal ones in their former order.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return std::stol(a[13]) < std::stol(b[13]); });
    std::string text;
    for (const auto& r : records) {
        std::string record;
        for (size_t i = 0; i < r.size(); ++i)
            record += (i ? kFieldSep : "") + r[i];
        // The separator goes between records and not after the last.
        text += (text.empty() ? "" : kRecordSep) + record;
    }
    load["attributes"] = text;
    // The count is derived from the same list as the text, so the two agree after a change.
    load["attrCount"] = std::to_string(records.size());
}

} // namespace

// Keeps a copy of the subscriber's present data as an object of kind ClientHist with a load of its
// own. The object's "second" column holds the subscriber's identifier, by which ClientHistory
// finds the versions; GetClientByHistID answers from the load. Nothing is recorded, and no error
// is given, when the subscriber or its load does not exist.
void RecordClientVersion(Context& ctx, int32_t client)
{
    std::vector<size_t> apart; // its place is what counts, not its large cells
    const auto row = ctx.store.Get("Client", client, &apart);
    if (!row || !ctx.store.HasLoad("GetClientByID", client))
        return;
    const int64_t now = time(nullptr);
    ctx.store.Batch([&] {
        // Put is given identifier 0 and returns the one the new object got. The load and the
        // copied values are filed under that identifier, so this step has to come first.
        const int32_t id = ctx.store.Put(Object{"ClientHist", 0, row->vspace, row->profile, 0, 0, client, 0, now, {}});
        // The keys are names of outputs of GetClientByHistID, which looks its values up by output
        // name. A key spelled otherwise would be answered as a missing value.
        ctx.store.SetLoad("GetClientByHistID", id,
                          {{"out1", std::to_string(client)},
                           {"vspaceId", std::to_string(row->vspace)},
                           {"profileId", std::to_string(row->profile)},
                           {"out13", DateText(now)}});
        // The values are copied by the store itself, not read out first.
        ctx.store.CopyLoad("GetClientByID", client, "GetClientByHistID", id,
                           {"raId", "attrValues", "column101", "column102", "column103", "column104", "column105"});
    });
}

void InstallSubscribers(Context& ctx)
{
    // The PIN is kept with the subscriber; an empty one removes it.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("ChangeClientPinCode"))
        ctx.OnChange(*f, "Client", [&ctx, f](const gateway::Call& call) {
            const int32_t id = InputInt32(*f, call, "clientId");
            const std::string pin = InputText(*f, call, "pin");
            // Reach gives 0 when the caller may use the object; any other value is the reply code
            // and is passed on unchanged.
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "Client", id))
                return gateway::Reply{refused, {}};
            // The limit is in bytes: 20 times 4 is 80, room for twenty characters of four UTF-8
            // bytes. Separator characters are refused because they delimit fields and records in
            // the texts the handlers answer with.
            if (!ctx.store.HasLoad("GetClientByID", id) || pin.size() > kMaxPin * 4 || HasSeparator(pin))
                return gateway::Reply{kInvalidValue, {}};
            ctx.store.SetLoadField("GetClientByID", id, "authPin", pin);
            return gateway::Reply{0, {}};
        });

    // The events of a unique token: its registration with the status it holds.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("TokenUniqueEventHistory"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const int32_t id = static_cast<int32_t>(call.inputs.at(0).Number());
            std::optional<Object> token;
            // The right to the kind is checked before the object, so a caller without it gets the
            // same reply for any identifier.
            if (!ctx.MayRead(*who, "TokenUnique"))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "TokenUnique", id, &token))
                return gateway::Reply{refused, {}};
            // The text is a table of two records: the headings, then one event with the time of
            // creation, its description and the name of the token's present status. The count of 2
            // below includes the heading record.
            const std::string text = std::string("Data") + kFieldSep + "Zdarzenie" + kFieldSep + "Status" + kRecordSep +
                                     DateText(token->created) + kFieldSep + "Rejestracja tokenu" + kFieldSep +
                                     EntryName(ctx, "StatusList", token->status);
            return TextAndCount(*f, text, 2);
        });

    // A uniqueness binding is repaired once, and only for a revoked certificate.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("FixCertUnique"))
        ctx.OnChange(*f, "Cert", [&ctx](const gateway::Call& call) {
            const int32_t id = static_cast<int32_t>(call.inputs.at(0).Number());
            std::optional<Object> cert;
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "Cert", id, &cert))
                return gateway::Reply{refused, {}};
            // The load written below is itself the mark of a repair, so its mere presence refuses
            // a second one. This test precedes the one on status: a certificate already repaired
            // gets 81, whatever its status is now.
            if (ctx.store.Load("FixCertUnique", id))
                return gateway::Reply{81, {}};
            if (cert->status != kCertRevoked)
                return gateway::Reply{80, {}};
            ctx.store.SetLoad("FixCertUnique", id, {{"fixed", "1"}});
            return gateway::Reply{0, {}};
        });

    // The versions of a subscriber, newest first.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("ClientHistory"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const int32_t id = static_cast<int32_t>(call.inputs.at(0).Number());
            const auto who = ctx.Who(call);
            if (!ctx.MayRead(*who, "Client"))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Client", id))
                return gateway::Reply{refused, {}};
            TableText rows(ctx, call, std::string("ID") + kFieldSep + "Data zmiany");
            // The versions are found by the subscriber's identifier in "second", where
            // RecordClientVersion puts it. Newest first rests on later versions having higher
            // identifiers, not on the time of the change.
            sql::Statement s(ctx.store.db().handle(),
                             "SELECT id, created FROM objects WHERE kind = 'ClientHist' AND second = ?1 ORDER BY id DESC");
            std::lock_guard lock(ctx.store.mutex());
            // The lock is held while the rows are stepped through, until the handler returns.
            for (s.Bind({int64_t{id}}); s.Step();)
                rows.Add(std::to_string(s.Int(0)) + kFieldSep + DateText(s.Int(1)));
            return rows.Answer(*f);
        });

    // One version of a subscriber. The reply is built by walking the function's declared outputs,
    // so their order and types come from that declaration, and the load supplies the values by
    // name.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientByHistID"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const int32_t id = static_cast<int32_t>(call.inputs.at(0).Number());
            const auto who = ctx.Who(call);
            std::vector<size_t> cells_apart; // its place counts, not its cells
            const auto version = ctx.store.Get("ClientHist", id, &cells_apart);
            std::vector<std::string> apart; // large values: read into their outputs
            // The names of values too large to be read with the load are collected in "apart", and
            // OutputBytes below gets that list to fetch them when their output is reached.
            const auto load = ctx.store.Load("GetClientByHistID", id, &apart);
            if (!version || !load)
                return gateway::Reply{kInvalidValue, {}};
            // The space compared is the one recorded with the version. A subscriber that has since
            // moved to another space leaves its older versions readable in the former one.
            if (!ctx.MayRead(*who, "Client") || !ctx.InSpace(*who, version->vspace))
                return gateway::Reply{gateway::kNoPermission, {}};
            gateway::Reply r;
            for (const auto& p : f->outputs) {
                // BytesType gives a value for outputs carried as bytes; the rest are answered as
                // 32-bit numbers below.
                if (const auto type = BytesType(p.type)) {
                    r.outputs.push_back(
                        {*type, OutputBytes(ctx.store, "GetClientByHistID", id, *load, apart, p.name)});
                    continue;
                }
                const auto it = load->find(p.name);
                const std::string value = it == load->end() ? std::string() : it->second;
                switch (p.type) {
                // A value missing from the load, or empty, is answered as -1. Other text must be a
                // number, since stoi throws on anything else.
                default: r.outputs.push_back(gateway::Value::I32(value.empty() ? -1 : std::stoi(value))); break;
                }
            }
            return r;
        });

    // The profiles of structure nodes (organizational units) in a space, for
    // roots and for nodes under a parent alike.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetAllClientProfileByVsID"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            // Kept as text because loads hold their values as text, and the query compares it with
            // l.value.
            constexpr const char* kNodeProfileType = "2";
            const auto who = ctx.Who(call);
            const int32_t vspace = static_cast<int32_t>(call.inputs.at(0).Number());
            // SpaceFor gives back the requested space only if the caller may use it, so any other
            // result is a refusal.
            if (ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            AnswerText text(ctx, call);
            int64_t count = 0;
            // Column 2 of the cells is the profile's name, as CreateClientProfile lays them out.
            // Both joins are inner joins: a profile without that cell or without a profileType
            // value is left out. Profiles of space 0 are listed along with those of the requested
            // space.
            sql::Statement s(ctx.store.db().handle(),
                             "SELECT o.id, c.value FROM objects o JOIN cells c ON c.kind = o.kind AND c.id = o.id AND "
                             "c.col = 2 JOIN loads l ON l.function = 'GetClientProfileByID' AND l.id = o.id AND "
                             "l.name = 'profileType' WHERE o.kind = 'ClientProfile' AND o.vspace IN (0, ?1) AND "
                             "l.value = ?2 ORDER BY o.id");
            std::lock_guard lock(ctx.store.mutex());
            // The count goes up in the loop header, once for each row. The separator is put before
            // a record when the text already holds one, so none trails.
            for (s.Bind({int64_t{vspace}, std::string(kNodeProfileType)}); s.Step(); ++count)
                text += (text.empty() ? "" : kRecordSep) + std::to_string(s.Int(0)) + kFieldSep + s.Text(1);
            return TextAndCount(*f, std::move(text), count);
        });

    // Profiles are made and changed by administrators; a new one is in
    // status 181 until it is activated.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateClientProfile"))
        ctx.OnChange(*f, "ClientProfile", [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t vspace = InputInt32(*f, call, "vspaceId");
            if (ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t type = InputInt32(*f, call, "profileType");
            const std::string name = InputText(*f, call, "name");
            const std::string type_name = EntryName(ctx, "ClientProfileTypeList", type);
            // The space must exist and the type must have a name in its list, so an unlisted type
            // number ends here. The name may not hold a separator, as it is answered inside
            // records.
            if (!ctx.store.Get("Vspace", vspace) || name.empty() || type_name.empty() || HasSeparator(name))
                return gateway::Reply{kInvalidValue, {}};
            const int64_t now = time(nullptr);
            Object row{"ClientProfile", 0, vspace, 0, kProfileNew, 0, 0, 0, now, {}};
            // Cell 1 is the status name, 2 the profile's name, 3 the type's name.
            // GetAllClientProfileByVsID reads cell 2 and ModifyClientProfile rewrites it, so these
            // places must stay as they are.
            row.cells = {"", EntryName(ctx, "StatusList", kProfileNew), name, type_name};
            int32_t id = 0;
            // The row and its load are written in one batch. The identifier is assigned inside,
            // through the reference, and used in the reply afterwards.
            ctx.store.Batch([&] {
                id = ctx.store.Put(row);
                ctx.store.SetLoad("GetClientProfileByID", id,
                                  {{"vspaceId", std::to_string(vspace)},
                                   {"profileType", std::to_string(type)},
                                   {"name", name},
                                   {"description", InputText(*f, call, "description")},
                                   {"displayNamePattern", InputText(*f, call, "displayNamePattern")},
                                   {"uniquenessPattern", InputText(*f, call, "uniquenessPattern")},
                                   {"inPortal", std::to_string(InputInt32(*f, call, "inPortal"))},
                                   {"fetchedByApi", std::to_string(InputInt32(*f, call, "fetchedByApi"))},
                                   {"attributes", ""},
                                   {"attrCount", "0"}});
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    // The input names of the text fields, in the order they take as fields 3 to 9 of a record. The
    // handlers that add and modify an attribute both go by this order. They capture the list by
    // copy, since this local is gone once the function returns, while the handlers are called
    // later.
    const std::vector<std::string> strings = {"label", "description", "tag", "ldapClass", "ldapAttribute",
                                              "validationRule", "dictionary"};

    if (const remote::BrixFunction* f = remote::FindBrixFunction("AddClientProfileAttr"))
        ctx.OnChange(*f, "ClientProfile", [&ctx, f, strings](const gateway::Call& call) {
            const int32_t profile = InputInt32(*f, call, "profileId");
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "ClientProfile", profile))
                return gateway::Reply{refused, {}};
            // The whole load is read, changed in memory and written back, so values not touched
            // here are kept.
            auto load = ctx.store.Load("GetClientProfileByID", profile);
            const int32_t type = InputInt32(*f, call, "dataType");
            const int32_t column = InputInt32(*f, call, "columnIndex");
            // Types 9 and 10 use the columns 101 to 105, the other types 1 to 50. Type 9 with
            // column 101 is accepted and with column 7 refused; type 1 with column 50 is accepted
            // and with 51 refused.
            const bool binary = type == 9 || type == 10;
            if (!load || (binary ? column < 101 || column > 105 : column < 1 || column > 50))
                return gateway::Reply{kInvalidValue, {}};
            auto records = ProfileAttributes(*load);
            int32_t next = 1;
            for (const auto& r : records) {
                // Two attributes of a profile may not share a column. A stored record with a wrong
                // number of fields also ends the call, before its fields are read.
                if (r.size() != kProfileFields || std::stoi(r[2]) == column)
                    return gateway::Reply{kInvalidValue, {}};
                // One above the highest number in use, so gaps are not filled: profile 7 with
                // attributes 7001 and 7003 gets 7004.
                next = std::max(next, std::stoi(r[0]) % 1000 + 1);
            }
            // Attribute ids are unique across profiles: the profile's id in the high part.
            std::vector<std::string> record{std::to_string(profile * 1000 + next), std::to_string(type),
                                            std::to_string(column)};
            for (const std::string& name : strings) {
                record.push_back(InputText(*f, call, name));
                if (HasSeparator(record.back()))
                    return gateway::Reply{kInvalidValue, {}};
            }
            // Flags are stored as 0 or 1, so an input of 5 becomes 1.
            for (const char* flag : {"required", "exportable", "shownInPortal"})
                record.push_back(std::to_string(InputInt32(*f, call, flag) ? 1 : 0));
            record.push_back(std::to_string(InputInt32(*f, call, "position")));
            records.push_back(record);
            // The new record is put in its place by position here, and the attribute count is set.
            // Storing the load before this would lose the record.
            PutProfileAttributes(*load, records);
            ctx.store.SetLoad("GetClientProfileByID", profile, *load);
            return gateway::Reply{0, {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ModifyClientProfile"))
        ctx.OnChange(*f, "ClientProfile", [&ctx, f](const gateway::Call& call) {
            const int32_t profile = InputInt32(*f, call, "profileId");
            std::optional<Object> row;
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "ClientProfile", profile, &row))
                return gateway::Reply{refused, {}};
            auto load = ctx.store.Load("GetClientProfileByID", profile);
            const std::string name = InputText(*f, call, "name");
            if (!load || name.empty() || HasSeparator(name))
                return gateway::Reply{kInvalidValue, {}};
            // These three texts and the two flags below are what this call changes. The type, the
            // space, the uniqueness pattern and the attributes keep their stored values.
            for (const char* field : {"name", "description", "displayNamePattern"})
                (*load)[field] = InputText(*f, call, field);
            (*load)["inPortal"] = std::to_string(InputInt32(*f, call, "inPortal"));
            (*load)["fetchedByApi"] = std::to_string(InputInt32(*f, call, "fetchedByApi"));
            // The name is kept twice, in the row's cells for lists and in the load for the single
            // profile, so both are written in one batch.
            ctx.store.Batch([&] {
                // Makes sure that cell 2 exists before it is assigned. A row with more than four
                // cells keeps them.
                row->cells.resize(std::max<size_t>(row->cells.size(), 4));
                row->cells[2] = name;
                ctx.store.Put(*row);
                ctx.store.SetLoad("GetClientProfileByID", profile, *load);
            });
            return gateway::Reply{0, {}};
        });

    // Type and column of a stored attribute never change.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("ModifyClientProfileAttr"))
        ctx.OnChange(*f, "ClientProfile", [&ctx, f, strings](const gateway::Call& call) {
            const int32_t attr = InputInt32(*f, call, "attrId");
            // Undoes the numbering of AddClientProfileAttr: attribute 7003 belongs to profile 7.
            // The right to change the attribute is then the right to reach that profile.
            const int32_t profile = attr / 1000;
            if (const uint32_t refused = ctx.Reach(*ctx.Who(call), "ClientProfile", profile))
                return gateway::Reply{refused, {}};
            auto load = ctx.store.Load("GetClientProfileByID", profile);
            if (!load)
                return gateway::Reply{kInvalidValue, {}};
            auto records = ProfileAttributes(*load);
            for (auto& r : records) {
                // Records of other attributes are passed over and written back as they were.
                if (r.size() != kProfileFields || r[0] != std::to_string(attr))
                    continue;
                for (size_t i = 0; i < strings.size(); ++i) {
                    r[3 + i] = InputText(*f, call, strings[i]);
                    // Leaving in the middle of the fields changes nothing stored, because the
                    // records edited here are a local copy until SetLoad.
                    if (HasSeparator(r[3 + i]))
                        return gateway::Reply{kInvalidValue, {}};
                }
                r[10] = std::to_string(InputInt32(*f, call, "required") ? 1 : 0);
                r[11] = std::to_string(InputInt32(*f, call, "exportable") ? 1 : 0);
                r[12] = std::to_string(InputInt32(*f, call, "shownInPortal") ? 1 : 0);
                r[13] = std::to_string(InputInt32(*f, call, "position"));
                // The list is sorted again, as the position may have changed. The function works
                // on its own copy, so the loop's reference into "records" stays valid.
                PutProfileAttributes(*load, records);
                ctx.store.SetLoad("GetClientProfileByID", profile, *load);
                return gateway::Reply{0, {}};
            }
            // Reached when the profile has no complete record with this attribute id.
            return gateway::Reply{kInvalidValue, {}};
        });
}

} // namespace gateway_demo
