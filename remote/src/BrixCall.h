// The common part of every typed remote function (the generated bodies call
// these around their brixapi_run_functionW).
#pragma once

#include "brixlink/brixapi.h"
#include "core/DateTime.h"
#include "remote/BrixCatalogue.h"
#include "remote/BrixFunctions.h"

#include <cstddef>
#include <cstdint>

namespace remote::detail {

// The descriptor of each typed function, in catalogue order.
extern const BrixFunction kBrixFunctions[kBrixFunctionCount];

// String-table texts of the reports.
inline constexpr uint32_t kNoPermission = 13500;      // "Brak uprawnień do %s"
inline constexpr uint32_t kCertNotFetched = 15138;    // "Nie udało się pobrać certyfikatu"
inline constexpr uint32_t kNoObjectWithId = 15950;    // "W bazie danych brak %s o podanym ID"
inline constexpr uint32_t kCertificateObject = 15951; // "certyfikatu"

// The counters (BrixStats.cpp): one more call; the outcome of a call, which
// also becomes the last result and is returned.
void CountCall();
int CountOutcome(int rc, int result);

// Counts the call.
void BeginCall();
// Shows the reports of the server's result unless silenced, counts the
// outcome and gives the function's return value.
int EndCall(const BrixFunction& fn, int rc, int result);

// Outputs received as int64 and handed on as an int; a null address is
// passed over.
inline void StoreLow32(int* to, int64_t value)
{
    if (to)
        *to = static_cast<int32_t>(static_cast<uint32_t>(value));
}
inline void StoreFlag(int* to, int64_t value)
{
    if (to)
        *to = value != 0 ? 1 : 0;
}

// The calendar record of a local date and time: all zeros for no date (an
// invalid value or a year up to 1904).
CalendarRecord DateToRecord(const QDateTime& date);
// Hands a received record back as a date and time when the call succeeded
// and exactly 36 bytes came (an empty value for no date); else leaves *to
// alone.
void StoreDate(QDateTime* to, int rc, int result, const CalendarRecord& record, int length);

} // namespace remote::detail
