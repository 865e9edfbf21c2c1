// What an XML 1.0 document can carry: every writer of XML refuses a text
// with any other character, since no reader would accept the document.
#pragma once

#include <QStringView>

#include <cstdint>
#include <string_view>

// "The field “%1” holds a control character that cannot be stored."
inline constexpr uint32_t kMsgFieldNotStorable = 61924;

// Tab, line feed, carriage return and every character from U+0020 except
// the surrogates, U+FFFE and U+FFFF.
bool IsXmlChar(char32_t c);
// True when every character of the text is one (a lone surrogate is not).
bool IsXmlText(QStringView text);
// The same for UTF-8 text.
bool IsXmlText(std::string_view utf8);
// True when the UTF-8 bytes of a document carry only XML characters, as
// written and as character references name them ("&#1;" is none).
bool IsXmlDocument(std::string_view utf8);
