// The forgiving XML reader: one pass over the bytes, never past their end.
#include "morva/ua_xpath.h"

#include "internal.h"
#include "xpath_elem.h"
#include "morva/ua_files.h"
#include "morva/ua_mem.h"
#include "platform_base/utf8.h"
#include "platform_base/xml_chars.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr char kParseXml[] = "_ua_xpath_parse_xml";
// Deeper documents are refused: ours are a few levels deep, and every level
// costs memory that a hostile document could multiply.
constexpr int kMaxDepth = 256;

// Built by the compiler, so a lookup costs one index. Bytes of 0x80 and above are not in the set,
// so a name ends at the first non-ASCII character.
constexpr std::array<bool, 256> MakeNameChars()
{
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                         c == ':' || c == '-' || c == '.' || c == '_';
    return t;
}
constexpr std::array<bool, 256> kNameChar = MakeNameChars();

bool IsNameChar(char c)
{
    return kNameChar[static_cast<unsigned char>(c)];
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void AppendUtf8(unsigned long c, std::string& out)
{
    platform_base::AppendUtf8(static_cast<uint32_t>(c), out);
}

// Resolves the reference at the start of s ("&..."): a predefined entity or a
// decimal or hexadecimal character reference. Appends what it stands for and
// returns its length, or 0 when s starts no reference.
std::size_t AppendReference(std::string_view s, std::string& out)
{
    static constexpr struct {
        std::string_view name;
        char c;
    } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& e : kEntities) {
        if (s.substr(0, e.name.size()) == e.name) {
            out += e.c;
            return e.name.size();
        }
    }
    // A reference to a character XML does not carry stays text.
    uint32_t code = 0;
    const std::size_t used = platform_base::CharReference(s, code);
    if (used == 0 || !platform_base::IsXmlChar(code))
        return 0;
    AppendUtf8(code, out);
    return used;
}

// The text with its references resolved; a "&" that starts none stays as it
// is. Returns raw itself when it holds no "&", else a view of scratch.
std::string_view Decode(std::string_view raw, std::string& scratch)
{
    std::size_t amp = raw.find('&');
    if (amp == std::string_view::npos)
        return raw;
    scratch.assign(raw.data(), amp);
    // Each round resolves one "&" and copies the plain run after it. For a&lt;b&c the first & is
    // at 1 and uses 4 bytes, b is copied, and the & at 6 starts nothing and stays, giving a<b&c.
    // Resolved characters are not looked at again, so &amp;lt; becomes &lt;.
    while (amp != std::string_view::npos) {
        std::size_t used = AppendReference(raw.substr(amp), scratch);
        if (used == 0) {
            scratch += '&';
            used = 1;
        }
        std::size_t next = raw.find('&', amp + used);
        scratch.append(raw.substr(amp + used, next == std::string_view::npos ? next : next - amp - used));
        amp = next;
    }
    return scratch;
}

// Has the shape of the tree's release function, and is also called directly for a record that no
// node holds yet.
void FreeElem(void** data, void*)
{
    auto* e = static_cast<ua_xpath_elem_t*>(*data);
    if (!e)
        return;
    ua_rel_free(e->name);
    ua_keyval_free(&e->attrs);
    ua_rel_free(e->text);
    ua_rel_free(e);
    *data = nullptr;
}

struct KeyvalDeleter {
    void operator()(ua_keyval_t* list) const { ua_keyval_free(&list); }
};
using KeyvalPtr = std::unique_ptr<ua_keyval_t, KeyvalDeleter>;

class Reader {
public:
    Reader(const char* bytes, std::size_t n, ua_tabstr_t* decls) : p_(bytes), n_(n), decls_(decls) {}

    // Builds the tree; on failure everything built is freed.
    int Run()
    {
        int rc;
        try {
            rc = Read();
        } catch (const std::bad_alloc&) {
            rc = UA_ERR_MEMORY;
        }
        if (rc != UA_OK) {
            // Frees the records too, as the nodes carry FreeElem; does nothing when no root was
            // made. Declarations already added stay in the caller's list.
            ua_tree_free(&root_);
            return morva::Report(kParseXml, morva::kXpathSource, __LINE__, rc);
        }
        return UA_OK;
    }

