// Doubly linked list of data pointers with a cursor. The list owns its
// elements' data only when a release function is set.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ua_list_s ua_list_t;

typedef void (*ua_list_free_func_t)(void* data);

int ua_list_new_fl(ua_list_t** out, const char* file, int line);
// The function that ua_list_clear and ua_list_free call on each element's data.
void ua_list_set_free_func(ua_list_t* list, ua_list_free_func_t func);
// Appends at the tail; nothing for a null list or data or out of memory.
void ua_list_push(ua_list_t* list, void* data);
// Data of the first node, which becomes the cursor; null when empty.
void* ua_list_first(ua_list_t* list);
// Moves the cursor on and returns its data; null at the end.
void* ua_list_next(ua_list_t* list);
// Number of elements; -1 for a null list.
int ua_list_size(const ua_list_t* list);
// Frees every node, releasing the data when a release function is set.
void ua_list_clear(ua_list_t* list);
// Frees every node without touching the data.
void ua_list_remove_all(ua_list_t* list);
void ua_list_free(ua_list_t** list);

#ifdef __cplusplus
}
#endif
