/*
 * Checks the conversions between server times, dialog dates, calendar records and period texts.
 * Expected local and UTC times come from the date program where the clock changes matter, and from
 * fixed tables elsewhere. The results depend on the process's time zone, so tests that need one
 * set TZ through ScopedTimeZone before the first conversion. Many outputs are filled with odd
 * values beforehand, to tell a value that was written from one left alone.
 */
#include "TestSupport.h"

#include "core/DateTime.h"
#include "core/TextHelpers.h"

#include "testpki/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// One hour ahead of UTC in winter and two in summer, so a wrong daylight rule shows up as an error
// of one hour.
constexpr const char* kWarsaw = "Europe/Warsaw";

// What date(1) shows for a server time in Warsaw.
std::string DateToolLocal(int64_t time)
{
    std::string out;
    // "@" makes date read the number as seconds since 1970 in UTC; TZ in the child's environment
    // decides how they are shown.
    EXPECT_EQ(testpki::Run({"date", "-d", "@" + std::to_string(time), "+%Y-%m-%d %H:%M:%S"}, &out, nullptr,
                           {std::string("TZ=") + kWarsaw}),
              0);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// What date(1) makes of a Warsaw wall-clock time in UTC; empty when it refuses the time.
std::string DateToolUtc(const std::string& local)
{
    std::string out;
    // The TZ prefix inside the date string applies to reading the input, while -u applies to the
    // output. A failed exit is an expected answer here, not a test failure, since callers use the
    // empty result to recognise a skipped time.
    if (testpki::Run({"date", "-u", "-d", "TZ=\"Europe/Warsaw\" " + local, "+%Y-%m-%d %H:%M:%S"}, &out) != 0)
        return {};
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A dialog date-time with these fields (its time spec is not looked at; UTC has no gaps).
QDateTime At(const char* text)
{
    // The date is the first 10 characters and the time starts at index 11, after the space. As
    // UTC, a time such as 02:30 on the day of the spring change stays as written instead of being
    // moved.
    const QString s = QString::fromLatin1(text);
    return QDateTime(QDate::fromString(s.left(10), u"yyyy-MM-dd"), QTime::fromString(s.mid(11), u"HH:mm:ss"), Qt::UTC);
}

QString Text(const QDateTime& d)
{
    return d.toString(u"yyyy-MM-dd HH:mm:ss");
}

} // namespace

TEST(DateTime, FormatShowsLocalTimeAsTheDateToolDoesAcrossBothClockChanges)
{
    ScopedTimeZone zone(kWarsaw);
    // Each clock change is tested from both sides. In spring 1711846799 shows as 01:59:59 and the
    // next second as 03:00:00; in autumn 1729990799 shows as 02:59:59 and the next second as
    // 02:00:00.
    const int64_t times[] = {
        0,
        1709202030,  // 2024-02-29 10:20:30 UTC
        1711846799,  // the last second of winter time, 2024-03-31
        1711846800,  // the first of summer time
        1729990799,  // the last second of summer time, 2024-10-27
        1729990800,  // the first of winter time again
        -86400,
        253402300799,  // 9999-12-31 23:59:59 UTC
    };
    for (int64_t t : times) {
        QString cache;
        EXPECT_EQ(FormatDateTime(t, cache, QStringLiteral("---")).toStdString(), DateToolLocal(t)) << t;
    }
}

TEST(DateTime, FormatKeepsItsCacheAndShowsTheUnsetText)
{
    ScopedTimeZone zone(kWarsaw);
    const QString unset = QStringLiteral("--------------");
    // The time -1 means unset, although -86400 in the test above is an ordinary date. A cache that
    // is not empty wins over the time, so the third row never formats its number.
    struct Case {
        int64_t time;
        QString cache;
        QString shown;
    } cases[] = {
        {-1, QString(), unset},
        {std::numeric_limits<int64_t>::max(), QString(), unset},  // no calendar holds it
        {1711846800, QStringLiteral("kept"), QStringLiteral("kept")},
    };
    for (Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.time, c.cache, unset), c.shown) << c.time;

    QString cache;
    const QString& first = FormatDateTime(0, cache, unset);
    // The result is a reference to the caller's own string, so it lives only as long as that
    // string.
    EXPECT_EQ(&first, &cache);
    // The text for time 0 comes back although the time differs; a caller that changes the time
    // must empty the cache itself.
    EXPECT_EQ(FormatDateTime(1711846800, cache, unset), QStringLiteral("1970-01-01 01:00:00"));
}

