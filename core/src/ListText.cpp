/*
 * Parses texts made of records that end at kRecordSeparator, each an id and a rest split at
 * kFieldSeparator. ListTextView finds the text in a buffer, CListTextReader::Next walks its
 * records one at a time, and the Parse functions loop over Next to fill the caller's maps. Once
 * m_done is set the reader yields nothing more, and only after the loop does IsMalformed tell
 * whether it stopped at a broken record.
 */
#include "core/ListText.h"

#include "core/DynBuff.h"

#include <algorithm>
#include <limits>

int32_t ListTextId(QStringView field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    auto isBlank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < n && isBlank(field[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (field[i] == u'-' || field[i] == u'+'))
        negative = field[i++] == u'-';
    int64_t value = 0;
    // One above the int32_t maximum, so that "-2147483648" still reaches the minimum; a positive
    // value is cut to 2147483647 at the return. Clamping after each digit keeps value * 10 from
    // overflowing on a long run of digits.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < n && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        value = value * 10 + (field[i].unicode() - u'0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min(value, kLimit - 1));
}

// The view points into the buffer's own memory and must not outlive it.
QStringView ListTextView(const CDynBuff& buffer)
{
    const char16_t* data = buffer.GetData();
    if (!data)
        return {};
    // A text output has no recorded size: the allocation bounds it.
    const auto units = static_cast<qsizetype>(buffer.GetReadableSize() / 2);
    qsizetype n = 0;
    while (n < units && data[n] != 0)
        ++n;
    return QStringView(data, n);
}

bool CListTextReader::Next(Record& record)
{
    if (m_done)
        return false;
    if (m_pos >= m_text.size()) {  // empty list, or a text that ends with U+001E
        m_done = true;
        return false;
    }
    qsizetype end = m_text.indexOf(QChar(kRecordSeparator), m_pos);
    if (end < 0)
        end = m_text.size();
    QStringView rec = m_text.mid(m_pos, end - m_pos);
    // After the last record this lies one past the end, which the size check of the next call
    // takes as finished.
    m_pos = end + 1;
    qsizetype sep = rec.indexOf(QChar(kFieldSeparator));
    if (sep < 0) {
        m_done = true;
        m_malformed = true;
        return false;
    }
    record.idField = rec.left(sep);
    record.id = ListTextId(record.idField);
    record.rest = rec.mid(sep + 1);
    return true;
}

int ParseDictionary2(IdNameMap& names, IdOrderMap& order, QStringView text)
{
    CListTextReader reader(text);
    CListTextReader::Record r;
    for (int32_t position = 0; reader.Next(r); ++position) {
        names.insert(r.id, r.rest.toString());
        order.insert(position, r.id);
    }
    return reader.IsMalformed() ? 0 : 1;
}

int ParseDictionary3(IdNameMap& names, IdNameMap& secondNames, IdOrderMap& order, QStringView text)
{
    CListTextReader reader(text);
    CListTextReader::Record r;
    for (int32_t position = 0; reader.Next(r); ++position) {
        qsizetype sep = r.rest.indexOf(QChar(kFieldSeparator));
        QString name = (sep < 0 ? r.rest : r.rest.left(sep)).toString();
        secondNames.insert(r.id, sep < 0 ? name : r.rest.mid(sep + 1).toString());
        names.insert(r.id, name);
        order.insert(position, r.id);
    }
    return reader.IsMalformed() ? 0 : 1;
}

int ParseListToMap(QStringView text, int expectedCount, IdNameMap* map)
{
    CListTextReader reader(text);
    CListTextReader::Record r;
    int taken = 0;
    while (reader.Next(r)) {
        if (map) {
            // With a map, a repeated id keeps its first text and is not counted; without one,
            // repeats count too.
            if (map->contains(r.id))
                continue;
            map->insert(r.id, r.rest.toString());
        }
        ++taken;
    }
    // 5 expected and 3 taken give 2; surplus records make it negative.
    int missing = expectedCount - taken;
    return reader.IsMalformed() && missing == 0 ? -1 : missing;
}
