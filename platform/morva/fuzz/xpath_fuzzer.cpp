// Feeds arbitrary bytes to the XML reader, runs path queries on the result,
// and checks that a printed document reads back to the same print.
#include "morva/morva.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Doc {
    ua_xpath_t* doc = nullptr;
    ~Doc() { ua_xpath_free(&doc); }
};

// True when some element holds both text and children: the reader cannot
// read such a tree back from its own print.
bool HasMixedElement(const ua_tree_t* node)
{
    const auto* e = static_cast<const ua_xpath_elem_t*>(ua_tree_get_data(node));
    int n = ua_tree_count_children(node);
    if (n > 0 && e->text && *e->text)
        return true;
    for (int i = 0; i < n; ++i)
        if (HasMixedElement(ua_tree_get_child(node, i)))
            return true;
    return false;
}

std::string Print(const ua_xpath_t* doc)
{
    ua_buffer_t* b = nullptr;
    ua_buffer_new_fl(&b, __FILE__, __LINE__);
    if (ua_xpath_print(doc, b) != 0)
        std::abort();
    std::string text(ua_buffer_data(b) ? ua_buffer_data(b) : "", static_cast<std::size_t>(ua_buffer_size(b)));
    ua_buffer_free(&b);
    return text;
}

void Query(const ua_xpath_t* doc, const std::string& path)
{
    char small[16];
    long len = 0;
    ua_xpath_get_string(doc, path.c_str(), "d", small, sizeof small, &len);
    char* ext = nullptr;
    ua_xpath_get_string_ext(doc, path.c_str(), 0, &ext);
    ua_rel_free(ext);
    int i = 0;
    ua_xpath_get_int(doc, path.c_str(), 7, &i);
    long l = 0;
    ua_xpath_get_long(doc, path.c_str(), 7, &l);
    ua_xpath_contains_value(doc, path.c_str());
    char* xml = nullptr;
    ua_xpath_get_xml(doc, path.c_str(), &xml);
    ua_rel_free(xml);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Doc d;
    if (ua_xpath_new_mem_fl(&d.doc, reinterpret_cast<const char*>(data), static_cast<long>(size), __FILE__,
                            __LINE__) != 0)
        return 0;
    const ua_tree_t* root = ua_xpath_get_root(d.doc);
    std::string top = "/r";
    if (root)
        top = std::string("/") + static_cast<const ua_xpath_elem_t*>(ua_tree_get_data(root))->name;
    for (const char* tail : {"", "/", "/[1]", "/(1)", "/[2]/(1)", "/@(1)", "/@[1]", "/[1]/@(2)", "/a/b[2]",
                             "/a[@b='c']/@d", "/[@id=\"x\"]", "//a", "/a(", "/a[", "/[0]", "/@x/y/z"})
        Query(d.doc, top + tail);
    // A path made of the input's own first bytes.
    std::string raw(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
    Query(d.doc, "/" + std::string(raw.c_str()));

    std::string first = Print(d.doc);
    if (root && HasMixedElement(root))
        return 0;
    Doc again;
    if (ua_xpath_new_mem_fl(&again.doc, first.data(), static_cast<long>(first.size()), __FILE__, __LINE__) != 0)
        std::abort();
    if (Print(again.doc) != first) {
        std::fprintf(stderr, "print does not read back:\n%s\n", first.c_str());
        std::abort();
    }
    return 0;
}
