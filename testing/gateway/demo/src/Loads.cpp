// Object loads ("Get<Object>ByID") from the stored records, and the
// creation and modification of subscribers and accounts.
#include "Handlers.h"

#include "Sql.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace gateway_demo {

namespace {

// List columns of a subscriber that its attributes fill (by storage column).
struct ClientColumn {
    int attribute;
    size_t column;
};
constexpr ClientColumn kClientColumns[] = {{1, 3}, {2, 4}, {3, 5}, {4, 6}};
constexpr size_t kClientName = 2, kClientNode = 7;
constexpr int32_t kClientActive = 101;
constexpr int32_t kAccountNew = 11;
constexpr size_t kAccountRaColumn = 5;

// Changes one stored field of the account's load.
void SetAccountField(Context& ctx, int32_t account, const std::string& name, const std::string& value)
{
    auto load = ctx.store.Load("GetAccountByID", account).value_or(std::map<std::string, std::string>{});
    load[name] = value;
    ctx.store.SetLoad("GetAccountByID", account, load);
}

int64_t ToNumber(const std::string& text)
{
    try {
        return text.empty() ? 0 : std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// Outputs a load gives only to an operator holding the privilege in the
// object's space; everyone else who loads the object gets them empty.
struct Withheld {
    std::string_view function;
    std::string_view outputs[2];
    int32_t privilege;
};
// A token model's transport codes go to those who hand out chip tokens, and
// to those who edit the model (its sheet sends them back when it is changed).
constexpr Withheld kWithheld[] = {{"GetTokenModelByID", {"transportSoPin", "transportPin"}, 58}};

bool WithheldFrom(Context& ctx, const Account& who, std::string_view function, std::string_view output,
                  const std::string& kind, const std::optional<Object>& object)
{
    for (const Withheld& w : kWithheld)
        if (w.function == function && std::ranges::count(w.outputs, output))
            return !ctx.MayChange(who, kind) &&
                   (!OperatorRole(who.type) || !HoldsPrivilege(ctx, who, w.privilege) || !object ||
                    !ctx.InSpace(who, object->vspace));
    return false;
}

// The load's outputs by their names; a status follows the listed object.
gateway::Reply LoadOf(Context& ctx, const remote::BrixFunction& f, const std::string& kind, const gateway::Call& call)
{
    const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
    const auto who = ctx.Who(call);
    if (!who || !ctx.MayLoad(*who, kind, id))
        return {gateway::kNoPermission, {}};
    std::optional<Object> object;
    if (!kind.empty() && ctx.Reach(*who, kind, id) == gateway::kNoPermission)
        return {gateway::kNoPermission, {}};
    std::vector<size_t> cells_apart; // the object's place and status count here, not its large cells
    if (!kind.empty())
        object = ctx.store.Get(kind, id, &cells_apart);
    // Values kept apart are read into their outputs one at a time.
    std::vector<std::string> apart;
    const auto fields = ctx.store.Load(f.remoteName, id, &apart);
    if (!fields)
        return {kInvalidValue, {}};
    gateway::Reply r;
    for (const auto& p : f.outputs) {
        const std::string_view name = p.name;
        auto it = fields->find(p.name);
        const bool withheld =
            WithheldFrom(ctx, *who, f.remoteName, name, kind, object) || WithheldFromReader(*who, name);
        if (const auto type = BytesType(p.type)) {
            r.outputs.push_back({*type, withheld ? std::vector<uint8_t>()
                                                 : OutputBytes(ctx.store, f.remoteName, id, *fields, apart, name)});
            continue;
        }
        std::string value = withheld || it == fields->end() ? std::string() : it->second;
        if (object && (name == "status" || name.ends_with("Status")))
            value = std::to_string(object->status);
        switch (p.type) {
        case remote::BrixType::U8: r.outputs.push_back(gateway::Value::U8(static_cast<uint8_t>(ToNumber(value)))); break;
        case remote::BrixType::U16:
            r.outputs.push_back(gateway::Value::U16(static_cast<uint16_t>(ToNumber(value))));
            break;
        case remote::BrixType::I32: r.outputs.push_back(gateway::Value::I32(static_cast<int32_t>(ToNumber(value)))); break;
        case remote::BrixType::I64: r.outputs.push_back(gateway::Value::I64(ToNumber(value))); break;
        case remote::BrixType::Record: r.outputs.push_back(gateway::Value::Record({})); break;
        default: break;
        }
    }
    return r;
}

// "column U+001F value" records; false for text that is not that.
template <class Value>
bool ParseAttributes(std::string_view text, std::map<int, Value>* values)
{
    // Read in place: a value is copied once, into the map.
    while (!text.empty()) {
        const size_t end = std::min(text.find(kRecordSep[0]), text.size());
        const std::string_view record = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (record.empty())
            continue;
        const size_t sep = record.find(kFieldSep[0]);
        if (sep == std::string_view::npos || record.find(kFieldSep[0], sep + 1) != std::string_view::npos)
            return false;
        const std::string_view column = record.substr(0, sep);
        if (column.empty() || column.size() > 4 || column.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        (*values)[std::stoi(std::string(column))] = record.substr(sep + 1);
    }
    return true;
}

// Attribute values by column, viewed in the text they came in (a call's
// input or a stored load), so that a large one is not copied.
using Attributes = std::map<int, std::string_view>;

// A text input's bytes as they came, not copied.
std::string_view TextOf(const gateway::Value& v)
{
    return {reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size()};
}

// The binary attributes of a call, by their output names: each of the
// storage columns 101 to 105, empty where the attribute has no value;
// viewed in the call's inputs.
using Binaries = std::map<std::string, std::string_view>;
Binaries BinaryAttributes(const remote::BrixFunction& f, const gateway::Call& call)
{
    Binaries values;
    for (int column = 101; column <= 105; ++column) {
        const std::string name = "column" + std::to_string(column);
        const gateway::Value* v = Input(f, call, name);
        values[name] = v ? TextOf(*v) : std::string_view();
    }
    return values;
}

// The structure node under which a subscriber is bound, as the list shows
// it: the names from the top node down to the parent, joined by "/"; empty
// for none.
std::string NodePath(Context& ctx, int32_t parent)
{
    constexpr int kMaxDepth = 32; // a loop of parents ends here
    std::string path;
    for (int depth = 0; parent > 0 && depth < kMaxDepth; ++depth) {
        const auto name = ctx.store.LoadText("GetClientByID", parent, "displayName");
        if (!name && !ctx.store.HasLoad("GetClientByID", parent))
            break;
        path = name.value_or("") + (path.empty() ? "" : "/") + path;
        parent = std::atoi(ctx.store.LoadText("GetClientByID", parent, "parentId").value_or("0").c_str());
    }
    return path;
}

// Writes the subscriber's list row and load from its attributes, which
// view the call's input or a stored text apart from the load; its id, or
// nothing when its load would not fit in an answer (stored nowhere). The
// cells and outputs made of the attributes are written from them in place,
// so a large value is never put together in memory.
std::optional<int32_t> PutClient(Context& ctx, Object row, std::map<std::string, std::string> load,
                                 const Attributes& attrs, const Binaries& binaries)
{
    row.cells.resize(std::max<size_t>(row.cells.size(), 9));
    if (const auto parent = load.find("parentId"); parent != load.end() && std::atoi(parent->second.c_str()) > 0)
        row.cells[kClientNode] = NodePath(ctx, std::atoi(parent->second.c_str()));
    std::map<size_t, Parts> made; // cells by column
    for (const ClientColumn& c : kClientColumns) {
        auto it = attrs.find(c.attribute);
        made[c.column] = {it == attrs.end() ? std::string_view() : it->second};
    }
    const std::string_view first = made[kClientColumns[0].column][0];
    const std::string_view last = made[kClientColumns[1].column][0];
    made[kClientName] = first.empty() ? Parts{last} : last.empty() ? Parts{first} : Parts{first, " ", last};
    for (auto& [column, parts] : made)
        row.cells[column].clear();
    std::vector<std::string> numbers; // the columns' texts the parts view
    numbers.reserve(attrs.size());
    Parts text;
    for (const auto& [column, value] : attrs) {
        if (!text.empty())
            text.push_back(kRecordSep);
        numbers.push_back(std::to_string(column));
        text.insert(text.end(), {numbers.back(), kFieldSep, value});
    }
    load.erase("attrValues");
    load.erase("displayName");
    for (const auto& [name, value] : binaries)
        load.erase(name);
    // What its load answers: the values, and room for the outputs' frames.
    constexpr size_t kFrames = 64u << 10;
    size_t answer = kFrames;
    for (const Parts* parts : {&text, &made[kClientName]})
        for (const std::string_view part : *parts)
            answer += part.size();
    for (const auto& [name, value] : binaries)
        answer += value.size();
    for (const auto& [name, value] : load)
        answer += value.size();
    if (answer > ctx.largest_answer)
        return std::nullopt;
    // What the lists give of him: his row with its column names (his
    // information), and his name twice in the tree. Each must fit one
    // answer's text, or no list could ever show him.
    size_t row_bytes = 32;
    for (const std::string& name : Split(ctx.store.Header(row.kind).value_or(""), kFieldSep[0]))
        row_bytes += name.size() + 2;
    for (size_t column = 0; column < row.cells.size(); ++column) {
        row_bytes += row.cells[column].size() + 2;
        if (const auto it = made.find(column); it != made.end())
            for (const std::string_view part : it->second)
                row_bytes += part.size();
    }
    size_t name_bytes = 0;
    for (const std::string_view part : made[kClientName])
        name_bytes += part.size();
    if (std::max(row_bytes, 2 * name_bytes + 32) > LargestText(ctx))
        return std::nullopt;
    ctx.store.Batch([&] {
        row.id = ctx.store.Put(row);
        for (const auto& [column, parts] : made)
            ctx.store.SetCell(row.kind, row.id, column, parts);
        load["profileId"] = std::to_string(row.profile);
        load["vspaceId"] = std::to_string(row.vspace);
        ctx.store.SetLoad("GetClientByID", row.id, load);
        ctx.store.SetLoadField("GetClientByID", row.id, "displayName", made[kClientName]);
        ctx.store.SetLoadField("GetClientByID", row.id, "attrValues", text);
        for (const auto& [name, value] : binaries)
            ctx.store.SetLoadField("GetClientByID", row.id, name, value);
    });
    std::map<std::string, std::string>().swap(load);
    RecordClientVersion(ctx, row.id);
    return row.id;
}

// A stored subscriber's row and load, with its attribute text held apart
// from the load (the attributes parsed from it view it), for PutClient. A
// large cell or output that PutClient writes anew is not read.
struct StoredClient {
    Object row;
    std::map<std::string, std::string> load;
    std::string attributes;
};

std::optional<StoredClient> ReadClient(Context& ctx, int32_t id)
{
    constexpr std::string_view kMadeAnew[] = {"attrValues", "displayName", "column101", "column102",
                                              "column103",  "column104",   "column105"};
    std::vector<size_t> cells_apart;
    auto row = ctx.store.Get("Client", id, &cells_apart);
    if (std::ranges::any_of(cells_apart, [](size_t column) { return column < kClientName || column >= kClientNode; }))
        row = ctx.store.Get("Client", id);
    std::vector<std::string> apart;
    auto load = ctx.store.Load("GetClientByID", id, &apart);
    if (!row || !load)
        return std::nullopt;
    for (const std::string& name : apart)
        if (!std::ranges::count(kMadeAnew, name))
            (*load)[name] = ctx.store.LoadText("GetClientByID", id, name).value_or("");
    StoredClient client{std::move(*row), std::move(*load), {}};
    auto text = client.load.extract("attrValues");
    client.attributes = text ? std::move(text.mapped())
                             : ctx.store.LoadText("GetClientByID", id, "attrValues").value_or("");
    return client;
}

} // namespace

std::optional<gateway::Type> BytesType(remote::BrixType type)
{
    switch (type) {
    case remote::BrixType::WString: return gateway::Type::WString;
    case remote::BrixType::String: return gateway::Type::String;
    case remote::BrixType::Binary: return gateway::Type::Binary;
    case remote::BrixType::File: return gateway::Type::File;
    default: return std::nullopt;
    }
}

std::vector<uint8_t> OutputBytes(Store& store, const std::string& function, int32_t id,
                                 const std::map<std::string, std::string>& fields,
                                 const std::vector<std::string>& apart, std::string_view name)
{
    if (const auto it = fields.find(std::string(name)); it != fields.end())
        return {it->second.begin(), it->second.end()};
    if (std::ranges::count(apart, name))
        return store.LoadBytes(function, id, std::string(name)).value_or(std::vector<uint8_t>());
    return {};
}

void OnAccountChange(Context& ctx, const char* name,
                     std::function<gateway::Reply(const remote::BrixFunction&, const gateway::Call&, int32_t)> change)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(name);
    if (!f)
        return;
    ctx.OnChange(*f, "Account", [&ctx, f, change = std::move(change)](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        if (!AdministratorRole(who->type))
            return gateway::Reply{gateway::kNoPermission, {}};
        const auto account = static_cast<int32_t>(call.inputs.at(0).Number());
        if (const uint32_t refused = ReachAccountOrGroup(ctx, *who, account))
            return gateway::Reply{refused, {}};
        return change(*f, call, account);
    });
}

uint32_t ReachAccountOrGroup(Context& ctx, const Account& who, int32_t id)
{
    // Groups are accounts of group types: the same calls serve them.
    const uint32_t refused = ctx.ReachAccount(who, id);
    return refused == kInvalidValue ? ReachGroup(ctx, who, id) : refused;
}

std::string DateText(int64_t now)
{
    char date[16];
    const time_t t = static_cast<time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    strftime(date, sizeof date, "%Y-%m-%d", &tm);
    return date;
}

// The first subscriber of the space and profile whose attributes hold every
// non-empty value wanted; 0 when none does.
int32_t HolderOf(Context& ctx, int32_t vspace, int32_t profile, Attributes wanted)
{
    std::erase_if(wanted, [](const auto& entry) { return entry.second.empty(); });
    if (wanted.empty())
        return 0;
    // One subscriber's values at a time: a call needs no memory for all of
    // them. Read on a connection of their own: a long read of large values
    // holds no other call behind the store's lock.
    Store::Reading reading(ctx.store);
    std::vector<int32_t> ids;
    {
        sql::Statement s(reading.handle(), "SELECT id FROM loads WHERE function = "
                                           "'GetClientByID' AND name = 'attrValues' ORDER BY id");
        for (s.Bind({}); s.Step();)
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    }
    sql::Statement place(reading.handle(), "SELECT vspace, profile FROM objects WHERE kind = 'Client' AND id = ?");
    sql::Statement values(reading.handle(), "SELECT value, blob FROM loads WHERE function = 'GetClientByID' "
                                            "AND id = ? AND name = 'attrValues'");
    std::string text;
    for (const int32_t id : ids) {
        if (!place.Bind({int64_t{id}}).Step() || place.Int(0) != vspace || place.Int(1) != profile)
            continue;
        std::map<int, std::string_view> held; // in the text read
        if (!values.Bind({int64_t{id}}).Step())
            continue;
        std::string().swap(text); // one subscriber's text at a time
        text = StoredText(reading.handle(), values, 0, 1);
        if (!ParseAttributes(text, &held))
            continue;
        if (std::ranges::all_of(wanted, [&](const auto& entry) {
                const auto it = held.find(entry.first);
                return it != held.end() && it->second == entry.second;
            }))
            return id;
    }
    return 0;
}

void InstallLoads(Context& ctx)
{
    for (const std::string& name : ctx.store.LoadFunctions()) {
        const remote::BrixFunction* f = remote::FindBrixRemoteFunction(name);
        if (!f || f->inputs.empty() || f->inputs[0].type != remote::BrixType::I32)
            continue;
        std::string_view object = name;
        if (object.starts_with("Get"))
            object.remove_prefix(3);
        if (object.ends_with("ByID"))
            object.remove_suffix(4);
        const std::string kind = KindOf(ctx, object);
        ctx.On(*f, [&ctx, f, kind](const gateway::Call& call) { return LoadOf(ctx, *f, kind, call); });
    }

    // A new subscriber; a merge updates the subscriber of the space and
    // profile that holds every value given, and makes one when none does.
    for (const char* name : {"CreateClient", "MergeClient"})
        if (const remote::BrixFunction* f = remote::FindBrixFunction(name))
            ctx.OnChange(*f, "Client", [&ctx, f, merge = std::string(name) == "MergeClient"](const gateway::Call& call) {
                const auto who = ctx.Who(call);
                const auto vspace = static_cast<int32_t>(Input(*f, call, "vspaceId")->Number());
                const auto parent = static_cast<int32_t>(Input(*f, call, "parentId")->Number());
                const auto profile = static_cast<int32_t>(Input(*f, call, "profileId")->Number());
                if (ctx.SpaceFor(*who, vspace) != vspace ||
                    ctx.Reach(*who, "ClientProfile", profile) == gateway::kNoPermission ||
                    (parent != 0 && ctx.Reach(*who, "Client", parent) == gateway::kNoPermission))
                    return gateway::Reply{gateway::kNoPermission, {}};
                Attributes attrs;
                if (!ctx.store.Get("Vspace", vspace) || !ctx.store.Get("ClientProfile", profile) ||
                    (parent != 0 && !ctx.store.Get("Client", parent)) ||
                    !ParseAttributes(TextOf(*Input(*f, call, "attrValues")), &attrs) || attrs.empty())
                    return gateway::Reply{kInvalidValue, {}};
                if (merge)
                    if (const int32_t held = HolderOf(ctx, vspace, profile, attrs)) {
                        auto client = ReadClient(ctx, held);
                        Attributes kept;
                        if (!client || !ParseAttributes(client->attributes, &kept))
                            return gateway::Reply{kInvalidValue, {}};
                        for (const auto& [column, value] : attrs)
                            kept[column] = value;
                        if (!PutClient(ctx, std::move(client->row), std::move(client->load), kept,
                                       BinaryAttributes(*f, call)))
                            return gateway::Reply{kInvalidValue, {}};
                        return gateway::Reply{0, {gateway::Value::I32(held)}};
                    }
                const int64_t now = time(nullptr);
                Object row{"Client", 0, vspace, profile, kClientActive, 0, 0, 0, now, {}};
                row.cells = {"", EntryName(ctx, "StatusList", kClientActive), "", "", "", "", "", "", DateText(now)};
                const auto id =
                    PutClient(ctx, row, {{"raId", std::to_string(who->ra)}, {"parentId", std::to_string(parent)}},
                              attrs, BinaryAttributes(*f, call));
                if (!id)
                    return gateway::Reply{kInvalidValue, {}};
                return gateway::Reply{0, {gateway::Value::I32(*id)}};
            });

    // The first subscriber of the space and profile whose attributes hold
    // every value asked for; an attribute asked for without a value is not
    // compared.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("FindClient"))
        ctx.On(*f, [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto vspace = static_cast<int32_t>(Input(*f, call, "vspaceId")->Number());
            if (!who || !ctx.MayRead(*who, "Client") || ctx.SpaceFor(*who, vspace) != vspace)
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto profile = static_cast<int32_t>(Input(*f, call, "profileId")->Number());
            Attributes wanted;
            if (!ParseAttributes(TextOf(*Input(*f, call, "attrValues")), &wanted))
                return gateway::Reply{kInvalidValue, {}};
            if (const int32_t id = HolderOf(ctx, vspace, profile, wanted))
                return gateway::Reply{0, {gateway::Value::I32(id), gateway::Value::I32(0), gateway::Value::I32(0)}};
            return gateway::Reply{kInvalidValue, {}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("ModifyClient"))
        ctx.OnChange(*f, "Client", [&ctx, f](const gateway::Call& call) {
            const auto id = static_cast<int32_t>(Input(*f, call, "clientId")->Number());
            if (ctx.Reach(*ctx.Who(call), "Client", id) == gateway::kNoPermission)
                return gateway::Reply{gateway::kNoPermission, {}};
            auto client = ReadClient(ctx, id);
            Attributes attrs;
            if (!client || !ParseAttributes(client->attributes, &attrs) ||
                !ParseAttributes(TextOf(*Input(*f, call, "attrValues")), &attrs))
                return gateway::Reply{kInvalidValue, {}};
            if (!PutClient(ctx, std::move(client->row), std::move(client->load), attrs, BinaryAttributes(*f, call)))
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {}};
        });

    // Accounts are made by administrators.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateAccount"))
        ctx.OnChange(*f, "Account", [&ctx, f](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!AdministratorRole(who->type))
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto vspace = static_cast<int32_t>(Input(*f, call, "vspaceId")->Number());
            const auto type = static_cast<int32_t>(Input(*f, call, "accountType")->Number());
            const auto ra = static_cast<int32_t>(Input(*f, call, "raId")->Number());
            if (!ManagesAccountType(who->type, type) || ctx.SpaceFor(*who, vspace) != vspace ||
                (ra && ctx.Reach(*who, "RA", ra) == gateway::kNoPermission))
                return gateway::Reply{gateway::kNoPermission, {}};
            const std::string name = Input(*f, call, "accountName")->Text();
            const std::string ident = Input(*f, call, "accountIdText")->Text();
            const std::string type_name = EntryName(ctx, "AccountTypesList", type);
            const auto ra_row = ra ? ctx.store.Get("RA", ra) : std::nullopt;
            if (!ctx.store.Get("Vspace", vspace) || type_name.empty() || (ra && !ra_row) || name.empty() ||
                ident.empty() || HasLineSeparator(name) || HasLineSeparator(ident))
                return gateway::Reply{kInvalidValue, {}};
            const int64_t now = time(nullptr);
            Object row{"Account", 0, vspace, 0, kAccountNew, 0, 0, 0, now, {}};
            row.cells = {"", EntryName(ctx, "StatusList", kAccountNew), ident, name, type_name,
                         ra_row && ra_row->cells.size() > 2 ? ra_row->cells[2] : ""};
            int32_t id = 0;
            ctx.store.Batch([&] {
                id = ctx.store.Put(row);
                ctx.store.SetLoad("GetAccountByID", id,
                                  {{"accountType", std::to_string(type)},
                                   {"vspaceId", std::to_string(vspace)},
                                   {"raId", std::to_string(ra)},
                                   {"accountName", name},
                                   {"accountIdText", ident}});
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    OnAccountChange(ctx, "ChangeAccountRaID", [&ctx](const remote::BrixFunction&, const gateway::Call& call, int32_t id) {
        const auto ra = static_cast<int32_t>(call.inputs.at(1).Number());
        const auto ra_row = ra ? ctx.store.Get("RA", ra) : std::nullopt;
        if (ra && !ra_row)
            return gateway::Reply{kInvalidValue, {}};
        if (ra && ctx.Reach(*ctx.Who(call), "RA", ra) != 0)
            return gateway::Reply{gateway::kNoPermission, {}};
        ctx.store.Batch([&] {
            auto row = ctx.store.Get("Account", id);
            row->cells.resize(std::max(row->cells.size(), kAccountRaColumn + 1));
            row->cells[kAccountRaColumn] = ra_row && ra_row->cells.size() > 2 ? ra_row->cells[2] : "";
            ctx.store.Put(*row);
            SetAccountField(ctx, id, "raId", std::to_string(ra));
        });
        return gateway::Reply{0, {}};
    });

    // The token of the account: kept under the inputs' names.
    OnAccountChange(ctx, "ChangeAccountTokenInfo",
                    [&ctx](const remote::BrixFunction& f, const gateway::Call& call, int32_t id) {
                        ctx.store.Batch([&] {
                            for (size_t i = 1; i < f.inputs.size(); ++i)
                                SetAccountField(ctx, id, f.inputs[i].name, call.inputs.at(i).Text());
                        });
                        return gateway::Reply{0, {}};
                    });

    OnAccountChange(ctx, "CreateAccountPriv", [&ctx](const remote::BrixFunction&, const gateway::Call& call, int32_t id) {
        const auto privilege = static_cast<int32_t>(call.inputs.at(1).Number());
        if (!PrivilegeNames(ctx).count(privilege))
            return gateway::Reply{kInvalidValue, {}};
        ctx.store.AddPrivilege(id, privilege);
        return gateway::Reply{0, {}};
    });

    OnAccountChange(ctx, "RemoveAccountPriv", [&ctx](const remote::BrixFunction&, const gateway::Call& call, int32_t id) {
        const auto privilege = static_cast<int32_t>(call.inputs.at(1).Number());
        return gateway::Reply{ctx.store.RemovePrivilege(id, privilege) ? 0u : kInvalidValue, {}};
    });
}

} // namespace gateway_demo
