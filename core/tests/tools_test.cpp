/*
 * Checks the general tools: the idle status line, lenient number parsing, colour conversion, GUID
 * texts, cleaning of values used in paths, the account types on offer and loading of a certificate
 * file. Most tests walk a table of cases. The certificate test takes its files from a shared test
 * PKI and compares the loaded bytes with the DER file on disk.
 */
#include "TestSupport.h"

#include "core/DynBuff.h"
#include "core/StatusText.h"
#include "core/Tools.h"

#include "kyp/buffer.h"
#include "kyp/mem.h"
#include "testpki/testpki.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Lower-case version 4 form: the third group starts with 4 and the fourth with 8, 9, a or b.
const QRegularExpression kGuidText(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

} // namespace

TEST(Tools, IdleStatusEmptiesTheStatusLineAndParseIntNeverFails)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    ShowIdleStatus();
    ASSERT_EQ(status.texts.size(), 1u);
    EXPECT_TRUE(status.texts[0].isEmpty());

    int value = -1;
    // Leading blanks are skipped and parsing stops at the first non-digit. The result is 0 even
    // for "x", so it cannot tell a caller that no number was found.
    EXPECT_EQ(ParseInt(u" -42abc", &value), 0);
    EXPECT_EQ(value, -42);
    EXPECT_EQ(ParseInt(u"x", &value), 0);
    EXPECT_EQ(value, 0);
}

TEST(Tools, ColoursConvertToHlsAndBack)
{
    // The packed value holds hue in the low byte, then lightness, then saturation. Degrees are
    // scaled by 255/360 and cut: green's 120 gives 85 and yellow's 60 gives 42.5, so 42. Lightness
    // is the mean of the largest and smallest channel: (255 + 0) / 2 gives 127.
    struct Case {
        COLORREF rgb;
        uint32_t hue, lightness, saturation;
    } cases[] = {
        {RGB(255, 0, 0), 255, 127, 255},  // 360 degrees: only a hue above 360 is reduced
        {RGB(0, 255, 0), 85, 127, 255},
        {RGB(0, 0, 255), 170, 127, 255},
        {RGB(128, 128, 128), 0, 128, 0},
        {RGB(0, 0, 0), 0, 0, 0},
        {RGB(255, 255, 255), 0, 255, 0},
        {RGB(255, 255, 0), 42, 127, 255},  // red and green tie: green counts as the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        const uint32_t hls = RgbToHls(c.rgb);
        EXPECT_EQ(hls & 0xFF, c.hue);
        EXPECT_EQ((hls >> 8) & 0xFF, c.lightness);
        EXPECT_EQ((hls >> 16) & 0xFF, c.saturation);
        const COLORREF back = HlsToRgb(hls);
        EXPECT_NEAR(GetRValue(back), GetRValue(c.rgb), 5);  // the hue byte is coarse
        EXPECT_NEAR(GetGValue(back), GetGValue(c.rgb), 5);
        EXPECT_NEAR(GetBValue(back), GetBValue(c.rgb), 5);
        // A tolerance of 5 would let a faint tint through, so a green or blue channel that was 0
        // must come back as exactly 0.
        if (GetGValue(c.rgb) == 0) {
            EXPECT_EQ(GetGValue(back), 0);
        }
        if (GetBValue(c.rgb) == 0) {
            EXPECT_EQ(GetBValue(back), 0);
        }
    }
    for (COLORREF c : {RGB(255, 0, 0), RGB(10, 200, 90), RGB(128, 128, 128), RGB(0, 0, 0)}) {
        EXPECT_EQ(AdjustColorHls(c, 100, 0), RGB(255, 255, 255)) << c;
        EXPECT_EQ(AdjustColorHls(c, -100, 0), RGB(0, 0, 0)) << c;
    }
    // No change still passes through HLS, so the result equals the rounded round trip and not
    // necessarily the input colour.
    EXPECT_EQ(AdjustColorHls(RGB(200, 100, 50), 0, 0), HlsToRgb(RgbToHls(RGB(200, 100, 50))));
    EXPECT_EQ(HueToRgb(0.0, 1.0, 420.0), HueToRgb(0.0, 1.0, 60.0));
    EXPECT_EQ(HueToRgb(0.0, 1.0, -60.0), HueToRgb(0.0, 1.0, 300.0));
}

