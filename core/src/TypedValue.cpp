#include "core/TypedValue.h"

#include "core/ResString.h"
#include "core/XmlChars.h"
#include "resources/string_ids.h"

std::optional<QString> TypedValueRefusal(const QString& label, QStringView value, TypedValueKind kind,
                                         qsizetype maxLength)
{
    const bool line = kind == TypedValueKind::Line;
    if (!IsXmlText(value) || (line && (value.contains(u'\t') || value.contains(u'\n') || value.contains(u'\r'))))
        return GetResString(kMsgFieldNotStorable).arg(label);
    const qsizetype bound = maxLength > 0 ? maxLength : line ? kMaxTypedLine : kMaxTypedText;
    if (value.size() > bound)
        return GetResString(IDS_FIELD_TOO_LONG).arg(label).arg(bound);
    return std::nullopt;
}
