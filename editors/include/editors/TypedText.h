// Typed texts that go into XML documents: a character XML 1.0 cannot carry
// is refused where it is typed, the message naming the field.
#pragma once

#include "core/TypedValue.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <span>

class QLineEdit;
class QWidget;

namespace editors {

// The text of the label whose buddy the field is, without its accelerator
// mark and colon; empty when it has none.
QString FieldLabel(const QWidget* field);
// When the typed text holds a character XML 1.0 cannot carry (a control
// character other than tab, CR and LF): the message that names the field by
// its label, else nothing.
std::optional<QString> UnstorableTextMessage(const QWidget* field, const QString& text);

// A value as read from its field, and the field's own bound (0: the kind's).
struct TypedField {
    QWidget* field;
    QString value;
    qsizetype maxLength = 0;
    TypedValueKind kind = TypedValueKind::Line;
};
struct FieldRefusal {
    QWidget* field;
    QString message;
};
// The first value a form refuses before anything is sent (TypedValueRefusal,
// the field named by its label), else nothing.
std::optional<FieldRefusal> FirstRefusedField(std::span<const TypedField> fields);
// The one-line fields' texts checked alike before anything is sent: the first
// refused one told in an error box (unless show is off) and focused, false;
// true when all may go.
bool TypedLinesAccepted(std::initializer_list<QLineEdit*> edits, bool show = true);

} // namespace editors
