/*
 * Surrounds a remote call: BeginCall counts it, and EndCall shows a message for certain server
 * results, records the outcome and returns one code for transport and server failures alike. Dates
 * travel as calendar records, which DateToRecord builds and StoreDate turns back once the call is
 * known to have succeeded. The function table can also be searched by either of two names.
 */
#include "BrixCall.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "remote/BrixStats.h"

#include "core/TextHelpers.h"

#include <QDateTime>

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

// The certificate message does not end the function: a CertExport call with result 54 and a
// refusal id shows the permission message after it. Results without a branch show nothing.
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

} // namespace

void BeginCall()
{
    CountCall();
}

// The server's result is reported only when rc is 0, but the outcome is counted in every case. The
// message comes first, so this call's result is not yet the last result while the box is open.
int EndCall(const BrixFunction& fn, int rc, int result)
{
    if (rc == 0 && !IsBrixSilent() && !IsBrixQuietHere())
        Report(fn, result);
    return CountOutcome(rc, result);
}

CalendarRecord DateToRecord(const QDateTime& date)
{
    SYSTEMTIME time;
    if (date.isValid()) {
        const QDate d = date.date();
        const QTime t = date.time();
        // Qt numbers Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6: 7 % 7 gives 0 and 3
        // % 7 stays 3.
        time = {static_cast<uint16_t>(d.year()), static_cast<uint16_t>(d.month()), static_cast<uint16_t>(d.dayOfWeek() % 7),
                static_cast<uint16_t>(d.day()), static_cast<uint16_t>(t.hour()), static_cast<uint16_t>(t.minute()),
                static_cast<uint16_t>(t.second()), static_cast<uint16_t>(t.msec())};
    }
    CalendarRecord record;
    ::DateToRecord(time, record);
    return record;
}

void StoreDate(QDateTime* to, int rc, int result, const CalendarRecord& record, int length)
{
    if (!to || rc != 0 || result != 0 || length != static_cast<int>(sizeof record))
        return;
    SYSTEMTIME time;
    RecordToDate(record, time);
    *to = IsDateSet(time) ? QDateTime(QDate(time.wYear, time.wMonth, time.wDay),
                                      QTime(time.wHour, time.wMinute, time.wSecond))
                          : QDateTime();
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
