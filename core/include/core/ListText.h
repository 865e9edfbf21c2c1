// The server's list text and its readers.
//
// A list text is a sequence of records separated by U+001E; a record is a
// sequence of fields separated by U+001F, with no escaping. The first field
// is the object's identifier in decimal; readers that take a name take the
// whole rest of the record after the first U+001F.
//
// A record without any U+001F ends the reading. Only an empty last record
// (a text that ends with U+001E) ends it harmlessly; any other such record
// makes the text malformed, and the readers report it (the records before it
// stay read). A null or empty text is an empty list.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>

class CDynBuff;

inline constexpr char16_t kRecordSeparator = u'\x1E';
inline constexpr char16_t kFieldSeparator = u'\x1F';

// Identifier to name; storing under a present identifier replaces its name.
using IdNameMap = QHash<int32_t, QString>;
// 0-based record position to identifier: the server's order.
using IdOrderMap = QHash<int32_t, int32_t>;

// The decimal value of a field as the C library's wide decimal conversion
// reads it: leading blanks and a sign are accepted, reading stops at the
// first non-digit, a field without digits is 0; values beyond 32 bits are
// clamped. It never fails.
int32_t ListTextId(QStringView field);

// The wide text held by a buffer that received a list text: bounded by the
// buffer's size (by its allocation while no size is set) and ended by the
// first zero unit, if any.
QStringView ListTextView(const CDynBuff& buffer);

// Walks the records of a list text.
class CListTextReader {
public:
    struct Record {
        QStringView idField;  // the first field as received
        int32_t id = 0;       // its value
        QStringView rest;     // everything after the first U+001F
    };

    explicit CListTextReader(QStringView text) : m_text(text) {}

    // The next record; false at the end of the list or at a record without
    // U+001F (see IsMalformed).
    bool Next(Record& record);
    // True when the reading stopped at a record without U+001F that was not
    // an empty last record.
    bool IsMalformed() const { return m_malformed; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_done = false;
    bool m_malformed = false;
};

// Per record: names[id] = rest of the record, order[position] = id.
// 1, or 0 for a malformed text.
int ParseDictionary2(IdNameMap& names, IdOrderMap& order, QStringView text);
// Per record: name = the second field, second name = the rest after the
// second U+001F (the name when the record has only two fields).
// 1, or 0 for a malformed text.
int ParseDictionary3(IdNameMap& names, IdNameMap& secondNames, IdOrderMap& order, QStringView text);
// Per record: skipped when the map (may be null) already holds the
// identifier, otherwise stored and counted as taken. Returns the expected
// count minus the records taken; a malformed text never gives 0 (-1 when
// the counts would have matched).
int ParseListToMap(QStringView text, int expectedCount, IdNameMap* map);
