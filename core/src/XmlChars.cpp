#include "core/XmlChars.h"

#include <QString>

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsXmlText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // a pair stands for a character from U+10000
            continue;
        }
        if (!IsXmlChar(c.unicode()))
            return false;
    }
    return true;
}

bool IsXmlText(std::string_view utf8)
{
    return IsXmlText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}
