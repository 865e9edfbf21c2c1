/*
 * Checks the conversions between CP1250, UTF-8 and UTF-16, mostly by comparing them with the iconv
 * command. Convert runs any converter on an exactly sized source and collects its return code,
 * reported size and text, while FromLe and ToLe translate between iconv's UTF-16LE bytes and
 * char16_t units. Tests on exact sizes, cut lengths and bad arguments call the library directly,
 * since Convert always supplies a roomy buffer.
 */
#include "kyp/chr.h"
#include "kyp/errors.h"
#include "tool.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using kyp_test::RunTool;

// The shared shape of the converters: source, source length, output, and a size that carries the
// capacity in and the result out, counted in output elements.
template <typename In, typename Out>
using Converter = int (*)(const In*, int, Out*, uint32_t*);

// The library functions also take a code page; these four fix it to CP1250 so that they fit
// Converter.
int FromUtf8(const char* s, int n, char* o, uint32_t* z) { return kyp_chr_from_utf8(KYP_CHARSET_CP1250, s, n, o, z); }
int ToUtf8(const char* s, int n, char* o, uint32_t* z) { return kyp_chr_to_utf8(KYP_CHARSET_CP1250, s, n, o, z); }
int ToUnicode(const char* s, int n, char16_t* o, uint32_t* z) { return kyp_chr_to_unicode(KYP_CHARSET_CP1250, s, n, o, z); }
int FromUnicode(const char16_t* s, int n, char* o, uint32_t* z) { return kyp_chr_from_unicode(KYP_CHARSET_CP1250, s, n, o, z); }

// The size is kept as the converter left it, even after a failure, whereas text is then empty.
template <typename Out>
struct Converted {
    int rc;
    uint32_t size;
    std::basic_string<Out> text;
};

// Converts from an exactly sized heap copy of the source, so that a read past
// its end shows under the address sanitizer.
template <typename In, typename Out>
Converted<Out> Convert(Converter<In, Out> f, std::type_identity_t<std::basic_string_view<In>> src)
{
    std::vector<In> exact(src.begin(), src.end());
    // Room for the worst case: a CP1250 byte or a UTF-16 unit grows to at most three UTF-8 bytes.
    // The extra 4 keep the buffer from being empty when the source is.
    std::basic_string<Out> out(4 * src.size() + 4, Out{});
    auto size = static_cast<uint32_t>(out.size());
    int rc = f(exact.data(), static_cast<int>(exact.size()), out.data(), &size);
    out.resize(rc == KYP_OK ? size : 0);
    return {rc, size, out};
}

// Pairs the bytes by hand, so the result does not depend on the machine's byte order. The casts to
// unsigned char stop bytes from 0x80 up from being sign-extended into the other half.
std::u16string FromLe(const std::string& bytes)
{
    std::u16string s;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        s.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return s;
}

std::string ToLe(const std::u16string& s)
{
    std::string bytes;
    for (char16_t u : s) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

// Callers name UTF-16LE and not plain UTF-16, which keeps iconv from putting a byte order mark in
// front of the text.
std::string Iconv(const char* from, const char* to, const std::string& in)
{
    auto r = RunTool(std::string("iconv -f ") + from + " -t " + to, in);
    EXPECT_EQ(r.status, 0) << from << " -> " << to;
    return r.out;
}

// Every assigned byte of the code page, both ways, in all four converters.
TEST(KypChr, CodePageTableMatchesIconv)
{
    // Leaves 250 bytes: zero is omitted, and so are the five that CP1250 does not assign, for
    // which iconv has no mapping to compare with. Those five have their own test below.
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98)
            all.push_back(static_cast<char>(b));
    std::string utf8 = Iconv("CP1250", "UTF-8", all);
    std::u16string wide = FromLe(Iconv("CP1250", "UTF-16LE", all));

    EXPECT_EQ(Convert(ToUtf8, all).text, utf8);
    EXPECT_EQ(Convert(ToUnicode, all).text, wide);
    EXPECT_EQ(Convert(FromUtf8, utf8).text, all);
    EXPECT_EQ(Convert(FromUnicode, wide).text, all);
}

