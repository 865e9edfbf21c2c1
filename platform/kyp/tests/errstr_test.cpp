/*
 * Checks the texts kyp_errstr gives for error codes in English and Polish, including token faults
 * and codes that carry a detail or a sign. The language set by kyp_set_lang stays in force from
 * one call to the next, so the tests share it and the fixture puts English back after each.
 */
#include "kyp/chr.h"
#include "kyp/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Kept by hand: a new error code is tested only once it is added here.
const int kCodes[] = {
    KYP_ERR_INVALID_ARG, KYP_ERR_MEMORY,       KYP_ERR_FILE_OPEN,     KYP_ERR_FILE_READ,
    KYP_ERR_FILE_WRITE,  KYP_ERR_BUFFER_SMALL, KYP_ERR_DECODE,        KYP_ERR_ABSENT,
    KYP_ERR_ENCODE,      KYP_ERR_UNSUPPORTED,  KYP_ERR_DIGEST,        KYP_ERR_RANDOM,
    KYP_ERR_CHARSET,     KYP_ERR_SIGN,         KYP_ERR_VERIFY,        KYP_ERR_CERT_VERIFY,
    KYP_ERR_KEY_MISMATCH, KYP_ERR_PASSWORD,    KYP_ERR_MUTEX,         KYP_ERR_MODULE,
    KYP_ERR_TOKEN_ABSENT, KYP_ERR_PIN_CANCELLED, KYP_ERR_TLS,         KYP_ERR_CONNECT,
    KYP_ERR_TIMEOUT,     KYP_ERR_CLOSED,       KYP_ERR_INTERNAL,      KYP_ERR_TOKEN,
    KYP_ERR_NOT_FOUND,   KYP_ERR_SLOT,         KYP_ERR_SESSION,       KYP_ERR_PIN_INCORRECT,
    KYP_ERR_MECHANISM,   KYP_ERR_OTHER_METHOD, KYP_ERR_CERT_DIFFERS,
    KYP_ERR_FILE_SIZE,
};

bool IsUtf8(const char* s)
{
    // Only the size is asked for, so other results, such as a lack of room, do not count against
    // the text.
    uint32_t size = 0;
    return kyp_chr_utf8_to_unicode(s, -1, nullptr, &size) != KYP_ERR_CHARSET;
}

class KypErrstr : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so Polish does not leak into the next test.
    void TearDown() override { kyp_set_lang(KYP_LANG_EN); }
};

TEST_F(KypErrstr, EveryCodeHasItsOwnTextInBothLanguages)
{
    for (int lang : {KYP_LANG_EN, KYP_LANG_PL}) {
        kyp_set_lang(lang);
        const std::string unknown = kyp_errstr(1);
        // Starting with the unknown text makes a code without a text of its own fail as a repeat.
        std::set<std::string> seen{unknown};
        for (int code : kCodes) {
            const char* text = kyp_errstr(code);
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(IsUtf8(text)) << code;
            EXPECT_TRUE(seen.insert(text).second) << code << " repeats " << text;
        }
    }
    kyp_set_lang(KYP_LANG_EN);
    EXPECT_STREQ(kyp_errstr(KYP_ERR_MEMORY), "Out of memory");
    EXPECT_STREQ(kyp_errstr(12345), "Unknown error");
    kyp_set_lang(KYP_LANG_PL);
    EXPECT_STREQ(kyp_errstr(KYP_ERR_MEMORY), "Brak pamięci");
    EXPECT_STREQ(kyp_errstr(KYP_ERR_MUTEX), "Błąd operacji na muteksie");
    EXPECT_STREQ(kyp_errstr(12345), "Nieznany błąd");
}

TEST_F(KypErrstr, OtherLanguageNumbersAreIgnored)
{
    // Polish first, so that a fall back to English would show.
    kyp_set_lang(KYP_LANG_PL);
    for (int lang : {0, 3, -1})
        kyp_set_lang(lang);
    EXPECT_STREQ(kyp_errstr(KYP_ERR_MEMORY), "Brak pamięci");
}

TEST_F(KypErrstr, TokenFaultNamesTheModuleCode)
{
    struct Case {
        uint32_t ckr;
        const char* en;
        const char* pl;
    };
    const Case cases[] = {
        {0x30, "Token fault: CKR_DEVICE_ERROR (0x30)", "Błąd tokenu: CKR_DEVICE_ERROR (0x30)"},
        {0x31, "Token fault: CKR_DEVICE_MEMORY (0x31)", "Błąd tokenu: CKR_DEVICE_MEMORY (0x31)"},
        {0x32, "Token fault: CKR_DEVICE_REMOVED (0x32)", "Błąd tokenu: CKR_DEVICE_REMOVED (0x32)"},
        {0xA3, "Token fault: CKR_PIN_EXPIRED (0xA3)", "Błąd tokenu: CKR_PIN_EXPIRED (0xA3)"},
        {0x7777, "Token fault: 0x7777", "Błąd tokenu: 0x7777"},
    };
    for (const Case& c : cases) {
        kyp_set_lang(KYP_LANG_EN);
        const char* en = kyp_errstr(KYP_TOKEN_ERROR(c.ckr));
        EXPECT_STREQ(en, c.en);
        // Compares the pointers, not the characters.
        EXPECT_EQ(kyp_errstr(KYP_TOKEN_ERROR(c.ckr)), en); // the same text, kept for good
        kyp_set_lang(KYP_LANG_PL);
        EXPECT_STREQ(kyp_errstr(KYP_TOKEN_ERROR(c.ckr)), c.pl);
        EXPECT_STREQ(en, c.en); // still valid after the switch
    }
}

TEST_F(KypErrstr, CodesWithDetailOrSign)
{
    EXPECT_STREQ(kyp_errstr(KYP_ERR_TOKEN), "Token fault");
    EXPECT_STREQ(kyp_errstr(-KYP_ERR_MEMORY), "Out of memory");
    // The detail sits above the low 16 bits and does not change the text.
    EXPECT_STREQ(kyp_errstr(KYP_ERR_FILE_OPEN | (7 << 16)), "Cannot open the file");
    // A detail with no code below it must not pass for success.
    EXPECT_STREQ(kyp_errstr(1 << 16), "Unknown error");
    // This value has no positive counterpart in 32 bits, so it cannot simply be negated like the
    // code above.
    EXPECT_STREQ(kyp_errstr(INT32_MIN), "Unknown error");
    EXPECT_STREQ(kyp_errstr(KYP_OK), "Success");
}

} // namespace
