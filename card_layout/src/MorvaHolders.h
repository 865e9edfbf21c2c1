// Owners of the utility library's documents and buffers.
#pragma once

#include <morva/morva.h>

#include <memory>

namespace card_layout {

struct XpathDeleter {
    void operator()(ua_xpath_t* doc) const { ua_xpath_free(&doc); }
};
using XpathPtr = std::unique_ptr<ua_xpath_t, XpathDeleter>;

struct BufferDeleter {
    void operator()(ua_buffer_t* buffer) const { ua_buffer_free(&buffer); }
};
using BufferPtr = std::unique_ptr<ua_buffer_t, BufferDeleter>;

// Parses length bytes; null when they are no document.
inline XpathPtr ParseXml(const char* data, long length)
{
    ua_xpath_t* doc = nullptr;
    if (!data || length <= 0 || ua_xpath_new_mem_fl(&doc, data, length, __FILE__, __LINE__) != 0)
        return nullptr;
    return XpathPtr(doc);
}

} // namespace card_layout
