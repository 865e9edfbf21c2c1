// Server list texts and substituted values from outside: the readers stop
// inside the text whatever it holds, a value is inserted exactly as given,
// and its RTF form is plain ASCII.
#include "core/ListText.h"
#include "core/SmartTag.h"
#include "core/StrReplacer.h"
#include "core/TextHelpers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes are UTF-16 units, as the server's texts arrive.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), static_cast<qsizetype>(size / 2));

    IdNameMap names, second;
    IdOrderMap order, order3;
    const int ok2 = ParseDictionary2(names, order, text);
    const int ok3 = ParseDictionary3(names, second, order3, text);
    if (ok2 != ok3 || order.size() != order3.size() || order.size() > text.count(QChar(kRecordSeparator)) + 1)
        std::abort();
    const int missing = ParseListToMap(text, static_cast<int>(order.size()), nullptr);
    if ((missing == 0) != (ok2 == 1))
        std::abort();
    QStringList fields;
    if (ParseServerList(text, fields) && fields.size() % 3 != 0)
        std::abort();

    CStrReplacer replacer;
    replacer.Add(QStringLiteral("$(A)"), text);
    replacer.Add(QStringLiteral("$(B)"), QStringLiteral("b"));
    QString filled = QStringLiteral("<$(A)|$(B)>");
    replacer.Replace(filled);
    if (filled != u'<' + text + QStringLiteral("|b>"))
        std::abort();

    for (QChar c : EscapeRtf(text))
        if (c.unicode() >= 0x80)
            std::abort();
    return 0;
}
