/*
 * Converts batch search criteria to their transmitted forms and parses the counted values that
 * come back. Text records end with one control character and separate their two fields with
 * another, so both directions must use the same pair. Policy ids travel as plain binary instead.
 */
#include "requests/TokenBatchCriteria.h"

#include "core/Format.h"
#include "resources/string_ids.h"

namespace requests {

namespace {

constexpr char16_t kFieldSep = u'\x1f';
constexpr char16_t kRecordSep = u'\x1e';

} // namespace

QByteArray TokenPolicyIdsWire(const std::vector<int32_t>& ids)
{
    QByteArray wire;
    for (int32_t id : ids) {
        // Unsigned shifts keep the bit pattern, high byte first: 258 becomes 00 00 01 02 and -1
        // becomes ff ff ff ff.
        const auto v = static_cast<uint32_t>(id);
        for (int shift : {24, 16, 8, 0})
            wire.append(static_cast<char>((v >> shift) & 0xff));
    }
    return wire;
}

std::optional<QString> FilterText(const std::vector<RequestFilter>& filters)
{
    QString text;
    for (const RequestFilter& f : filters) {
        // A separator inside a value would break the record apart, so the whole text is refused.
        // No filters at all still gives a valid empty string.
        if (f.value.contains(kFieldSep) || f.value.contains(kRecordSep))
            return std::nullopt;
        text += QString::number(f.field) + kFieldSep + f.value + kRecordSep;
    }
    return text;
}

QString SortText(const std::vector<RequestSort>& sorts)
{
    QString text;
    for (const RequestSort& s : sorts)
        text += QString::number(s.field) + kFieldSep + QString::number(s.order) + kRecordSep;
    return text;
}

std::vector<RequestFieldValue> ParseRequestFieldValues(const QString& text)
{
    std::vector<RequestFieldValue> values;
    for (const QString& record : text.split(kRecordSep, Qt::SkipEmptyParts)) {
        const QStringList fields = record.split(kFieldSep);
        // Records without exactly two fields are skipped, and the rest are still read.
        if (fields.size() != 2)
            continue;
        RequestFieldValue v;
        v.value = fields[1];
        const QString count = fields[0];
        // An empty value shows its count only in the display text; v.count is not set. Otherwise
        // count 3 with value abc displays as "(3) abc".
        if (v.value.isEmpty()) {
            v.display = FormatRes(IDS_ENUM_VALUE_EMPTY, count);
        } else {
            v.count = count.toInt();
            v.display = FormatText(u"(%s) %s", count, v.value);
        }
        values.push_back(v);
    }
    return values;
}

} // namespace requests
