#include "BrixCall.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "remote/BrixStats.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace remote::detail {

namespace {

void ShowError(const QString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

QString LibraryText(int code)
{
    return QString::fromUtf8(brixapi_errstr(code));
}

void Report(const BrixFunction& fn, int result)
{
    if (fn.special == BrixSpecial::CertExport && result != 0) {
        if (result == 68)
            ShowError(FormatRes(kNoObjectWithId, GetResString(kCertificateObject)));
        else
            ShowError(GetResString(kCertNotFetched));
    }
    if (result == 54 && fn.refusalId != 0)
        ShowError(FormatRes(kNoPermission, GetResString(fn.refusalId)));
    else if (result == 38)
        ShowError(LibraryText(38));
    else if (result == 37)
        ShowError(LibraryText(37) + FormatText(u"\n %s (%d, %d)", fn.remoteNameW, 1, 1));
}

// Windows tells the zone's current state: unknown when it has no daylight
// saving time.
int32_t DaylightFlag()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid() || !zone.hasDaylightTime())
        return -1;
    return zone.isDaylightTime(QDateTime::currentDateTimeUtc()) ? 1 : 0;
}

} // namespace

void BeginCall()
{
    CountCall();
}

int EndCall(const BrixFunction& fn, int rc, int result)
{
    if (rc == 0 && !IsBrixSilent())
        Report(fn, result);
    return CountOutcome(rc, result);
}

std::array<int32_t, 9> DateToRecord(const QDateTime& date)
{
    std::array<int32_t, 9> record{};
    if (!date.isValid() || date.date().year() <= 1904)
        return record;
    const QDate d = date.date();
    const QTime t = date.time();
    record = {t.second(), t.minute(), t.hour(), d.day(), d.month() - 1, d.year() - 1900, d.dayOfWeek() % 7, 0,
              DaylightFlag()};
    return record;
}

void StoreDate(QDateTime* to, int rc, int result, const int32_t* record, int length)
{
    if (!to || rc != 0 || result != 0 || length != 36)
        return;
    const QDate date(record[5] + 1900, record[4] + 1, record[3]);
    const QTime time(record[2], record[1], record[0]);
    *to = record[3] != 0 && date.year() >= 1905 && date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

} // namespace remote::detail

namespace remote {

std::span<const BrixFunction> BrixCatalogue()
{
    return detail::kBrixFunctions;
}

namespace {

const BrixFunction* FindBy(const char* BrixFunction::*field, std::string_view name)
{
    auto it = std::ranges::find_if(detail::kBrixFunctions, [&](const BrixFunction& f) { return f.*field == name; });
    return it == std::end(detail::kBrixFunctions) ? nullptr : &*it;
}

} // namespace

const BrixFunction* FindBrixFunction(std::string_view name)
{
    return FindBy(&BrixFunction::name, name);
}

const BrixFunction* FindBrixRemoteFunction(std::string_view remoteName)
{
    return FindBy(&BrixFunction::remoteName, remoteName);
}

} // namespace remote
