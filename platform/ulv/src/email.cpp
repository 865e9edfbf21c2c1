/*
 * Splits an address at its first '@' and tests the two sides by separate rules. ulv_verify_email
 * turns away null, over-long and '@'-less input first, then hands LocalPartOk and DomainOk views
 * into the caller's string, so nothing is copied. Both walk their pieces through EachPiece, which
 * stops at the first bad one.
 */
#include "ulv/ulv.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kMaxAddress = 254;
constexpr size_t kMaxLocal = 64;
constexpr size_t kMaxLabel = 63;

bool IsAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsAtext(char c)
{
    // strchr also matches the terminating zero, so c must not be zero; views cut from a C string
    // hold none.
    return IsAlnum(c) || std::strchr("!#$%&'*+/=?^_`{|}~-", c) != nullptr;
}

// Calls part(piece) for each dot-separated piece; false as soon as one fails.
template <typename Part>
bool EachPiece(std::string_view text, Part part)
{
    for (;;) {
        size_t dot = text.find('.');
        if (!part(text.substr(0, dot)))
            return false;
        // The piece after a final dot is still tested, so "jan." yields "jan" and then an empty
        // piece, which both callers refuse.
        if (dot == std::string_view::npos)
            return true;
        text.remove_prefix(dot + 1);
    }
}

bool LocalPartOk(std::string_view local)
{
    return local.size() <= kMaxLocal && EachPiece(local, [](std::string_view atom) {
               return !atom.empty() && std::all_of(atom.begin(), atom.end(), IsAtext);
           });
}

bool DomainOk(std::string_view domain)
{
    if (domain.find('.') == std::string_view::npos)
        return false;
    std::string_view last = domain.substr(domain.rfind('.') + 1);
    if (std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return EachPiece(domain, [](std::string_view label) {
        return !label.empty() && label.size() <= kMaxLabel && label.front() != '-' &&
               label.back() != '-' &&
               std::all_of(label.begin(), label.end(), [](char c) { return IsAlnum(c) || c == '-'; });
    });
}

} // namespace

extern "C" int ulv_verify_email(const char* value)
{
    if (!value)
        return ULV_ERR_ARG;
    std::string_view address(value);
    // A second '@' stays in the domain, where the label test refuses it.
    size_t at = address.find('@');
    if (address.size() > kMaxAddress || at == std::string_view::npos)
        return ULV_ERR_EMAIL;
    std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
    return LocalPartOk(local) && DomainOk(domain) ? ULV_OK : ULV_ERR_EMAIL;
}
