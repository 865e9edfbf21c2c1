// Base64 against coreutils base64, hexadecimal, and the code page against iconv.
#include "morva/morva.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using morva_test::Quote;
using morva_test::RunTool;
using morva_test::TempDir;
using morva_test::WriteFile;

namespace {

// The output is sized for four characters per started group of three bytes plus a NUL: 4 bytes
// give (6 / 3) * 4 + 1 = 9. It is prefilled with 0xFF, so a zero in the last place can only have
// been written by the encoder.
std::string Encode(const std::string& bytes)
{
    std::string out(((bytes.size() + 2) / 3) * 4 + 1, '\xff');
    long len = -1;
    EXPECT_EQ(ua_base64_encode(bytes.data(), static_cast<long>(bytes.size()), out.data(), &len), UA_OK);
    EXPECT_EQ(out.back(), '\0');
    // The reported length leaves out the NUL, so the result compares equal to the output of base64
    // -w0.
    out.resize(static_cast<std::size_t>(len));
    return out;
}

// The capacity counts only full groups of four characters, so "QQ=" is decoded into zero bytes of
// room and still has to fail for its format, not for the buffer. Line breaks in the text only make
// the room larger than needed.
int Decode(const std::string& text, std::string& bytes)
{
    std::vector<unsigned char> out(text.size() / 4 * 3);
    long len = -1;
    int rc = ua_base64_decode(text.data(), static_cast<long>(text.size()), out.data(), static_cast<long>(out.size()),
                              &len);
    // After a failure the length is not used and the result is empty.
    bytes.assign(reinterpret_cast<char*>(out.data()), rc == UA_OK ? static_cast<std::size_t>(len) : 0);
    return rc;
}

// The seed is fixed, so each run tests the same bytes. Sizes 0 to 7 cover every remainder modulo
// 3, and 57 bytes encode to 76 characters, exactly one line of wrapped coreutils output; 58 starts
// a second line.
std::vector<std::string> Samples()
{
    std::vector<std::string> samples;
    std::mt19937 rng(12345);
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 6, 7, 57, 58, 59, 1000}) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(rng());
        samples.push_back(s);
    }
    return samples;
}

} // namespace

TEST(MorvaBase64, MatchesCoreutils)
{
    TempDir dir;
    std::string file = dir.File("in.bin");
    for (const std::string& bytes : Samples()) {
        WriteFile(file, bytes);
        morva_test::ToolResult flat = RunTool("base64 -w0 " + Quote(file));
        ASSERT_EQ(flat.status, 0);
        EXPECT_EQ(Encode(bytes), flat.out) << bytes.size();
        // coreutils' wrapped output decodes to the same bytes.
        morva_test::ToolResult wrapped = RunTool("base64 " + Quote(file));
        std::string decoded;
        EXPECT_EQ(Decode(wrapped.out, decoded), UA_OK) << bytes.size();
        EXPECT_EQ(decoded, bytes);
    }
}

TEST(MorvaBase64, RejectsMalformedText)
{
    TempDir dir;
    struct Case {
        const char* text;
        int code;
    };
    // Padding closes a group and another group may follow, so "QQ==QUJD" is accepted. The URL
    // alphabet with - and _ is refused.
    const Case cases[] = {
        {"QQ==", UA_OK},           {"QUI=", UA_OK},         {"QUJD", UA_OK},
        {" QU\tJD\r\n", UA_OK},     {"", UA_OK},             {"QQ=", UA_ERR_BASE64_FORMAT},
        {"Q===", UA_ERR_BASE64_FORMAT}, {"QUJ", UA_ERR_BASE64_FORMAT}, {"QQ=Q", UA_ERR_BASE64_FORMAT},
        {"QQ==QUJD", UA_OK}, {"QQ===", UA_ERR_BASE64_FORMAT}, {"QU*D", UA_ERR_BASE64_FORMAT}, {"====", UA_ERR_BASE64_FORMAT},
        {"QUJD-_==", UA_ERR_BASE64_FORMAT},
    };
    for (const Case& c : cases) {
        std::string bytes;
        EXPECT_EQ(Decode(c.text, bytes), c.code) << c.text;
        // coreutils agrees on what is base64.
        WriteFile(dir.File("in.txt"), c.text);
        int status = RunTool("base64 -d " + Quote(dir.File("in.txt")) + " >/dev/null 2>&1").status;
        // The decoder skips spaces and tabs but base64 -d does not, so the two are compared only
        // on texts without them.
        if (std::string(c.text).find_first_of(" \t") == std::string::npos) {
            EXPECT_EQ(status == 0, c.code == UA_OK) << c.text;
        }
    }
    unsigned char small[2];
    long len = 0;
    // A length of -1 is not refused as a parameter. QUJD stands for three bytes, one more than the
    // array holds, so the capacity is what fails.
    EXPECT_EQ(ua_base64_decode("QUJD", -1, small, sizeof small, &len), UA_ERR_BUFFER_SMALL);
    EXPECT_EQ(ua_base64_encode(nullptr, 3, reinterpret_cast<char*>(small), &len), UA_ERR_PARAM);
}

