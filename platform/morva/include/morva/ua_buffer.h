// Growable byte buffer. The held bytes are always followed by one NUL byte
// (once something was written); the bytes are wiped when the buffer is
// cleared, grows or is freed.
//
// The functions ending in _new_fl take the caller's source file name and
// line (both required: file not null, line not negative); they clear the out
// handle first and set it only when the buffer is complete.
#pragma once

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ua_buffer_s ua_buffer_t;

enum { UA_BUFFER_FORMAT_RAW = 0, UA_BUFFER_FORMAT_BASE64 = 1 };

// Empty buffer (growth step 2048, no data yet).
int ua_buffer_new_fl(ua_buffer_t** out, const char* file, int line);
// Buffer holding a copy of len bytes (data may be null only when len is 0).
int ua_buffer_new_mem_fl(ua_buffer_t** out, const void* data, long len, const char* file, int line);
// Buffer holding the text without its NUL.
int ua_buffer_new_str_fl(ua_buffer_t** out, const char* text, const char* file, int line);
// Buffer holding the whole file (codes of ua_file_read).
int ua_buffer_new_file_fl(ua_buffer_t** out, const char* path, const char* file, int line);

// Wipes and frees the buffer and sets the handle to null; null address or handle: nothing.
void ua_buffer_free(ua_buffer_t** buffer);
// Wipes the bytes and empties the buffer, keeping its memory; null: nothing.
void ua_buffer_clear(ua_buffer_t* buffer);
// The next write goes to the start again; size and bytes stay until then.
void ua_buffer_rewind(ua_buffer_t* buffer);
// Number of bytes held; -1 for a null buffer.
long ua_buffer_size(const ua_buffer_t* buffer);
// The held bytes (NUL after the last); null for a null buffer or before the first write.
char* ua_buffer_data(const ua_buffer_t* buffer);

// Appends size * count bytes at the write position and returns how many; 0
// when either factor is not positive; -1 for a null buffer or source or when
// memory runs out (the buffer is then empty).
long ua_buffer_write(ua_buffer_t* buffer, const void* data, long size, long count);
long ua_buffer_write_char(ua_buffer_t* buffer, int byte);
// The text without its NUL; -1 for a null text.
long ua_buffer_write_string(ua_buffer_t* buffer, const char* text);
// A text holding "%" is formatted like printf with the arguments; a text
// without one is appended as it is. A null buffer or text gives 0.
long ua_buffer_write_str(ua_buffer_t* buffer, const char* text, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Formats and appends; the number of bytes appended, -1 when memory runs out.
long ua_buffer_vprintf(ua_buffer_t* buffer, const char* format, va_list args);

// Replaces every occurrence of old_text (not empty) by new_text, left to
// right; replaced text is not searched again.
int ua_buffer_replace_str(ua_buffer_t* buffer, const char* old_text, const char* new_text);

// Declares what the held bytes are: UA_BUFFER_FORMAT_RAW or UA_BUFFER_FORMAT_BASE64.
int ua_buffer_setformat(ua_buffer_t* buffer, int format);
// Converts the held bytes from their declared format to the given one
// (base64 text to bytes, or bytes to base64 text) and records the new format.
// A base64 text that does not decode gives UA_ERR_BASE64_FORMAT and leaves
// the buffer as it was.
int ua_buffer_transform(ua_buffer_t* buffer, int format);

// Writes all held bytes to the file, replacing it. The bytes go to a
// temporary file beside it that is renamed over the target, so a failure
// leaves the old file (or none) in place. UA_ERR_PARAM for a null buffer or
// name, UA_ERR_FILE_OPEN when the file cannot be created (a missing folder),
// UA_ERR_FILE_WRITE when it cannot be written whole.
int ua_buffer_to_file(const ua_buffer_t* buffer, const char* path);

#ifdef __cplusplus
}
#endif
