/*
 * Converts a CRL period between a form's number and unit and plain seconds, both ways through one
 * table of unit lengths indexed by the unit.
 */
#include "policies/CrlPeriod.h"

#include "core/DateTime.h"

#include <array>

namespace policies {

namespace {

constexpr std::array<int64_t, 7> kUnitSeconds{31536000, 2592000, 604800, 86400, 3600, 60, 1};
// More digits than this cannot make a period the server takes in any unit.
constexpr qsizetype kMaxDigits = 12;

} // namespace

// Blank text gives 0; a unit outside the table gives no value.
std::optional<int64_t> PeriodSeconds(const QString& value, int unit)
{
    if (unit < 0 || unit >= static_cast<int>(kUnitSeconds.size()))
        return std::nullopt;
    QStringView digits = QStringView(value).trimmed();
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    if (digits.size() > kMaxDigits)
        return kMaxPeriodSeconds + 1;
    const int64_t n = digits.isEmpty() ? 0 : digits.toLongLong();
    int64_t total = n * kUnitSeconds[static_cast<size_t>(unit)];
    // One leap day is added per four whole years: 4 years are 4 * 365 + 1 = 1461 days, or
    // 126230400 seconds.
    if (unit == kPeriodYears)
        total += (n / 4) * 86400;
    return total;
}

void PeriodFromSeconds(int64_t seconds, QString& value, int& unit)
{
    const auto set = [&](int u, int64_t n) {
        unit = u;
        value = QString::number(n);
    };
    if (seconds % 86400 == 0 && seconds >= 86400 * 365) {
        const int64_t days = seconds / 86400, years = days / 365;
        if (days - 365 * years - years / 4 == 0)
            return set(kPeriodYears, years);
    }
    for (int u = kPeriodMonths; u < kPeriodSeconds; ++u) {
        const int64_t size = kUnitSeconds[static_cast<size_t>(u)];
        // The strict > leaves a single unit to a smaller one: 604800 comes back as 7 days, not 1
        // week.
        if (seconds > size && seconds % size == 0)
            return set(u, seconds / size);
    }
    set(kPeriodSeconds, seconds);
}

} // namespace policies