TEST(MorvaBinhex, EncodeAndDecode)
{
    const unsigned char key[] = {0x01, 0xAB, 0x00, 0xFF};
    // Four bytes make eight digits and a NUL. The NUL counts towards the capacity, which is why 8
    // is refused below and 9 is enough.
    char hex[9];
    EXPECT_EQ(ua_binhex_encode(key, 2, hex, 5), UA_OK);
    EXPECT_STREQ(hex, "01AB");
    EXPECT_EQ(ua_binhex_encode(key, 4, hex, sizeof hex), UA_OK);
    EXPECT_STREQ(hex, "01AB00FF");
    EXPECT_EQ(ua_binhex_encode(key, 4, hex, 8), UA_ERR_BUFFER_SMALL);

    struct Case {
        const char* hex;
        int code;
        std::string bytes;
    };
    // Both letter cases decode, while an odd digit count, a foreign letter or a space is a format
    // error. The last row holds five bytes for an output of four.
    const Case cases[] = {
        {"01ab00Ff", UA_OK, std::string("\x01\xab\x00\xff", 4)},
        {"", UA_OK, ""},
        {"0", UA_ERR_STRING_FORMAT, ""},
        {"0G", UA_ERR_STRING_FORMAT, ""},
        {"01 AB", UA_ERR_STRING_FORMAT, ""},
        {"0102030405", UA_ERR_BUFFER_SMALL, ""},
    };
    for (const Case& c : cases) {
        unsigned char out[4];
        long len = -1;
        EXPECT_EQ(ua_binhex_decode(c.hex, out, sizeof out, &len), c.code) << c.hex;
        if (c.code == UA_OK) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(len)), c.bytes);
        }
    }
}

TEST(MorvaCodePage, MatchesIconv)
{
    TempDir dir;
    std::string file = dir.File("in.txt");
    // The function under test is paired with the iconv code page names for the same direction, so
    // one loop checks both directions.
    struct Case {
        char* (*convert)(int, const char*);
        const char* from;
        const char* to;
        std::string text;
    };
    std::vector<Case> cases = {
        {ua_char_utf8_to_pl, "UTF-8", "CP1250", "Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
        {ua_char_utf8_to_pl, "UTF-8", "CP1250", "„cytat” – 100 € §"},
        {ua_char_utf8_to_pl, "UTF-8", "CP1250", "plain ascii"},
        {ua_char_utf8_to_pl, "UTF-8", "CP1250", ""},
        {ua_char_utf8_to_pl, "UTF-8", "CP1250", "日本"},
        {ua_char_utf8_to_pl, "UTF-8", "CP1250", "bad \xC3\x28 byte"},
        {ua_char_utf8_to_pl, "UTF-8", "CP1250", std::string(3000, 'x') + "ą"},
    };
    // Every byte above 127 of the code page, undefined ones included.
    for (int c = 0x80; c <= 0xFF; ++c)
        cases.push_back({ua_char_pl_to_utf8, "CP1250", "UTF-8", std::string(1, static_cast<char>(c)) + "a"});
    for (const Case& c : cases) {
        WriteFile(file, c.text);
        morva_test::ToolResult expected =
            RunTool(std::string("iconv -f ") + c.from + " -t " + c.to + " " + Quote(file) + " 2>/dev/null");
        char* got = c.convert(512, c.text.c_str());
        // When iconv cannot convert the text, as with characters CP1250 lacks or a broken UTF-8
        // sequence, the library has to return null and no partial result.
        if (expected.status == 0) {
            ASSERT_NE(got, nullptr) << c.text;
            EXPECT_EQ(std::string(got), expected.out) << c.text;
        } else {
            EXPECT_EQ(got, nullptr) << c.text;
        }
        ua_rel_free(got);
    }
    EXPECT_EQ(ua_char_utf8_to_pl(512, nullptr), nullptr);
}
