// What an XML 1.0 document can carry: every writer of XML refuses a text
// with any other character, since no reader would accept the document.
#pragma once

#include <QStringView>

#include <string_view>

// Tab, line feed, carriage return and every character from U+0020 except
// the surrogates, U+FFFE and U+FFFF.
bool IsXmlChar(char32_t c);
// True when every character of the text is one (a lone surrogate is not).
bool IsXmlText(QStringView text);
// The same for UTF-8 text.
bool IsXmlText(std::string_view utf8);
