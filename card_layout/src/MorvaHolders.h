// Owners of the utility library's documents and buffers.
#pragma once

#include <core/XmlChars.h>
#include <morva/morva.h>

#include <memory>
#include <string_view>

namespace card_layout {

struct XpathDeleter {
    void operator()(ua_xpath_t* doc) const { ua_xpath_free(&doc); }
};
using XpathPtr = std::unique_ptr<ua_xpath_t, XpathDeleter>;

struct BufferDeleter {
    void operator()(ua_buffer_t* buffer) const { ua_buffer_free(&buffer); }
};
using BufferPtr = std::unique_ptr<ua_buffer_t, BufferDeleter>;

// Parses length bytes; null when they are no document, or hold a character
// that XML does not carry, written or by reference: the writer refuses what
// the reader would take.
inline XpathPtr ParseXml(const char* data, long length)
{
    ua_xpath_t* doc = nullptr;
    if (!data || length <= 0 || !IsXmlDocument(std::string_view(data, size_t(length))) ||
        ua_xpath_new_mem_fl(&doc, data, length, __FILE__, __LINE__) != 0)
        return nullptr;
    return XpathPtr(doc);
}

} // namespace card_layout
