#include "morva/ua_xpath.h"

#include "internal.h"
#include "xpath_text.h"

#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr char kSource[] = "ua_xpath";
constexpr std::size_t kMaxIndent = 64;

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsXmlChar(unsigned long c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// True when s starts with a reference that an XML reader resolves without a
// document type: a predefined entity or a character reference.
bool StartsWithReference(std::string_view s)
{
    for (std::string_view e : {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"})
        if (s.substr(0, e.size()) == e)
            return true;
    if (s.size() < 4 || s[1] != '#')
        return false;
    bool hex = s[2] == 'x';
    unsigned long code = 0;
    std::size_t i = hex ? 3 : 2;
    std::size_t first = i;
    for (; i < s.size() && (hex ? IsHex(s[i]) : (s[i] >= '0' && s[i] <= '9')); ++i) {
        if (code > 0x10FFFF)
            return false;
        char c = s[i];
        int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d);
    }
    return i > first && i < s.size() && s[i] == ';' && IsXmlChar(code);
}

// Writes a stored text or value, escaping only what well-formed XML could not
// have held there.
void AppendEscaped(std::string_view s, bool attribute, std::string& out)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<')
            out += "&lt;";
        else if (c == '&' && !StartsWithReference(s.substr(i)))
            out += "&amp;";
        else if (c == '"' && attribute)
            out += "&quot;";
        else if (c == '>' && !attribute && i >= 2 && s[i - 1] == ']' && s[i - 2] == ']')
            out += "&gt;";
        else
            out += c;
    }
}

void Indent(std::size_t depth, std::string& out)
{
    out.append(depth < kMaxIndent ? depth : kMaxIndent, '\t');
}

const ua_xpath_elem_t* Elem(const ua_tree_s* node)
{
    return static_cast<const ua_xpath_elem_t*>(node->data);
}

// Writes the start tag (and, for an element without children, the whole
// element); true when children follow.
bool Open(const ua_tree_s* node, std::size_t depth, std::string& out)
{
    const ua_xpath_elem_t* e = Elem(node);
    Indent(depth, out);
    out += '<';
    out += e->name;
    if (const ua_keyval_s* attrs = e->attrs) {
        for (int i = 0; i < attrs->count; ++i) {
            const ua_keyval_entry& a = attrs->entries[i];
            out += ' ';
            out.append(a.key, static_cast<std::size_t>(a.key_len));
            out += "=\"";
            if (a.value)
                AppendEscaped(std::string_view(a.value, static_cast<std::size_t>(a.value_len)), true, out);
            out += '"';
        }
    }
    bool text = e->text && *e->text;
    if (node->count == 0 && !text) {
        out += "/>\n";
        return false;
    }
    out += '>';
    if (text)
        AppendEscaped(e->text, false, out);
    if (node->count == 0) {
        out += "</";
        out += e->name;
        out += ">\n";
        return false;
    }
    out += '\n';
    return true;
}

void Close(const ua_tree_s* node, std::size_t depth, std::string& out)
{
    Indent(depth, out);
    out += "</";
    out += Elem(node)->name;
    out += ">\n";
}

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A kept declaration that can stand in the prolog of the written document:
// a whole processing instruction, the XML declaration only in first place.
bool PrintableDeclaration(std::string_view d, bool first)
{
    if (d.size() < 5 || d.substr(0, 2) != "<?" || d.substr(d.size() - 2) != "?>" || !IsNameStart(d[2]))
        return false;
    std::string_view target = d.substr(2, d.find_first_of(" \t\r\n?", 2) - 2);
    if (morva::EqualNoCase(target, "xml"))
        return first && target == "xml";
    return true;
}

} // namespace

namespace morva {

void PrintElement(const ua_tree_s* node, std::string& out)
{
    struct Frame {
        const ua_tree_s* node;
        int next;
    };
    if (!Open(node, 0, out))
        return;
    std::vector<Frame> stack{{node, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->count) {
            const ua_tree_s* child = top.node->children[top.next++];
            if (Open(child, stack.size(), out))
                stack.push_back({child, 0});
        } else {
            const ua_tree_s* done = top.node;
            stack.pop_back();
            Close(done, stack.size(), out);
        }
    }
}

} // namespace morva

extern "C" int ua_xpath_print(const ua_xpath_t* doc, ua_buffer_t* out)
{
    if (!doc || !out)
        return UA_REPORT("ua_xpath_print", UA_ERR_PARAM);
    try {
        std::string text;
        for (int i = 0; i < doc->decls->count; ++i) {
            std::string_view d = doc->decls->items[i];
            if (PrintableDeclaration(d, i == 0)) {
                text += d;
                text += '\n';
            }
        }
        if (doc->root)
            morva::PrintElement(doc->root, text);
        if (morva::BufferAppend(out, text.data(), text.size()))
            return UA_OK;
    } catch (const std::bad_alloc&) {
    }
    return UA_REPORT("ua_xpath_print", UA_ERR_MEMORY);
}
