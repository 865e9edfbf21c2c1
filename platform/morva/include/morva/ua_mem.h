// The library's allocator: every text and block the library hands out is
// released with ua_rel_free. Blocks come from the C library's allocator and
// are wiped before they are released.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Zero-filled block of size bytes (size 0 gives a 1-byte block); null when out of memory.
void* ua_rel_new_mem(size_t size);
// Copy of a terminated text; null for a null text or out of memory.
char* ua_rel_strdup(const char* text);
// Wipes and releases a block of this library; accepts null.
void ua_rel_free(void* block);
// A small block of this library, for a start-up check that the library
// allocates and releases; released with ua_rel_free.
void* ua_test_mem(void);

#ifdef __cplusplus
}
#endif
