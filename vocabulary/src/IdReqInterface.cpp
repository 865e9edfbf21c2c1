/*
 * Works out the validity of a key and its certificate for a request, both as local date and time
 * pairs and as UTC texts. LoadPolicyPeriods fetches the two periods in seconds through a callback,
 * and ComputeValidity adds them to the time of the clock given at construction, so the periods
 * have to be loaded first.
 */
#include "vocabulary/IdReqInterface.h"

#include <QTimeZone>

namespace vocabulary {

namespace {

class LocalClock : public IClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// Calendar arithmetic on the wall clock: the local fields move by the
// seconds as if no clock change happened in between.
QDateTime AddWallSeconds(const QDateTime& local, int64_t seconds)
{
    // Reading the local fields as UTC makes each day 86400 seconds long: noon plus 86400 is noon
    // of the next day, even across a clock change.
    const QDateTime wall = QDateTime(local.date(), local.time(), Qt::UTC).addSecs(seconds);
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

QDateTime AtTime(const QDateTime& local, QTime time)
{
    return QDateTime(local.date(), time, Qt::LocalTime);
}

} // namespace

const IClock& SystemClock()
{
    static const LocalClock clock;
    return clock;
}

IdReqInterface::IdReqInterface(const IClock& clock) : clock_(clock)
{
    const QDateTime now = clock_.Now();
    for (QDateTime* v : {&m_keyFromDate, &m_keyFromTime, &m_keyToDate, &m_keyToTime, &m_certFromDate,
                         &m_certFromTime, &m_certToDate, &m_certToTime})
        *v = now;
}

bool IdReqInterface::LoadPolicyPeriods(const PeriodsCall& call)
{
    int32_t cert = 0, key = 0;
    // A missing callback, a non-zero result and a negative period end alike, with both periods at
    // 0 so that no older policy's values remain.
    if (!call || call(m_iPolicyId, &cert, &key) != 0 || cert < 0 || key < 0) {
        m_iCertPeriod = m_iKeyPeriod = 0;
        return false;
    }
    m_iCertPeriod = cert;
    m_iKeyPeriod = key;
    // The certificate must not outlast its key: periods of 63072000 and 31536000 seconds both
    // become 31536000.
    if (m_iCertPeriod > m_iKeyPeriod)
        m_iCertPeriod = m_iKeyPeriod;
    return true;
}

bool IdReqInterface::LoadPublishAndArchive(const PublishCall& call)
{
    int32_t number = 0;
    uint8_t archive = 0;
    if (!call || call(m_iPolicyId, &number, &archive) != 0)
        return false;
    m_bArchive = archive != 0;
    return true;
}

std::optional<QString> LocalBoundToUtcText(const QDateTime& date, const QDateTime& time)
{
    const QDateTime local(date.date(), time.time(), Qt::LocalTime);
    // A time in the gap of a spring change does not exist; Qt moves it, which we refuse.
    if (!local.isValid() || local.time() != time.time() || local.date() != date.date())
        return std::nullopt;
    // 2024-05-31 23:59:59 at two hours ahead of UTC gives 20240531215959Z.
    return local.toUTC().toString(QStringLiteral("yyyyMMddHHmmss'Z'"));
}

bool IdReqInterface::ComputeValidity(std::optional<int64_t> offsetSeconds)
{
    const QDateTime now = clock_.Now().toLocalTime();
    const int64_t offset = offsetSeconds.value_or(0);
    const QDateTime from = AddWallSeconds(now, offset);
    const QDateTime keyTo = AddWallSeconds(now, int64_t(m_iKeyPeriod) + offset);
    const QDateTime certTo = AddWallSeconds(now, int64_t(m_iCertPeriod) + offset);

    // Ending on the day's last second rounds the period up: 86400 seconds from Monday 10:00 run
    // from Monday's first moment to Tuesday 23:59:59.
    const QTime endOfDay(23, 59, 59);
    // The day's first moment: where the clock skips midnight, the day starts later.
    m_keyFromDate = m_keyFromTime = m_certFromDate = m_certFromTime = from.date().startOfDay();
    m_keyToDate = keyTo;
    m_certToDate = certTo;
    m_keyToTime = AtTime(keyTo, endOfDay);
    m_certToTime = AtTime(certTo, endOfDay);

    const auto keyFrom = LocalBoundToUtcText(m_keyFromDate, m_keyFromTime);
    const auto keyEnd = LocalBoundToUtcText(m_keyToDate, m_keyToTime);
    const auto certFrom = LocalBoundToUtcText(m_certFromDate, m_certFromTime);
    const auto certEnd = LocalBoundToUtcText(m_certToDate, m_certToTime);
    // The four texts are stored together or not at all; on false they keep their former values,
    // though the date and time members have already moved.
    if (!keyFrom || !keyEnd || !certFrom || !certEnd)
        return false;
    m_strKeyValidFrom = *keyFrom;
    m_strKeyValidTo = *keyEnd;
    m_strCertValidFrom = *certFrom;
    m_strCertValidTo = *certEnd;
    return true;
}

} // namespace vocabulary