    // Hands the tree over to the caller; no destructor frees it, so it has to be collected after a
    // successful Run. Null when the input held no element.
    ua_tree_t* TakeRoot()
    {
        ua_tree_t* r = root_;
        root_ = nullptr;
        return r;
    }

private:
    std::size_t Find(char c, std::size_t from) const
    {
        // Not found is reported as n_, and a start at or past the end gives the same, so callers
        // may pass the result of one search plus one to the next.
        if (from >= n_)
            return n_;
        const void* at = std::memchr(p_ + from, c, n_ - from);
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - p_) : n_;
    }

    std::size_t Find(std::string_view pattern, std::size_t from) const
    {
        if (from >= n_)
            return n_;
        const void* at = ::memmem(p_ + from, n_ - from, pattern.data(), pattern.size());
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - p_) : n_;
    }

    bool At(std::size_t i, char c) const { return i < n_ && p_[i] == c; }

    int AddDeclaration(std::size_t from, std::size_t to, bool close)
    {
        decl_.assign(p_ + from, to - from);
        // The bytes up to the ">" exclude it, so it is put back here; an unclosed declaration
        // thereby gets one as well.
        if (close)
            decl_ += '>';
        return ua_tabstr_add(decls_, decl_.c_str());
    }

    int Read()
    {
        std::size_t i = 0;
        while (i < n_) {
            if (p_[i] != '<') {
                ++i;
                continue;
            }
            if (At(i + 1, '?')) {
                std::size_t k = Find("?>", i + 1);
                std::size_t end = k == n_ ? n_ : k + 2;
                if (int rc = AddDeclaration(i, end, false))
                    return rc;
                i = end;
            } else if (At(i + 1, '!') && At(i + 2, '-') && At(i + 3, '-')) {
                // Searching from the "!" lets <!--> count as a whole comment. This case is tested
                // before the general "<!" one, which would store the comment as a declaration.
                std::size_t k = Find("-->", i + 1);
                i = k == n_ ? n_ : k + 3;
            } else if (At(i + 1, '!')) {
                std::size_t k = Find('>', i + 2);
                if (int rc = AddDeclaration(i, k, true))
                    return rc;
                i = k == n_ ? n_ : k + 1;
            } else if (At(i + 1, '/')) {
                std::size_t k = Find('>', i + 2);
                i = k == n_ ? n_ : k + 1;
                // A child with text was never made the parent, so its end tag must not climb.
                // text_empty_ tells the two cases apart: in <a><b>x</b></a>, </b> just resets the
                // flag and </a> closes the root. The name in the end tag is not compared.
                if (text_empty_ && parent_) {
                    parent_ = ua_tree_get_parent(parent_);
                    --depth_;
                    if (!parent_)
                        return UA_OK;  // the root is closed: the rest is not read
                }
                text_empty_ = true;
            } else if (int rc = StartTag(i)) {
                return rc;
            }
        }
        return UA_OK;
    }

    // Reads one start tag at i ("<") and the element's text; moves i past them.
    int StartTag(std::size_t& i)
    {
        std::size_t j = i + 1;
        while (j < n_ && IsNameChar(p_[j]))
            ++j;
        std::string_view name(p_ + i + 1, j - i - 1);
        // The strings in attrs_ stay allocated for the next tag; attr_count_ alone says how many
        // belong to this one.
        attr_count_ = 0;
        attr_name_.clear();
        char end = 0;  // '/', '>' or 0 at the end of the input
        while (j < n_) {
            char c = p_[j];
            // A "/" or ">" inside a quoted value does not get here, because the loop jumps over
            // the whole value.
            if (c == '/' || c == '>') {
                end = c;
                break;
            }
            if (IsNameChar(c)) {
                attr_name_ += c;
                ++j;
                continue;
            }
            if (c != '=') {
                ++j;
                continue;
            }
            std::size_t open = Find('"', j + 1);
            std::size_t close = Find('"', open + 1);
            // Covers a missing opening quote as well, since a search from n_ + 1 also gives n_.
            // The tag then has no end and the rest of the input is used up.
            if (close == n_) {
                j = n_;
                break;
            }
            if (!attr_name_.empty()) {
                if (attr_count_ == attrs_.size())
                    attrs_.emplace_back();
                auto& [key, value] = attrs_[attr_count_++];
                key = attr_name_;
                // The copy has to be made at once, as the next Decode may overwrite scratch_.
                value = Decode(std::string_view(p_ + open + 1, close - open - 1), scratch_);
            }
            attr_name_.clear();
            j = close + 1;
        }

        std::string_view text;
        if (end == '/') {
            std::size_t k = Find('>', j);
            i = k == n_ ? n_ : k + 1;
        } else if (end == '>') {
            i = j + 1;
            if (!name.empty()) {
                // Leading blanks are dropped so that the indentation before a child does not count
                // as text; otherwise the element would not become the parent of what follows.
                while (i < n_ && IsSpace(p_[i]))
                    ++i;
                std::size_t stop = Find('<', i);
                text = std::string_view(p_ + i, stop - i);
                i = stop;
            }
        } else {
            i = n_;
        }
        // Decoding does not empty a text, so this agrees with the test in AddElement that decides
        // whether parent_ moves.
        text_empty_ = text.empty();
        if (name.empty())
            return UA_OK;
        return AddElement(name, Decode(text, scratch_), end == '/');
    }

    // The attributes of the last start tag in a list of just their number.
    int TakeAttributes(KeyvalPtr& attrs)
    {
        if (attr_count_ == 0)
            return UA_OK;
        ua_keyval_t* list = nullptr;
        if (morva::NewKeyval(&list, static_cast<int>(attr_count_)) != UA_OK)
            return UA_ERR_MEMORY;
        ua_keyval_set_flags(list, UA_KEYVAL_NOCASE);
        attrs.reset(list);
        for (std::size_t k = 0; k < attr_count_; ++k) {
            const auto& [key, value] = attrs_[k];
            if (!morva::KeyvalPut(list, key, value.empty() ? nullptr : value.data(), static_cast<long>(value.size())))
                return UA_ERR_MEMORY;
        }
        return UA_OK;
    }

    int AddElement(std::string_view name, std::string_view text, bool self_closing)
    {
        // depth_ is the level of parent_, and the new element would sit one below: at 255 it
        // becomes level 256, at 256 it is refused.
        if (root_ && depth_ >= kMaxDepth)
            return UA_ERR_STRING_FORMAT;
        KeyvalPtr attrs;
        if (int rc = TakeAttributes(attrs))
            return rc;
        // The block is zero-filled, so FreeElem can run on a half-built record: fields not yet set
        // are null.
        auto* e = static_cast<ua_xpath_elem_t*>(ua_rel_new_mem(sizeof(ua_xpath_elem_t)));
        if (!e)
            return UA_ERR_MEMORY;
        void* data = e;
        // Ownership of the list passes to the record here, and FreeElem frees it from now on.
        e->attrs = attrs.release();
        e->name = morva::CopyBytes(name.data(), name.size());
        if (!text.empty())
            e->text = morva::CopyBytes(text.data(), text.size());
        if (!e->name || (!text.empty() && !e->text)) {
            FreeElem(&data, nullptr);
            return UA_ERR_MEMORY;
        }
        if (!root_) {
            if (ua_tree_new_data_fl(&root_, e, morva::kXpathSource, __LINE__) != UA_OK) {
                FreeElem(&data, nullptr);
                return UA_ERR_MEMORY;
            }
            // Set before the first child is added, because children take the function over from
            // their parent.
            ua_tree_set_free_func(root_, FreeElem, nullptr);
            parent_ = root_;
            depth_ = 1;
            return UA_OK;
        }
        ua_tree_t* child = ua_tree_add_child(parent_, e);
        if (!child) {
            FreeElem(&data, nullptr);
            return UA_ERR_MEMORY;
        }
        // Just an open element without text takes the following tags as children; this has to
        // mirror the end tag case in Read, or parent_ and depth_ drift.
        if (text.empty() && !self_closing) {
            parent_ = child;
            ++depth_;
        }
        return UA_OK;
    }

    const char* p_;
    std::size_t n_;
    ua_tabstr_t* decls_;
    ua_tree_t* root_ = nullptr;
    // Not null while reading goes on with a root, since Read returns once it climbs past the root.
    ua_tree_t* parent_ = nullptr;
    int depth_ = 0;           // levels from the root down to parent_
    bool text_empty_ = true;  // the text of the last start tag was empty
    std::string attr_name_;
    std::vector<std::pair<std::string, std::string>> attrs_;  // reused from tag to tag
    std::size_t attr_count_ = 0;
    std::string scratch_;
    std::string decl_;
};

} // namespace

