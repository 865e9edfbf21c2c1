/*
 * Keeps a growable array of C strings that owns a private copy of each string added. Adding copies
 * the text first and then makes sure there is a slot, growing the array by a fixed step when count
 * has reached capacity. Splitting cuts a text at a separator and feeds the pieces through the same
 * path. The count held in the table says which slots are in use, and freeing walks just those.
 */
#include "morva/ua_tabstr.h"

#include "internal.h"
#include "morva/ua_mem.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr char kTabstrSource[] = "ua_tabstr";
constexpr int kTabstrStep = 15;

} // namespace

extern "C" int ua_tabstr_new_fl(ua_tabstr_t** out, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line))
        return UA_REPORT("ua_tabstr_new_fl", kTabstrSource, UA_ERR_PARAM);
    auto* t = static_cast<ua_tabstr_s*>(std::calloc(1, sizeof(ua_tabstr_s)));
    auto* items = static_cast<char**>(std::calloc(kTabstrStep, sizeof(char*)));
    // Either allocation may have failed alone; freeing a null pointer does nothing, so both are
    // released without asking which.
    if (!t || !items) {
        std::free(t);
        std::free(items);
        return UA_REPORT("ua_tabstr_new_fl", kTabstrSource, UA_ERR_MEMORY);
    }
    t->items = items;
    t->capacity = kTabstrStep;
    t->step = kTabstrStep;
    *out = t;
    return UA_OK;
}

extern "C" int ua_tabstr_resize(ua_tabstr_t* table, int more)
{
    // The last test keeps capacity + more within int without computing the sum first.
    if (!table || more < 1 || more > INT_MAX - table->capacity)
        return UA_REPORT("ua_tabstr_resize", kTabstrSource, UA_ERR_PARAM);
    int capacity = table->capacity + more;
    auto* grown = static_cast<char**>(std::realloc(table->items, static_cast<std::size_t>(capacity) * sizeof(char*)));
    // realloc leaves the old array valid when it fails, so the table is still usable unchanged.
    if (!grown)
        return UA_REPORT("ua_tabstr_resize", kTabstrSource, UA_ERR_MEMORY);
    // Clears just the added slots, so it must run while capacity still holds the old value:
    // growing 15 by 15 clears slots 15 to 29.
    std::memset(grown + table->capacity, 0, static_cast<std::size_t>(more) * sizeof(char*));
    table->items = grown;
    table->capacity = capacity;
    return UA_OK;
}

namespace {

// Stores a string the table now owns; on failure the string is released.
int AddOwned(ua_tabstr_s* table, char* copy)
{
    if (table->count >= table->capacity) {
        int rc = ua_tabstr_resize(table, table->step);
        if (rc == UA_OK && table->count >= table->capacity)
            rc = UA_REPORT("ua_tabstr_add", kTabstrSource, UA_ERR_FULL);
        if (rc != UA_OK) {
            ua_rel_free(copy);
            return rc;
        }
    }
    table->items[table->count++] = copy;
    return UA_OK;
}

} // namespace

extern "C" int ua_tabstr_add(ua_tabstr_t* table, const char* text)
{
    if (!table || !text)
        return UA_REPORT("ua_tabstr_add", kTabstrSource, UA_ERR_PARAM);
    char* copy = ua_rel_strdup(text);
    if (!copy)
        return UA_REPORT("ua_tabstr_add", kTabstrSource, UA_ERR_MEMORY);
    return AddOwned(table, copy);
}

extern "C" int ua_tabstr_size(const ua_tabstr_t* table)
{
    if (!table)
        return UA_REPORT("ua_tabstr_size", kTabstrSource, -1);
    return table->count;
}

extern "C" const char* ua_tabstr_get(const ua_tabstr_t* table, int index)
{
    if (!table || index < 0 || index >= table->count)
        return nullptr;
    return table->items[index];
}

extern "C" int ua_tabstr_split_string(ua_tabstr_t* table, const char* text, const char* separator)
{
    if (!table || !text || !separator || !*text || !*separator)
        return UA_REPORT("ua_tabstr_split_string", kTabstrSource, UA_ERR_PARAM);
    std::string_view all(text), sep(separator);
    // Empty pieces between separators are kept, but nothing follows a separator at the very end:
    // "a,,b," split at "," gives "a", "" and "b".
    std::size_t start = 0;
    for (;;) {
        std::size_t at = all.find(sep, start);
        std::string_view piece = all.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (at == std::string_view::npos && piece.empty())
            break;
        // A piece is a view into text without its own terminator, so it is copied by length.
        if (char* copy = morva::CopyBytes(piece.data(), piece.size()))
            AddOwned(table, copy);
        if (at == std::string_view::npos)
            break;
        start = at + sep.size();
    }
    return UA_OK;
}

extern "C" int ua_tabstr_split_char(ua_tabstr_t* table, const char* text, char separator)
{
    const char sep[2] = {separator, '\0'};
    // A separator of '\0' makes an empty string, which the call refuses as a bad parameter.
    return ua_tabstr_split_string(table, text, sep);
}

extern "C" void ua_tabstr_free(ua_tabstr_t** table)
{
    if (!table || !*table)
        return;
    ua_tabstr_s* t = *table;
    for (int i = 0; i < t->count; ++i)
        ua_rel_free(t->items[i]);
    std::free(t->items);
    std::free(t);
    *table = nullptr;
}
