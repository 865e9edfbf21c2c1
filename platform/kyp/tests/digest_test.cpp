/*
 * Checks the digest calls against known answers and the DigestInfo coding in both directions.
 * Digest runs data through md_init, md_update and md_final and returns hex, which the tests
 * compare or turn back into bytes with UnhexText. After its final call a context takes no more
 * data until the next md_init: md_final empties it, while md_final_keep holds on to it for reuse.
 * The last test takes its DigestInfo from a signature made by the openssl tool, so the reader is
 * also tried on input the library did not write.
 */
#include "kyp/errors.h"
#include "kyp/md.h"
#include "tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using kyp_test::RunTool;

// Writes the high half of each byte first, so 0xba becomes "ba". The digits are lower case because
// the expected strings are compared as text.
std::string Hex(const unsigned char* p, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

// The result holds raw bytes, zeros included, so callers must go by its size and not by a
// terminator. An odd last digit is dropped.
std::string UnhexText(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Digest of the data fed in pieces of the given size.
std::string Digest(int alg, const std::string& data, size_t piece = 1000)
{
    md_ctx_t ctx{};
    EXPECT_EQ(md_init(&ctx, alg), KYP_OK);
    // The last piece is cut to what remains. Empty data makes no update at all, so md_final must
    // also work straight after md_init.
    for (size_t at = 0; at < data.size(); at += piece)
        EXPECT_EQ(md_update(&ctx, data.data() + at, std::min(piece, data.size() - at)), KYP_OK);
    unsigned char out[KYP_MD_MAX_SIZE];
    // n is 0 on the way in, so md_final does not take it as the room available; the area has
    // KYP_MD_MAX_SIZE bytes to hold the digest of any algorithm used here.
    uint32_t n = 0;
    EXPECT_EQ(md_final(&ctx, out, &n), KYP_OK);
    EXPECT_EQ(ctx.impl, nullptr);
    EXPECT_EQ(n, md_size(alg));
    return Hex(out, n);
}

// 56 bytes, or 448 bits. With 64-byte blocks the padding mark and the 8-byte length no longer fit
// (56 + 1 + 8 = 65), so the padding runs into a second block.
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kMillionA(1000000, 'a');

// FIPS 180 and RFC 1321 test vectors.
TEST(KypDigest, KnownAnswers)
{
    struct Case {
        int alg;
        // A reference, so that the million-byte string is not copied for each case; the strings
        // must outlive the table.
        const std::string& data;
        const char* hex;
    };
    const std::string empty, abc = "abc";
    const Case cases[] = {
        {KYP_MD_MD5, empty, "d41d8cd98f00b204e9800998ecf8427e"},
        {KYP_MD_MD5, abc, "900150983cd24fb0d6963f7d28e17f72"},
        {KYP_MD_SHA1, empty, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {KYP_MD_SHA1, abc, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {KYP_MD_SHA1, k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {KYP_MD_SHA1, kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {KYP_MD_SHA224, abc, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {KYP_MD_SHA224, k448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
        {KYP_MD_SHA256, empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {KYP_MD_SHA256, abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {KYP_MD_SHA256, k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {KYP_MD_SHA256, kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {KYP_MD_SHA384, empty,
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {KYP_MD_SHA384, abc,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {KYP_MD_SHA384, k448,
         "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
        {KYP_MD_SHA512, empty,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {KYP_MD_SHA512, abc,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {KYP_MD_SHA512, k448,
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
         "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Digest(c.alg, c.data), c.hex) << c.alg << " of " << c.data.size() << " bytes";
        // 7 does not divide the block size (64 = 9 * 7 + 1), so pieces straddle block edges, and
        // the million bytes end in a piece of one.
        EXPECT_EQ(Digest(c.alg, c.data, 7), c.hex) << c.alg << " in small pieces";
    }
}

TEST(KypDigest, ContextLifeCycle)
{
    md_ctx_t ctx{};
    EXPECT_EQ(md_update(&ctx, "a", 1), KYP_ERR_INVALID_ARG); // not started
    EXPECT_EQ(md_init(&ctx, 99), KYP_ERR_UNSUPPORTED);
    EXPECT_EQ(md_init(nullptr, KYP_MD_SHA256), KYP_ERR_INVALID_ARG);

    // Started again while in use: the first data is forgotten.
    ASSERT_EQ(md_init(&ctx, KYP_MD_SHA1), KYP_OK);
    ASSERT_EQ(md_update(&ctx, "xyz", 3), KYP_OK);
    // The new start also changes the algorithm; the result below must be the SHA-256 of "abc"
    // alone, with no trace of "xyz".
    ASSERT_EQ(md_init(&ctx, KYP_MD_SHA256), KYP_OK);
    ASSERT_EQ(md_update(&ctx, "abc", 3), KYP_OK);
    // A null pointer is refused only when it comes with a length, and neither call disturbs the
    // digest under way.
    EXPECT_EQ(md_update(&ctx, nullptr, 1), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(md_update(&ctx, nullptr, 0), KYP_OK);
    unsigned char out[KYP_MD_MAX_SIZE];
    uint32_t n = 0;
    // A refused final call does not use up the context: the next one still gives the right digest.
    EXPECT_EQ(md_final(&ctx, nullptr, &n), KYP_ERR_INVALID_ARG);
    ASSERT_EQ(md_final(&ctx, out, &n), KYP_OK);
    EXPECT_EQ(Hex(out, n), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(md_final(&ctx, out, &n), KYP_ERR_INVALID_ARG); // already finished

    // A digest given up before its end is released by md_free.
    ASSERT_EQ(md_init(&ctx, KYP_MD_SHA512), KYP_OK);
    md_free(&ctx);
    EXPECT_EQ(ctx.impl, nullptr);
    // Freeing an emptied context again, or a null pointer, does nothing.
    md_free(&ctx);
    md_free(nullptr);

    // A kept context serves the next digest, of the same algorithm or another.
    for (int alg : {KYP_MD_SHA256, KYP_MD_SHA256, KYP_MD_SHA1}) {
        ASSERT_EQ(md_init(&ctx, alg), KYP_OK);
        ASSERT_EQ(md_update(&ctx, "abc", 3), KYP_OK);
        ASSERT_EQ(md_final_keep(&ctx, out, &n), KYP_OK);
        EXPECT_EQ(Hex(out, n), alg == KYP_MD_SHA1 ? "a9993e364706816aba3e25717850c26c9cd0d89d"
                                                  : "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_NE(ctx.impl, nullptr);
        // The refusals do not spoil the context for the md_init of the next round.
        EXPECT_EQ(md_update(&ctx, "a", 1), KYP_ERR_INVALID_ARG); // finished
        EXPECT_EQ(md_final_keep(&ctx, out, &n), KYP_ERR_INVALID_ARG);
    }
    md_free(&ctx);
    EXPECT_EQ(ctx.impl, nullptr);

    EXPECT_EQ(md_size(KYP_MD_MD5), 16u);
    // Numbers that stand for no algorithm give a size of 0 and a null md_evp.
    EXPECT_EQ(md_size(0), 0u);
    EXPECT_EQ(md_evp(7), nullptr);
}

// DigestInfo prefixes of RFC 8017, section 9.2, note 1.
TEST(KypDigest, DigestInfoEncodingAndBack)
{
    struct Case {
        int alg;
        const char* prefix;
    };
    // Each prefix ends in the digest's length. For SHA-1 that is 0x14, or 20, and the outer length
    // 0x21 is 33: 11 bytes of algorithm, 2 of tag and length, and the 20 of the digest.
    const Case cases[] = {
        {KYP_MD_MD5, "3020300c06082a864886f70d020505000410"},
        {KYP_MD_SHA1, "3021300906052b0e03021a05000414"},
        {KYP_MD_SHA224, "302d300d06096086480165030402040500041c"},
        {KYP_MD_SHA256, "3031300d060960864801650304020105000420"},
        {KYP_MD_SHA384, "3041300d060960864801650304020205000430"},
        {KYP_MD_SHA512, "3051300d060960864801650304020305000440"},
    };
    for (const Case& c : cases) {
        std::string digest = UnhexText(Digest(c.alg, "abc"));
        const auto* d = reinterpret_cast<const unsigned char*>(digest.data());
        unsigned char der[128];
        uint32_t len = 0;
        // A null area asks for the size: 19 + 32 = 51 bytes for SHA-256.
        ASSERT_EQ(md_diginfo_encode(c.alg, d, md_size(c.alg), nullptr, &len), KYP_ERR_BUFFER_SMALL);
        // Kept aside because the next call writes to len. That call also gets the size as its
        // room, so an exact fit must be enough.
        uint32_t need = len;
        ASSERT_EQ(md_diginfo_encode(c.alg, d, md_size(c.alg), der, &len), KYP_OK);
        EXPECT_EQ(len, need);
        EXPECT_EQ(Hex(der, len), c.prefix + Hex(d, digest.size())) << c.alg;

        int alg = 0;
        unsigned char back[KYP_MD_MAX_SIZE];
        uint32_t back_len = 0;
        ASSERT_EQ(md_diginfo_decode(der, len, &alg, back, &back_len), KYP_OK);
        EXPECT_EQ(alg, c.alg);
        // Built with an explicit length, since a digest may contain zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), back_len), digest);
    }
    unsigned char der[128];
    uint32_t len = sizeof der;
    const unsigned char d[20] = {};
    // 20 bytes is the length of a SHA-1 digest, not of the SHA-256 asked for.
    EXPECT_EQ(md_diginfo_encode(KYP_MD_SHA256, d, 20, der, &len), KYP_ERR_INVALID_ARG); // wrong size
    EXPECT_EQ(md_diginfo_encode(1, d, 20, der, &len), KYP_ERR_UNSUPPORTED);
}

TEST(KypDigest, DigestInfoRefusesMalformedInput)
{
    const std::string sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
    struct Case {
        std::string hex;
        int rc;
    };
    // Where a case changes the structure, its lengths are adjusted so that only the intended fault
    // is left. Dropping the two bytes of NULL turns 0x21 into 0x1f and 0x09 into 0x07; the 21-byte
    // digest has 0x22 and 0x15, which is consistent DER and is refused for the digest's size
    // alone.
    const Case cases[] = {
        {"301f300706052b0e03021a0414" + sha1, KYP_OK},                 // parameters absent
        {"3021300906052b0e03021a05000414" + sha1 + "00", KYP_ERR_DECODE}, // trailing byte
        {"3021300906052b0e03021a05000414" + sha1.substr(2), KYP_ERR_DECODE}, // cut short
        {"3022300906052b0e03021a05000415" + sha1 + "00", KYP_ERR_DECODE}, // digest of the wrong size
        {"3022300a06052b0e03021a0201000414" + sha1, KYP_ERR_DECODE},   // parameters not NULL
        {"308121300906052b0e03021a05000414" + sha1, KYP_ERR_DECODE},   // long form length: BER, not DER
        {"3020300c06082a864886f70d020405000410" + sha1.substr(0, 32), KYP_ERR_UNSUPPORTED}, // MD4
        {"", KYP_ERR_DECODE},
    };
    for (const Case& c : cases) {
        std::string der = UnhexText(c.hex);
        int alg = 0;
        unsigned char digest[KYP_MD_MAX_SIZE];
        uint32_t n = 0;
        EXPECT_EQ(md_diginfo_decode(reinterpret_cast<const unsigned char*>(der.data()),
                                    static_cast<uint32_t>(der.size()), &alg, digest, &n),
                  c.rc)
            << c.hex;
    }
}

// A signature made by the openssl tool opens to a DigestInfo that the reader takes.
TEST(KypDigest, DigestInfoFromAnOpensslSignature)
{
    namespace fs = std::filesystem;
    // The process number keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("kyp_diginfo_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string key = (dir / "key.pem").string(), sig = (dir / "sig.bin").string();
    // 1024 bits are enough: the DigestInfo of SHA-384 takes 19 + 48 = 67 bytes and its signature
    // padding at least 11 more, out of 128.
    ASSERT_EQ(RunTool("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out '" + key + "'").status, 0);
    ASSERT_EQ(RunTool("openssl dgst -sha384 -sign '" + key + "' -out '" + sig + "'", "register header").status, 0);
    // Undoes the RSA step and strips the padding, which leaves the DigestInfo itself as output.
    auto opened = RunTool("openssl pkeyutl -verifyrecover -inkey '" + key + "' -in '" + sig + "'");
    // Removed before the status is checked, so a failed recovery leaves no files behind.
    fs::remove_all(dir);
    ASSERT_EQ(opened.status, 0);

    int alg = 0;
    unsigned char digest[KYP_MD_MAX_SIZE];
    uint32_t n = 0;
    ASSERT_EQ(md_diginfo_decode(reinterpret_cast<const unsigned char*>(opened.out.data()),
                                static_cast<uint32_t>(opened.out.size()), &alg, digest, &n),
              KYP_OK);
    // The algorithm is read from the DigestInfo and never passed in.
    EXPECT_EQ(alg, KYP_MD_SHA384);
    EXPECT_EQ(Hex(digest, n), Digest(KYP_MD_SHA384, "register header"));
}

} // namespace
