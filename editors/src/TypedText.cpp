#include "editors/TypedText.h"

#include "core/ResString.h"
#include "core/XmlChars.h"

#include <QLabel>
#include <QWidget>

namespace editors {

QString FieldLabel(const QWidget* field)
{
    if (!field || !field->window())
        return {};
    for (const QLabel* l : field->window()->findChildren<QLabel*>())
        if (l->buddy() == field) {
            QString label = l->text().remove(QLatin1Char('&')).trimmed();
            if (label.endsWith(QLatin1Char(':')))
                label.chop(1);
            return label;
        }
    return {};
}

std::optional<QString> UnstorableTextMessage(const QWidget* field, const QString& text)
{
    if (IsXmlText(text))
        return std::nullopt;
    return GetResString(kMsgFieldNotStorable).arg(FieldLabel(field));
}

} // namespace editors
