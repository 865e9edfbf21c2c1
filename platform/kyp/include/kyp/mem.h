// The library's allocator. Everything the library hands out, and everything
// the callers hand to it for release, goes through these functions. Freed
// blocks are wiped before they are released.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Zero-filled block of at least size bytes (size 0 gives a valid 1-byte block); null when out of memory.
void* kyp_rel_new_mem(size_t size);
// Wipes and frees a block of kyp_rel_new_mem; accepts null.
void kyp_rel_free(void* block);
// Copy of a terminated text in library memory; null for a null text or out of memory.
char* kyp_rel_strdup(const char* text);
// Usable size of a block of kyp_rel_new_mem (0 for null).
size_t kyp_rel_size(const void* block);

#ifdef __cplusplus
}
#endif
