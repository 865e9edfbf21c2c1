// Texts of register items: UTF-8 and the system's 8-bit code page, each up
// to the value's end or its first zero byte.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace sevrin {

QString Utf8Text(const uint8_t* bytes, uint32_t length);
// The same text written to out, which holds length + 1 characters: the
// number of characters written.
qsizetype Utf8TextInto(const uint8_t* bytes, uint32_t length, QChar* out);
QString AnsiText(const uint8_t* bytes, uint32_t length);
// A text in the system's 8-bit code page, cut to at most max_bytes.
std::string ToAnsi(const QString& text, size_t max_bytes);

} // namespace sevrin
