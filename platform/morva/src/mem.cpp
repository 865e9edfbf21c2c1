/*
 * Hands out zeroed blocks and NUL-terminated copies from the C heap, and wipes a block over its
 * full usable size before releasing it.
 */
#include "morva/ua_mem.h"

#include "internal.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

extern "C" void* ua_rel_new_mem(size_t size)
{
    return std::calloc(1, size == 0 ? 1 : size);
}

extern "C" char* ua_rel_strdup(const char* text)
{
    return text ? morva::CopyBytes(text, std::strlen(text)) : nullptr;
}

extern "C" void ua_rel_free(void* block)
{
    if (!block)
        return;
    explicit_bzero(block, malloc_usable_size(block));
    std::free(block);
}

extern "C" void* ua_test_mem(void)
{
    return ua_rel_new_mem(16);
}

namespace morva {

char* CopyBytes(const char* bytes, std::size_t n)
{
    // At the largest size n + 1 would wrap to 0, and the terminator would be written outside the
    // block.
    if (n == static_cast<std::size_t>(-1))
        return nullptr;
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy)
        return nullptr;
    if (n)
        std::memcpy(copy, bytes, n);
    copy[n] = '\0';
    return copy;
}

} // namespace morva
