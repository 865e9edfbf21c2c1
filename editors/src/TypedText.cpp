/*
 * Checks typed text before it is stored and words the refusal with the label the user sees beside
 * the field. FirstRefusedField does the checking for a list of fields, and TypedLinesAccepted
 * wraps it for plain line edits.
 */
#include "editors/TypedText.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/XmlChars.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <vector>

namespace editors {

QString FieldLabel(const QWidget* field)
{
    if (!field || !field->window())
        return {};
    // Finds the label by its buddy, so a field without one yields an empty name. A label "&Name:"
    // comes back as "Name".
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

std::optional<FieldRefusal> FirstRefusedField(std::span<const TypedField> fields)
{
    for (const TypedField& f : fields)
        if (std::optional<QString> message = TypedValueRefusal(FieldLabel(f.field), f.value, f.kind, f.maxLength))
            return FieldRefusal{f.field, std::move(*message)};
    return std::nullopt;
}

// The order of edits decides which fault is reported. The focus moves to the refused field even
// when show is false.
bool TypedLinesAccepted(std::initializer_list<QLineEdit*> edits, bool show)
{
    std::vector<TypedField> fields;
    for (QLineEdit* edit : edits)
        fields.push_back({edit, edit->text()});
    const std::optional<FieldRefusal> bad = FirstRefusedField(fields);
    if (!bad)
        return true;
    if (show)
        AfxMessageBox(bad->message, MB_OK | MB_ICONERROR);
    bad->field->setFocus();
    return false;
}

} // namespace editors
