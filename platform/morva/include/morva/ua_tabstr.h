// Table of owned strings (15 slots at first, growing by 15).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ua_tabstr_s ua_tabstr_t;

int ua_tabstr_new_fl(ua_tabstr_t** out, const char* file, int line);
// Appends a copy, growing the table when it is full.
int ua_tabstr_add(ua_tabstr_t* table, const char* text);
// Adds that many slots (at least 1).
int ua_tabstr_resize(ua_tabstr_t* table, int more);
// Number of strings; -1 for a null table.
int ua_tabstr_size(const ua_tabstr_t* table);
// String at a 0-based index; null when out of range.
const char* ua_tabstr_get(const ua_tabstr_t* table, int index);
// Appends the pieces of the text between occurrences of the separator, empty
// pieces included, except that an empty last piece is not added.
// UA_ERR_PARAM for a null table, text or separator, an empty text or an
// empty separator.
int ua_tabstr_split_string(ua_tabstr_t* table, const char* text, const char* separator);
int ua_tabstr_split_char(ua_tabstr_t* table, const char* text, char separator);
// Frees the strings and the table and sets the handle to null.
void ua_tabstr_free(ua_tabstr_t** table);

#ifdef __cplusplus
}
#endif
