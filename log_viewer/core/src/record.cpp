#include "log_viewer_core/record.h"

#include "log_viewer_core/messages.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

namespace sevrin {

namespace {

constexpr uint32_t kFirstFieldName = IDS_LV_FIELD_NAME_FIRST;
constexpr int kPayloadFields = 14;
constexpr int kTimeParts = 6;
constexpr int kLeastTimeParts = 5;

// Index of a text field in the record's texts; -1 for the others.
int TextSlot(int field)
{
    if (field == kFieldAppName || field == kFieldAppId)
        return field - kFieldAppName;
    if (field >= kFieldHost && field <= kFieldDetails)
        return field - kFieldHost + 2;
    return -1;
}

// Cuts the payload at "|": two separators in a row give an empty field,
// otherwise separators before a field are skipped.
std::array<QStringView, kPayloadFields> CutFields(QStringView text)
{
    std::array<QStringView, kPayloadFields> fields{};
    const qsizetype n = text.size();
    qsizetype pos = 0;
    for (auto& field : fields) {
        if (pos >= n)
            break;
        const bool empty = pos == 0 ? n > 1 && text[0] == u'|' && text[1] == u'|'
                                    : text[pos - 1] == u'|' && text[pos] == u'|';
        if (empty) {
            ++pos;
            continue;
        }
        while (pos < n && text[pos] == u'|')
            ++pos;
        qsizetype end = text.indexOf(u'|', pos);
        if (end < 0)
            end = n;
        field = text.mid(pos, end - pos);
        pos = end + 1;
    }
    return fields;
}

bool IsTimeSeparator(QChar c)
{
    return c == u'.' || c == u' ' || c == u':';
}

// A decimal integer at the start of the text (blanks and a sign allowed);
// 0 when it has no digits.
int32_t LeadingInt(QStringView part)
{
    qsizetype i = 0;
    while (i < part.size() && part[i].isSpace())
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == u'-' || part[i] == u'+'))
        negative = part[i++] == u'-';
    int64_t value = 0;
    for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (part[i].unicode() - u'0'), int64_t{INT_MAX} + 1);
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Reads up to six parts of a date and time into parts; parts not present
// keep their values. False when there are fewer than five.
bool CutTime(QStringView text, std::array<int32_t, kTimeParts>& parts)
{
    int count = 0;
    qsizetype pos = 0;
    while (count < kTimeParts) {
        while (pos < text.size() && IsTimeSeparator(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        qsizetype end = pos;
        while (end < text.size() && !IsTimeSeparator(text[end]))
            ++end;
        parts[static_cast<size_t>(count++)] = LeadingInt(text.mid(pos, end - pos));
        pos = end;
    }
    return count >= kLeastTimeParts;
}

int64_t SystemLocalTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    return t == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

long UtcOffset(int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    return localtime_r(&tt, &tm) ? tm.tm_gmtoff : LONG_MIN;
}

// The system's local-time conversion asks for the time zone again at every
// call. A register's records fall in few hours, so each hour is converted
// once and its minutes and seconds are added, unless the zone's offset
// changes within that hour. The system takes the zone from TZ (the zone
// file when it is unset), so the hour is converted again when TZ changes.
int64_t LocalTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    struct Hour {
        std::array<int32_t, 4> key{-1, -1, -1, -1};
        bool zone_set = false;
        std::string zone;
        int64_t start = 0;
        bool steady = false;
    };
    thread_local Hour hour_cache;
    const std::array<int32_t, 4> key{year, month, day, hour};
    const char* zone = std::getenv("TZ");
    if (hour_cache.key != key || hour_cache.zone_set != (zone != nullptr) || (zone && hour_cache.zone != zone)) {
        hour_cache.key = key;
        hour_cache.zone_set = zone != nullptr;
        hour_cache.zone = zone ? zone : "";
        hour_cache.start = SystemLocalTime(year, month, day, hour, 0, 0);
        hour_cache.steady = hour_cache.start != 0 && UtcOffset(hour_cache.start) == UtcOffset(hour_cache.start + 3599);
    }
    if (!hour_cache.steady)
        return SystemLocalTime(year, month, day, hour, minute, second);
    return hour_cache.start + minute * 60 + second;
}

int64_t MakeTime(const std::array<int32_t, kTimeParts>& p)
{
    const auto [year, month, day, hour, minute, second] = p;
    if (year < 1970 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return 0;
    return LocalTime(year, month, day, hour, minute, second);
}

// A text that is a whole decimal integer, blanks around it allowed.
bool WholeInt(QStringView text, int32_t* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok, 10);
    return ok;
}

template <class T>
int Order(const T& a, const T& b)
{
    return a > b ? 1 : -1;
}

// The system locale's order of texts; one collator per thread, so a sort does
// not set one up for every comparison.
int CompareTexts(QStringView a, QStringView b)
{
    thread_local const QCollator collator(QLocale::system().collation());
    return collator.compare(a, b);
}

int CompareFields(const TnLogRecord& a, const TnLogRecord& b, int field)
{
    switch (field) {
    case kFieldNumber: return Order(a.number(), b.number());
    case kFieldSaveTime: return Order(a.save_time(), b.save_time());
    case kFieldEventTime: return Order(a.event_time(), b.event_time());
    case kFieldState: return a.state() == b.state() ? -1 : 1;
    default: return CompareTexts(a.text(field), b.text(field));
    }
}

} // namespace

