// Values an operator types into a form, checked where they are typed before
// anything is sent: every form refuses a value through TypedValueRefusal.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The longest value of one line and of a multi-line text.
inline constexpr qsizetype kMaxTypedLine = 1024;
inline constexpr qsizetype kMaxTypedText = 8192;

enum class TypedValueKind { Line, Text };

// The message refusing the value, naming the field by its label: a control
// character (a NUL would cut the value on the wire; a text keeps tab, line
// feed and carriage return, a line none of them), a character XML cannot
// carry, or more than maxLength characters (the kind's bound when 0).
// Nothing when the value may be sent.
std::optional<QString> TypedValueRefusal(const QString& label, QStringView value,
                                         TypedValueKind kind = TypedValueKind::Line, qsizetype maxLength = 0);
