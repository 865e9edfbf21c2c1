/*
 * Hands out zero-filled blocks whose size is kept in a hidden header, so they can be measured and
 * wiped later. Such blocks must go back through kyp_rel_free, as the pointer given out is not the
 * one calloc returned.
 */
#include "kyp/mem.h"

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each block carries its size in front so that it can be wiped on release.
struct alignas(std::max_align_t) Header {
    size_t size;
};

Header* HeaderOf(void* block)
{
    // Valid only for pointers that kyp_rel_new_mem returned.
    return static_cast<Header*>(block) - 1;
}

} // namespace

extern "C" void* kyp_rel_new_mem(size_t size)
{
    // A zero request thus yields a real block, whose reported size is 1.
    if (size == 0)
        size = 1;
    // Keeps the sum below from wrapping round.
    if (size > static_cast<size_t>(-1) - sizeof(Header))
        return nullptr;
    auto* h = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
    if (!h)
        return nullptr;
    h->size = size;
    return h + 1;
}

extern "C" void kyp_rel_free(void* block)
{
    if (!block)
        return;
    Header* h = HeaderOf(block);
    OPENSSL_cleanse(block, h->size);
    std::free(h);
}

extern "C" char* kyp_rel_strdup(const char* text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(kyp_rel_new_mem(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

extern "C" size_t kyp_rel_size(const void* block)
{
    if (!block)
        return 0;
    return (static_cast<const Header*>(block) - 1)->size;
}
