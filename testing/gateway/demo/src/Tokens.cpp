// Tokens and token requests made for subscribers, and the subscribers'
// structure tree.
#include "Handlers.h"

#include "Sql.h"

#include <algorithm>
#include <cstdlib>

#include <ctime>

namespace gateway_demo {

namespace {

constexpr int32_t kTokenNew = 71;
constexpr int32_t kTokenWithErrors = 74;
constexpr uint32_t kTokenBound = 120; // the chip belongs to another subscriber's card

// The name cell of a stored object; empty when it is not stored.
std::optional<std::string> StoredName(Context& ctx, const std::string& kind, int32_t id)
{
    const auto o = ctx.store.Get(kind, id);
    if (!o)
        return std::nullopt;
    return o->cells.size() > kNameCell ? o->cells[kNameCell] : std::string();
}

// A card part met in a personalization run, found by its number (the name
// column) or registered as new: its id, its status and whether this call
// registered it.
gateway::Reply Register(Context& ctx, const gateway::Call& call, const std::string& kind, int32_t vspace,
                        const std::string& number, std::vector<std::string> cells)
{
    if (ctx.SpaceFor(*ctx.Who(call), vspace) != vspace)
        return {gateway::kNoPermission, {}};
    if (number.empty() || !ctx.store.Get("Vspace", vspace) ||
        std::ranges::any_of(cells, [](const std::string& c) { return HasSeparator(c); }) || HasSeparator(number))
        return {kInvalidValue, {}};
    int32_t id = 0, status = kTokenNew;
    uint8_t registered = 0;
    ctx.store.Batch([&] {
        sql::Statement s(ctx.store.db().handle(),
                         "SELECT o.id, o.status FROM cells c JOIN objects o ON o.kind = c.kind AND o.id = c.id "
                         "WHERE c.kind = ? AND c.col = ? AND c.value = ? AND o.vspace IN (0, ?) ORDER BY o.id LIMIT 1");
        if (s.Bind({kind, static_cast<int64_t>(kNameCell), number, int64_t{vspace}}).Step()) {
            id = static_cast<int32_t>(s.Int(0));
            status = static_cast<int32_t>(s.Int(1));
            return;
        }
        Object row{kind, 0, vspace, 0, kTokenNew, 0, 0, 0, time(nullptr), {}};
        cells.insert(cells.begin(), {"", EntryName(ctx, "StatusList", kTokenNew), number});
        row.cells = std::move(cells);
        id = ctx.store.Put(row);
        registered = 1;
    });
    return {0, {gateway::Value::I32(id), gateway::Value::I32(status), gateway::Value::U8(registered)}};
}

// Whether the card that bound the chip was withdrawn: put to "with errors"
// (74) while no edition of the chip is recorded. A chip bound by no known
// card stays bound.
bool Withdrawn(Context& ctx, int32_t chip, const std::map<std::string, std::string>& chip_links)
{
    const auto card_id = chip_links.find("card");
    if (card_id == chip_links.end())
        return false;
    const auto card = ctx.store.Get("TokenUnique", std::atoi(card_id->second.c_str()));
    if (!card || card->status != kTokenWithErrors)
        return false;
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT id FROM loads WHERE function = 'TokenEdition' AND name = 'chip' AND value = ?1 LIMIT 1");
    return !s.Bind({std::to_string(chip)}).Step();
}

} // namespace

void InstallTokens(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateToken"))
        ctx.OnChange(*f, "Token", [&ctx, f](const gateway::Call& call) {
            if (EntryName(ctx, "TokenTypeList", InputInt32(*f, call, "tokenType")).empty())
                return gateway::Reply{kInvalidValue, {}};
            return Register(ctx, call, "Token", InputInt32(*f, call, "vspaceId"), Input(*f, call, "serialNumber")->Text(),
                            {Input(*f, call, "model")->Text(), ""});
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateTokenMifare"))
        ctx.OnChange(*f, "TokenMifare", [&ctx, f](const gateway::Call& call) {
            const std::string kind_name = EntryName(ctx, "TokenMifareTypeList", InputInt32(*f, call, "cardKind"));
            if (kind_name.empty())
                return gateway::Reply{kInvalidValue, {}};
            return Register(ctx, call, "TokenMifare", InputInt32(*f, call, "vspaceId"), Input(*f, call, "cardNumber")->Text(),
                            {kind_name});
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("AddTokenUnique"))
        ctx.OnChange(*f, "TokenUnique", [&ctx, f](const gateway::Call& call) {
            const int32_t vspace = InputInt32(*f, call, "vspaceId"), chip = InputInt32(*f, call, "chipTokenId");
            const auto who = ctx.Who(call);
            if (ctx.SpaceFor(*who, vspace) != vspace ||
                ctx.Reach(*who, "Client", InputInt32(*f, call, "clientId")) == gateway::kNoPermission)
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto model = StoredName(ctx, "TokenModel", InputInt32(*f, call, "tokenModelId"));
            const auto client = StoredName(ctx, "Client", InputInt32(*f, call, "clientId"));
            const auto card = chip ? StoredName(ctx, "Token", chip) : std::optional<std::string>("");
            const auto mifare = InputInt32(*f, call, "mifareTokenId");
            if (!ctx.store.Get("Vspace", vspace) || !ctx.store.Get("TokenPolicy", InputInt32(*f, call, "tokenPolicyId")) ||
                !model || !client || !card || (mifare && !ctx.store.Get("TokenMifare", mifare)))
                return gateway::Reply{kInvalidValue, {}};
            // A chip is bound to one subscriber: its card's, unless that card
            // was withdrawn before anything was recorded on the chip.
            const int32_t client_id = InputInt32(*f, call, "clientId");
            auto chip_links = chip ? ctx.store.Load("TokenChip", chip).value_or(std::map<std::string, std::string>{})
                                   : std::map<std::string, std::string>{};
            if (const auto owner = chip_links.find("client"); owner != chip_links.end() && !owner->second.empty() &&
                                                              owner->second != std::to_string(client_id) &&
                                                              !Withdrawn(ctx, chip, chip_links))
                return gateway::Reply{kTokenBound, {}};
            Object row{"TokenUnique", 0, vspace, 0, kTokenNew, 0, 1, 0, time(nullptr), {}};
            row.cells = {"", EntryName(ctx, "StatusList", kTokenNew), *card, *model, *client};
            int32_t id = 0;
            ctx.store.Batch([&] {
                id = ctx.store.Put(row);
                std::map<std::string, std::string> links{{"client", std::to_string(client_id)},
                                                         {"policy", std::to_string(InputInt32(*f, call, "tokenPolicyId"))}};
                if (chip) {
                    links["chip"] = std::to_string(chip);
                    chip_links["client"] = std::to_string(client_id);
                    chip_links["card"] = std::to_string(id);
                    chip_links.emplace("serial", *card);
                    chip_links.emplace("model", *model);
                    ctx.store.SetLoad("TokenChip", chip, chip_links);
                }
                ctx.store.SetLoad("TokenCard", id, links);
            });
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("AddTokenRequest"))
        ctx.OnChange(*f, "TokenRequest", [&ctx, f](const gateway::Call& call) {
            const int32_t vspace = InputInt32(*f, call, "vspaceId"), type = InputInt32(*f, call, "requestType");
            const auto who = ctx.Who(call);
            if (ctx.SpaceFor(*who, vspace) != vspace ||
                ctx.Reach(*who, "Client", InputInt32(*f, call, "clientId")) == gateway::kNoPermission)
                return gateway::Reply{gateway::kNoPermission, {}};
            const int32_t status = InputInt32(*f, call, "status");
            const auto client = ctx.store.Get("Client", InputInt32(*f, call, "clientId"));
            const std::string type_name = EntryName(ctx, "TokenRequestTypesList", type);
            const std::string status_name = EntryName(ctx, "StatusList", status);
            if (!ctx.store.Get("Vspace", vspace) || !ctx.store.Get("TokenPolicy", InputInt32(*f, call, "tokenPolicyId")) ||
                !client || type_name.empty() || status_name.empty())
                return gateway::Reply{kInvalidValue, {}};
            const int64_t now = time(nullptr);
            Object row{"TokenRequest", 0, vspace, client->profile, status, 0, 0, type, now, {}};
            row.cells = {"", status_name, type_name,
                         client->cells.size() > kNameCell ? client->cells[kNameCell] : "", DateText(now)};
            return gateway::Reply{0, {gateway::Value::I32(ctx.store.Put(row))}};
        });

    // The tree under a node: its children, then the node itself (node 0:
    // the top of the caller's space, named by the space); records of their
    // number of children, name, subscriber identifier and the text shown.
    // The node is offered too, so that a subscriber right under it, a top
    // unit among them, finds his present place in the node lists; it comes
    // last, so that a list that starts at its first entry starts where it did.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientTree"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto root_id = static_cast<int64_t>(call.inputs.at(0).Number());
            const std::string root = std::to_string(root_id);
            // The tree's shape first, then the names of the root's children
            // one at a time: a call needs no memory for every name stored.
            std::map<std::string, size_t> children;
            std::vector<int64_t> under_root;
            sql::Statement s(ctx.store.db().handle(),
                             "SELECT p.id, p.value FROM loads p JOIN loads n ON n.function = p.function "
                             "AND n.id = p.id AND n.name = 'displayName' "
                             "JOIN objects o ON o.kind = 'Client' AND o.id = p.id "
                             "WHERE p.function = 'GetClientByID' AND p.name = 'parentId' "
                             "AND (?1 OR o.vspace IN (0, ?2)) ORDER BY p.id");
            {
                std::lock_guard lock(ctx.store.mutex());
                for (s.Bind({int64_t{AllSpacesRole(who->type)}, int64_t{who->vspace}}); s.Step();) {
                    ++children[std::string(s.View(1))];
                    if (s.View(1) == root)
                        under_root.push_back(s.Int(0));
                }
            }
            // Each record's size first, a name kept apart counted unread:
            // the text is made once at its size, and a tree no answer could
            // hold is not valid (busy when only the account's other answers
            // are in its way).
            std::vector<std::pair<int64_t, size_t>> nodes; // each node listed and its number of children
            for (const int64_t id : under_root) {
                const auto grand = children.find(std::to_string(id));
                nodes.emplace_back(id, grand == children.end() ? 0 : grand->second);
            }
            if (root_id != 0 && ctx.Reach(*who, "Client", static_cast<int32_t>(root_id)) == 0)
                nodes.emplace_back(root_id, under_root.size());
            const auto record_head = [](size_t count) { return std::to_string(count) + kFieldSep; };
            // The top of the space, named by the space, for the root 0.
            const std::string top = root_id == 0 ? record_head(under_root.size()) + who->vspace_name + kFieldSep +
                                                       "0" + kFieldSep + who->vspace_name
                                                 : std::string();
            sql::Statement size(ctx.store.db().handle(),
                                "SELECT CASE WHEN blob IS NULL THEN length(CAST(value AS BLOB)) ELSE "
                                "(SELECT length(b.bytes) FROM blobs b WHERE b.id = loads.blob) END FROM loads WHERE "
                                "function = 'GetClientByID' AND id = ? AND name = 'displayName'");
            size_t bytes = 0;
            for (const auto& [id, count] : nodes) {
                std::lock_guard lock(ctx.store.mutex());
                if (size.Bind({id}).Step())
                    bytes += (bytes ? 1 : 0) + record_head(count).size() + 2 * static_cast<size_t>(size.Int(0)) + 2 +
                             std::to_string(id).size();
            }
            if (!top.empty())
                bytes += (bytes ? 1 : 0) + top.size();
            if (bytes > LargestText(ctx))
                return NeverFits(ctx.log, call);
            if (bytes > TextRoomNow(ctx, call))
                return PastRoom(ctx.log, call);
            std::vector<uint8_t> text;
            text.reserve(bytes);
            const auto append = [&](std::string_view part) { text.insert(text.end(), part.begin(), part.end()); };
            sql::Statement name(ctx.store.db().handle(), "SELECT value, blob FROM loads WHERE function = "
                                                         "'GetClientByID' AND id = ? AND name = 'displayName'");
            for (const auto& [id, count] : nodes) {
                std::lock_guard lock(ctx.store.mutex());
                if (!name.Bind({id}).Step())
                    continue;
                if (!text.empty())
                    append(kRecordSep);
                append(record_head(count));
                // The name, read whole in place (one kept apart from its blob), then shown again.
                const size_t at = text.size();
                AppendStored(ctx.store.db().handle(), name, 0, 1, &text);
                const size_t shown = text.size() - at;
                append(kFieldSep + std::to_string(id) + kFieldSep);
                const size_t again = text.size();
                text.resize(again + shown);
                std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), shown,
                            text.begin() + static_cast<std::ptrdiff_t>(again));
            }
            if (!top.empty()) {
                if (!text.empty())
                    append(kRecordSep);
                append(top);
            }
            gateway::Reply r{0, {}};
            r.outputs.push_back({gateway::Type::WString, std::move(text)});
            return r;
        });
}

} // namespace gateway_demo
