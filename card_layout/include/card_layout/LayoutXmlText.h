// Values in layout XML: what the writers escape. The reader gives back the
// text that was written (it decodes references).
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
// The value of a node as the writer meant it, or the empty text for a node without value. 0, or the reader's code when the node
// is absent.
int ReadXmlValue(const ua_xpath_t* doc, const std::string& path, std::string& value);

} // namespace card_layout
