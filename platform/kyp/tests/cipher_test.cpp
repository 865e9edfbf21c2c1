/*
 * Enciphers text with the openssl command line and checks that the decrypt calls give it back,
 * whatever the size of the pieces they are fed. One fixed key and IV serve both sides, as hex for
 * the tool and as bytes from Unhex for the library. A context goes through decrypt_init, then
 * updates, then a final call. decrypt_final and a refused update leave the context empty, while
 * decrypt_final_keep leaves it ready for the next decrypt_init.
 */
#include "kyp/cipher.h"
#include "kyp/errors.h"
#include "tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kyp_test::RunTool;
using Bytes = std::vector<unsigned char>;

// 64 hex digits make the 32-byte key, and the 32 digits of the IV make its 16 bytes.
const std::string kKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const std::string kIvHex = "f0e0d0c0b0a090807060504030201000";

// Testing i + 1 keeps an empty string from underflowing and drops an odd last digit: "abc" gives
// the single byte 0xab.
Bytes Unhex(const std::string& hex)
{
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// The text enciphered by the openssl command line.
std::string Encipher(const std::string& plain, const std::string& extra = {})
{
    // extra is joined straight after the IV, so it has to bring its own leading space, as "
    // -nopad" does.
    auto r = RunTool("openssl enc -aes-256-cbc -K " + kKeyHex + " -iv " + kIvHex + extra, plain);
    EXPECT_EQ(r.status, 0);
    return r.out;
}

// A step that was never reached keeps its -1.
struct Result {
    int update = -1, final = -1;
    std::string plain;
};

// Deciphers in pieces of the given size into an area of the input's length
// plus one byte, as the register reader does.
Result Decipher(const std::string& cipher, size_t piece)
{
    const Bytes key = Unhex(kKeyHex), iv = Unhex(kIvHex);
    cipher_ctx_t ctx{};
    Result r;
    if (decrypt_init(&ctx, KYP_CIPHER_AES256_CBC, key.data(), iv.data()) != KYP_OK)
        return r;
    Bytes out(cipher.size() + 1);
    uint32_t at = 0;
    r.update = KYP_OK;
    // Empty input makes no update at all and leaves update at KYP_OK, so only the final call can
    // refuse it.
    for (size_t i = 0; i < cipher.size() && r.update == KYP_OK; i += piece) {
        const std::string part = cipher.substr(i, piece);
        // n goes in as the room left and comes back as the bytes written, so it is worked out
        // again before each call.
        uint32_t n = static_cast<uint32_t>(out.size() - at);
        r.update = decrypt_update(&ctx, reinterpret_cast<const unsigned char*>(part.data()),
                                  static_cast<uint32_t>(part.size()), out.data() + at, &n);
        if (r.update == KYP_OK)
            at += n;
    }
    uint32_t n = static_cast<uint32_t>(out.size() - at);
    // Called even when an update failed: the context must be empty afterwards either way.
    r.final = decrypt_final(&ctx, out.data() + at, &n);
    EXPECT_EQ(ctx.impl, nullptr);
    if (r.final == KYP_OK)
        at += n;
    r.plain.assign(out.begin(), out.begin() + at);
    return r;
}

TEST(KypCipher, DeciphersWhatOpensslEnciphers)
{
    EXPECT_EQ(cipher_key_size(KYP_CIPHER_AES256_CBC), 32u);
    EXPECT_EQ(cipher_iv_size(KYP_CIPHER_AES256_CBC), 16u);
    for (size_t len : {0, 1, 15, 16, 17, 31, 32, 100, 1000}) {
        const std::string plain(len, static_cast<char>('a' + len % 26));
        const std::string cipher = Encipher(plain);
        // Padding adds 1 to 16 bytes, so a full block gains another: 15 bytes give 16, 16 give 32,
        // and none give 16.
        ASSERT_EQ(cipher.size(), (len / 16 + 1) * 16);
        // The first size takes the whole text in one update; 7 makes pieces that straddle the
        // 16-byte blocks.
        for (size_t piece : {cipher.size() + 1, size_t{16}, size_t{7}, size_t{1}}) {
            SCOPED_TRACE(std::to_string(len) + " in pieces of " + std::to_string(piece));
            Result r = Decipher(cipher, piece);
            EXPECT_EQ(r.update, KYP_OK);
            EXPECT_EQ(r.final, KYP_OK);
            EXPECT_EQ(r.plain, plain);
        }
    }
}

TEST(KypCipher, RefusesBadInput)
{
    // Without padding, 32 bytes encipher to exactly 32, so the first 16 form a sound block to put
    // before a spoilt one.
    const std::string unpadded = Encipher(std::string(32, 'x'), " -nopad");
    const struct {
        const char* name;
        std::string cipher;
    } cases[] = {
        {"length not a whole block", Encipher("abc").substr(0, 15)},
        {"no padding at the end", unpadded.substr(0, 16) + std::string(16, '\x55')},
        {"nothing at all", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Decipher(c.cipher, 16);
        // These faults show only at the end of the data, so the updates pass and the final call
        // reports them.
        EXPECT_EQ(r.update, KYP_OK);
        EXPECT_EQ(r.final, KYP_ERR_DECODE);
    }

    const Bytes key = Unhex(kKeyHex), iv = Unhex(kIvHex);
    cipher_ctx_t ctx{};
    EXPECT_EQ(decrypt_init(&ctx, 99, key.data(), iv.data()), KYP_ERR_UNSUPPORTED);
    EXPECT_EQ(decrypt_init(&ctx, KYP_CIPHER_AES256_CBC, nullptr, iv.data()), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(ctx.impl, nullptr);
    ASSERT_EQ(decrypt_init(&ctx, KYP_CIPHER_AES256_CBC, key.data(), iv.data()), KYP_OK);
    // 40 bytes pad to 48. The last block is held back for the final call because it may carry
    // padding, so one update with all 48 gives out 32.
    const std::string cipher = Encipher(std::string(40, 'q'));
    unsigned char out[64];
    uint32_t n = 20; // room for less than the 32 bytes the update gives out
    EXPECT_EQ(decrypt_update(&ctx, reinterpret_cast<const unsigned char*>(cipher.data()),
                             static_cast<uint32_t>(cipher.size()), out, &n),
              KYP_ERR_BUFFER_SMALL);
    // The count is left as it was and the context is released, so a caller cannot retry with a
    // larger buffer without a new decrypt_init.
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(ctx.impl, nullptr);
    cipher_free(&ctx);
    cipher_free(nullptr);
}

// One context kept from payload to payload, as the register reader keeps one
// per thread: a payload that fails to open spoils none after it.
TEST(KypCipher, KeptContextDeciphersOnePayloadAfterAnother)
{
    const Bytes key = Unhex(kKeyHex), iv = Unhex(kIvHex);
    // 20 bytes pad to 32, and the first 16 are a whole block of 'b'. It deciphers, but 'b' (98) is
    // no padding length, so only the final call fails.
    const std::string bad = Encipher(std::string(20, 'b')).substr(0, 16);
    cipher_ctx_t ctx{};
    // "!" is a marker that selects the bad payload; a good one follows it to show that the context
    // recovers.
    for (const std::string& plain : {std::string("first"), std::string(), std::string(33, 'z'), std::string("!"),
                                     std::string(100, 'k')}) {
        SCOPED_TRACE(plain.size());
        const std::string cipher = plain == "!" ? bad : Encipher(plain);
        ASSERT_EQ(decrypt_init(&ctx, KYP_CIPHER_AES256_CBC, key.data(), iv.data()), KYP_OK);
        Bytes out(cipher.size() + 17);
        uint32_t n = static_cast<uint32_t>(out.size());
        ASSERT_EQ(decrypt_update(&ctx, reinterpret_cast<const unsigned char*>(cipher.data()),
                                 static_cast<uint32_t>(cipher.size()), out.data(), &n),
                  KYP_OK);
        uint32_t last = static_cast<uint32_t>(out.size()) - n;
        const int rc = decrypt_final_keep(&ctx, out.data() + n, &last);
        ASSERT_NE(ctx.impl, nullptr);
        if (plain == "!") {
            EXPECT_EQ(rc, KYP_ERR_DECODE);
            // Skips the misuse check below, so the next decrypt_init starts on the context still
            // held after the failure.
            continue;
        }
        ASSERT_EQ(rc, KYP_OK);
        EXPECT_EQ(std::string(out.begin(), out.begin() + n + last), plain);
        // Finished: only a new start takes the context.
        uint32_t room = static_cast<uint32_t>(out.size());
        // There is room enough here, so the refusal comes from the finished state; it also empties
        // the context.
        EXPECT_EQ(decrypt_update(&ctx, out.data(), 16, out.data(), &room), KYP_ERR_INVALID_ARG);
        EXPECT_EQ(ctx.impl, nullptr);
    }
    cipher_free(&ctx);
    EXPECT_EQ(ctx.impl, nullptr);
}

} // namespace