QString GetFieldName(int index)
{
    return index >= 0 && index < kNamedFields ? Text(kFirstFieldName + static_cast<uint32_t>(index)) : QString();
}

QString FormatTime(int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    char out[64] = "";
    if (localtime_r(&t, &tm))
        std::strftime(out, sizeof out, "%Y.%m.%d %H:%M:%S", &tm);
    return QString::fromLatin1(out);
}

QStringView TnLogRecord::text(int field) const
{
    const int slot = TextSlot(field);
    if (slot < 0)
        return {};
    const Span span = texts_[static_cast<size_t>(slot)];
    return QStringView(payload_).mid(span.at, span.length);
}

bool TnLogRecord::Parse(const QString& payload)
{
    if (payload.isEmpty())
        return false;
    const auto fields = CutFields(payload);
    // The event time takes what it lacks from the save time's parts.
    std::array<int32_t, kTimeParts> parts{};
    if (!CutTime(fields[1], parts))
        return false;
    const int64_t save = MakeTime(parts);
    if (!CutTime(fields[4], parts))
        return false;
    save_time_ = save;
    event_time_ = MakeTime(parts);
    payload_ = payload;
    const auto span = [&](QStringView field) {
        return field.isNull() ? Span{} : Span{static_cast<uint32_t>(field.data() - payload.data()),
                                              static_cast<uint32_t>(field.size())};
    };
    texts_[0] = span(fields[2]);
    texts_[1] = span(fields[3]);
    for (int i = 5; i < kPayloadFields; ++i)
        texts_[static_cast<size_t>(i - 3)] = span(fields[static_cast<size_t>(i)]);
    return true;
}

QString TnLogRecord::FieldText(int index) const
{
    switch (index) {
    case kFieldNumber: return QString::number(number_);
    case kFieldSaveTime: return FormatTime(save_time_);
    case kFieldEventTime: return FormatTime(event_time_);
    default: return text(index).toString();
    }
}

QString TnLogRecord::GetFieldText(const QString& name) const
{
    for (int i = 0; i < kNamedFields; ++i)
        if (GetFieldName(i) == name)
            return FieldText(i);
    return {};
}

bool TnLogRecord::Match(TnCondition& c) const
{
    switch (c.field) {
    case kFieldNumber: return c.CompareNumber(number_);
    case kFieldSaveTime:
    case kFieldEventTime: {
        const int64_t t = c.field == kFieldSaveTime ? save_time_ : event_time_;
        if (c.time_kind == kTimeAbsolute)
            return c.CompareTime(t);
        if (c.time_kind == kTimeRelative)
            return c.CompareRelativeTime(t);
        return true;
    }
    case kFieldType:
    case kFieldCode:
        // The comparison operators compare the text read as a whole number.
        if (c.op >= kOpLess && c.op <= kOpGreaterEqual) {
            int32_t value = 0;
            return WholeInt(text(c.field), &value) && c.CompareNumber(value);
        }
        return c.CompareText(text(c.field));
    default: return TextSlot(c.field) < 0 || c.CompareText(text(c.field));
    }
}

int CompareAscending(const TnLogRecord& a, const TnLogRecord& b, int field)
{
    if (field < kFieldNumber || field > kFieldState)
        return -1;
    return CompareFields(a, b, field);
}

int CompareDescending(const TnLogRecord& a, const TnLogRecord& b, int field)
{
    if (field < kFieldNumber || field > kFieldState)
        return -1;
    return -CompareFields(a, b, field);
}

void TnLogRecordsArray::Sort(Compare compare, int field)
{
    const bool known = compare == &CompareAscending || compare == &CompareDescending;
    if (known && (field < kFieldNumber || field >= kFieldState))
        return; // no order: every pair compares the same both ways
    if (known && (field == kFieldNumber || field == kFieldSaveTime || field == kFieldEventTime)) {
        // Keys taken out once: the sort then reads no record.
        std::vector<std::pair<int64_t, TnLogRecord*>> keyed;
        keyed.reserve(items_.size());
        for (TnLogRecord* r : items_)
            keyed.emplace_back(field == kFieldNumber     ? r->number()
                               : field == kFieldSaveTime ? r->save_time()
                                                         : r->event_time(),
                               r);
        if (compare == &CompareAscending)
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        else
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            items_[i] = keyed[i].second;
        return;
    }
    if (known && TextSlot(field) >= 0) {
        // The text comparison is antisymmetric: one call decides.
        const int sign = compare == &CompareAscending ? 1 : -1;
        std::stable_sort(items_.begin(), items_.end(), [&](const TnLogRecord* a, const TnLogRecord* b) {
            return sign * CompareTexts(a->text(field), b->text(field)) < 0;
        });
        return;
    }
    // A record goes before another when the comparison puts it first and
    // does not put the other first as well; records it cannot tell apart
    // (equal numbers or times) keep their order.
    std::stable_sort(items_.begin(), items_.end(), [&](const TnLogRecord* a, const TnLogRecord* b) {
        return compare(*a, *b, field) < 0 && compare(*b, *a, field) >= 0;
    });
}

} // namespace sevrin
