// Values in layout XML: what the writers escape and how a read value is
// turned back into the text that was written.
#pragma once

#include <string>
#include <string_view>

typedef struct ua_xpath_s ua_xpath_t;

namespace card_layout {

// Element text: "&", "<", ">" as entities; CR, LF and tab, and blanks at the
// start (which the reader skips), as character references.
std::string EscapeXmlText(std::string_view value);
// Attribute value: as element text, plus the double quote (tab, CR and LF
// as references, so no reader's normalisation changes them).
std::string EscapeXmlAttribute(std::string_view value);
// Decodes the predefined entities and character references; anything else
// after "&" stays as written.
std::string DecodeXmlReferences(std::string_view text);

// A text or value as the reader stored it, turned into the text the writer
// meant (references decoded unless the reader did that already).
std::string StoredXmlValue(std::string_view stored);

// The value of a node as the writer meant it (references decoded), or the
// empty text for a node without value. 0, or the reader's code when the node
// is absent.
int ReadXmlValue(const ua_xpath_t* doc, const std::string& path, std::string& value);

} // namespace card_layout
