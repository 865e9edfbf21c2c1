// Lists of the crypto library: an ordered sequence of item pointers.
//
// A list made with a release function owns its items and releases each one
// when it is removed, when the list is cleared and when the list is freed; a
// list made without one only holds the pointers. A list is not guarded: the
// threads that share one take a lock around it.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kyp_list_st kyp_list_t;
typedef void (*kyp_list_release_fn)(void* item);

// New empty list into *list; release may be null. 0, KYP_ERR_INVALID_ARG or KYP_ERR_MEMORY.
int kyp_list_new(kyp_list_t** list, kyp_list_release_fn release);
// Appends an item (null items are allowed); 0, KYP_ERR_INVALID_ARG or KYP_ERR_MEMORY.
// When the item cannot be added it stays the caller's.
int kyp_list_add(kyp_list_t* list, void* item);
// Number of items; 0 for a null list.
size_t kyp_list_size(const kyp_list_t* list);
// The item at an index from 0; null for a null list or an index past the end.
void* kyp_list_get(const kyp_list_t* list, size_t index);
// Removes the item at an index, releasing it; 0 or KYP_ERR_INVALID_ARG.
int kyp_list_remove(kyp_list_t* list, size_t index);
// Removes and releases every item, keeping the list usable.
void kyp_list_clear(kyp_list_t* list);
// Frees the list with its items and empties the handle; accepts an empty handle.
void kyp_list_free(kyp_list_t** list);

#ifdef __cplusplus
}
#endif
