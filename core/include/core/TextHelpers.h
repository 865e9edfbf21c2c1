// Small conversions between values and texts: charset names, key usages,
// printer status, periods and elapsed times in words, dates, system error
// texts, fixed three-field server lists, tab-separated fields and the code
// pages of the Polish letters.
#pragma once

#include "core/DateTime.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

class CDynBuff;

// ASN.1 string tags: 12 (UTF8String) for "utf8", 22 (IA5String) for "ia5",
// 19 (PrintableString) for any other name; compared case-sensitively.
int CharsetToAsn1Tag(QStringView charset);
int CharsetToAsn1TagA(const char* charset);

// The 8-bit (Windows-1250) text as wide text; empty for null.
void WideFromAnsi(QString& out, const char* ansi);
// The UTF-8 bytes as text; nothing when they are no UTF-8 (a byte of
// another encoding, half a character).
std::optional<QString> TextFromUtf8(const QByteArray& utf8);

// The names of the set key-usage bits (1 "digitalSignature" up to 256
// "decipherOnly"), joined by ","; returns the text.
const QString& KeyUsageNames(uint32_t flags, QString& out);

// Appends the status words of a printer's status bits (string-table texts
// 13401 + bit, " ," between them), or text 13400 for no bit.
QString& PrinterStatusText(uint32_t status, QString& text);

// A period in the largest unit that divides it (years of 365 days plus a day
// every 4 years, months of 30 days, weeks, days, hours, minutes, seconds):
// the unit index of the period editors, the number ("%d") and the text
// shown ("1 rok", "2 lata", ...).
void FormatValidityPeriod(int64_t seconds, QString& number, int& unit, QString& display);

// "Upłyneło: 03:04:05", or with the days when the span has any.
QString& FormatElapsed(QString& out, int64_t start, int64_t end);

// Seconds since 1970 of a dialog date-time taken as local time (the
// daylight-saving state as the zone has it on that date); 0 for an invalid
// one.
int64_t OleDateToTime(const QDateTime& date);
// True when the day is 1 to 31 and the year after 1904.
bool IsDateSet(const SYSTEMTIME& time);

// The system's message for an error number (errno), without line breaks;
// empty when the system has none.
QString& SystemErrorText(QString& out, int error);

// Every U+001F directly followed by U+001E becomes U+001F, blank, U+001E.
void PadEmptyFields(QString& text);
// Splits a list text whose records have exactly three fields into out, the
// fields in order (empty records and fields skipped, empty last fields
// padded first). False for an empty text or at the first record that does
// not have three fields; the records before it stay in out.
bool ParseServerList(QString text, QStringList& out);
// The texts joined by tabs.
QString& JoinWithTabs(QString& out, std::span<const QString> texts);
// The list text held by the buffer with every U+001F made a tab.
QString& FieldsToTabs(QString& out, const CDynBuff& buffer);

// The six Polish letters whose ISO 8859-2 code differs from Windows-1250
// become the characters numbered by their ISO 8859-2 code, so that a later
// conversion to Windows-1250 gives ISO 8859-2 bytes.
void PolishToIso8859_2(QString& text);
// The eighteen Polish letters become the characters numbered by their code
// in code page 852.
void PolishToCp852(QString& text);
// Characters numbered by the Windows-1250 codes of Polish letters (8-bit
// text widened byte by byte) become the letters.
void Cp1250BytesToPolish(QString& text);
