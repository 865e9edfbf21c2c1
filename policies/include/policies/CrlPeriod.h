// Periods entered as a whole number and a unit (years, months, weeks, days,
// hours, minutes, seconds) and the seconds the server keeps.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace policies {

// The largest period the server takes, in seconds.
inline constexpr int64_t kMaxPeriodSeconds = 2147483647;

// The seconds of a value text (decimal, empty gives 0) in the unit (index of
// the unit list): years of 365 days and one more day for every 4 whole
// years, months of 30 days. Nothing without a unit; a value too long for
// any period gives a number above kMaxPeriodSeconds.
std::optional<int64_t> PeriodSeconds(const QString& value, int unit);

// The unit and value a number of seconds is shown in: whole years, else
// the largest of months, weeks, days, hours and minutes of which the period
// is more than one and a whole multiple, else seconds.
void PeriodFromSeconds(int64_t seconds, QString& value, int& unit);

} // namespace policies
