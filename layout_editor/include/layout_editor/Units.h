// Lengths in card pixels shown and typed in pixels or millimetres, and the
// reading of typed numbers (leading number of the text, as the C library
// reads it, but independent of the process's locale).
#pragma once

#include "card_layout/Layout.h"

#include <QString>

namespace layout_editor {

// The leading whole number of the text (blanks, a sign, digits); 0 when none.
long LeadingLong(const QString& text);
// The leading decimal number of the text; a comma counts as a decimal point.
double LeadingDouble(const QString& text);
// Truncated towards zero, plus 1 when the fraction is 0.5 or more.
long RoundHalfUp(double d);
// Pixels per millimetre at the resolution (25.4 in single precision).
double PixelsPerMm(double resolution);
// "%.2f" of the pixels in millimetres at the resolution.
QString PixelsToMmText(double pixels, double resolution);

// A length of the layout's unit: "%ld" in pixels, "%.2f" in millimetres.
QString FormatLength(long pixels, card_layout::LayoutUnit unit, int resolution);
// The pixels of a typed length in the unit.
long ParseLength(const QString& text, card_layout::LayoutUnit unit, int resolution);

}  // namespace layout_editor
