/*
 * Runs tables of e-mail addresses and regular expressions through the checks and compares the
 * return codes, then tests the error texts in both languages. Non-ASCII input is written as
 * Windows-1250 byte escapes, while the expected Polish texts are UTF-8 literals. The error text
 * test changes the process-wide language and has to put English back at its end.
 */
#include "kyp/chr.h"
#include "kyp/errors.h"
#include "ulv/ulv.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct TextCase {
    // An owning string, so that the boundary cases can be joined from parts at run time.
    std::string value;
    int rc;
};

TEST(UlvEmail, Addresses)
{
    const std::string local64(64, 'l'), label63(63, 'd');
    // 63 + 1 + 63 + 1 + 61 = 189 characters. With a 64-character local part and the '@' that makes
    // 254, the longest address accepted; one more "d" makes 255 and fails on total length alone,
    // as the last label then has only 62.
    const std::string domain189 = label63 + "." + label63 + "." + std::string(61, 'd');
    const TextCase cases[] = {
        {"jan.kowalski@example.pl", ULV_OK},
        {"a@b.co", ULV_OK},
        {"user+tag@sub.example.com", ULV_OK},
        {"o'brien@example.ie", ULV_OK},
        {"!#$%&'*+/=?^_`{|}~-@example.org", ULV_OK},
        {"x_y-z@my-domain.example", ULV_OK},
        {"a@xn--bcher-kva.example", ULV_OK},
        {"a@b.c1", ULV_OK},
        {local64 + "@example.pl", ULV_OK},
        {"a@" + label63 + ".pl", ULV_OK},
        {local64 + "@" + domain189, ULV_OK}, // 254 characters
        {local64 + "@" + domain189 + "d", ULV_ERR_EMAIL},
        {local64 + "l@example.pl", ULV_ERR_EMAIL},
        {"a@" + label63 + "d.pl", ULV_ERR_EMAIL},
        {"", ULV_ERR_EMAIL},
        {"plainaddress", ULV_ERR_EMAIL},
        {"@example.com", ULV_ERR_EMAIL},
        {"jan@", ULV_ERR_EMAIL},
        {"jan@localhost", ULV_ERR_EMAIL},
        {"jan..kowalski@example.pl", ULV_ERR_EMAIL},
        {".jan@example.pl", ULV_ERR_EMAIL},
        {"jan.@example.pl", ULV_ERR_EMAIL},
        {"jan@-example.pl", ULV_ERR_EMAIL},
        {"jan@example-.pl", ULV_ERR_EMAIL},
        {"jan@example..pl", ULV_ERR_EMAIL},
        {"jan@.example.pl", ULV_ERR_EMAIL},
        {"jan@example.pl.", ULV_ERR_EMAIL},
        {"jan@@example.pl", ULV_ERR_EMAIL},
        {"jan@ex@ample.pl", ULV_ERR_EMAIL},
        {"jan kowalski@example.pl", ULV_ERR_EMAIL},
        {"jan(uwaga)@example.pl", ULV_ERR_EMAIL},
        {"\"jan\"@example.pl", ULV_ERR_EMAIL},
        {"jan@[192.168.0.1]", ULV_ERR_EMAIL},
        {"jan@192.168.0.1", ULV_ERR_EMAIL},
        {"\xB3ukasz@example.pl", ULV_ERR_EMAIL},   // ł
        {"jan@przyk\xB3" "ad.pl", ULV_ERR_EMAIL}, // ł
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(ulv_verify_email(c.value.c_str()), c.rc) << c.value;
    // A std::string cannot hold null, so this case stands outside the table.
    EXPECT_EQ(ulv_verify_email(nullptr), ULV_ERR_ARG);
}

TEST(UlvRegex, WholeValueMatches)
{
    struct Rx {
        const char* expression;
        const char* value;
        int rc;
    };
    // Some literals are split, as in "\xF3" "d", because a hex escape takes in every hex digit
    // that follows and would swallow the "d". The last row nests two repeats over a run of "a"
    // that ends in "b": the ways to divide the run grow exponentially, so the match limit ends the
    // search before a plain mismatch can be reported.
    const Rx cases[] = {
        {"[0-9]{3}", "123", ULV_OK},
        {"[0-9]{3}", "1234", ULV_ERR_NO_MATCH},
        {"[0-9]{3}", "x123", ULV_ERR_NO_MATCH},
        {"a|ab", "ab", ULV_OK},
        {"^ab$", "ab", ULV_OK},
        {"[A-Z]{3}[0-9]{6}", "ABC123456", ULV_OK},
        {"(?i)abc", "ABC", ULV_OK},
        {"", "", ULV_OK},
        {"", "a", ULV_ERR_NO_MATCH},
        {"\\w+", "\xA3\xF3" "d\x9F", ULV_OK},     // Łódź: letters of the code page are word characters
        {"...", "\xBF\xF3\xB3", ULV_OK},           // żół: one character each
        {"[\xB9\xEA\xB3]+", "\xB3\xB9\xEA", ULV_OK}, // [ąęł]+ and łąę
        {"(?i)\xBF", "\xAF", ULV_OK},              // ż and Ż
        {"\\d+", "12a", ULV_ERR_NO_MATCH},
        {"[", "x", ULV_ERR_REGEX},
        {"(", "x", ULV_ERR_REGEX},
        {"a{2,1}", "aa", ULV_ERR_REGEX},
        {"\\", "x", ULV_ERR_REGEX},
        {"(?<n>a)(?<n>b)", "ab", ULV_ERR_REGEX},
        {"(a+)+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", ULV_ERR_MATCH_LIMIT},
    };
    for (const Rx& c : cases)
        EXPECT_EQ(ulv_verify_regex(c.expression, c.value), c.rc) << c.expression << " / " << c.value;
    EXPECT_EQ(ulv_verify_regex(nullptr, "a"), ULV_ERR_ARG);
    EXPECT_EQ(ulv_verify_regex("a", nullptr), ULV_ERR_ARG);
}

bool IsUtf8(const char* s)
{
    uint32_t size = 0;
    // No output buffer is given, and any result other than the charset error counts as valid
    // UTF-8.
    return kyp_chr_utf8_to_unicode(s, -1, nullptr, &size) != KYP_ERR_CHARSET;
}

TEST(UlvErrstr, EveryCodeHasItsOwnTextInBothLanguages)
{
    for (int lang : {ULV_LANG_EN, ULV_LANG_PL}) {
        ulv_set_lang(lang);
        // Seeded with the unknown-code text, so a code without a row in the table fails below as a
        // repeat.
        std::set<std::string> seen{ulv_errstr(-1)};
        // Relies on the codes being consecutive; a code added after ULV_ERR_MEMORY is tested only
        // if this bound moves with it.
        for (int code = ULV_OK; code <= ULV_ERR_MEMORY; ++code) {
            EXPECT_TRUE(IsUtf8(ulv_errstr(code))) << code;
            EXPECT_TRUE(seen.insert(ulv_errstr(code)).second) << code << " repeats";
        }
    }
    EXPECT_STREQ(ulv_errstr(ULV_ERR_CHECKSUM), "Nieprawidłowa cyfra kontrolna");
    EXPECT_STREQ(ulv_errstr(99), "Nieznany błąd");
    // Neither 0 nor 3 is a language, so the Polish set by the loop's last pass must still be in
    // force.
    ulv_set_lang(0);
    ulv_set_lang(3);
    EXPECT_STREQ(ulv_errstr(ULV_ERR_REGEX), "Nieprawidłowe wyrażenie regularne");
    // The setting outlives this test, and later tests in the same process would otherwise see
    // Polish texts.
    ulv_set_lang(ULV_LANG_EN);
    EXPECT_STREQ(ulv_errstr(ULV_ERR_CHECKSUM), "Wrong check digit");
    EXPECT_STREQ(ulv_errstr(99), "Unknown error");
}

} // namespace