TEST(Tools, GuidTexts)
{
    char16_t* text = nullptr;
    uint32_t bytes = 0;
    ASSERT_TRUE(NewGuidStringW(&text, &bytes));
    // 36 characters and the terminator, two bytes each: 37 × 2 = 74. The caller owns the text and
    // frees it; first is a copy and outlives it.
    EXPECT_EQ(bytes, 74u);
    const QString first = QString::fromUtf16(text);
    EXPECT_EQ(text[36], u'\0');
    EXPECT_TRUE(kGuidText.match(first).hasMatch()) << first.toStdString();
    kyp_rel_free(text);

    CDynBuff buffer;
    ASSERT_TRUE(NewGuidString(buffer));
    EXPECT_EQ(buffer.GetSize(), 74);
    EXPECT_NE(QString::fromUtf16(buffer.GetString()), first);

    QString name = QStringLiteral("label_%T_%T.rtf");
    ReplaceGuidTag(name);
    // A GUID has hyphens but no underscore, so the split gives three parts. Both tags of one call
    // get the same GUID; the next call draws a new one.
    const QStringList parts = name.split(u'_');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(kGuidText.match(parts[1]).hasMatch());
    EXPECT_EQ(parts[2], parts[1] + QStringLiteral(".rtf"));
    QString other = QStringLiteral("%T");
    ReplaceGuidTag(other);
    EXPECT_NE(other, parts[1]);
    QString plain = QStringLiteral("no tag");
    ReplaceGuidTag(plain);
    EXPECT_EQ(plain, QStringLiteral("no tag"));
}

TEST(Tools, PathValuesCannotLeaveTheirFolder)
{
    // A pair of dots, a slash and a backslash each become one underscore, so "../../etc" starts
    // with four. A single dot is replaced at either end but kept inside, as in "Żółć.rtf". Control
    // characters, 0x7F and 0x85 included, are dropped.
    struct Case {
        const char16_t* value;
        const char16_t* clean;
    } cases[] = {
        {u"Kowalski Jan", u"Kowalski Jan"},
        {u"Żółć.rtf", u"Żółć.rtf"},
        {u"../../etc/passwd", u"____etc_passwd"},
        {u"..", u"_"},
        {u".", u"_"},
        {u".hidden", u"_hidden"},
        {u"end.", u"end_"},
        {u"a..b", u"a_b"},
        {u"C:\\Windows\\x", u"C:_Windows_x"},
        {u"line\nbreak\ttab\x7f\x85", u"linebreaktab"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanPathValue(QStringView(c.value)), QString::fromUtf16(c.clean)) << QString::fromUtf16(c.value).toStdString();
}

TEST(Tools, AccountTypesOfferedByTheLoggedOperatorsType)
{
    struct Case {
        int32_t logged;
        bool restricted;
        std::set<int32_t> offered;
    } cases[] = {
        {1, true, {3}},
        {1, false, {3, 9, 10}},
        {3, true, {3, 4, 5, 21}},
        {3, false, {3, 4, 5, 9, 10, 14, 15, 16, 17, 18, 19, 20, 21}},
        {5, true, {5, 6, 7}},
        {5, false, {5, 6, 7, 9, 10, 11}},
        {2, false, {}},
    };
    for (const Case& c : cases) {
        std::set<int32_t> offered;
        // Scans well past the highest expected type, so a type offered by mistake fails the
        // comparison too.
        for (int32_t type = 0; type <= 200; ++type)
            if (IsAccountTypeOffered(c.logged, c.restricted, type))
                offered.insert(type);
        EXPECT_EQ(offered, c.offered) << c.logged << " " << c.restricted;
    }
}

TEST(Tools, CertificateFileOfAChannelIsReadAsDer)
{
    const testpki::Pki& pki = testpki::Shared();
    QFile der(QString::fromStdString(pki.ca_cert_der));
    ASSERT_TRUE(der.open(QIODevice::ReadOnly));
    const QByteArray expected = der.readAll();

    // PEM and DER files must give the same DER bytes, and a private key is refused. With use false
    // the path is not needed: a missing file still counts as loaded but leaves no buffer or
    // certificate, so IsLoaded() alone does not promise one.
    struct Case {
        bool use;
        std::string path;
        bool loaded;
    } cases[] = {
        {true, pki.ca_cert, true},
        {true, pki.ca_cert_der, true},
        {true, pki.ca_key, false},
        {true, pki.dir + "/missing.pem", false},
        {false, pki.dir + "/missing.pem", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CertFileData data;
        EXPECT_EQ(data.Load(c.use, QString::fromStdString(c.path)), c.loaded);
        EXPECT_EQ(data.IsLoaded(), c.loaded);
        if (c.use && c.loaded) {
            ASSERT_NE(data.GetBuffer(), nullptr);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer_data(data.GetBuffer())),
                                 qsizetype(buffer_size(data.GetBuffer()))),
                      expected);
        } else {
            EXPECT_EQ(data.GetBuffer(), nullptr);
            EXPECT_EQ(data.GetCert(), nullptr);
        }
    }
}
