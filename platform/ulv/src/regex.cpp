/*
 * Matches a value against a caller's regular expression with PCRE2. Both strings are first
 * converted from Windows-1250 to UTF-8, then the pattern is compiled, run once under step and
 * depth limits, and the outcome mapped to a ULV code by MatchResult. The compiled code, match data
 * and context are held by unique_ptr, so every early return frees them.
 */
#include "ulv/ulv.h"

#include "kyp/chr.h"
#include "kyp/errors.h"
#include "platform_base/unique.h"

// Must stand before the include: pcre2.h uses it to map the generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// Steps and nesting allowed to one match before it is given up.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;

template <auto Fn>
using Deleter = platform_base::FreeWith<Fn>;
using Code = std::unique_ptr<pcre2_code, Deleter<pcre2_code_free>>;
using MatchData = std::unique_ptr<pcre2_match_data, Deleter<pcre2_match_data_free>>;
using MatchContext = std::unique_ptr<pcre2_match_context, Deleter<pcre2_match_context_free>>;

// Windows-1250 text as UTF-8; every byte of the code page has a character.
std::optional<std::string> ToUtf8(const char* text)
{
    size_t n = std::strlen(text);
    std::string out(3 * n, '\0'); // each character takes at most 3 bytes
    // Goes in as the buffer's capacity and comes back as the length written, to which the string
    // is then cut.
    auto size = static_cast<uint32_t>(out.size());
    if (kyp_chr_to_utf8(KYP_CHARSET_CP1250, text, static_cast<int>(n), out.data(), &size) != KYP_OK)
        return std::nullopt;
    out.resize(size);
    return out;
}

int MatchResult(int rc)
{
    // Zero is a match too: PCRE2 returns it when the match data has too few slots for the captured
    // groups.
    if (rc >= 0)
        return ULV_OK;
    switch (rc) {
    case PCRE2_ERROR_NOMATCH:
        return ULV_ERR_NO_MATCH;
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
        return ULV_ERR_MATCH_LIMIT;
    case PCRE2_ERROR_NOMEMORY:
        return ULV_ERR_MEMORY;
    default:
        return ULV_ERR_REGEX;
    }
}

} // namespace

extern "C" int ulv_verify_regex(const char* expression, const char* value)
{
    // The lengths are passed on as int, hence the upper bound.
    if (!expression || !value || std::strlen(expression) > INT32_MAX || std::strlen(value) > INT32_MAX)
        return ULV_ERR_ARG;
    std::optional<std::string> pattern = ToUtf8(expression), subject = ToUtf8(value);
    if (!pattern || !subject)
        return ULV_ERR_ARG;

    int error = 0;
    PCRE2_SIZE offset = 0;
    // Anchoring both ends inside the pattern, rather than checking the match length afterwards,
    // lets PCRE2 backtrack into a longer alternative: "a|ab" on "ab" first tries "a", fails at the
    // end anchor, then takes "ab".
    Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern->data()), pattern->size(),
                            PCRE2_UTF | PCRE2_UCP | PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error,
                            &offset, nullptr));
    if (!code)
        return error == PCRE2_ERROR_HEAP_FAILED ? ULV_ERR_MEMORY : ULV_ERR_REGEX;
    MatchData match(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    MatchContext context(pcre2_match_context_create(nullptr));
    if (!match || !context)
        return ULV_ERR_MEMORY;
    pcre2_set_match_limit(context.get(), kMatchLimit);
    pcre2_set_depth_limit(context.get(), kDepthLimit);
    return MatchResult(pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject->data()),
                                   subject->size(), 0, 0, match.get(), context.get()));
}
