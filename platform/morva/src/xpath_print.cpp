#include "morva/ua_xpath.h"

#include "internal.h"
#include "xpath_elem.h"
#include "xpath_text.h"

#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxIndent = 64;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Writes a stored text or value so that an XML reader, ours included, reads
// it back as it is: markup characters become references, and so do the
// blanks that a reader would drop or normalise (line breaks and tabs in
// values, carriage returns, and leading blanks of a text, which our reader
// skips).
void AppendEscaped(std::string_view s, bool attribute, std::string& out)
{
    bool leading = !attribute;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        leading = leading && IsBlank(c);
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"' && attribute)
            out += "&quot;";
        else if (c == '>' && !attribute && i >= 2 && s[i - 1] == ']' && s[i - 2] == ']')
            out += "&gt;";
        else if (IsBlank(c) && (leading || c == '\r' || (attribute && c != ' ')))
            out += c == ' ' ? "&#32;" : c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
        else
            out += c;
    }
}

void Indent(std::size_t depth, std::string& out)
{
    out.append(depth < kMaxIndent ? depth : kMaxIndent, '\t');
}

// Writes the start tag (and, for an element without children, the whole
// element); true when children follow.
bool Open(const ua_tree_s* node, std::size_t depth, std::string& out)
{
    const ua_xpath_elem_t* e = morva::Elem(node);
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
    out += morva::Elem(node)->name;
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
        return UA_REPORT("ua_xpath_print", morva::kXpathSource, UA_ERR_PARAM);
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
    return UA_REPORT("ua_xpath_print", morva::kXpathSource, UA_ERR_MEMORY);
}
