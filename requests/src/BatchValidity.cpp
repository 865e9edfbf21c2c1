/*
 * Works out the validity bounds of a batch's requests and writes them in the forms that the
 * request, the summary and the document tags need. A stored rule, or the policy's periods when
 * there is none, gives eight local date-times: a date half and a time half for the start and end
 * of the key and of the certificate. SetUtcValidity then joins the halves and makes the UTC texts.
 * The summary and the tags read only the date halves, clock time included, so they must come after
 * that step.
 */
#include "requests/BatchValidity.h"

#include "ValidityRuleKey.h"

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Registry.h"
#include "core/SmartTag.h"
#include "resources/string_ids.h"


namespace requests {

namespace {

// Indices into the arrays of eight values. BuilderValues, SetBuilderValues and the stored names
// follow this order, and even positions are dates while odd ones are times.
enum Value { kKeyFromDate, kKeyFromTime, kKeyToDate, kKeyToTime, kCertFromDate, kCertFromTime, kCertToDate, kCertToTime };

// Dates and times of the rule are stored as three numbers: year, month, day or
// hour, minute, second.
QDateTime ReadMoment(const CRegistry& reg, const QString& subkey, const char16_t* name, bool date, const QDateTime& now)
{
    // A missing value splits into no parts and so falls back to now, as does text that is not
    // three numbers.
    const QStringList parts = reg.ReadString(subkey, name, QString()).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return now;
    bool ok[3] = {};
    const int a = parts[0].toInt(&ok[0]), b = parts[1].toInt(&ok[1]), c = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return now;
    // Only the named half is replaced and the other stays that of now. An impossible date such as
    // "2024 2 30" passes the number test but leaves now unchanged.
    QDateTime moment = now;
    if (date) {
        const QDate d(a, b, c);
        if (d.isValid())
            moment.setDate(d);
    } else {
        const QTime t(a, b, c);
        if (t.isValid())
            moment.setTime(t);
    }
    return moment;
}

// Adds seconds of calendar time: the wall clock moves, whatever the clock change.
QDateTime AddWall(const QDateTime& local, int64_t seconds)
{
    // UTC has no clock changes, so 86400 seconds move exactly one calendar day here. 10:00 on the
    // eve of a clock change becomes 10:00 the next day, although 23 or 25 real hours lie between.
    const QDateTime wall = QDateTime(local.date(), local.time(), Qt::UTC).addSecs(seconds);
    return QDateTime(wall.date(), wall.time());
}

QDateTime AtTime(const QDateTime& day, QTime time)
{
    return QDateTime(day.date(), time);
}

int64_t Seconds(const QString& value, int unit)
{
    // Starts at zero so that the result is defined even if PeriodToSpan writes nothing.
    int64_t seconds = 0;
    PeriodToSpan(value, unit, nullptr, &seconds);
    return seconds;
}

QString Stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// The order is that of the Value enum; SetBuilderValues is the inverse.
std::array<QDateTime, 8> BuilderValues(const vocabulary::IdReqInterface& b)
{
    return {b.m_keyFromDate,  b.m_keyFromTime,  b.m_keyToDate,  b.m_keyToTime,
            b.m_certFromDate, b.m_certFromTime, b.m_certToDate, b.m_certToTime};
}

void SetBuilderValues(vocabulary::IdReqInterface& b, const std::array<QDateTime, 8>& v)
{
    b.m_keyFromDate = v[kKeyFromDate];
    b.m_keyFromTime = v[kKeyFromTime];
    b.m_keyToDate = v[kKeyToDate];
    b.m_keyToTime = v[kKeyToTime];
    b.m_certFromDate = v[kCertFromDate];
    b.m_certFromTime = v[kCertFromTime];
    b.m_certToDate = v[kCertToDate];
    b.m_certToTime = v[kCertToTime];
}

// Gives nothing unless the policy's "saved" value is exactly 1; ProposeValidity then uses the full
// period. Moments that cannot be read become now.
std::optional<TokenTimeRule> LoadTokenTimeRule(int policyId, const QDateTime& now)
{
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(kRuleKey));
    const QString k = QString::number(policyId);
    if (reg.ReadDword(k, u"saved", 0) != 1)
        return std::nullopt;
    // The default of -1 passes through the registry's unsigned type and comes back as -1, so an
    // absent unit reads as no selection.
    const auto number = [&](const char16_t* name, int def) { return static_cast<int>(reg.ReadDword(k, name, uint32_t(def))); };
    const auto text = [&](const char16_t* name) { return reg.ReadString(k, name, QString()); };
    TokenTimeRule r;
    r.mode = number(u"m_iBtnFRA", 0);
    r.shiftFromNow = number(u"m_iBtnRNDT", 0);
    r.shiftValue = text(u"m_strEdTimeValue");
    r.shiftUnit = number(u"m_iCbxTimeType", -1);
    r.certValue = text(u"m_strEdCertValue");
    r.certUnit = number(u"m_iCbxCertType", -1);
    r.keyValue = text(u"m_strEdKeyValue");
    r.keyUnit = number(u"m_iCbxKeyType", -1);
    r.fullDays = number(u"m_iBtnFullDay", 0);
    r.locked = number(u"m_iBtnDisabled", 0);
    static constexpr const char16_t* kNames[8] = {u"m_tmKeyDateFrom",  u"m_tmKeyTimeFrom",  u"m_tmKeyDateTo",
                                                  u"m_tmKeyTimeTo",    u"m_tmCertDateFrom", u"m_tmCertTimeFrom",
                                                  u"m_tmCertDateTo",   u"m_tmCertTimeTo"};
    for (int i = 0; i < 8; ++i)
        r.values[size_t(i)] = ReadMoment(reg, k, kNames[i], i % 2 == 0, now);
    return r;
}

// An absolute rule gives its stored values, a relative one a shifted start with its own periods.
// No rule, or another mode, gives the policy's periods counted from now.
void ProposeValidity(vocabulary::IdReqInterface& b, const std::optional<TokenTimeRule>& rule, const QDateTime& nowIn)
{
    // Rebuilt from date and time so that the values below are plain local time, whatever time zone
    // the caller's value carried.
    const QDateTime now(nowIn.toLocalTime().date(), nowIn.toLocalTime().time());
    const int mode = rule ? rule->mode : TokenTimeRule::kFullPeriod;
    std::array<QDateTime, 8> v;
    v.fill(now);
    if (mode == TokenTimeRule::kAbsolute) {
        // The stored moments are taken as they are; the request's own periods play no part.
        v = rule->values;
    } else if (mode == TokenTimeRule::kRelative) {
        const int64_t shift = rule->shiftFromNow ? Seconds(rule->shiftValue, rule->shiftUnit) : 24 * 3600;
        for (Value i : {kKeyFromDate, kCertFromDate, kKeyToDate, kCertToDate})
            v[i] = AddWall(v[i], shift);
        // Start and end both go back to midnight before the periods are added, so that whole days
        // are counted. With now at 2024-05-10 14:30 and no offset, the start is 2024-05-11
        // 00:00:00, and a period of 2592000 seconds ends on 2024-06-09 at 23:59:59.
        if (rule->fullDays) {
            const QTime midnight(0, 0, 0);
            v[kKeyFromDate] = v[kKeyFromTime] = AtTime(v[kKeyFromDate], midnight);
            v[kCertFromDate] = v[kCertFromTime] = AtTime(v[kCertFromDate], midnight);
            v[kKeyToDate] = v[kKeyToTime] = v[kKeyFromDate];
            v[kCertToDate] = v[kCertToTime] = v[kCertFromDate];
        }
        // One second is taken off because the end is the last second inside the period, not the
        // first one after it.
        v[kKeyToDate] = AddWall(v[kKeyToDate], Seconds(rule->keyValue, rule->keyUnit) - 1);
        v[kCertToDate] = AddWall(v[kCertToDate], Seconds(rule->certValue, rule->certUnit) - 1);
        // Copied only now, since the time halves of the end must include the added period.
        v[kKeyToTime] = v[kKeyToDate];
        v[kCertToTime] = v[kCertToDate];
        if (rule->fullDays) {
            // A period that is not a whole number of days is also drawn out to the end of its last
            // day. Only the time half changes; SetUtcValidity later puts it into the date half.
            const QTime last(23, 59, 59);
            v[kKeyToTime] = AtTime(v[kKeyToTime], last);
            v[kCertToTime] = AtTime(v[kCertToTime], last);
        }
    } else {
        // Here the end is now plus the period in seconds, without the second taken off in the
        // relative mode.
        for (Value i : {kKeyToDate, kKeyToTime})
            v[i] = AddWall(v[i], b.m_iKeyPeriod);
        for (Value i : {kCertToDate, kCertToTime})
            v[i] = AddWall(v[i], b.m_iCertPeriod);
    }
    SetBuilderValues(b, v);
}

// Works in two passes: all four bounds are converted first, and the request is changed only when
// each has succeeded. On false its dates and texts are as they were.
bool SetUtcValidity(vocabulary::IdReqInterface& b)
{
    QDateTime* pairs[4][2] = {{&b.m_keyFromDate, &b.m_keyFromTime},
                              {&b.m_keyToDate, &b.m_keyToTime},
                              {&b.m_certFromDate, &b.m_certFromTime},
                              {&b.m_certToDate, &b.m_certToTime}};
    QString texts[4];
    for (int i = 0; i < 4; ++i) {
        const auto utc = vocabulary::LocalBoundToUtcText(*pairs[i][0], *pairs[i][1]);
        if (!utc)
            return false;
        texts[i] = *utc;
    }
    // Afterwards both halves of a pair hold the same complete moment, which lets the summary and
    // the tags take the clock time from the date half.
    for (auto& pair : pairs) {
        *pair[0] = QDateTime(pair[0]->date(), pair[1]->time());
        *pair[1] = *pair[0];
    }
    // The texts follow the order of pairs: key from, key to, certificate from, certificate to.
    b.m_strKeyValidFrom = texts[0];
    b.m_strKeyValidTo = texts[1];
    b.m_strCertValidFrom = texts[2];
    b.m_strCertValidTo = texts[3];
    return true;
}

QString BatchValiditySummary(const vocabulary::IdReqInterface& b)
{
    const auto range = [](const QDateTime& from, const QDateTime& to) {
        return FormatRes(IDS_BATCH_SUMMARY_RANGE, from.date().year(), from.date().month(), from.date().day(),
                         from.time().hour(), from.time().minute(), from.time().second(), to.date().year(), to.date().month(),
                         to.date().day(), to.time().hour(), to.time().minute(), to.time().second());
    };
    // The summary is RTF, so the policy name must be escaped before it goes in; the numbers need
    // no escaping.
    QString s = FormatRes(IDS_BATCH_SUMMARY_POLICY, EscapeRtf(b.m_strPolicyName));
    s += FormatRes(IDS_BATCH_SUMMARY_KEY);
    s += range(b.m_keyFromDate, b.m_keyToDate);
    s += FormatRes(IDS_BATCH_SUMMARY_CERT);
    s += range(b.m_certFromDate, b.m_certToDate);
    s += FormatRes(IDS_BATCH_SUMMARY_CONSENT, b.m_bPublish ? 'x' : ' ');
    return s;
}

void SetBatchValidityTags(const vocabulary::IdReqInterface& b, const QString& summary, CSmartTag& tags)
{
    const char mark = b.m_bPublish ? 'x' : ' ';
    // The caller's setting is put back right after the summary, because the policy name below is
    // plain text and depends on it.
    const bool escape = tags.GetRtfEscape();
    // The summary is RTF already, its values escaped.
    tags.SetRtfEscape(false);
    tags.SetTag(QStringLiteral("$(CERT_REQ)"), summary);
    tags.SetRtfEscape(escape);
    tags.SetTag(QStringLiteral("$(CERT_POLICYNAME)"), b.m_strPolicyName);
    tags.SetTag(QStringLiteral("$(CERT_PUBLISH)"), FormatRes(IDS_BATCH_CONSENT_TAG, mark));
    tags.SetTag(QStringLiteral("$(CERT_PUBLISH_MARK)"), QString(QLatin1Char(mark)));
    // Each moment yields three tags. For a key end of 2024-06-09 23:59:59, $(CERT_TOKEY) is
    // "2024-06-09 23:59:59", $(CERT_TOKEY_DMR) is "09.06.2024" and $(CERT_TOKEY_MR) is "06/2024".
    const struct {
        const char* name;
        const QDateTime& moment;
    } moments[] = {{"CERT_FROMCERT", b.m_certFromDate},
                   {"CERT_TOCERT", b.m_certToDate},
                   {"CERT_FROMKEY", b.m_keyFromDate},
                   {"CERT_TOKEY", b.m_keyToDate}};
    for (const auto& m : moments) {
        const QString name = QString::fromLatin1(m.name);
        tags.SetTagOwned(QStringLiteral("$(%1)").arg(name), Stamp(m.moment));
        tags.SetTagOwned(QStringLiteral("$(%1_DMR)").arg(name), m.moment.toString(QStringLiteral("dd.MM.yyyy")));
        tags.SetTagOwned(QStringLiteral("$(%1_MR)").arg(name), m.moment.toString(QStringLiteral("MM/yyyy")));
    }
}

} // namespace requests