TEST(KypChr, TextsMatchIconv)
{
    struct Case {
        const char* utf8;
        // False for texts with characters that CP1250 lacks; they are compared in the Unicode
        // conversions only.
        bool in_code_page;
    };
    const Case cases[] = {
        {"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ", true},
        {"Zażółć gęślą jaźń – „cytat” 100 € © x", true},
        {"", true},
        {"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF", false},     // U+0080 U+07FF U+0800 U+FFFF
        {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF 😀 𝄞", false},         // U+10000 U+10FFFF and others past the BMP
    };
    for (const Case& c : cases) {
        std::string utf8 = c.utf8;
        std::u16string wide = FromLe(Iconv("UTF-8", "UTF-16LE", utf8));
        EXPECT_EQ(Convert(kyp_chr_utf8_to_unicode, utf8).text, wide) << utf8;
        EXPECT_EQ(Convert(kyp_chr_unicode_to_utf8, wide).text, utf8) << utf8;
        if (!c.in_code_page)
            continue;
        std::string cp = Iconv("UTF-8", "CP1250", utf8);
        EXPECT_EQ(Convert(FromUtf8, utf8).text, cp) << utf8;
        EXPECT_EQ(Convert(FromUnicode, wide).text, cp) << utf8;
        EXPECT_EQ(Convert(ToUtf8, cp).text, utf8) << utf8;
        EXPECT_EQ(Convert(ToUnicode, cp).text, wide) << utf8;
    }
}

TEST(KypChr, UnassignedBytesComeBackUnchanged)
{
    // Each unassigned byte maps to the code point of the same number, so 0x81 becomes U+0081, in
    // UTF-8 C2 81, and converting back restores it.
    const std::string bytes = "\x81\x83\x88\x90\x98";
    auto utf8 = Convert(ToUtf8, bytes);
    ASSERT_EQ(utf8.rc, KYP_OK);
    EXPECT_EQ(utf8.text, "\xC2\x81\xC2\x83\xC2\x88\xC2\x90\xC2\x98");
    EXPECT_EQ(Convert(FromUtf8, utf8.text).text, bytes);
    EXPECT_EQ(Convert(ToUnicode, bytes).text, (std::u16string{0x81, 0x83, 0x88, 0x90, 0x98}));
}

TEST(KypChr, UnmappableCharactersBecomeQuestionMarks)
{
    // One question mark stands for one character and not for one byte, so the four-byte emoji
    // gives a single mark. The euro sign becomes byte 0x80, and for that reason U+0080 cannot map
    // there and is replaced too.
    EXPECT_EQ(Convert(FromUtf8, "日本 € 😀 \xC2\x80").text, "?? \x80 ? ?");
    // The surrogate pair is two units but one character, hence one mark.
    EXPECT_EQ(Convert(FromUnicode, u"ż😀ö").text, "\xBF?\xF6");
}

TEST(KypChr, InvalidUtf8IsRefusedAsIconvRefusesIt)
{
    const char* cases[] = {
        "\xC0\xAF",         "\xC1\xBF",         "\xE0\x80\xAF",     "\xF0\x80\x80\xAF", // overlong
        "\xED\xA0\x80",     "\xED\xBF\xBF",                                         // surrogates
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF",             "\xFE",         // past U+10FFFF
        "\x80",             "a\xBF",                                                // stray continuation
        "\xC3",             "\xE2\x82",         "\xF0\x9F\x98",     "ok\xC5",       // truncated
        "a\xC3z",           "\xE2\x28\xA1",     "\xF0\x9F\x98z",                    // bad continuation
    };
    for (const char* c : cases) {
        // iconv has to refuse the same input, which guards the list itself against a sequence that
        // is valid after all.
        EXPECT_NE(RunTool("iconv -f UTF-8 -t UTF-16LE", c).status, 0) << c;
        auto wide = Convert(kyp_chr_utf8_to_unicode, c);
        EXPECT_EQ(wide.rc, KYP_ERR_CHARSET) << c;
        // Invalid input sets the size to 0, unlike a buffer that is too small, where it reports
        // the size needed.
        EXPECT_EQ(wide.size, 0u);
        EXPECT_EQ(Convert(FromUtf8, c).rc, KYP_ERR_CHARSET) << c;
    }
}

TEST(KypChr, GivenLengthEndsTheSource)
{
    // The length cuts "ó" in half; the byte after the cut is never read.
    EXPECT_EQ(Convert(kyp_chr_utf8_to_unicode, std::string_view("\xC3\xB3", 1)).rc, KYP_ERR_CHARSET);
    // A valid pair, of which only the first unit is passed, so the high surrogate stands alone
    // although its partner follows in memory.
    char16_t pair[] = {0xD83D, 0xDE00};
    uint32_t size = 4;
    char out[4];
    EXPECT_EQ(kyp_chr_unicode_to_utf8(pair, 1, out, &size), KYP_ERR_CHARSET);
}

TEST(KypChr, InvalidUtf16IsRefused)
{
    // In the last case a correct pair follows the stray high surrogate and must not make up for
    // it.
    const std::u16string cases[] = {
        {0xD800},              // high surrogate at the end
        {0xD800, u'a'},        // high surrogate without its pair
        {0xDC00, u'a'},        // low surrogate alone
        {u'a', 0xD83D, 0xD83D, 0xDE00},
    };
    for (const auto& c : cases) {
        EXPECT_NE(RunTool("iconv -f UTF-16LE -t UTF-8", ToLe(c)).status, 0);
        EXPECT_EQ(Convert(kyp_chr_unicode_to_utf8, c).rc, KYP_ERR_CHARSET);
        EXPECT_EQ(Convert(FromUnicode, c).rc, KYP_ERR_CHARSET);
    }
}

TEST(KypChr, SizesAreExact)
{
    const char* text = "zażółć"; // 6 characters, 10 bytes of UTF-8
    char out[16] = {};
    uint32_t size = 10;
    ASSERT_EQ(kyp_chr_from_utf8(KYP_CHARSET_CP1250, text, -1, out, &size), KYP_OK);
    EXPECT_EQ(size, 6u);

    // One byte short: "za" takes 2 bytes and the four Polish letters 2 each, 10 in all. The call
    // reports that number, and retrying with exactly 10 succeeds, so no room for a terminator is
    // demanded.
    size = 9;
    EXPECT_EQ(kyp_chr_to_utf8(KYP_CHARSET_CP1250, "za\xBF\xF3\xB3\xE6", -1, out, &size), KYP_ERR_BUFFER_SMALL);
    EXPECT_EQ(size, 10u);
    size = 10;
    ASSERT_EQ(kyp_chr_to_utf8(KYP_CHARSET_CP1250, "za\xBF\xF3\xB3\xE6", -1, out, &size), KYP_OK);
    EXPECT_EQ(std::string(out, size), text);

    // Measuring with no buffer; a surrogate pair takes two units.
    size = 0;
    EXPECT_EQ(kyp_chr_utf8_to_unicode("a😀", -1, nullptr, &size), KYP_ERR_BUFFER_SMALL);
    EXPECT_EQ(size, 3u);
    char16_t wide[3];
    // Two units would hold the letter and half of the pair; the call must ask for 3 instead of
    // splitting the character.
    size = 2;
    EXPECT_EQ(kyp_chr_utf8_to_unicode("a😀", -1, wide, &size), KYP_ERR_BUFFER_SMALL);
    EXPECT_EQ(size, 3u);

    // Terminated sources, an embedded zero with a given length, empty sources.
    size = 16;
    ASSERT_EQ(kyp_chr_unicode_to_utf8(u"ąb", -1, out, &size), KYP_OK);
    EXPECT_EQ(std::string(out, size), "ąb");
    size = 16;
    ASSERT_EQ(kyp_chr_to_unicode(KYP_CHARSET_CP1250, "a\0b", 3, wide, &size), KYP_OK);
    EXPECT_EQ(std::u16string(wide, size), std::u16string(u"a\0b", 3));
    size = 0;
    // An empty result fits into no buffer at all, so this is success and not a size query.
    EXPECT_EQ(kyp_chr_from_unicode(KYP_CHARSET_CP1250, u"", -1, nullptr, &size), KYP_OK);
    EXPECT_EQ(size, 0u);
    // A null source is accepted because its length is 0; with length 1 the same call is refused in
    // the next test.
    EXPECT_EQ(kyp_chr_to_utf8(KYP_CHARSET_CP1250, nullptr, 0, nullptr, &size), KYP_OK);
}

TEST(KypChr, BadArguments)
{
    char out[8];
    uint32_t size = 8;
    // An unknown code page number is reported as a charset error and not as an invalid argument.
    EXPECT_EQ(kyp_chr_to_utf8(2, "a", 1, out, &size), KYP_ERR_CHARSET);
    EXPECT_EQ(kyp_chr_from_unicode(0, u"a", 1, out, &size), KYP_ERR_CHARSET);
    EXPECT_EQ(kyp_chr_to_utf8(KYP_CHARSET_CP1250, "a", 1, out, nullptr), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(kyp_chr_to_utf8(KYP_CHARSET_CP1250, nullptr, 1, out, &size), KYP_ERR_INVALID_ARG);
    // A null output counts as a size query only when the size is 0. Here a nonzero capacity is
    // claimed for a buffer that does not exist.
    EXPECT_EQ(kyp_chr_utf8_to_unicode("a", 1, nullptr, &size), KYP_ERR_INVALID_ARG);
}

} // namespace