TEST(DateTime, LocalAndUtcConversionsFollowTheRulesOfTheDate)
{
    ScopedTimeZone zone(kWarsaw);
    // The hour from 02:00 to 02:59:59 on the autumn day occurs twice, and the table keeps to its
    // edges, where each time has one meaning.
    struct Case {
        const char* local;
        const char* validLocal;  // the time it stands for: itself, or the first after a spring change
    } cases[] = {
        {"2024-01-15 12:00:00", "2024-01-15 12:00:00"},
        {"2024-07-01 12:00:00", "2024-07-01 12:00:00"},
        {"2024-03-31 01:59:59", "2024-03-31 01:59:59"},
        {"2024-03-31 03:00:00", "2024-03-31 03:00:00"},
        {"2024-10-27 03:00:00", "2024-10-27 03:00:00"},
        {"2024-10-27 01:59:59", "2024-10-27 01:59:59"},
        {"1999-12-31 23:59:59", "1999-12-31 23:59:59"},
        // Skipped by the spring change.
        {"2024-03-31 02:00:00", "2024-03-31 03:00:00"},
        {"2024-03-31 02:30:00", "2024-03-31 03:00:00"},
        {"2024-03-31 02:59:59", "2024-03-31 03:00:00"},
        {"2026-03-29 02:30:00", "2026-03-29 03:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        // A row is a skipped time exactly when its two columns differ.
        const bool skipped = std::string(c.local) != c.validLocal;
        EXPECT_EQ(DateToolUtc(c.local).empty(), skipped);  // date(1) refuses a skipped time
        const std::string expected = DateToolUtc(c.validLocal);
        ASSERT_FALSE(expected.empty());
        QDateTime utc = At("2000-01-01 00:00:00");
        ASSERT_TRUE(LocalTimeToUtc(At(c.local), utc));
        EXPECT_EQ(Text(utc).toStdString(), expected);
        QDateTime back;
        // A skipped time does not survive the round trip: 02:30 on 2024-03-31 becomes 01:00 UTC,
        // which comes back as 03:00.
        ASSERT_TRUE(UtcTimeToLocal(utc, back));
        EXPECT_EQ(Text(back), QString::fromLatin1(c.validLocal));
    }
    QDateTime untouched = At("2000-01-01 00:00:00");
    EXPECT_FALSE(LocalTimeToUtc(QDateTime(), untouched));
    EXPECT_FALSE(UtcTimeToLocal(QDateTime(), untouched));
    // An invalid date gives false and leaves the output as it was.
    EXPECT_EQ(Text(untouched), QStringLiteral("2000-01-01 00:00:00"));
}

TEST(DateTime, RecordTakesTheDaylightStateOfItsOwnDate)
{
    // Months count from 0 and years from 1900 in the record, so February 2024 becomes 1 and 124.
    // The last field is the daylight state: 1 in summer, 0 in winter, -1 in a zone without
    // daylight time.
    struct Case {
        const char* zone;
        SYSTEMTIME time;
        CalendarRecord record;
    } cases[] = {
        {kWarsaw, {2024, 2, 4, 29, 10, 20, 30, 0}, {30, 20, 10, 29, 1, 124, 4, 0, 0}},
        {kWarsaw, {2024, 7, 1, 1, 12, 0, 0, 0}, {0, 0, 12, 1, 6, 124, 1, 0, 1}},
        {kWarsaw, {2024, 3, 0, 31, 1, 59, 59, 0}, {59, 59, 1, 31, 2, 124, 0, 0, 0}},
        {kWarsaw, {2024, 3, 0, 31, 3, 0, 0, 0}, {0, 0, 3, 31, 2, 124, 0, 0, 1}},
        {kWarsaw, {2024, 10, 0, 27, 3, 0, 0, 0}, {0, 0, 3, 27, 9, 124, 0, 0, 0}},
        {"UTC", {2024, 7, 1, 1, 12, 0, 0, 0}, {0, 0, 12, 1, 6, 124, 1, 0, -1}},  // no daylight time at all
        // No date: day 0, 1904 or earlier, or no such day.
        {kWarsaw, {2024, 7, 1, 0, 12, 0, 0, 0}, {}},
        {kWarsaw, {1904, 7, 5, 1, 12, 0, 0, 0}, {}},
        {kWarsaw, {2023, 2, 0, 29, 12, 0, 0, 0}, {}},
        {kWarsaw, {2024, 13, 0, 1, 12, 0, 0, 0}, {}},
        {kWarsaw, {2024, 1, 0, 1, 24, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        // Set anew for each row, as the zone is part of the case.
        ScopedTimeZone zone(c.zone);
        CalendarRecord record;
        // Rows with a date expect 0 here, so the day of the year must be overwritten, though it is
        // not computed.
        record.tm_yday = 99;
        EXPECT_TRUE(DateToRecord(c.time, record));
        const auto& r = record;
        const auto& w = c.record;
        // Compared as lists, so a failure prints all the fields together.
        EXPECT_EQ(std::vector<int>({r.tm_sec, r.tm_min, r.tm_hour, r.tm_mday, r.tm_mon, r.tm_year, r.tm_wday,
                                    r.tm_yday, r.tm_isdst}),
                  std::vector<int>({w.tm_sec, w.tm_min, w.tm_hour, w.tm_mday, w.tm_mon, w.tm_year, w.tm_wday,
                                    w.tm_yday, w.tm_isdst}))
            << c.zone << " " << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay;
    }
}

TEST(DateTime, SystemTimeFromRecordIsAllZeroWithoutAValidDate)
{
    // The year is tm_year plus 1900: 4 gives 1904, which is too early, and 70000 gives 71900,
    // above the 65535 that a 16-bit year can hold.
    struct Case {
        CalendarRecord record;
        SYSTEMTIME time;
    } cases[] = {
        {{30, 20, 10, 29, 1, 124, 4, 0, 0}, {2024, 2, 4, 29, 10, 20, 30, 0}},
        {{}, {}},
        {{0, 0, 0, 5, 0, 4, 0, 0, 0}, {}},       // 1904
        {{0, 0, 0, 31, 3, 124, 0, 0, 0}, {}},    // 31 April
        {{0, 0, 0, 1, 12, 124, 0, 0, 0}, {}},    // month 13
        {{0, 0, 25, 1, 0, 124, 0, 0, 0}, {}},    // hour 25
        {{0, 0, 0, 1, 0, 70000, 0, 0, 0}, {}},   // past the 16-bit year
        {{-1, 0, 0, 1, 0, 124, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        // Filled with ones, so the zeros must come from the call. It returns true even when the
        // record holds no date.
        SYSTEMTIME t{1, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_TRUE(RecordToDate(c.record, t));
        const SYSTEMTIME& w = c.time;
        EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                    t.wMilliseconds}),
                  std::vector<int>({w.wYear, w.wMonth, w.wDayOfWeek, w.wDay, w.wHour, w.wMinute, w.wSecond,
                                    w.wMilliseconds}))
            << c.record.tm_mday << "." << c.record.tm_mon << "." << c.record.tm_year;
    }
}

TEST(DateTime, PeriodsInSecondsAndAsDisplayText)
{
    // A year counts 365 days plus one for every full four years: 5 years are 5 * 365 + 1 = 1826
    // days, 3 years just 1095. A month is 30 days. Leading blanks and trailing letters around a
    // number are ignored, and text without a number counts as 0.
    struct Case {
        const char* number;
        int unit;
        int64_t seconds;
    } cases[] = {
        {"5", kPeriodYears, 1826 * 86400LL}, {"3", kPeriodYears, 1095 * 86400LL},
        {"4", kPeriodYears, 1461 * 86400LL}, {"-4", kPeriodYears, -1461 * 86400LL},
        {"2", kPeriodMonths, 60 * 86400LL},  {"1", kPeriodWeeks, 7 * 86400LL},
        {"10", kPeriodDays, 10 * 86400LL},   {"2", kPeriodHours, 7200},
        {"3", kPeriodMinutes, 180},          {"45", kPeriodSeconds, 45},
        {"abc", kPeriodDays, 0},             {" 7x", kPeriodDays, 7 * 86400LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        int64_t seconds = -99;
        QString display = QStringLiteral("old");
        EXPECT_EQ(PeriodToSpan(QString::fromLatin1(c.number), c.unit, &display, &seconds).count(), c.seconds);
        EXPECT_EQ(seconds, c.seconds);
        // The result goes to one place only: with a seconds pointer the display text stays as it
        // was, and with null it gets the seconds as digits.
        EXPECT_EQ(display, QStringLiteral("old"));
        EXPECT_EQ(PeriodToSpan(QString::fromLatin1(c.number), c.unit, &display, nullptr).count(), c.seconds);
        EXPECT_EQ(display, QString::number(c.seconds));
    }
    // An unknown unit reverses this: the seconds are left alone and the display text is emptied,
    // even though a pointer was given.
    for (int unit : {-1, 7}) {
        int64_t seconds = -99;
        QString display = QStringLiteral("old");
        EXPECT_EQ(PeriodToSpan(u"5", unit, &display, &seconds).count(), 0);
        EXPECT_EQ(seconds, -99);
        EXPECT_TRUE(display.isEmpty());
    }
}

TEST(DateTime, DialogDateToServerTimeAndDateSet)
{
    ScopedTimeZone zone(kWarsaw);
    // Midnight in Warsaw is 23:00 UTC of the day before in winter and 22:00 in summer. An invalid
    // date gives 0, the same number as the start of 1970.
    struct Case {
        QDateTime date;
        int64_t time;
    } cases[] = {
        {At("2024-03-31 03:00:00"), 1711846800},
        {At("2024-01-01 00:00:00"), 1704063600},
        {At("2024-07-01 00:00:00"), 1719784800},
        {QDateTime(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OleDateToTime(c.date), c.time) << Text(c.date).toStdString();

    // Fields left out are zero. The first year that counts is 1905, the same limit as for the
    // records, and a day outside the month means no date.
    struct SetCase {
        SYSTEMTIME time;
        bool set;
    } sets[] = {
        {{}, false}, {{2024, 1, 0, 1}, true}, {{1904, 1, 0, 1}, false}, {{1905, 1, 0, 31}, true}, {{2024, 1, 0, 32}, false},
    };
    for (const SetCase& s : sets)
        EXPECT_EQ(IsDateSet(s.time), s.set) << s.time.wYear << "-" << s.time.wDay;
}
