// Shared pieces of the library's sources: the container records and small helpers.
#pragma once

#include "morva/ua_errors.h"
#include "morva/ua_list.h"
#include "morva/ua_tree.h"

#include <cstddef>
#include <string_view>

struct ua_buffer_s {
    long step;      // bytes added beyond the need at every allocation
    long capacity;  // bytes allocated
    char* data;     // null until the first write
    long size;      // bytes held
    long pos;       // where the next write goes
    int format;     // UA_BUFFER_FORMAT_*
};

struct ua_tree_s {
    ua_tree_s* parent;
    ua_tree_s** children;
    int count;
    int capacity;
    void* data;
    ua_tree_free_func_t func;
    void* arg;
};

struct ua_tabstr_s {
    char** items;
    int capacity;
    int count;
    int step;
};

struct ua_keyval_entry {
    char* key;
    long key_len;
    char* value;
    long value_len;
};

struct ua_keyval_s {
    ua_keyval_entry* entries;
    int count;
    int step;
    int capacity;
    unsigned flags;
};

struct ua_list_node {
    ua_list_node* prev;
    ua_list_node* next;
    void* data;
};

struct ua_list_s {
    ua_list_node* first;
    ua_list_node* last;
    ua_list_node* cursor;
    int count;
    ua_list_free_func_t func;
};

namespace morva {

// Passes a failure to the error hook and returns the code unchanged.
int Report(const char* function, const char* source, int line, int code);

// The common argument check of the _new_fl constructors.
inline bool BadNewArgs(const void* out, const char* file, int line)
{
    return out == nullptr || file == nullptr || line < 0;
}

inline char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// The same for a terminated text, without measuring it first.
inline bool EqualNoCase(const char* text, std::string_view b)
{
    for (std::size_t i = 0; i < b.size(); ++i)
        if (text[i] == '\0' || AsciiLower(text[i]) != AsciiLower(b[i]))
            return false;
    return text[b.size()] == '\0';
}

// Copy of n bytes with a NUL after them, in library memory; null when out of memory.
char* CopyBytes(const char* bytes, std::size_t n);

// Appends an entry (value null, or len bytes of it); false when memory runs out.
bool KeyvalPut(ua_keyval_s* list, std::string_view key, const char* value, long len);

// New empty key-value list with room for capacity entries, growing by 64.
int NewKeyval(ua_keyval_s** out, int capacity);

// Appends n bytes; false when memory runs out.
bool BufferAppend(ua_buffer_s* buffer, const char* bytes, std::size_t n);

} // namespace morva

#define UA_REPORT(function, source, code) ::morva::Report(function, source, __LINE__, code)

struct ua_tabstr_s;
struct ua_xpath_s {
    ua_tabstr_s* decls;
    ua_tree_s* root;
};
