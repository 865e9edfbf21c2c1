/*
 * Keeps an ordered list of untyped pointers with an optional release function that is fixed at
 * creation. Removing, clearing and freeing all pass items to that function; without one, the
 * caller remains responsible for them. Nothing here locks, so sharing a list between threads needs
 * outside synchronisation.
 */
#include "kyp/list.h"

#include "kyp/errors.h"

#include <new>
#include <vector>

struct kyp_list_st {
    std::vector<void*> items;
    kyp_list_release_fn release = nullptr;

    void Release(void* item) const
    {
        // Null items may be stored, but the release function is never called for them.
        if (release && item)
            release(item);
    }
};

extern "C" int kyp_list_new(kyp_list_t** list, kyp_list_release_fn release)
{
    if (!list)
        return KYP_ERR_INVALID_ARG;
    *list = new (std::nothrow) kyp_list_st;
    if (!*list)
        return KYP_ERR_MEMORY;
    (*list)->release = release;
    return KYP_OK;
}

extern "C" int kyp_list_add(kyp_list_t* list, void* item)
{
    if (!list)
        return KYP_ERR_INVALID_ARG;
    try {
        // On failure the list is unchanged and the item still belongs to the caller.
        list->items.push_back(item);
    } catch (const std::bad_alloc&) {
        return KYP_ERR_MEMORY;
    }
    return KYP_OK;
}

extern "C" size_t kyp_list_size(const kyp_list_t* list)
{
    return list ? list->items.size() : 0;
}

extern "C" void* kyp_list_get(const kyp_list_t* list, size_t index)
{
    // A null result can also be a stored null item.
    if (!list || index >= list->items.size())
        return nullptr;
    return list->items[index];
}

extern "C" int kyp_list_remove(kyp_list_t* list, size_t index)
{
    if (!list || index >= list->items.size())
        return KYP_ERR_INVALID_ARG;
    void* item = list->items[index];
    // Erased before release, so the list no longer holds the pointer when the callback runs. Later
    // items move down one index.
    list->items.erase(list->items.begin() + static_cast<std::ptrdiff_t>(index));
    list->Release(item);
    return KYP_OK;
}

extern "C" void kyp_list_clear(kyp_list_t* list)
{
    if (!list)
        return;
    // Detach first so that a release function that looks at the list sees it empty.
    std::vector<void*> items;
    items.swap(list->items);
    for (void* item : items)
        list->Release(item);
}

extern "C" void kyp_list_free(kyp_list_t** list)
{
    if (!list || !*list)
        return;
    kyp_list_clear(*list);
    delete *list;
    *list = nullptr;
}
