// Reading and writing the RTF of the program's documents: paragraphs with
// their alignment, bold, italic, underline, strike-out, fonts and sizes from
// the font table, colours from the colour table, \uN with its fallback
// characters, \'hh bytes in the document's code page (Windows-1250 unless
// \ansicpg says 1252), and escaped braces and backslashes. Pictures, styles,
// headers and other groups the program does not show are skipped.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace gui {

// Replaces the document's content; false with a reason when the text is
// not RTF or its groups do not close (the document is then left empty).
bool ReadRtf(const QByteArray& rtf, QTextDocument& document, QString* error = nullptr);
// The text of an RTF fragment (escapes resolved), e.g. a stored tag value.
QString RtfFragmentText(const QString& fragment);
QByteArray WriteRtf(const QTextDocument& document);

}  // namespace gui
