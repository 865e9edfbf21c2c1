/*
 * Checks how IdReqInterface turns key and certificate periods, given in seconds, into UTC validity
 * texts, and how it takes those periods and the archive flag from a callback. The ComputeValidity
 * tests fix the present moment, set both periods, make the call and read the public members it
 * filled. A span runs from the first moment of one local day to the last second of another, so the
 * results depend on the process time zone. The policy tests set m_iPolicyId first, because the
 * callback receives it.
 */
#include "vocabulary/IdReqInterface.h"

#include "../../core/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vocabulary;

namespace {

class FixedClock : public IClock {
public:
    explicit FixedClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }

private:
    QDateTime now_;
};

// Qt::LocalTime means the zone the process has when this runs, so a ScopedTimeZone must be in
// place before the call for the numbers to be read as that zone's wall clock.
QDateTime Local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Counts as one calendar day, not as 24 elapsed hours: from 28 March 23:30, 86400 real seconds
// would reach 00:30 on 30 March, yet the expected end lies on 29 March.
constexpr int32_t kDay = 86400;

TEST(Validity, WarsawAcrossTheClockChanges)
{
    // The test program runs with TZ=Europe/Warsaw; in 2026 the clocks go
    // forward on 29 March and back on 25 October.
    ASSERT_STREQ(std::getenv("TZ"), "Europe/Warsaw");
    const struct Case {
        const char* what;
        QDateTime now;
        int32_t keyPeriod, certPeriod;
        // Seconds that move the start before the period is counted. One day from 28 March gives
        // midnight on 29 March at UTC+1, which is 23:00Z the day before; the end is 23:59:59 on 30
        // March at UTC+2, or 21:59:59Z.
        std::optional<int64_t> offset;
        const char *keyFrom, *keyTo, *certFrom, *certTo;
    } cases[] = {
        {"a day into the spring change", Local(2026, 3, 28, 23, 30), kDay, kDay, {},
         "20260327230000Z", "20260329215959Z", "20260327230000Z", "20260329215959Z"},
        {"a day into the autumn change", Local(2026, 10, 24, 12, 0), kDay, kDay, {},
         "20261023220000Z", "20261025225959Z", "20261023220000Z", "20261025225959Z"},
        {"half past midnight in winter", Local(2026, 1, 15, 0, 30), 365 * kDay, 30 * kDay, {},
         "20260114230000Z", "20270115225959Z", "20260114230000Z", "20260214225959Z"},
        {"over both changes", Local(2026, 3, 1, 10, 0), 240 * kDay, 100 * kDay, {},
         "20260228230000Z", "20261027225959Z", "20260228230000Z", "20260609215959Z"},
        {"an offset over the spring change", Local(2026, 3, 28, 12, 0), kDay, kDay, int64_t(kDay),
         "20260328230000Z", "20260330215959Z", "20260328230000Z", "20260330215959Z"},
        {"summer start, winter end", Local(2026, 7, 1, 8, 0), 122 * kDay, 122 * kDay, {},
         "20260630220000Z", "20261031225959Z", "20260630220000Z", "20261031225959Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedClock clock(c.now);
        IdReqInterface req(clock);
        req.m_iKeyPeriod = c.keyPeriod;
        req.m_iCertPeriod = c.certPeriod;
        EXPECT_TRUE(req.ComputeValidity(c.offset));
        EXPECT_EQ(req.m_strKeyValidFrom.toStdString(), c.keyFrom);
        EXPECT_EQ(req.m_strKeyValidTo.toStdString(), c.keyTo);
        EXPECT_EQ(req.m_strCertValidFrom.toStdString(), c.certFrom);
        EXPECT_EQ(req.m_strCertValidTo.toStdString(), c.certTo);
    }
}

TEST(Validity, TheMembersHoldDaysAndTimes)
{
    FixedClock clock(Local(2026, 3, 28, 23, 30));
    IdReqInterface req(clock);
    req.m_iKeyPeriod = req.m_iCertPeriod = kDay;
    ASSERT_TRUE(req.ComputeValidity());
    EXPECT_EQ(req.m_keyFromDate.time(), QTime(0, 0));
    EXPECT_EQ(req.m_keyToDate, Local(2026, 3, 29, 23, 30));  // keeps its time of day
    EXPECT_EQ(req.m_keyToTime.time(), QTime(23, 59, 59));
    EXPECT_EQ(req.m_certToTime.date(), QDate(2026, 3, 29));
}

// Where the clock skips midnight the day starts at its first moment; a day
// the clock skips whole leaves the texts as they were, and says so.
TEST(Validity, DaysWithoutMidnightOrWithoutAnyMoment)
{
    {
        ScopedTimeZone zone("America/Santiago");  // 6 September 2026 starts at 01:00
        FixedClock clock(Local(2026, 9, 6, 10, 0));
        IdReqInterface req(clock);
        req.m_iKeyPeriod = req.m_iCertPeriod = kDay;
        ASSERT_TRUE(req.ComputeValidity());
        // 01:00 at UTC-3 is 04:00Z; the end, 23:59:59 on 7 September, already falls on 8 September
        // in UTC.
        EXPECT_EQ(req.m_strKeyValidFrom, QStringLiteral("20260906040000Z"));
        EXPECT_EQ(req.m_strCertValidTo, QStringLiteral("20260908025959Z"));
    }
    ScopedTimeZone zone("Pacific/Apia");  // 30 December 2011 never was
    FixedClock clock(Local(2011, 12, 29, 12, 0));
    IdReqInterface req(clock);
    req.m_iKeyPeriod = req.m_iCertPeriod = kDay;
    // A marker: the end day would be 30 December, so the call fails and must leave this text
    // alone.
    req.m_strKeyValidTo = QStringLiteral("kept");
    EXPECT_FALSE(req.ComputeValidity());
    EXPECT_EQ(req.m_strKeyValidTo, QStringLiteral("kept"));
}

TEST(Validity, ATimeInTheSpringGapIsNotConverted)
{
    // 02:30 lies in the skipped hour and gives no text; 03:30 is already at UTC+2 and gives
    // 01:30Z.
    EXPECT_FALSE(LocalBoundToUtcText(Local(2026, 3, 29, 0, 0), Local(2026, 3, 29, 2, 30)));
    EXPECT_EQ(LocalBoundToUtcText(Local(2026, 3, 29, 0, 0), Local(2026, 3, 29, 3, 30)), QStringLiteral("20260329013000Z"));
}

TEST(PolicyPeriods, LoadedCutAndRefused)
{
    const struct Case {
        const char* what;
        int result;
        int32_t cert, key;
        bool ok;
        // A certificate period of 300 against a key period of 200 is cut to 200, so the
        // certificate does not outlast its key. A refused load ends with both periods at 0.
        int32_t wantCert, wantKey;
    } cases[] = {
        {"plain", 0, 100, 200, true, 100, 200},
        {"certificate longer than the key", 0, 300, 200, true, 200, 200},
        {"failed call", 0x1234, 100, 200, false, 0, 0},
        {"negative period", 0, -1, 200, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdReqInterface req;
        req.m_iPolicyId = 42;
        const bool ok = req.LoadPolicyPeriods([&](int32_t id, int32_t* cert, int32_t* key) {
            // The outputs are written even when the result is nonzero, so the zeros expected for
            // the failed call show that its values are not used.
            EXPECT_EQ(id, 42);
            *cert = c.cert;
            *key = c.key;
            return c.result;
        });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(req.m_iCertPeriod, c.wantCert);
        EXPECT_EQ(req.m_iKeyPeriod, c.wantKey);
    }
    IdReqInterface req;
    EXPECT_FALSE(req.LoadPolicyPeriods({}));
}

TEST(PolicyPeriods, KeyArchiving)
{
    IdReqInterface req;
    req.m_iPolicyId = 7;
    auto answer = [](int result, uint8_t archive) {
        // Captures by value, because result and archive are gone once answer has returned.
        return [=](int32_t id, int32_t* number, uint8_t* out) {
            EXPECT_EQ(id, 7);
            *number = 99;
            *out = archive;
            return result;
        };
    };
    EXPECT_TRUE(req.LoadPublishAndArchive(answer(0, 1)));
    EXPECT_TRUE(req.m_bArchive);
    // The failing call offers archive 0, yet the flag keeps the true of the load before it.
    EXPECT_FALSE(req.LoadPublishAndArchive(answer(5, 0)));
    EXPECT_TRUE(req.m_bArchive);
    EXPECT_TRUE(req.LoadPublishAndArchive(answer(0, 0)));
    EXPECT_FALSE(req.m_bArchive);
    EXPECT_FALSE(req.LoadPublishAndArchive({}));
}

} // namespace
