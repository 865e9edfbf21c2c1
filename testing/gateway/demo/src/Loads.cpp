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
    if (!kind.empty() && ctx.Reach(*who, kind, id, &object) == gateway::kNoPermission)
        return {gateway::kNoPermission, {}};
    const auto fields = ctx.store.Load(f.remoteName, id);
    if (!fields)
        return {kInvalidValue, {}};
    gateway::Reply r;
    for (const auto& p : f.outputs) {
        const std::string_view name = p.name;
        auto it = fields->find(p.name);
        std::string value = it == fields->end() || WithheldFrom(ctx, *who, f.remoteName, name, kind, object) ||
                                    WithheldFromReader(*who, name)
                                ? std::string()
                                : it->second;
        if (object && (name == "status" || name.ends_with("Status")))
            value = std::to_string(object->status);
        switch (p.type) {
        case remote::BrixType::WString: r.outputs.push_back(gateway::Value::WString(value)); break;
        case remote::BrixType::String: r.outputs.push_back(gateway::Value::String(value)); break;
        case remote::BrixType::Binary: r.outputs.push_back(gateway::Value::Binary(value)); break;
        case remote::BrixType::File: r.outputs.push_back(gateway::Value::File(value)); break;
        case remote::BrixType::U8: r.outputs.push_back(gateway::Value::U8(static_cast<uint8_t>(ToNumber(value)))); break;
        case remote::BrixType::U16:
            r.outputs.push_back(gateway::Value::U16(static_cast<uint16_t>(ToNumber(value))));
            break;
        case remote::BrixType::I32: r.outputs.push_back(gateway::Value::I32(static_cast<int32_t>(ToNumber(value)))); break;
        case remote::BrixType::I64: r.outputs.push_back(gateway::Value::I64(ToNumber(value))); break;
        case remote::BrixType::Record: r.outputs.push_back(gateway::Value::Record({})); break;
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
// storage columns 101 to 105, empty where the attribute has no value.
std::map<std::string, std::string> BinaryAttributes(const remote::BrixFunction& f, const gateway::Call& call)
{
    std::map<std::string, std::string> values;
    for (int column = 101; column <= 105; ++column) {
        const std::string name = "column" + std::to_string(column);
        const gateway::Value* v = Input(f, call, name);
        values[name] = v ? v->Text() : std::string();
    }
    return values;
}

// Writes the subscriber's list row and load from its attributes; its id.
// The structure node under which a subscriber is bound, as the list shows
// it: the names from the top node down to the parent, joined by "/"; empty
// for none.
std::string NodePath(Context& ctx, int32_t parent)
{
    constexpr int kMaxDepth = 32; // a loop of parents ends here
    std::string path;
    for (int depth = 0; parent > 0 && depth < kMaxDepth; ++depth) {
        const auto load = ctx.store.Load("GetClientByID", parent);
        if (!load)
            break;
        const auto name = load->find("displayName");
        path = (name == load->end() ? std::string() : name->second) + (path.empty() ? "" : "/") + path;
        const auto up = load->find("parentId");
        parent = up == load->end() ? 0 : std::atoi(up->second.c_str());
    }
    return path;
}

int32_t PutClient(Context& ctx, Object row, std::map<std::string, std::string> load, const Attributes& attrs,
                  const std::map<std::string, std::string>& binaries)
{
    row.cells.resize(std::max<size_t>(row.cells.size(), 9));
    if (const auto parent = load.find("parentId"); parent != load.end() && std::atoi(parent->second.c_str()) > 0)
        row.cells[kClientNode] = NodePath(ctx, std::atoi(parent->second.c_str()));
    for (const ClientColumn& c : kClientColumns) {
        auto it = attrs.find(c.attribute);
        row.cells[c.column] = it == attrs.end() ? std::string() : std::string(it->second);
    }
    const std::string& first = row.cells[kClientColumns[0].column];
    const std::string& last = row.cells[kClientColumns[1].column];
    row.cells[kClientName] = first.empty() ? last : last.empty() ? first : first + " " + last;
    // Made from the values in place; it then replaces the text they may
    // view (a large value held twice only while its text is made).
    std::string text;
    for (const auto& [column, value] : attrs) {
        if (!text.empty())
            text += kRecordSep;
        text += std::to_string(column);
        text += kFieldSep;
        text += value;
    }
    load["attrValues"] = std::move(text);
    ctx.store.Batch([&] {
        row.id = ctx.store.Put(row);
        load["displayName"] = row.cells[kClientName];
        load["profileId"] = std::to_string(row.profile);
        load["vspaceId"] = std::to_string(row.vspace);
        for (const auto& [name, value] : binaries)
            load[name] = value;
        ctx.store.SetLoad("GetClientByID", row.id, load);
    });
    std::map<std::string, std::string>().swap(load);
    RecordClientVersion(ctx, row.id);
    return row.id;
}

} // namespace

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
    sql::Statement values(reading.handle(), "SELECT value FROM loads WHERE function = 'GetClientByID' "
                                            "AND id = ? AND name = 'attrValues'");
    for (const int32_t id : ids) {
        if (!place.Bind({int64_t{id}}).Step() || place.Int(0) != vspace || place.Int(1) != profile)
            continue;
        std::map<int, std::string_view> held; // in the row read
        if (!values.Bind({int64_t{id}}).Step() || !ParseAttributes(values.View(0), &held))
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
                        std::optional<Object> row = ctx.store.Get("Client", held);
                        auto load = ctx.store.Load("GetClientByID", held);
                        Attributes kept;
                        if (!row || !load || !ParseAttributes((*load)["attrValues"], &kept))
                            return gateway::Reply{kInvalidValue, {}};
                        for (const auto& [column, value] : attrs)
                            kept[column] = value;
                        PutClient(ctx, *row, std::move(*load), kept, BinaryAttributes(*f, call));
                        return gateway::Reply{0, {gateway::Value::I32(held)}};
                    }
                const int64_t now = time(nullptr);
                Object row{"Client", 0, vspace, profile, kClientActive, 0, 0, 0, now, {}};
                row.cells = {"", EntryName(ctx, "StatusList", kClientActive), "", "", "", "", "", "", DateText(now)};
                const int32_t id =
                    PutClient(ctx, row, {{"raId", std::to_string(who->ra)}, {"parentId", std::to_string(parent)}},
                              attrs, BinaryAttributes(*f, call));
                return gateway::Reply{0, {gateway::Value::I32(id)}};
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
            std::optional<Object> row;
            if (ctx.Reach(*ctx.Who(call), "Client", id, &row) == gateway::kNoPermission)
                return gateway::Reply{gateway::kNoPermission, {}};
            auto load = ctx.store.Load("GetClientByID", id);
            Attributes attrs;
            if (!row || !load || !ParseAttributes((*load)["attrValues"], &attrs) ||
                !ParseAttributes(TextOf(*Input(*f, call, "attrValues")), &attrs))
                return gateway::Reply{kInvalidValue, {}};
            PutClient(ctx, *row, std::move(*load), attrs, BinaryAttributes(*f, call));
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
