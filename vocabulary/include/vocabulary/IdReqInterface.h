// The request-content builder of one certificate policy (the parts built so
// far: the policy periods and the validity dates).
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vocabulary {

// The local time now; a test installs a fixed one.
class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() const = 0;
};
const IClock& SystemClock();

class IdReqInterface {
public:
    // The remote call that gives a policy's certificate and key periods (seconds).
    using PeriodsCall = std::function<int(int32_t policyId, int32_t* certPeriod, int32_t* keyPeriod)>;

    explicit IdReqInterface(const IClock& clock = SystemClock());
    virtual ~IdReqInterface() = default;

    // Reads the periods; the certificate period is cut to the key period. A
    // failed call leaves both 0 and returns false, so no request is made
    // with an empty validity.
    bool LoadPolicyPeriods(const PeriodsCall& call);

    // Sets the eight validity values from now and the periods (the offset
    // moves them all), the starts to 00:00:00 and the ends to 23:59:59 of
    // their local days, and writes the four bounds as UTC GeneralizedTime.
    // Periods and offset count in calendar time: a day is a date step
    // whatever the clock change.
    bool ComputeValidity(std::optional<int64_t> offsetSeconds = std::nullopt);

    int32_t m_iPolicyId = 0;
    QString m_strPolicyName;
    int32_t m_iCertPeriod = 0;
    int32_t m_iKeyPeriod = 0;
    // Local time; a bound is the date of its date value with the time of its time value.
    QDateTime m_keyFromDate, m_keyFromTime, m_keyToDate, m_keyToTime;
    QDateTime m_certFromDate, m_certFromTime, m_certToDate, m_certToTime;
    QString m_strKeyValidFrom, m_strKeyValidTo, m_strCertValidFrom, m_strCertValidTo;

private:
    const IClock& clock_;
};

// "YYYYMMDDhhmmssZ" of the local bound (date of date, time of time) in UTC;
// nothing when the local time does not exist.
std::optional<QString> LocalBoundToUtcText(const QDateTime& date, const QDateTime& time);

} // namespace vocabulary
