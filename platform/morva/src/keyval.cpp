/*
 * Keeps an insertion-ordered array of key and value pairs and finds keys by a linear scan,
 * ignoring ASCII case when the list's flag asks for it. Lookups by key go through Find and
 * additions through KeyvalPut, which appends without looking for an equal key, so with duplicates
 * the first one added keeps being found. Each entry owns one heap block holding both texts; the
 * array only points to it, so growing the array doesn't move the texts.
 */
#include "morva/ua_keyval.h"

#include "internal.h"
#include "morva/ua_mem.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr char kKeyvalSource[] = "ua_keyval";
constexpr int kKeyvalStep = 64;

bool KeyMatches(const ua_keyval_s* list, const ua_keyval_entry& e, std::string_view key)
{
    std::string_view k(e.key, static_cast<std::size_t>(e.key_len));
    return (list->flags & UA_KEYVAL_NOCASE) ? morva::EqualNoCase(k, key) : k == key;
}

const ua_keyval_entry* Find(const ua_keyval_s* list, const char* key)
{
    // A null list, a null key and an empty key count as not found, which matches ua_keyval_put
    // refusing empty keys.
    if (!list || !key || !*key)
        return nullptr;
    std::string_view k(key);
    for (int i = 0; i < list->count; ++i)
        if (KeyMatches(list, list->entries[i], k))
            return &list->entries[i];
    return nullptr;
}

} // namespace

namespace morva {

bool KeyvalPut(ua_keyval_s* list, std::string_view key, const char* value, long len)
{
    if (list->count == list->capacity) {
        // Tested before adding, since the sum could overflow int. A list made with 64 places grows
        // to 128, then 192.
        if (list->capacity > INT_MAX - list->step)
            return false;
        int capacity = list->capacity + list->step;
        auto* grown = static_cast<ua_keyval_entry*>(
            std::realloc(list->entries, static_cast<std::size_t>(capacity) * sizeof(ua_keyval_entry)));
        if (!grown)
            return false;
        // Stored at once because realloc may have moved the array; if the entry's block then
        // fails, the list is larger but intact.
        list->entries = grown;
        list->capacity = capacity;
    }
    // Key and value share one block: the key, its NUL, the value, its NUL.
    bool has_value = value && len >= 0 && static_cast<std::size_t>(len) < PTRDIFF_MAX - key.size() - 2;
    // For key "ab" and 3 value bytes this is 3 + 4 = 7, and the value starts at offset 3. A null
    // value or a negative len leaves just the key's 3 bytes.
    std::size_t size = key.size() + 1 + (has_value ? static_cast<std::size_t>(len) + 1 : 0);
    auto* block = static_cast<char*>(std::malloc(size));
    if (!block && has_value) {
        // Without memory for the value the entry is stored without one.
        has_value = false;
        size = key.size() + 1;
        block = static_cast<char*>(std::malloc(size));
    }
    if (!block)
        return false;
    std::memcpy(block, key.data(), key.size());
    block[key.size()] = '\0';
    // The count goes up only after the last step that can fail, so a failed put adds no entry.
    ua_keyval_entry& e = list->entries[list->count++];
    e = ua_keyval_entry{block, static_cast<long>(key.size()), nullptr, 0};
    if (has_value) {
        e.value = block + key.size() + 1;
        if (len > 0)
            std::memcpy(e.value, value, static_cast<std::size_t>(len));
        e.value[len] = '\0';
        e.value_len = len;
    }
    return true;
}

int NewKeyval(ua_keyval_s** out, int capacity)
{
    auto* list = static_cast<ua_keyval_s*>(std::calloc(1, sizeof(ua_keyval_s)));
    auto* entries = static_cast<ua_keyval_entry*>(std::calloc(static_cast<std::size_t>(capacity), sizeof(ua_keyval_entry)));
    if (!list || !entries) {
        std::free(list);
        std::free(entries);
        return UA_ERR_MEMORY;
    }
    list->entries = entries;
    list->capacity = capacity;
    list->step = kKeyvalStep;
    *out = list;
    return UA_OK;
}

} // namespace morva

extern "C" int ua_keyval_new_fl(ua_keyval_t** out, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line))
        return UA_REPORT("ua_keyval_new_fl", kKeyvalSource, UA_ERR_PARAM);
    if (morva::NewKeyval(out, kKeyvalStep) != UA_OK)
        return UA_REPORT("ua_keyval_new_fl", kKeyvalSource, UA_ERR_MEMORY);
    return UA_OK;
}

extern "C" void ua_keyval_set_flags(ua_keyval_t* list, unsigned flags)
{
    if (list)
        list->flags = flags;
}

// Returns nothing, so a put that was ignored or ran out of memory shows only in an unchanged size.
extern "C" void ua_keyval_put(ua_keyval_t* list, const char* key, const void* value, long len)
{
    if (!list || !key || !*key)
        return;
    morva::KeyvalPut(list, key, static_cast<const char*>(value), len);
}

extern "C" void ua_keyval_put_str(ua_keyval_t* list, const char* key, const char* value)
{
    ua_keyval_put(list, key, value, value ? static_cast<long>(std::strlen(value)) : 0);
}

extern "C" int ua_keyval_has_key(const ua_keyval_t* list, const char* key)
{
    return Find(list, key) ? 1 : 0;
}

// Null has two meanings here: no such key, which is also reported to the hook, or an entry stored
// without a value, which is not. ua_keyval_has_key tells them apart. The pointer leads into the
// entry's own block and is valid until ua_keyval_clear or ua_keyval_free.
extern "C" char* ua_keyval_get(const ua_keyval_t* list, const char* key)
{
    const ua_keyval_entry* e = Find(list, key);
    if (!e) {
        UA_REPORT("ua_keyval_get", kKeyvalSource, UA_ERR_NOT_FOUND);
        return nullptr;
    }
    return e->value;
}

extern "C" const char* ua_keyval_key_at(const ua_keyval_t* list, int index)
{
    if (!list || index < 0 || index >= list->count) {
        UA_REPORT("ua_keyval_key_at", kKeyvalSource, UA_ERR_NOT_FOUND);
        return nullptr;
    }
    return list->entries[index].key;
}

extern "C" char* ua_keyval_value_at(const ua_keyval_t* list, int index)
{
    if (!list || index < 0 || index >= list->count) {
        UA_REPORT("ua_keyval_value_at", kKeyvalSource, UA_ERR_NOT_FOUND);
        return nullptr;
    }
    return list->entries[index].value;
}

extern "C" int ua_keyval_size(const ua_keyval_t* list)
{
    return list ? list->count : 0;
}

extern "C" void ua_keyval_clear(ua_keyval_t* list)
{
    if (!list)
        return;
    for (int i = 0; i < list->count; ++i)
        ua_rel_free(list->entries[i].key);  // the value shares the key's block
    // The array and its capacity stay for reuse, so entries beyond the count must not be read.
    list->count = 0;
}

extern "C" void ua_keyval_free(ua_keyval_t** list)
{
    if (!list || !*list)
        return;
    ua_keyval_clear(*list);
    std::free((*list)->entries);
    std::free(*list);
    *list = nullptr;
}
