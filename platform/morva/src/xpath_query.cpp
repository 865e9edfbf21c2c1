// Path queries over the reader's tree.
#include "morva/ua_xpath.h"

#include "internal.h"
#include "xpath_elem.h"
#include "morva/ua_mem.h"
#include "xpath_text.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kParseElem[] = "_ua_xpath_parse_elem";
constexpr char kParsePath[] = "_ua_xpath_parse_path";

// One piece of a path between two slashes.
struct Step {
    std::string_view name;        // element name, "@" + attribute name, "@", or empty
    bool predicate = false;       // [@attr='value']
    std::string_view attr_name;
    std::string_view attr_value;
    bool has_index = false;       // [n] or (n)
    long index = -1;
    bool name_form = false;       // written as (n)
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Optional white space and sign, then decimal digits; no digits gives 0.
// Saturates at the limits of long.
long ReadNumber(std::string_view s)
{
    // Because reading stops at the first other character, "12px" gives 12 and "abc" gives 0;
    // neither is reported as an error.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long v = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        int d = s[i] - '0';
        // Negative numbers are built downwards, since LONG_MIN has no positive counterpart: "-42"
        // goes 0, -4, -42. The limit is compared before multiplying, so v * 10 does not overflow,
        // and once v sits at a limit further digits leave it there.
        if (negative)
            v = v < (LONG_MIN + d) / 10 ? LONG_MIN : v * 10 - d;
        else
            v = v > (LONG_MAX - d) / 10 ? LONG_MAX : v * 10 + d;
    }
    return v;
}

// Sorts a piece into one of its written forms and fills step with views into the path, so the path
// must outlive the step. Only the shape is checked here; whether an index is in range is left to
// Evaluate and SelectChild.
int ParseStep(std::string_view piece, Step& step)
{
    step = Step{};
    if (piece.empty())
        return UA_REPORT(kParseElem, morva::kXpathSource, UA_ERR_PARAM);
    std::size_t open = piece.find('[');
    if (open != std::string_view::npos) {
        step.name = piece.substr(0, open);
        if (piece.back() != ']' || piece.size() < open + 2)
            return UA_REPORT(kParseElem, morva::kXpathSource, UA_ERR_STRING_FORMAT);
        std::string_view inner = piece.substr(open + 1, piece.size() - open - 2);
        if (!inner.empty() && inner[0] == '@') {
            // For item[@id='7'] inner is @id='7': eq is 3, attr_name is id, from is 5 and to is 6,
            // which leaves 7 as the value.
            std::size_t eq = inner.find('=');
            if (eq == std::string_view::npos)
                return UA_REPORT(kParseElem, morva::kXpathSource, UA_ERR_STRING_FORMAT);
            step.predicate = true;
            step.attr_name = inner.substr(1, eq - 1);
            // The bytes after "=" without the opening and the closing quote.
            std::size_t from = eq + 2, to = inner.size() - 1;
            // An empty value, or one with nothing after the "=", stays empty: for @id= from is 5
            // and to is 3, and substr would throw for a start past the end.
            if (from < to)
                step.attr_value = inner.substr(from, to - from);
        } else if (!inner.empty() && IsDigit(inner[0])) {
            step.has_index = true;
            step.index = ReadNumber(inner);
        } else {
            return UA_REPORT(kParseElem, morva::kXpathSource, UA_ERR_STRING_FORMAT);
        }
        return UA_OK;
    }
    open = piece.find('(');
    if (open != std::string_view::npos) {
        step.name = piece.substr(0, open);
        if (piece.back() != ')' || piece.size() < open + 2)
            return UA_REPORT(kParseElem, morva::kXpathSource, UA_ERR_STRING_FORMAT);
        step.has_index = true;
        // The content is not checked for digits: (x) gives index 0, which matches no child or
        // attribute, as counting starts at 1.
        step.index = ReadNumber(piece.substr(open + 1, piece.size() - open - 2));
        step.name_form = true;
        return UA_OK;
    }
    step.name = piece;
    return UA_OK;
}

// The entry of the attribute (name without regard to case), or null.
const ua_keyval_entry* FindAttr(const ua_xpath_elem_t* e, std::string_view name)
{
    const ua_keyval_s* attrs = e->attrs;
    if (!attrs)
        return nullptr;
    for (int i = 0; i < attrs->count; ++i) {
        const ua_keyval_entry& a = attrs->entries[i];
        if (morva::EqualNoCase(std::string_view(a.key, static_cast<std::size_t>(a.key_len)), name))
            return &a;
    }
    return nullptr;
}

