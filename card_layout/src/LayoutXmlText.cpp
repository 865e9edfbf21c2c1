#include "card_layout/LayoutXmlText.h"

#include <morva/morva.h>

#include <cstdint>
#include <cstdlib>

namespace card_layout {
namespace {

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string Escape(std::string_view value, bool attribute)
{
    std::string out;
    out.reserve(value.size() + 16);
    bool leading = true;
    for (char c : value) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\t': out += "&#x9;"; break;
        case '\r': out += "&#xD;"; break;
        case '\n': out += "&#xA;"; break;
        case ' ':
            out += leading ? "&#x20;" : " ";
            break;
        default: out += c; break;
        }
        if (!blank)
            leading = false;
    }
    return out;
}

// Whether the reader in this process already decodes references itself.
bool ReaderDecodes()
{
    static const bool decodes = [] {
        ua_xpath_t* doc = nullptr;
        if (ua_xpath_new_mem_fl(&doc, "<a>&amp;</a>", -1, __FILE__, __LINE__) != 0)
            return false;
        char text[16] = {};
        ua_xpath_get_string(doc, "/a", "", text, sizeof text, nullptr);
        ua_xpath_free(&doc);
        return std::string_view(text) == "&";
    }();
    return decodes;
}

} // namespace

std::string EscapeXmlText(std::string_view value)
{
    return Escape(value, false);
}

std::string EscapeXmlAttribute(std::string_view value)
{
    return Escape(value, true);
}

std::string DecodeXmlReferences(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const size_t end = c == '&' ? text.find(';', i) : std::string_view::npos;
        if (end == std::string_view::npos || end - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        bool done = true;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            if (digits.empty() || *stop != '\0' || digits[0] == '-' || digits[0] == '+' || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                done = false;
            else
                AppendUtf8(out, uint32_t(cp));
        } else {
            done = false;
        }
        if (done) {
            i = end + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string StoredXmlValue(std::string_view stored)
{
    return ReaderDecodes() ? std::string(stored) : DecodeXmlReferences(stored);
}

int ReadXmlValue(const ua_xpath_t* doc, const std::string& path, std::string& value)
{
    char* raw = nullptr;
    const int rc = ua_xpath_get_string_ext(doc, path.c_str(), 0, &raw);
    if (rc != 0)
        return rc;
    value = StoredXmlValue(raw ? raw : "");
    ua_rel_free(raw);
    return 0;
}

} // namespace card_layout
