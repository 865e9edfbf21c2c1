/*
 * Runs the text helpers over small tables of inputs and expected results, with iconv and strerror
 * as independent references for code pages and system messages. Output strings that start as
 * "old", or still hold the previous result, show that a helper replaces its output; the printer
 * status helper instead appends. List texts are written with | and # and pass through ListTextOf,
 * which puts in the real separators.
 */
#include "TestSupport.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/ResString.h"
#include "core/StrConv.h"
#include "core/TextHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

const QString kPolishLetters = QStringLiteral("ąęśżźćółńĄĘŚŻŹĆÓŁŃ");

} // namespace

TEST(TextHelpers, CharsetNamesGiveAsn1StringTags)
{
    // Names match exactly, case included: "UTF8" and "utf-8" miss and fall to 19, PrintableString,
    // like the empty name.
    struct Case {
        const char* name;
        int tag;
    } cases[] = {{"utf8", 12}, {"ia5", 22}, {"printable", 19}, {"UTF8", 19}, {"", 19}, {"utf-8", 19}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharsetToAsn1Tag(QString::fromLatin1(c.name)), c.tag) << c.name;
        EXPECT_EQ(CharsetToAsn1TagA(c.name), c.tag) << c.name;
    }
    EXPECT_EQ(CharsetToAsn1TagA(nullptr), 19);
}

TEST(TextHelpers, AnsiTextWidensAsIconvReadsWindows1250)
{
    // A hex escape swallows the hex digits after it, so each run here ends before a blank or an l.
    // The letters ś (0x9C) and ź (0x9F) lie below 0xA0 and come from this literal; the loop adds
    // 0xA0 to 0xFF.
    QByteArray bytes("Zaz\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1 ");
    for (int b = 0xA0; b <= 0xFF; ++b)
        bytes += char(b);
    QString wide;
    WideFromAnsi(wide, bytes.constData());
    EXPECT_EQ(wide, QString::fromUtf8(Iconv("CP1250", "UTF-8", bytes)));
    WideFromAnsi(wide, nullptr);
    EXPECT_TRUE(wide.isEmpty());
}

TEST(TextHelpers, KeyUsageNamesJoinedByCommas)
{
    // Names follow the bits from the lowest up: 5 is bits 0 and 2, 0x60 is bits 5 and 6. Bit 9
    // (0x200) has no name and adds nothing.
    struct Case {
        uint32_t flags;
        const char* names;
    } cases[] = {
        {0, ""},
        {5, "digitalSignature,keyEncipherment"},
        {0x60, "keyCertSign,cRLSign"},
        {0x1FF, "digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment,keyAgreement,keyCertSign,cRLSign,"
                "encipherOnly,decipherOnly"},
        {0x200, ""},
    };
    for (const Case& c : cases) {
        QString out = QStringLiteral("old");
        EXPECT_EQ(KeyUsageNames(c.flags, out), QString::fromLatin1(c.names)) << c.flags;
    }
}

TEST(TextHelpers, PrinterStatusWordsInBitOrder)
{
    // Bit n takes text 13401 + n: 0x402 is bits 1 and 10, giving 13402 and 13411. Zero has its own
    // text, 13400. Words already in the string stay in front, joined by the same " ,".
    struct Case {
        uint32_t status;
        QString before;
        QString text;
    } cases[] = {
        {0, QString(), GetResString(13400)},
        {0x402, QString(), GetResString(13402) + QStringLiteral(" ,") + GetResString(13411)},
        {0x1000000, QString(), GetResString(13425)},
        {1, QStringLiteral("HP"), QStringLiteral("HP ,") + GetResString(13401)},
    };
    for (const Case& c : cases) {
        QString text = c.before;
        EXPECT_EQ(PrinterStatusText(c.status, text), c.text) << c.status;
    }
    // A missing text would be empty on both sides of the comparison above and pass there, so the
    // numbers are checked on their own.
    for (uint32_t id = 13400; id <= 13425; ++id)
        EXPECT_FALSE(GetResString(id).isEmpty()) << id;
}

TEST(TextHelpers, ValidityPeriodInItsLargestWholeUnit)
{
    // 360 days is 12 × 30, so months; 150 minutes is no whole number of hours, so minutes. Years
    // allow for a leap day in longer spans: 1461 is 4 × 365 + 1 and gives 4 years, yet 366, also
    // one day over, stays in days. Zero falls to seconds.
    struct Case {
        int64_t seconds;
        int unit;
        const char* number;
        QString display;
    } cases[] = {
        {31536000, kPeriodYears, "1", QStringLiteral("1 rok")},
        {1461 * 86400LL, kPeriodYears, "4", QStringLiteral("4 lata")},
        {730 * 86400LL, kPeriodYears, "2", QStringLiteral("2 lata")},
        {1826 * 86400LL, kPeriodYears, "5", QStringLiteral("5 lata")},
        {366 * 86400LL, kPeriodDays, "366", QStringLiteral("366 dni")},
        {2592000, kPeriodMonths, "1", QStringLiteral("1 miesiąc")},
        {360 * 86400LL, kPeriodMonths, "12", QStringLiteral("12 miesiące")},
        {604800, kPeriodWeeks, "1", QStringLiteral("1 tydzień")},
        {14 * 86400LL, kPeriodWeeks, "2", QStringLiteral("2 tygodnie")},
        {86400, kPeriodDays, "1", QStringLiteral("1 dzień")},
        {3600, kPeriodHours, "1", QStringLiteral("1 godzina")},
        {7200, kPeriodHours, "2", QStringLiteral("2 godzin")},
        {60, kPeriodMinutes, "1", QStringLiteral("1 minuta")},
        {150 * 60, kPeriodMinutes, "150", QStringLiteral("150 minut")},
        {90, kPeriodSeconds, "90", QStringLiteral("90 sekund")},
        {0, kPeriodSeconds, "0", QStringLiteral("0 sekund")},
    };
    for (const Case& c : cases) {
        QString number, display = QStringLiteral("old");
        int unit = -1;
        FormatValidityPeriod(c.seconds, number, unit, display);
        EXPECT_EQ(unit, c.unit) << c.seconds;
        EXPECT_EQ(number, QString::fromLatin1(c.number)) << c.seconds;
        EXPECT_EQ(display, c.display) << c.seconds;
    }
}