// A missing attribute fails even against an empty value, while an attribute stored without a value
// equals ''. Names are compared without regard to case, values exactly.
bool PredicateHolds(const ua_xpath_elem_t* e, const Step& step)
{
    const ua_keyval_entry* a = FindAttr(e, step.attr_name);
    if (!a)
        return false;
    std::string_view value = a->value ? std::string_view(a->value, static_cast<std::size_t>(a->value_len))
                                      : std::string_view();
    return value == step.attr_value;
}

// The child that a step with an element name, or with a predicate alone, selects.
const ua_tree_s* SelectChild(const ua_tree_s* node, const Step& step)
{
    // Counts just the children whose name matches: for item[2] over item, note, item, seen reaches
    // 2 at the third child. A step carries either a predicate or an index, since both come from
    // the one bracket.
    long seen = 0;
    for (int i = 0; i < node->count; ++i) {
        const ua_tree_s* child = node->children[i];
        const ua_xpath_elem_t* e = morva::Elem(child);
        if (!step.name.empty() && !morva::EqualNoCase(e->name, step.name))
            continue;
        if (step.predicate) {
            if (PredicateHolds(e, step))
                return child;
        } else if (!step.has_index || ++seen == step.index) {
            return child;
        }
    }
    return nullptr;
}

// Both pointers lead into the document, so they hold until it is freed.
struct Evaluation {
    const char* value = nullptr;     // null when the node has no value
    const ua_tree_s* node = nullptr; // the element, when the result is an element's text
};

// Splits the path at every "/": the piece before the leading "/" is piece 0,
// empty pieces are kept, an empty last piece is dropped.
void SplitPath(std::string_view path, std::vector<std::string_view>& pieces)
{
    std::size_t start = 0;
    for (;;) {
        std::size_t at = path.find('/', start);
        std::string_view piece = path.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (at == std::string_view::npos) {
            if (!piece.empty())
                pieces.push_back(piece);
            return;
        }
        pieces.push_back(piece);
        start = at + 1;
    }
}

// Walks from the root one step per piece and stops with a value at the end of the path, at an
// attribute, or at a final child name. Failures are reported here or in ParseStep, so callers pass
// the code on without reporting again.
int Evaluate(const ua_xpath_t* doc, const char* path, Evaluation& out)
{
    if (!doc || !path || path[0] != '/')
        return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_PARAM);
    std::vector<std::string_view> pieces;
    try {
        pieces.reserve(8);
        SplitPath(path, pieces);
    } catch (const std::bad_alloc&) {
        return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_MEMORY);
    }
    // The leading "/" yields an empty first piece, so "/" alone has one piece and names no
    // element.
    if (pieces.size() < 2)
        return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_STRING_FORMAT);
    if (!doc->root)
        return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_NOT_FOUND);
    Step step;
    if (int rc = ParseStep(pieces[1], step))
        return rc;
    const ua_tree_s* cur = doc->root;
    if (step.name.empty() || !morva::EqualNoCase(morva::Elem(cur)->name, step.name))
        return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_STRING_FORMAT);
    for (std::size_t k = 2; k < pieces.size(); ++k) {
        if (int rc = ParseStep(pieces[k], step))
            return rc;
        bool last = k + 1 == pieces.size();
        const ua_xpath_elem_t* e = morva::Elem(cur);
        // A bare [n] or (n) picks a child by position whatever its name. ParseStep refuses empty
        // pieces, so an empty name without a predicate means that an index was read.
        if (step.name.empty() && !step.predicate) {
            if (step.index < 1 || step.index > cur->count)
                return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_NOT_FOUND);
            cur = cur->children[step.index - 1];
            // As the last step (2) yields the name of the second child; [2] goes on to yield its
            // text, and (2) further up just descends.
            if (last && step.name_form) {
                out.value = morva::Elem(cur)->name;
                return UA_OK;
            }
        } else if (step.name.size() > 1 && step.name[0] == '@') {
            const ua_keyval_entry* a = FindAttr(e, step.name.substr(1));
            if (!a)
                return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_NOT_FOUND);
            out.value = a->value;
            return UA_OK;
        } else if (step.name == "@") {
            int count = e->attrs ? e->attrs->count : 0;
            if (!step.has_index || step.index < 1 || step.index > count)
                return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_NOT_FOUND);
            // @[1] gives the value of the first attribute and @(1) its name.
            const ua_keyval_entry& a = e->attrs->entries[step.index - 1];
            out.value = step.name_form ? a.key : a.value;
            return UA_OK;
        } else {
            cur = SelectChild(cur, step);
            if (!cur)
                return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_NOT_FOUND);
        }
    }
    // Null for an element without text, which callers treat as found but valueless.
    out.value = morva::Elem(cur)->text;
    out.node = cur;
    return UA_OK;
}

} // namespace

