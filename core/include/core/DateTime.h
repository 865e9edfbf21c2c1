// Dates and times: server times (int64 seconds since 1970-01-01 UTC, -1 for
// none), the dialogs' date-time values, the calendar record of the remote
// functions and the system-time record, and periods given as a number and a
// unit.
//
// A dialog date-time is a QDateTime whose date and time fields are taken as
// they are (its time spec is not looked at). Local time is the process's
// time zone (TZ).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <chrono>
#include <cstdint>

// The system-time record: each field 16-bit, month 1-12, day of the week 0
// (Sunday) to 6.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// The calendar record of the remote functions: nine signed 32-bit words in
// the layout of the C library's broken-down time. All zeros: no date.
struct CalendarRecord {
    int32_t tm_sec = 0;
    int32_t tm_min = 0;
    int32_t tm_hour = 0;
    int32_t tm_mday = 0;   // 1-31; 0: no date
    int32_t tm_mon = 0;    // 0-based
    int32_t tm_year = 0;   // year - 1900
    int32_t tm_wday = 0;   // 0 = Sunday
    int32_t tm_yday = 0;   // always 0 when the program writes a record
    int32_t tm_isdst = 0;  // 1 daylight time, 0 standard time, -1 unknown
};
static_assert(sizeof(CalendarRecord) == 36);

// The cache text, filled first when it is empty: the unset text for -1 (and
// for a time the calendar cannot hold), else the local time as
// "%04d-%02d-%02d %02d:%02d:%02d". A cache text that is not empty is
// returned unchanged.
const QString& FormatDateTime(int64_t time, QString& cache, const QString& unsetText);

// Local wall-clock time to UTC and back, with the rules of the time zone
// for that date. A local time skipped by a clock change gives the first
// time after the change (02:30 on the spring change in Warsaw: 03:00).
// False, leaving the result untouched, for an invalid value.
bool LocalTimeToUtc(const QDateTime& local, QDateTime& utc);
bool UtcTimeToLocal(const QDateTime& utc, QDateTime& local);

// Fills the record from a local system time; always true. A day of 0, a
// year of 1904 or earlier, or fields that make no calendar date give the
// all-zero record. Word 8 is the daylight-saving state of the local time
// zone on that date: -1 when the zone keeps no daylight time in that year,
// 0 when it cannot be told.
bool DateToRecord(const SYSTEMTIME& time, CalendarRecord& record);
// Fills the system time from the record; always true. A day of 0, a year
// below 1905 or fields out of their ranges give the all-zero system time.
bool RecordToDate(const CalendarRecord& record, SYSTEMTIME& time);

// Period units, by index (the unit list of the period editors).
enum PeriodUnit { kPeriodYears, kPeriodMonths, kPeriodWeeks, kPeriodDays, kPeriodHours, kPeriodMinutes, kPeriodSeconds };
// String-table numbers of the unit names, in index order.
inline constexpr std::array<uint32_t, 7> kPeriodUnitTextIds{15089, 15090, 15091, 15092, 15093, 15094, 15095};

// The period of a number (read as list-text identifiers are) and a unit:
// years of 365 days plus one day for every whole 4 years, months of 30
// days. The length in seconds goes to *seconds, or, when that is null, as
// decimal text to *display (when given). An unknown unit empties *display
// and gives a zero span without seconds.
std::chrono::seconds PeriodToSpan(QStringView number, int unit, QString* display, int64_t* seconds);
