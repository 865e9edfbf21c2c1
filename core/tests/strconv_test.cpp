/*
 * Tests CStrConv, which takes text in one of three forms (wide, Windows-1250 or UTF-8) and makes
 * the others on request, and CStrDup, which gives out copies the caller must free. Conversions are
 * compared with iconv as an independent reference, from each source form to the other two. The
 * remaining tests fix what a length limit applies to, how null and unconvertible input behave, and
 * what the character tests accept.
 */
#include "TestSupport.h"

#include "core/StrConv.h"

#include "kyp/mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A null pointer becomes a visible mark, because QString would turn it into a string equal to
// empty text and hide the difference from a real empty result.
QString Wide(const char16_t* s)
{
    return s ? QString::fromUtf16(s) : QStringLiteral("<null>");
}

} // namespace

TEST(StrConv, PolishLettersMatchIconv)
{
    const QString texts[] = {
        QStringLiteral("ąćęłńóśźż"),
        QStringLiteral("ĄĆĘŁŃÓŚŹŻ"),
        QStringLiteral("Zażółć gęślą jaźń"),
        QStringLiteral("„cudzysłów” – €"),
        QString(),
    };
    for (const QString& text : texts) {
        const QByteArray utf8 = text.toUtf8();
        const QByteArray cp1250 = Iconv("UTF-8", "CP1250", utf8);

        CStrConv fromWide(text);
        // Checked first because a QByteArray made from null is empty and would pass as the right
        // answer for the last, empty text.
        ASSERT_NE(fromWide.GetAnsi(), nullptr);
        EXPECT_EQ(QByteArray(fromWide.GetAnsi()), cp1250) << text.toStdString();
        EXPECT_EQ(QByteArray(fromWide.GetUtf8()), utf8);

        CStrConv fromAnsi(cp1250.constData());
        EXPECT_EQ(Wide(fromAnsi.GetWide()), text);
        EXPECT_EQ(QByteArray(fromAnsi.GetUtf8()), Iconv("CP1250", "UTF-8", cp1250));

        CStrConv fromUtf8 = CStrConv::FromUtf8(utf8.constData());
        EXPECT_EQ(Wide(fromUtf8.GetWide()), text);
        EXPECT_EQ(QByteArray(fromUtf8.GetAnsi()), cp1250);
    }
}

TEST(StrConv, LengthBoundsOnlyTheWideAndAnsiConversions)
{
    // The limit of 3 cuts the conversions between wide and ANSI, but the UTF-8 form still has all
    // six characters, and so does text that came in as UTF-8. Those paths read on past the given
    // length, so their source needs a terminator.
    CStrConv wide(u"abcdef", 3);
    EXPECT_STREQ(wide.GetAnsi(), "abc");
    EXPECT_STREQ(wide.GetUtf8(), "abcdef");
    CStrConv ansi("abcdef", 3);
    EXPECT_EQ(Wide(ansi.GetWide()), QStringLiteral("abc"));
    CStrConv utf8 = CStrConv::FromUtf8("abcdef", 3);
    EXPECT_EQ(Wide(utf8.GetWide()), QStringLiteral("abcdef"));
}

TEST(StrConv, FormsAreMadeOnceAndNullWithoutASource)
{
    CStrConv c(u"ż");
    const char* ansi = c.GetAnsi();
    // Pointers are compared, not texts: a form is made at the first request and the same buffer is
    // returned afterwards.
    EXPECT_EQ(c.GetAnsi(), ansi);
    EXPECT_EQ(c.GetUtf8(), c.GetUtf8());
    EXPECT_EQ(c.GetWide(), c.GetWide());

    // The cast selects the wide constructor, since a bare nullptr would fit more than one.
    CStrConv none(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(none.GetAnsi(), nullptr);
    EXPECT_EQ(none.GetWide(), nullptr);
    EXPECT_EQ(none.GetUtf8(), nullptr);
    // Null fails every character test, whereas the empty string in the table below counts as ASCII
    // and printable.
    EXPECT_FALSE(none.IsAscii());
    EXPECT_FALSE(none.IsPrintable());
    EXPECT_FALSE(none.IsDottedNumber());
    EXPECT_FALSE(none.IsIpAddress());

    // Characters the code page lacks become '?'; invalid UTF-8 gives null.
    CStrConv cyrillic(u"Жx");
    EXPECT_STREQ(cyrillic.GetAnsi(), "?x");
    // The byte C3 opens a two-byte sequence that never ends. With no wide form there is nothing to
    // make the ANSI form from, so both are null.
    CStrConv bad = CStrConv::FromUtf8("a\xC3");
    EXPECT_EQ(bad.GetWide(), nullptr);
    EXPECT_EQ(bad.GetAnsi(), nullptr);
}

TEST(StrConv, CharacterTests)
{
    struct Case {
        const char* text;
        bool ascii, printable, dotted, ip;
    } cases[] = {
        {"", true, true, false, false},
        {"Ala-ma 2 koty", true, true, false, false},
        {"(a+b)=c?/:,.", true, true, false, false},
        {"O'Neil", true, false, false, false},
        {"zażółć", false, false, false, false},
        {"1.2", true, true, true, true},
        {"1..2", true, true, true, false},
        {"12", true, true, false, true},
        {".12", true, true, false, false},
        {"12.", true, true, false, false},
        {"10.1", true, true, true, true},
        {"192.168.0.1", true, true, true, true},
        {"255.255.255.255", true, true, true, false},
        {"256.1.1.1", true, true, true, false},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        CStrConv wide(text);
        QByteArray cp = text.toLatin1();
        // toLatin1 would turn the letters outside Latin-1 into question marks, so this row gives
        // its Windows-1250 bytes directly. The other rows are plain ASCII, the same in both
        // encodings.
        if (text.contains(u'ż'))
            cp = QByteArray("za\xBF\xF3\xB3\xE6");
        CStrConv ansi(cp.constData());
        for (CStrConv* conv : {&wide, &ansi}) {
            EXPECT_EQ(conv->IsAscii(), c.ascii) << c.text;
            EXPECT_EQ(conv->IsPrintable(), c.printable) << c.text;
            EXPECT_EQ(conv->IsDottedNumber(), c.dotted) << c.text;
            EXPECT_EQ(conv->IsIpAddress(), c.ip) << c.text;
        }
    }
}

TEST(StrDup, CopiesBelongToTheCaller)
{
    // The literal is split before the d because d is a hex digit and would otherwise be taken into
    // the escape of F3.
    struct Case {
        CStrDup dup;
        QString wide;
        QByteArray ansi;
    } cases[] = {
        {CStrDup(u"łódź"), QStringLiteral("łódź"), QByteArray("\xB3\xF3" "d\x9F")},
        {CStrDup("\xB3\xF3" "d\x9F"), QStringLiteral("łódź"), QByteArray("\xB3\xF3" "d\x9F")},
    };
    for (const Case& c : cases) {
        char16_t* w = c.dup.DupWide();
        char* a = c.dup.DupAnsi();
        EXPECT_EQ(Wide(w), c.wide);
        EXPECT_EQ(QByteArray(a), c.ansi);
        // The block must have room for the terminator too: four letters and a zero need at least
        // 10 bytes.
        EXPECT_GE(kyp_rel_size(w), (c.wide.size() + 1) * 2u);
        // Each copy is a separate block that has to go back through kyp_rel_free, not through free
        // or delete.
        kyp_rel_free(w);
        kyp_rel_free(a);
    }
    EXPECT_EQ(CStrDup(static_cast<const char*>(nullptr)).DupWide(), nullptr);
}