extern "C" int ua_xpath_new_mem_fl(ua_xpath_t** out, const char* xml, long len, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line) || !xml)
        return UA_REPORT("ua_xpath_new_mem_fl", morva::kXpathSource, UA_ERR_PARAM);
    auto* doc = static_cast<ua_xpath_s*>(std::calloc(1, sizeof(ua_xpath_s)));
    if (!doc)
        return UA_REPORT("ua_xpath_new_mem_fl", morva::kXpathSource, UA_ERR_MEMORY);
    if (int rc = ua_tabstr_new_fl(&doc->decls, morva::kXpathSource, __LINE__)) {
        std::free(doc);
        return rc;
    }
    // A negative len means that xml is NUL-terminated and is measured here.
    std::size_t n = len < 0 ? std::strlen(xml) : static_cast<std::size_t>(len);
    Reader reader(xml, n, doc->decls);
    if (int rc = reader.Run()) {
        ua_xpath_free(&doc);
        return rc;
    }
    doc->root = reader.TakeRoot();
    *out = doc;
    return UA_OK;
}

extern "C" int ua_xpath_new_file_fl(ua_xpath_t** out, const char* path, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line) || !path)
        return UA_REPORT("ua_xpath_new_file_fl", morva::kXpathSource, UA_ERR_PARAM);
    char* bytes = nullptr;
    long len = 0;
    int rc = ua_file_read(path, &bytes, &len);
    if (rc == UA_OK)
        rc = ua_xpath_new_mem_fl(out, bytes, len, file, line);
    // The document keeps its own copies of names, texts and declarations, so the file bytes can
    // go. Runs after a failed read too, where bytes may still be null.
    ua_rel_free(bytes);
    return rc;
}

extern "C" void ua_xpath_free(ua_xpath_t** doc)
{
    if (!doc || !*doc)
        return;
    ua_tabstr_free(&(*doc)->decls);
    ua_tree_free(&(*doc)->root);
    std::free(*doc);
    *doc = nullptr;
}

extern "C" ua_tree_t* ua_xpath_get_root(const ua_xpath_t* doc)
{
    // The document keeps ownership of the tree; the pointer ends with ua_xpath_free, and is null
    // for input without elements.
    return doc ? doc->root : nullptr;
}

extern "C" ua_tabstr_t* ua_xpath_get_declarations(const ua_xpath_t* doc)
{
    return doc ? doc->decls : nullptr;
}
