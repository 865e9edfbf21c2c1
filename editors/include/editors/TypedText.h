// Typed texts that go into XML documents: a character XML 1.0 cannot carry
// is refused where it is typed, the message naming the field.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace editors {

// The text of the label whose buddy the field is, without its accelerator
// mark and colon; empty when it has none.
QString FieldLabel(const QWidget* field);
// When the typed text holds a character XML 1.0 cannot carry (a control
// character other than tab, CR and LF): the message that names the field by
// its label, else nothing.
std::optional<QString> UnstorableTextMessage(const QWidget* field, const QString& text);

} // namespace editors
