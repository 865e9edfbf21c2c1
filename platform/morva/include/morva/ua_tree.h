// Tree of nodes, each holding a data pointer and its children in order. A
// node's release function frees its data when the node is cleared or freed;
// a child inherits its parent's release function and argument when added.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ua_tree_s ua_tree_t;

// Called with the address of the data pointer and the release argument.
typedef void (*ua_tree_free_func_t)(void** data, void* arg);

// New node without data, parent or children.
int ua_tree_new_fl(ua_tree_t** out, const char* file, int line);
// ua_tree_new_fl, then ua_tree_set_data. With null data the empty node is
// still stored in the out handle and UA_ERR_PARAM is returned.
int ua_tree_new_data_fl(ua_tree_t** out, void* data, const char* file, int line);
// UA_ERR_PARAM when node or data is null.
int ua_tree_set_data(ua_tree_t* node, void* data);
void ua_tree_set_free_func(ua_tree_t* node, ua_tree_free_func_t func, void* arg);

// New last child holding data; null for a null parent or data, or out of memory.
ua_tree_t* ua_tree_add_child(ua_tree_t* parent, void* data);
// Child at a 0-based index; null (UA_ERR_PARAM reported) when out of range.
ua_tree_t* ua_tree_get_child(const ua_tree_t* node, int index);
// Number of children; -1 for a null node.
int ua_tree_count_children(const ua_tree_t* node);
// 1 when the node has children, else 0.
int ua_tree_has_children(const ua_tree_t* node);
void* ua_tree_get_data(const ua_tree_t* node);
ua_tree_t* ua_tree_get_parent(const ua_tree_t* node);

// Frees every child subtree and releases the node's data; the node stays.
void ua_tree_clear(ua_tree_t* node);
// ua_tree_clear, then frees the node (taking it out of its parent's
// children) and sets the handle to null.
void ua_tree_free(ua_tree_t** node);

#ifdef __cplusplus
}
#endif
