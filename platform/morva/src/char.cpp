/*
 * Converts terminated texts between UTF-8 and CP1250 through iconv. Both public functions only
 * choose the direction; Convert does the work and returns a new block, to be released with
 * ua_rel_free, or reports an error and returns null.
 */
#include "morva/ua_char.h"

#include "internal.h"
#include "morva/ua_mem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace {

constexpr char kCharSource[] = "ua_char";

// Converts a terminated text with glibc iconv into a new terminated text;
// null when the text is invalid or holds a character the target lacks.
char* Convert(const char* function, const char* to, const char* from, int size_hint, const char* text)
{
    if (!text) {
        UA_REPORT(function, kCharSource, UA_ERR_PARAM);
        return nullptr;
    }
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        UA_REPORT(function, kCharSource, UA_ERR_PARAM);
        return nullptr;
    }
    std::size_t left = std::strlen(text);
    // The hint is only a starting size, since the loop grows the block when needed.
    std::size_t capacity = (size_hint > 0 ? static_cast<std::size_t>(size_hint) : left) + 8;
    auto* out = static_cast<char*>(std::malloc(capacity));
    char* in = const_cast<char*>(text);
    std::size_t used = 0;
    int code = UA_OK;
    while (out) {
        char* w = out + used;
        // One byte is held back for the final NUL.
        std::size_t room = capacity - used - 1;
        std::size_t rc = ::iconv(cd, &in, &left, &w, &room);
        used = static_cast<std::size_t>(w - out);
        if (rc != static_cast<std::size_t>(-1))
            break;
        // Only E2BIG can be cured by a larger block; other errors mean the input cannot be
        // converted, and no partial text is returned.
        if (errno != E2BIG) {
            code = UA_ERR_STRING_FORMAT;
            break;
        }
        // iconv has advanced in and left, so the next pass continues where it stopped. Twelve
        // two-byte letters from CP1250 start with capacity 20, stop after 18 bytes and finish in
        // 40.
        capacity *= 2;
        auto* grown = static_cast<char*>(ua_rel_new_mem(capacity));
        if (grown)
            std::memcpy(grown, out, used);
        ua_rel_free(out);
        // If growing failed, out becomes null, which ends the loop and gives UA_ERR_MEMORY.
        out = grown;
    }
    ::iconv_close(cd);
    if (!out)
        code = UA_ERR_MEMORY;
    if (code != UA_OK) {
        ua_rel_free(out);
        UA_REPORT(function, kCharSource, code);
        return nullptr;
    }
    out[used] = '\0';
    return out;
}

} // namespace

extern "C" char* ua_char_utf8_to_pl(int size_hint, const char* text)
{
    return Convert("ua_char_utf8_to_pl", "CP1250", "UTF-8", size_hint, text);
}

extern "C" char* ua_char_pl_to_utf8(int size_hint, const char* text)
{
    return Convert("ua_char_pl_to_utf8", "UTF-8", "CP1250", size_hint, text);
}
