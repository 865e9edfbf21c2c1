// The subscriber structure tree: the root node, the children of a node and
// moving a node under another one (never under itself or its own subtree).
#include "Handlers.h"

#include "Sql.h"

#include <cstdlib>
#include <map>

namespace gateway_demo {
namespace {

// Reply code of GetRootTreeInfo when no subscriber the caller can see has parent 0.
constexpr uint32_t kNoRoot = 68;

// Every subscriber of the caller's spaces with a stored parent: identifier
// to parent (0: the root).
std::map<int32_t, int32_t> Parents(Context& ctx, const gateway::Call& call)
{
    std::map<int32_t, int32_t> parents;
    const auto who = ctx.Who(call);
    if (!who)
        return parents;
    // The first parameter switches the space filter off for roles that see all spaces. Other
    // callers get the subscribers of their own space and of space 0. A subscriber without a
    // parentId value has no row here and so is no part of the tree.
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT l.id, l.value FROM loads l JOIN objects o ON o.kind = 'Client' AND o.id = l.id "
                     "WHERE l.function = 'GetClientByID' AND l.name = 'parentId' AND (?1 OR o.vspace IN (0, ?2)) "
                     "ORDER BY l.id");
    std::lock_guard lock(ctx.store.mutex());
    // The parent is stored as decimal text. atol turns an empty or non-numeric value into 0, so
    // such a subscriber counts as a root.
    for (s.Bind({int64_t{AllSpacesRole(who->type)}, int64_t{who->vspace}}); s.Step();)
        parents[static_cast<int32_t>(s.Int(0))] = static_cast<int32_t>(std::atol(s.Text(1).c_str()));
    return parents;
}

} // namespace

void InstallStructure(Context& ctx)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetRootTreeInfo"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            // The map is ordered by identifier, so with several roots the lowest identifier is
            // answered.
            for (const auto& [id, parent] : Parents(ctx, call))
                if (parent == 0)
                    return gateway::Reply{0, {gateway::Value::I32(id), gateway::Value::Binary(std::string_view())}};
            return gateway::Reply{kNoRoot, {}};
        });

    // The children's identifiers, 32-bit big-endian each, and their number.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetClientTreeInfo"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto node = static_cast<int32_t>(call.inputs.at(0).Number());
            std::string ids;
            int32_t count = 0;
            for (const auto& [id, parent] : Parents(ctx, call)) {
                // A node stored as its own parent is not listed as its own child. Asking for node
                // 0 lists the roots.
                if (parent != node || id == node)
                    continue;
                const auto u = static_cast<uint32_t>(id);
                // The high byte goes first: identifier 258 is appended as the bytes 0, 0, 1, 2.
                ids += {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                        static_cast<char>(u)};
                ++count;
            }
            return gateway::Reply{0, {gateway::Value::I32(count), gateway::Value::Binary(std::string_view(ids))}};
        });

    if (const remote::BrixFunction* f = remote::FindBrixFunction("SetClientParent"))
        ctx.OnChange(*f, "Client", [&ctx, f](const gateway::Call& call) {
            const auto node = static_cast<int32_t>(Input(*f, call, "clientId")->Number());
            const auto parent = static_cast<int32_t>(Input(*f, call, "parentId")->Number());
            const auto parents = Parents(ctx, call);
            // Both ends of the move must be keys of the caller's map, which keeps the move inside
            // the spaces the caller sees. Parent 0 stands for the root and is not a subscriber's
            // key, so it is refused here.
            if (!parents.contains(node) || !parents.contains(parent))
                return gateway::Reply{kInvalidValue, {}};
            // The new parent may not lie in the node's own subtree.
            for (int32_t up = parent; up != 0;) {
                // The walk starts at the new parent itself, so a node put under itself is refused
                // at the first step. With 5 under 3 and 3 under 1, moving 3 under 5 visits 5, then
                // 3, and is refused; moving 5 under 1 visits 1, then ends at 0.
                if (up == node)
                    return gateway::Reply{kInvalidValue, {}};
                const auto it = parents.find(up);
                up = it == parents.end() ? 0 : it->second;
            }
            if (!ctx.store.HasLoad("GetClientByID", node))
                return gateway::Reply{kInvalidValue, {}};
            // Nothing is cached: the next call to Parents reads this text back from the store.
            ctx.store.SetLoadField("GetClientByID", node, "parentId", std::to_string(parent));
            return gateway::Reply{0, {}};
        });
}

} // namespace gateway_demo
