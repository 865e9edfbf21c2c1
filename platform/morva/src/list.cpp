/*
 * Implements a doubly linked list of caller pointers with one built-in cursor. Pushes go to the
 * tail; ua_list_first sets the cursor and ua_list_next moves it, so two walks over the same list
 * disturb each other. Clearing and freeing share FreeNodes, which either calls the optional free
 * function on the data or leaves the data to the caller.
 */
#include "morva/ua_list.h"

#include "internal.h"

#include <cstdlib>

namespace {

constexpr char kListSource[] = "ua_list";

void FreeNodes(ua_list_s* list, bool release)
{
    for (ua_list_node* n = list->first; n;) {
        ua_list_node* next = n->next;
        // The links and count still describe the old nodes while this runs, so the free function
        // must not use the list.
        if (release && list->func && n->data)
            list->func(n->data);
        std::free(n);
        n = next;
    }
    list->first = list->last = list->cursor = nullptr;
    list->count = 0;
}

} // namespace

extern "C" int ua_list_new_fl(ua_list_t** out, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line))
        return UA_REPORT("ua_list_new_fl", kListSource, UA_ERR_PARAM);
    auto* list = static_cast<ua_list_s*>(std::calloc(1, sizeof(ua_list_s)));
    if (!list)
        return UA_REPORT("ua_list_new_fl", kListSource, UA_ERR_MEMORY);
    *out = list;
    return UA_OK;
}

extern "C" void ua_list_set_free_func(ua_list_t* list, ua_list_free_func_t func)
{
    if (list)
        list->func = func;
}

extern "C" void ua_list_push(ua_list_t* list, void* data)
{
    // Null data is refused because a null from ua_list_first or ua_list_next means the end.
    if (!list || !data)
        return;
    auto* n = static_cast<ua_list_node*>(std::calloc(1, sizeof(ua_list_node)));
    if (!n)
        return;
    n->data = data;
    n->prev = list->last;
    if (list->last)
        list->last->next = n;
    else
        list->first = n;
    list->last = n;
    ++list->count;
}

extern "C" void* ua_list_first(ua_list_t* list)
{
    if (!list)
        return nullptr;
    list->cursor = list->first;
    return list->cursor ? list->cursor->data : nullptr;
}

extern "C" void* ua_list_next(ua_list_t* list)
{
    if (!list || !list->cursor)
        return nullptr;
    // Moving past the last node leaves the cursor null, so further calls keep returning null until
    // ua_list_first.
    list->cursor = list->cursor->next;
    return list->cursor ? list->cursor->data : nullptr;
}

extern "C" int ua_list_size(const ua_list_t* list)
{
    if (!list)
        return UA_REPORT("ua_list_size", kListSource, -1);
    return list->count;
}

extern "C" void ua_list_clear(ua_list_t* list)
{
    if (list)
        FreeNodes(list, true);
}

extern "C" void ua_list_remove_all(ua_list_t* list)
{
    if (list)
        FreeNodes(list, false);
}

extern "C" void ua_list_free(ua_list_t** list)
{
    if (!list || !*list)
        return;
    FreeNodes(*list, true);
    std::free(*list);
    *list = nullptr;
}