TEST(TextHelpers, ElapsedTimeWithAndWithoutDays)
{
    struct Case {
        int64_t span;
        QString text;
    } cases[] = {
        {2 * 86400 + 3 * 3600 + 4 * 60 + 5, QStringLiteral("Upłyneło: 2 dni 03:04:05")},
        {3725, QStringLiteral("Upłyneło: 01:02:05")},
        {0, QStringLiteral("Upłyneło: 00:00:00")},
        {86400, QStringLiteral("Upłyneło: 1 dni 00:00:00")},
    };
    for (const Case& c : cases) {
        QString out;
        EXPECT_EQ(FormatElapsed(out, 1000000, 1000000 + c.span), c.text) << c.span;
    }
}

TEST(TextHelpers, SystemErrorTextOrNothing)
{
    QString text;
    EXPECT_EQ(SystemErrorText(text, ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(u'\n'));
    EXPECT_TRUE(SystemErrorText(text, 99999).isEmpty());
}

TEST(TextHelpers, ServerListOfThreeFieldRecords)
{
    // Fields parsed before a bad record stay in the list although the result is false, so a caller
    // has to look at the result first. Empty records, as in "##a|b|c##", are passed over, but a
    // text without a record fails.
    struct Case {
        const char* text;
        bool ok;
        QStringList fields;
    } cases[] = {
        {"a|b|c#d|e|f", true, {"a", "b", "c", "d", "e", "f"}},
        {"a|b|#", true, {"a", "b", " "}},  // an empty last field is padded
        {"a|b|c#", true, {"a", "b", "c"}},
        {"", false, {}},
        {"a|b|c#d|e", false, {"a", "b", "c"}},      // the short record and what follows are not taken
        {"a|b|c#d|e|f|g", false, {"a", "b", "c"}},
        {"a||c", false, {}},                        // an empty middle field is skipped, not padded
        {"a|b|", false, {}},                        // an empty last field is padded only before a record separator
        {"##a|b|c##", true, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        QStringList out;
        EXPECT_EQ(ParseServerList(ListTextOf(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.fields) << c.text;
    }
    // The blank goes only between a field separator and a record separator right after it: "a|#"
    // becomes "a| #", while the gap inside "b||" and the | at the very end stay as they are.
    QString padded = ListTextOf("a|#b||#|");
    PadEmptyFields(padded);
    EXPECT_EQ(padded, ListTextOf("a| #b|| #|"));
}

TEST(TextHelpers, FieldsJoinedByTabs)
{
    QString out = QStringLiteral("old");
    const QString texts[] = {QStringLiteral("a"), QString(), QStringLiteral("ć")};
    EXPECT_EQ(JoinWithTabs(out, texts), QStringLiteral("a\t\tć"));
    EXPECT_TRUE(JoinWithTabs(out, {}).isEmpty());

    const QString list = ListTextOf("1|Alfa|x#2|Beta|y");
    CDynBuff buffer;
    // The 17 UTF-16 units take 34 bytes. With nothing after them, the helper has to take the
    // length from the buffer's size.
    ASSERT_TRUE(buffer.Alloc(static_cast<int32_t>(list.size() * 2)));  // no terminator
    std::memcpy(buffer.GetBytes(), list.utf16(), static_cast<size_t>(list.size() * 2));
    EXPECT_EQ(FieldsToTabs(out, buffer), QString(QStringLiteral("1\tAlfa\tx") + QChar(kRecordSeparator) + QStringLiteral("2\tBeta\ty")));
}

TEST(TextHelpers, PolishLettersInOtherCodePagesMatchIconv)
{
    const QString text = QStringLiteral("Zażółć gęślą jaźń ") + kPolishLetters;

    // ISO 8859-2: after the change, the Windows-1250 conversion gives its bytes.
    QString iso = text;
    // ą is 0xB9 in Windows-1250 but 0xB1 in ISO 8859-2, so it has to become ±, the character that
    // Windows-1250 writes as 0xB1.
    PolishToIso8859_2(iso);
    EXPECT_EQ(QByteArray(CStrConv(iso).GetAnsi()), Iconv("UTF-8", "ISO-8859-2", text.toUtf8()));

    // Code page 852: each letter becomes the character numbered by its byte.
    QString cp852 = text;
    PolishToCp852(cp852);
    const QByteArray expected852 = Iconv("UTF-8", "CP852", text.toUtf8());
    ASSERT_EQ(cp852.size(), expected852.size());
    for (qsizetype i = 0; i < cp852.size(); ++i)
        EXPECT_EQ(cp852[i].unicode(), uint8_t(expected852[i])) << i;

    // Windows-1250 bytes widened one by one become the letters again.
    QString widened = QString::fromLatin1(Iconv("UTF-8", "CP1250", text.toUtf8()));
    Cp1250BytesToPolish(widened);
    EXPECT_EQ(widened, text);
}
