// A small, forgiving XML reader and path queries over its tree.
//
// The reader is not a validating or namespace-aware parser. It reads element
// names, attributes in double quotes and element text byte by byte, keeps
// "<?...?>" and "<!...>" markup (comments excepted) as raw declarations, and
// fails on malformed input only when it is nested too deep. Its rules are a
// contract that callers rely on:
// - an element's text starts after its start tag with leading white space
//   skipped and runs up to the next "<" (trailing white space kept); an
//   element with text is always a leaf: children written after the text
//   become its following siblings;
// - in texts and values the predefined entities (&lt; &gt; &amp; &quot;
//   &apos;) and decimal and hexadecimal character references are decoded
//   (to UTF-8); a "&" that starts no such reference is kept as it is, and no
//   encoding is converted;
// - attribute values are only recognised in double quotes; an empty value is
//   stored as null;
// - the end tag that closes the root ends reading; unclosed elements are
//   accepted; a text without any element gives a document without root;
// - a document nested deeper than 256 elements is refused with
//   UA_ERR_STRING_FORMAT.
//
// Paths: "/root/child/child[n]/child(n)/[n]/(n)/name[@attr='value']/@attr".
// Element and attribute names compare without regard to ASCII case (a
// namespace prefix is part of the name); predicate values compare exactly.
// "[n]" without a name is the n-th child of any name, "(n)" without a name
// gives that child's name; "@" with "(n)" the name of the n-th attribute and
// "[n]" its value. An attribute step ends the evaluation. A trailing "/" is
// ignored.
#pragma once

#include "morva/ua_buffer.h"
#include "morva/ua_keyval.h"
#include "morva/ua_tabstr.h"
#include "morva/ua_tree.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ua_xpath_s ua_xpath_t;

// The data of every tree node of a document. All three fields are owned by
// the record and come from the library's allocator (ua_rel_*): a caller that
// replaces one releases the old one with ua_rel_free (ua_keyval_free for the
// attributes).
typedef struct ua_xpath_elem_s {
    char* name;          // as written, prefix included ("ulv:tokenLayout")
    ua_keyval_t* attrs;  // in document order, UA_KEYVAL_NOCASE; null when none
    char* text;          // the element's own text; null when empty
} ua_xpath_elem_t;

// Parses len bytes of XML (len negative: up to the terminating NUL).
// UA_ERR_PARAM for a null out pointer, text or file name or a negative line;
// UA_ERR_MEMORY when memory runs out. The out handle is set only on success.
int ua_xpath_new_mem_fl(ua_xpath_t** out, const char* xml, long len, const char* file, int line);
// Reads the whole file (ua_file_read) and parses it.
int ua_xpath_new_file_fl(ua_xpath_t** out, const char* path, const char* file, int line);
// Frees the document with its tree and sets the handle to null.
void ua_xpath_free(ua_xpath_t** doc);

// The root element's node (null when the text held no element) and the raw
// declarations in document order.
ua_tree_t* ua_xpath_get_root(const ua_xpath_t* doc);
ua_tabstr_t* ua_xpath_get_declarations(const ua_xpath_t* doc);

// The node's value, or the default when the node has none, or "" without a
// default, copied with a NUL into buffer (size bytes); its length in *len when
// len is not null. UA_ERR_BUFFER_SMALL when it does not fit. On a failed
// evaluation the code is returned and the buffer is left as it was.
int ua_xpath_get_string(const ua_xpath_t* doc, const char* path, const char* def, char* buffer, long size,
                        long* len);
// A new copy of the node's value (ua_rel_free), or null when the node has
// none. flags must be 0.
int ua_xpath_get_string_ext(const ua_xpath_t* doc, const char* path, int flags, char** value);
// The value read as a decimal number (white space, sign, digits; no digits
// gives 0), or the default when the node has no value. On failure the code
// is returned and *value is left as it was.
int ua_xpath_get_int(const ua_xpath_t* doc, const char* path, int def, int* value);
// As ua_xpath_get_int, but *value is set in every case: to the default when
// the node has no value or the evaluation failed.
int ua_xpath_get_long(const ua_xpath_t* doc, const char* path, long def, long* value);
// 1 when the path names an existing node (with or without a value), else 0.
int ua_xpath_contains_value(const ua_xpath_t* doc, const char* path);

// The element that the path names, with its descendants, as XML text in a
// new text (ua_rel_free). UA_ERR_NOT_FOUND when the path names an attribute
// or a name rather than an element.
int ua_xpath_get_xml(const ua_xpath_t* doc, const char* path, char** xml);
// Appends the document as XML text: its "<?...?>" declarations (an XML
// declaration only in first place; "<!...>" markup is left out because it
// was not kept whole), then the tree, one element a line, indented by one
// tab a level (64 at the most), lines ended by LF. An element with both text
// and children is written with both, which the reader reads back as
// siblings. Texts and values are escaped so that they read back as stored:
// "<" and "&" everywhere, the double quote in values and ">" after "]]" in
// texts become references, and so do tabs and line breaks in values,
// carriage returns, and the leading blanks of a text.
int ua_xpath_print(const ua_xpath_t* doc, ua_buffer_t* out);

#ifdef __cplusplus
}
#endif
