// The 12-byte date-time values of a list's filter: the bytes written for a
// date-time, and which stored values are taken.
#include "lists/FilterDates.h"

#include <gtest/gtest.h>

using namespace lists;

namespace {

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

TEST(FilterDates, WritesDayCountAndStatus)
{
    struct Case {
        QDateTime local;
        const char* hex;
    };
    const Case cases[] = {
        // 46370.5: 14 December 2026, noon.
        {QDateTime(QDate(2026, 12, 14), QTime(12, 0)), "0000000050a4e64000000000"},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "000000000000000000000000"},
        // Before the epoch the time still counts forward: -1.25.
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), "000000000000f4bf00000000"},
        // No date: the empty status.
        {QDateTime(), "000000000000000002000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterDateBytes(c.local).toHex(), QByteArray(c.hex)) << c.hex;
        const auto back = FilterDateFromBytes(Hex(c.hex));
        ASSERT_TRUE(back) << c.hex;
        EXPECT_EQ(*back, c.local) << c.hex;
    }
    const QDateTime withSeconds(QDate(2031, 2, 28), QTime(23, 59, 59));
    EXPECT_EQ(FilterDateFromBytes(FilterDateBytes(withSeconds)), withSeconds);
}

TEST(FilterDates, RefusesValuesThatAreNoDate)
{
    const QByteArray good = Hex("0000000050a4e64000000000");
    const QByteArray refused[] = {
        QByteArray(),
        good.left(11),
        good + '\0',
        Hex("0000000050a4e64001000000"),         // the invalid status
        Hex("0000000050a4e64007000000"),         // an unknown status
        Hex("000000000000f87f00000000"),         // not a number
        Hex("000000000000f07f00000000"),         // infinite
        Hex("0000000060e346c100000000"),         // 3,000,000 days before: no year from 100 on
    };
    for (const QByteArray& bytes : refused)
        EXPECT_FALSE(FilterDateFromBytes(bytes)) << bytes.toHex().constData();
}
