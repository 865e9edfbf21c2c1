// Ordered list of key-value pairs (64 entries at first, growing by 64).
// Equal keys may repeat; lookups find the first. Values are byte strings
// with a NUL after them, or null.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ua_keyval_s ua_keyval_t;

// Flag bit: keys are compared without regard to ASCII case.
enum { UA_KEYVAL_NOCASE = 1 };

int ua_keyval_new_fl(ua_keyval_t** out, const char* file, int line);
void ua_keyval_set_flags(ua_keyval_t* list, unsigned flags);
// Appends a copy of the key and, when value is not null and len not
// negative, of len value bytes. Nothing for a null list, a null or empty key,
// or when memory runs out (a failed value copy leaves the value null).
void ua_keyval_put(ua_keyval_t* list, const char* key, const void* value, long len);
// ua_keyval_put with the text's length (a null value stays null).
void ua_keyval_put_str(ua_keyval_t* list, const char* key, const char* value);
// 1 when an entry has this key, else 0.
int ua_keyval_has_key(const ua_keyval_t* list, const char* key);
// Value of the first entry with this key; null (UA_ERR_NOT_FOUND reported) when there is none.
char* ua_keyval_get(const ua_keyval_t* list, const char* key);
// Key or value at a 0-based index; null (UA_ERR_NOT_FOUND reported) when out of range.
const char* ua_keyval_key_at(const ua_keyval_t* list, int index);
char* ua_keyval_value_at(const ua_keyval_t* list, int index);
// Number of entries; 0 for a null list.
int ua_keyval_size(const ua_keyval_t* list);
void ua_keyval_clear(ua_keyval_t* list);
void ua_keyval_free(ua_keyval_t** list);

#ifdef __cplusplus
}
#endif