extern "C" int ua_xpath_get_string(const ua_xpath_t* doc, const char* path, const char* def, char* buffer, long size,
                                   long* len)
{
    Evaluation ev;
    if (int rc = Evaluate(doc, path, ev))
        return rc;
    const char* value = ev.value ? ev.value : (def ? def : "");
    std::size_t n = std::strlen(value);
    // n leaves out the terminator, so n equal to size is already too long: a buffer of 4 holds 3
    // characters.
    if (!buffer || size <= 0 || n >= static_cast<std::size_t>(size))
        return UA_REPORT("ua_xpath_get_string", morva::kXpathSource, buffer ? UA_ERR_BUFFER_SMALL : UA_ERR_PARAM);
    std::memcpy(buffer, value, n + 1);
    if (len)
        *len = static_cast<long>(n);
    return UA_OK;
}

extern "C" int ua_xpath_get_string_ext(const ua_xpath_t* doc, const char* path, int flags, char** value)
{
    if (value)
        *value = nullptr;
    if (!value || flags != 0)
        return UA_REPORT("ua_xpath_get_string_ext", morva::kXpathSource, UA_ERR_PARAM);
    Evaluation ev;
    if (int rc = Evaluate(doc, path, ev))
        return rc;
    // A node without a value is success with *value left null. The string comes from
    // ua_rel_strdup, so ua_rel_free is the call that matches it.
    if (ev.value && !(*value = ua_rel_strdup(ev.value)))
        return UA_REPORT("ua_xpath_get_string_ext", morva::kXpathSource, UA_ERR_MEMORY);
    return UA_OK;
}

extern "C" int ua_xpath_get_int(const ua_xpath_t* doc, const char* path, int def, int* value)
{
    Evaluation ev;
    if (int rc = Evaluate(doc, path, ev))
        return rc;
    if (!value)
        return UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_PARAM);
    if (!ev.value) {
        *value = def;
    } else {
        // A long can be wider than int, so the result is clamped to the int range. Text without
        // digits gives 0 and not def.
        long v = ReadNumber(ev.value);
        *value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    return UA_OK;
}

extern "C" int ua_xpath_get_long(const ua_xpath_t* doc, const char* path, long def, long* value)
{
    Evaluation ev;
    int rc = Evaluate(doc, path, ev);
    // Unlike ua_xpath_get_int, a failed query still stores def, so *value is set whenever value is
    // not null.
    if (!value)
        return rc ? rc : UA_REPORT(kParsePath, morva::kXpathSource, UA_ERR_PARAM);
    *value = (rc == UA_OK && ev.value) ? ReadNumber(ev.value) : def;
    return rc;
}

extern "C" int ua_xpath_contains_value(const ua_xpath_t* doc, const char* path)
{
    Evaluation ev;
    // A node that exists without a value counts as 1; a malformed path gives 0 just like a missing
    // node.
    return Evaluate(doc, path, ev) == UA_OK ? 1 : 0;
}

extern "C" int ua_xpath_get_xml(const ua_xpath_t* doc, const char* path, char** xml)
{
    if (xml)
        *xml = nullptr;
    if (!xml)
        return UA_REPORT("ua_xpath_get_xml", morva::kXpathSource, UA_ERR_PARAM);
    Evaluation ev;
    if (int rc = Evaluate(doc, path, ev))
        return rc;
    // The node is set only when the path ends at an element, so attribute and name queries end
    // here.
    if (!ev.node)
        return UA_REPORT("ua_xpath_get_xml", morva::kXpathSource, UA_ERR_NOT_FOUND);
    try {
        std::string text;
        morva::PrintElement(ev.node, text);
        if ((*xml = morva::CopyBytes(text.data(), text.size())))
            return UA_OK;
    } catch (const std::bad_alloc&) {
    }
    return UA_REPORT("ua_xpath_get_xml", morva::kXpathSource, UA_ERR_MEMORY);
}
