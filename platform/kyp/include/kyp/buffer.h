// Byte buffers of the crypto library.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct buffer_st buffer_t;

// New empty buffer; null when out of memory.
buffer_t* buffer_new(void);
// New empty buffer with room for size bytes.
buffer_t* buffer_new_size(size_t size);
// New buffer holding a copy of the bytes.
buffer_t* buffer_new_mem(const void* data, size_t size);
// New buffer holding the whole file; null when it cannot be read.
buffer_t* buffer_new_file(const char* path);
// The bytes (null while empty); they are followed by one NUL byte.
unsigned char* buffer_data(const buffer_t* buf);
size_t buffer_size(const buffer_t* buf);
// Wipes the bytes and empties the buffer, keeping it usable.
void buffer_clear(buffer_t* buf);
// Byte at an index; -1 for a null buffer or an index past the end.
int buffer_char_at(const buffer_t* buf, size_t index);
// Appends bytes; 0 or an error code.
int buffer_append(buffer_t* buf, const void* data, size_t size);
// Replaces the contents with a copy of the bytes; 0 or an error code.
int buffer_set(buffer_t* buf, const void* data, size_t size);
// Writes the bytes to a file through a temporary file, so a failure leaves no half-written file.
int buffer_to_file(const buffer_t* buf, const char* path);
// Wipes and frees the buffer and empties the handle; accepts null.
void buffer_free(buffer_t** buf);

#ifdef __cplusplus
}
#endif
