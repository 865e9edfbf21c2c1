/*
 * Builds trees whose nodes hold a caller's data pointer, an ordered array of children and a link
 * to the parent. A release function and its argument set on a node are passed on to children added
 * later, so setting them on the root before adding anything lets them reach the nodes below.
 * Clearing a node frees its descendants and releases its data but keeps the node itself; freeing
 * also takes it out of its parent and releases it.
 */
#include "morva/ua_tree.h"

#include "internal.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kTreeSource[] = "ua_tree";

ua_tree_s* NewNode()
{
    return static_cast<ua_tree_s*>(std::calloc(1, sizeof(ua_tree_s)));
}

bool AppendChild(ua_tree_s* parent, ua_tree_s* child)
{
    if (parent->count == parent->capacity) {
        // Capacity goes 0, 2, 4, 8, so a run of additions seldom reallocates.
        int capacity = parent->capacity ? parent->capacity * 2 : 2;
        auto* grown = static_cast<ua_tree_s**>(
            std::realloc(parent->children, static_cast<std::size_t>(capacity) * sizeof(ua_tree_s*)));
        if (!grown)
            return false;
        parent->children = grown;
        parent->capacity = capacity;
    }
    parent->children[parent->count++] = child;
    child->parent = parent;
    return true;
}

void Detach(ua_tree_s* node)
{
    ua_tree_s* parent = node->parent;
    if (!parent)
        return;
    for (int i = parent->count - 1; i >= 0; --i) {
        if (parent->children[i] == node) {
            // Closes the gap and keeps the order: with 4 children and i = 1, the 2 pointers after
            // it move down one place.
            std::memmove(parent->children + i, parent->children + i + 1,
                         static_cast<std::size_t>(parent->count - i - 1) * sizeof(ua_tree_s*));
            --parent->count;
            break;
        }
    }
    node->parent = nullptr;
}

} // namespace

extern "C" int ua_tree_new_fl(ua_tree_t** out, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line))
        return UA_REPORT("ua_tree_new_fl", kTreeSource, UA_ERR_PARAM);
    ua_tree_s* node = NewNode();
    if (!node)
        return UA_REPORT("ua_tree_new_fl", kTreeSource, UA_ERR_MEMORY);
    *out = node;
    return UA_OK;
}

extern "C" int ua_tree_new_data_fl(ua_tree_t** out, void* data, const char* file, int line)
{
    if (int rc = ua_tree_new_fl(out, file, line))
        return rc;
    if (int rc = ua_tree_set_data(*out, data))
        return UA_REPORT("ua_tree_new_data_fl", kTreeSource, rc);
    return UA_OK;
}

extern "C" int ua_tree_set_data(ua_tree_t* node, void* data)
{
    if (!node || !data)
        return UA_REPORT("ua_tree_set_data", kTreeSource, UA_ERR_PARAM);
    node->data = data;
    return UA_OK;
}

extern "C" void ua_tree_set_free_func(ua_tree_t* node, ua_tree_free_func_t func, void* arg)
{
    if (!node)
        return;
    node->func = func;
    node->arg = arg;
}

extern "C" ua_tree_t* ua_tree_add_child(ua_tree_t* parent, void* data)
{
    if (!parent || !data) {
        UA_REPORT("ua_tree_add_child", kTreeSource, UA_ERR_PARAM);
        return nullptr;
    }
    ua_tree_s* child = NewNode();
    // On failure the data still belongs to the caller, as it has not been stored in a node and the
    // release function has not run.
    if (!child || !AppendChild(parent, child)) {
        std::free(child);
        UA_REPORT("ua_tree_add_child", kTreeSource, UA_ERR_MEMORY);
        return nullptr;
    }
    child->data = data;
    // Taken over at this moment; a later ua_tree_set_free_func on the parent does not reach this
    // child.
    child->func = parent->func;
    child->arg = parent->arg;
    return child;
}

extern "C" ua_tree_t* ua_tree_get_child(const ua_tree_t* node, int index)
{
    if (!node || index < 0 || index >= node->count) {
        UA_REPORT("ua_tree_get_child", kTreeSource, UA_ERR_PARAM);
        return nullptr;
    }
    return node->children[index];
}

extern "C" int ua_tree_count_children(const ua_tree_t* node)
{
    if (!node)
        return UA_REPORT("ua_tree_count_children", kTreeSource, -1);
    return node->count;
}

extern "C" int ua_tree_has_children(const ua_tree_t* node)
{
    return node && node->count > 0 ? 1 : 0;
}

extern "C" void* ua_tree_get_data(const ua_tree_t* node)
{
    return node ? node->data : nullptr;
}

extern "C" ua_tree_t* ua_tree_get_parent(const ua_tree_t* node)
{
    return node ? node->parent : nullptr;
}

extern "C" void ua_tree_clear(ua_tree_t* node)
{
    if (!node)
        return;
    // Frees the descendants bottom-up without recursion, so that a deep tree
    // cannot exhaust the stack.
    ua_tree_s* cur = node;
    for (;;) {
        if (cur->count > 0) {
            cur = cur->children[cur->count - 1];
            continue;
        }
        if (cur == node)
            break;
        ua_tree_s* parent = cur->parent;
        // The parent gives up its last child before that child is freed, so the next round sees
        // the one before it or, at 0, handles the parent itself.
        --parent->count;
        if (cur->func && cur->data)
            cur->func(&cur->data, cur->arg);
        std::free(cur->children);
        std::free(cur);
        cur = parent;
    }
    if (node->func && node->data)
        node->func(&node->data, node->arg);
    // The children array and its capacity stay for reuse; count is already 0.
    node->data = nullptr;
}

extern "C" void ua_tree_free(ua_tree_t** node)
{
    if (!node || !*node)
        return;
    ua_tree_s* n = *node;
    // Comes first, so the parent's array does not keep a pointer to a freed node.
    Detach(n);
    ua_tree_clear(n);
    std::free(n->children);
    std::free(n);
    *node = nullptr;
}
