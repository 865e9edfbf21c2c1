// The rules a profile value must keep, shared by the profile's reader, its
// editors and the request builder.
#pragma once

#include <QString>

namespace vocabulary {

// The value fits the charset: "utf8" any text, "ia5" ASCII, anything else
// the printable set; and in every charset only characters that XML 1.0 can
// carry, since the value is stored in a profile or request document.
bool FitsCharset(const QString& value, const QString& charset);

// Hexadecimal text (blanks between the pairs allowed) of exactly one DER
// element: the rule the profile reader applies to a DER value.
bool IsDerHex(const QString& text);

} // namespace vocabulary
