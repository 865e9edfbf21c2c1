/*
 * Runs the PKCS#11 layer against a SoftHSM2 token: finding certificates and keys, reading token
 * and slot texts, logging in, signing, and the lifetime of contexts and keys. Most tests open a
 * Token, set what its PIN callback answers, and compare the returned code and the number of times
 * the callback was asked. Failures that the module would not produce by itself are forced with an
 * Injection, which holds for the scope it is declared in. The order within a test matters, since a
 * login lasts until a logout and decides whether the callback is asked again.
 */
#include "pki_support.h"

#include <p11-kit/pkcs11.h>

#include <cstring>

using namespace pkitest;

namespace {

// Fetches a certificate by label or identifier and returns its DER bytes for comparison with a
// file. The lookup's result goes to rc; when it fails, the returned bytes are empty.
Bytes TokenCertDer(pkcs11_t* ctx, const std::string& id, int* rc)
{
    x509cert_t* cert = nullptr;
    x509cert_new(&cert);
    *rc = pkcs11_get_cert(ctx, id.data(), static_cast<int>(id.size()), cert);
    Bytes der;
    if (*rc == KYP_OK) {
        buffer_t* buf = buffer_new();
        x509cert_write_buf(cert, KYP_FORMAT_DER, buf);
        // The bytes are copied out before the buffer that holds them is released.
        der.assign(buffer_data(buf), buffer_data(buf) + buffer_size(buf));
        buffer_free(&buf);
    }
    x509cert_free(&cert);
    return der;
}

// Makes one signature with a fixed 20-byte SHA-1 digest and returns the layer's code unchanged, so
// a caller can expect success or a particular failure. The 256 bytes are enough for RSA keys up to
// 2048 bits.
int SignOnce(rsa_t* rsa)
{
    unsigned char digest[20] = {1, 2, 3};
    unsigned char sig[256];
    uint32_t len = sizeof sig;
    return rsa_sign(rsa, KYP_MD_SHA1, digest, sizeof digest, sig, &len);
}

// Finds the same two certificates by label, by raw identifier byte and by hex text, and compares
// each with its file byte for byte.
TEST(Pkcs11, CertificatesByLabelAndIdEqualTheFiles)
{
    const auto& p = Pki();
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    const struct {
        std::string id;
        // This refers to a string inside p and is not a copy, so p has to outlive the table.
        const std::string& der_file;
    } cases[] = {
        {p.account_label, p.operator_cert_der},
        {p.terminal_label, p.terminal_cert_der},
        {std::string("\x01", 1), p.operator_cert_der},
        {std::string("\x02", 1), p.terminal_cert_der},
        {p.terminal_id, p.terminal_cert_der}, // hex text of the identifier
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.der_file);
        int rc = -1;
        EXPECT_EQ(TokenCertDer(token.ctx(), c.id, &rc), ReadBytes(c.der_file));
        EXPECT_EQ(rc, KYP_OK);
    }
    // Reading certificates needs no PIN.
    EXPECT_EQ(token.pin.calls, 0);
    int rc = -1;
    TokenCertDer(token.ctx(), "NOBODY", &rc);
    EXPECT_EQ(rc, KYP_ERR_ABSENT);
    // An unknown label must leave the output pointer null, so that a caller has nothing to release
    // after the failure.
    rsa_t* rsa = nullptr;
    EXPECT_EQ(pkcs11_get_rsa_key(token.ctx(), "NOBODY", -1, &rsa), KYP_ERR_ABSENT);
    EXPECT_EQ(rsa, nullptr);
}

TEST(Pkcs11, TokenTextsAndRandom)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    char text[256];
    uint32_t len = 0;
    ASSERT_EQ(pkcs11_get_token_info(token.ctx(), text, sizeof text, &len), KYP_OK);
    EXPECT_STREQ(text, Pki().token_label.c_str());
    // The length returned is that of the text without its terminator.
    EXPECT_EQ(len, Pki().token_label.size());
    // Six bytes cannot hold the label and its terminator, so the call has to refuse and not cut
    // the text short.
    EXPECT_EQ(pkcs11_get_token_info(token.ctx(), text, 6, &len), KYP_ERR_BUFFER_SMALL);
    ASSERT_EQ(pkcs11_get_token_serial(token.ctx(), text, sizeof text, nullptr), KYP_OK);
    EXPECT_GT(std::strlen(text), 0u);
    ASSERT_EQ(pkcs11_get_slot_info(token.ctx(), text, sizeof text, nullptr), KYP_OK);
    EXPECT_NE(std::string(text).find("SoftHSM"), std::string::npos);
    int slot = -1;
    ASSERT_EQ(pkcs11_get_slot(token.ctx(), &slot), KYP_OK);
    EXPECT_EQ(slot, token.slot());

    // Both arrays start as zeros, so a call that reported success without writing would leave them
    // equal and fail below. Two true random blocks of 32 bytes match with a chance of 1 in 2^256.
    unsigned char a[32] = {}, b[32] = {};
    ASSERT_EQ(pkcs11_rand_bytes(token.ctx(), a, sizeof a), KYP_OK);
    ASSERT_EQ(pkcs11_rand_bytes(token.ctx(), b, sizeof b), KYP_OK);
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

TEST(Pkcs11, ManufacturerAndSlotDescriptionsByPosition)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    char text[256];
    uint32_t len = 0;
    ASSERT_EQ(pkcs11_get_token_manufacturer(token.ctx(), text, sizeof text, &len), KYP_OK);
    EXPECT_STREQ(text, "SoftHSM project");
    EXPECT_EQ(len, std::strlen("SoftHSM project"));
    // "SoftHSM project" has 15 characters and needs 16 bytes with its terminator, so a size of 15
    // is one too small.
    EXPECT_EQ(pkcs11_get_token_manufacturer(token.ctx(), text, 15, &len), KYP_ERR_BUFFER_SMALL);

    char selected[256];
    ASSERT_EQ(pkcs11_get_slot_info(token.ctx(), selected, sizeof selected, nullptr), KYP_OK);
    int count = 0;
    ASSERT_EQ(pkcs11_get_slot_count(token.ctx(), &count), KYP_OK);
    // Positions count from 0, so the selected slot has to lie below the count. With two slots the
    // valid positions are 0 and 1.
    ASSERT_GT(count, token.slot());
    ASSERT_EQ(pkcs11_get_slot_info_by_pos(token.ctx(), token.slot(), text, sizeof text, &len), KYP_OK);
    EXPECT_STREQ(text, selected);
    EXPECT_EQ(len, std::strlen(selected));
    // Reading another position leaves the selection alone.
    const int other = token.slot() == 0 ? count - 1 : 0;
    ASSERT_EQ(pkcs11_get_slot_info_by_pos(token.ctx(), other, text, sizeof text, nullptr), KYP_OK);
    int slot = -1;
    ASSERT_EQ(pkcs11_get_slot(token.ctx(), &slot), KYP_OK);
    EXPECT_EQ(slot, token.slot());

    const struct {
        int pos;
        uint32_t size;
        // The position equal to the count is the first one past the end and gives the slot error,
        // while a negative one is a bad argument. A size of 1 has room for the terminator only.
        int rc;
    } refused[] = {{count, sizeof text, KYP_ERR_SLOT}, {-1, sizeof text, KYP_ERR_INVALID_ARG},
                   {token.slot(), 1, KYP_ERR_BUFFER_SMALL}};
    for (const auto& r : refused)
        EXPECT_EQ(pkcs11_get_slot_info_by_pos(token.ctx(), r.pos, text, r.size, nullptr), r.rc) << r.pos;
    EXPECT_EQ(pkcs11_get_token_manufacturer(nullptr, text, sizeof text, nullptr), KYP_ERR_INVALID_ARG);
    // Declared last because it holds until the end of the test; any token query after it would
    // meet the same fault.
    Injection absent("C_GetTokenInfo", CKR_TOKEN_NOT_PRESENT);
    EXPECT_EQ(pkcs11_get_token_manufacturer(token.ctx(), text, sizeof text, nullptr), KYP_ERR_TOKEN_ABSENT);
}

// Opens contexts with unusable modules and slots. Every failure has to leave the context pointer
// null as well as give its code.
TEST(Pkcs11, OpeningFailuresGiveTheirCodes)
{
    testpki::TokenCopy copy(Pki());
    const struct {
        const char* name;
        const char* module;
        // A negative slot is refused as an argument, while 99 is a possible number that is not in
        // the module's list, so the two codes differ.
        int slot;
        int expected;
    } cases[] = {
        {"empty module path", "", 0, KYP_ERR_INVALID_ARG},
        {"no module path", nullptr, 0, KYP_ERR_INVALID_ARG},
        {"missing module", "/nonexistent/libpkcs11.so", 0, KYP_ERR_MODULE},
        {"not a PKCS#11 module", "libz.so.1", 0, KYP_ERR_MODULE},
        {"negative slot", Pki().module.c_str(), -1, KYP_ERR_INVALID_ARG},
        {"slot past the list", Pki().module.c_str(), 99, KYP_ERR_SLOT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pkcs11_t* ctx = nullptr;
        EXPECT_EQ(pkcs11_new(&ctx, KYP_P11_LOGIN, c.module, c.slot), c.expected);
        EXPECT_EQ(ctx, nullptr);
    }
    // Set up after the loop, so that the rows above meet the real C_Initialize. The module's code
    // comes back wrapped as a token error.
    Injection inject("C_Initialize", CKR_DEVICE_ERROR);
    pkcs11_t* ctx = nullptr;
    EXPECT_EQ(pkcs11_new(&ctx, KYP_P11_LOGIN, Pki().module.c_str(), 0), KYP_TOKEN_ERROR(CKR_DEVICE_ERROR));
}

// Lets the login behind a key lookup fail in several ways and checks that the lookup returns the
// cause and no key.
TEST(Pkcs11, LoginFailuresReachTheCaller)
{
    const std::string label = Pki().terminal_label;
    const struct {
        const char* name;
        // Null means that no module call is made to fail; the row then relies on the PIN answer
        // alone.
        const char* inject_fn;
        unsigned long inject_ckr;
        std::string pin;
        // A value other than 0 is the callback's own refusal. It has to reach the caller as it is:
        // 9528 goes in and 9528 comes out.
        int refusal;
        bool callback;
        int expected;
    } cases[] = {
        {"wrong PIN", nullptr, 0, "9999", 0, true, KYP_ERR_PIN_INCORRECT},
        {"expired PIN", "C_Login", CKR_PIN_EXPIRED, Pki().user_pin, 0, true, KYP_TOKEN_ERROR(CKR_PIN_EXPIRED)},
        {"PIN dialog cancelled", nullptr, 0, "", 9528, true, 9528},
        {"no PIN callback", nullptr, 0, "", 0, false, KYP_ERR_PIN_CANCELLED},
        {"device error", "C_FindObjectsInit", CKR_DEVICE_ERROR, Pki().user_pin, 0, true, KYP_TOKEN_ERROR(CKR_DEVICE_ERROR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Token token;
        ASSERT_EQ(token.open_result(), KYP_OK);
        token.pin.pin = c.pin;
        token.pin.result = c.refusal;
        if (!c.callback)
            pkcs11_set_pin_cb(token.ctx(), nullptr, nullptr);
        // Created after the token was opened, so the fault meets the lookup and not the opening.
        // Rows without a fault pass the name "none".
        Injection inject(c.inject_fn ? c.inject_fn : "none", c.inject_ckr);
        rsa_t* rsa = nullptr;
        EXPECT_EQ(pkcs11_get_rsa_key(token.ctx(), label.c_str(), -1, &rsa), c.expected);
        EXPECT_EQ(rsa, nullptr);
    }
    EXPECT_EQ(KYP_ERR_BASE(KYP_TOKEN_ERROR(CKR_PIN_EXPIRED)), KYP_ERR_TOKEN);
    // CKR_PIN_EXPIRED is 0xA3, so the module's code can be read back from the wrapped error.
    EXPECT_EQ(KYP_ERR_DETAIL(KYP_TOKEN_ERROR(CKR_PIN_EXPIRED)), 0xA3u);
}

// After a logout the key asks for the PIN again, unless the context keeps it.
TEST(Pkcs11, KeptPinLogsInAgainWithoutAsking)
{
    const struct {
        int flags;
        // The key lookup asks once in both rows. After the logout the signature needs a new login:
        // a context that keeps the PIN uses it and stays at 1, the other asks again and reaches 2.
        int calls_after_relogin;
    } cases[] = {{KYP_P11_LOGIN | KYP_P11_CACHE_PIN, 1}, {KYP_P11_LOGIN, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Token token(c.flags);
        ASSERT_EQ(token.open_result(), KYP_OK);
        rsa_t* rsa = nullptr;
        ASSERT_EQ(pkcs11_get_rsa_key(token.ctx(), Pki().account_label.c_str(), -1, &rsa), KYP_OK);
        EXPECT_EQ(token.pin.calls, 1);
        // Signing within the existing login comes first, so that a failure after the logout can be
        // put down to the new login.
        EXPECT_EQ(SignOnce(rsa), KYP_OK);
        ASSERT_EQ(pkcs11_logout(token.ctx()), KYP_OK);
        EXPECT_EQ(SignOnce(rsa), KYP_OK);
        EXPECT_EQ(token.pin.calls, c.calls_after_relogin);
        rsa_free(&rsa);
    }
}

// The layer reports the PIN it logged in with to a second callback, and only the first of two
// logins in a row asks for it.
TEST(Pkcs11, CachePinCallbackGetsTheAcceptedPin)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    std::string told;
    // The callback is a plain function pointer, so the lambda captures nothing and gets its string
    // through the last argument. That string has to live as long as the callback may be called.
    pkcs11_set_cache_pin_cb(
        token.ctx(),
        [](const char* pin, uint32_t len, void* arg) {
            // The PIN comes with its length, so the copy does not rely on a terminator.
            static_cast<std::string*>(arg)->assign(pin, len);
            return 0;
        },
        &told);
    ASSERT_EQ(pkcs11_login(token.ctx()), KYP_OK);
    EXPECT_EQ(told, Pki().user_pin);
    EXPECT_EQ(pkcs11_login(token.ctx()), KYP_OK); // already logged in: not asked again
    EXPECT_EQ(token.pin.calls, 1);
}

// Checks two failures of a key already in hand: the module refusing to sign, and the PIN being
// refused when the key has to log in again.
TEST(Pkcs11, TokenOperationFailuresAndRefusals)
{
    Token token(KYP_P11_LOGIN);
    ASSERT_EQ(token.open_result(), KYP_OK);
    rsa_t* rsa = nullptr;
    ASSERT_EQ(pkcs11_get_rsa_key(token.ctx(), Pki().terminal_label.c_str(), -1, &rsa), KYP_OK);
    {
        // The inner block ends the fault, so the decryption below meets a working module.
        Injection inject("C_Sign", CKR_DEVICE_REMOVED);
        EXPECT_EQ(SignOnce(rsa), KYP_TOKEN_ERROR(CKR_DEVICE_REMOVED));
    }
    // The PIN dialog's refusal comes back negated from the decryption.
    ASSERT_EQ(pkcs11_logout(token.ctx()), KYP_OK);
    // The refusal is set only now, because the key lookup above needed a good PIN. The logout
    // before it makes the decryption ask again.
    token.pin.result = 9528;
    unsigned char in[256] = {1}, out[256];
    uint32_t out_len = sizeof out;
    // The input is not a real ciphertext, but the login fails first: the callback's 9528 comes
    // back as -9528.
    EXPECT_EQ(rsa_private_decrypt(rsa, in, sizeof in, out, &out_len, KYP_PAD_PKCS1), -9528);
    rsa_free(&rsa);
}

// A key has to go on working after the caller has released the context it came from.
TEST(Pkcs11, KeyOutlivesItsContext)
{
    // The context is built by hand here because the test releases it halfway. The token copy stays
    // in place until the end of the test.
    testpki::TokenCopy copy(Pki());
    // The callback is given the address of this answer, so it has to stay alive for as long as the
    // key may ask for the PIN.
    PinAnswer pin{Pki().user_pin};
    pkcs11_t* ctx = nullptr;
    ASSERT_EQ(pkcs11_new(&ctx, KYP_P11_LOGIN, Pki().module.c_str(), testpki::FindSlot(Pki().module, Pki().token_label)),
              KYP_OK);
    pkcs11_set_pin_cb(ctx, AnswerPin, &pin);
    rsa_t* rsa = nullptr;
    ASSERT_EQ(pkcs11_get_rsa_key(ctx, Pki().account_label.c_str(), -1, &rsa), KYP_OK);
    // The caller's pointer becomes null, yet the signature below still has to succeed, so the key
    // cannot depend on the caller keeping the context.
    pkcs11_free(&ctx);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(SignOnce(rsa), KYP_OK);
    rsa_free(&rsa);
}

// Two contexts on the same module and slot share the token's login state, so closing one affects
// the other.
TEST(Pkcs11, TwoContextsOnOneModule)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    pkcs11_t* second = nullptr;
    // Opening a second context on a module that is already initialised has to succeed and not end
    // in an error.
    ASSERT_EQ(pkcs11_new(&second, KYP_P11_LOGIN, Pki().module.c_str(), token.slot()), KYP_OK);
    PinAnswer pin{Pki().user_pin};
    pkcs11_set_pin_cb(second, AnswerPin, &pin);
    rsa_t *a = nullptr, *b = nullptr;
    ASSERT_EQ(pkcs11_get_rsa_key(token.ctx(), Pki().account_label.c_str(), -1, &a), KYP_OK);
    ASSERT_EQ(pkcs11_get_rsa_key(second, Pki().terminal_label.c_str(), -1, &b), KYP_OK);
    pkcs11_free(&second); // logs the token out; the first context logs in again
    // The first key belongs to a context that is still open, the second to the one just released.
    // Both have to recover from the logout.
    EXPECT_EQ(SignOnce(a), KYP_OK);
    EXPECT_EQ(SignOnce(b), KYP_OK);
    rsa_free(&a);
    rsa_free(&b);
}

// Contexts and keys left to the end of the process must not crash it: the
// module is finalised before OpenSSL cleans up.
TEST(Pkcs11DeathTest, ExitWithOpenContextIsClean)
{
    testpki::TokenCopy copy(Pki());
    // The slot is looked up before the child process starts, so the child's exit codes stand only
    // for the steps it runs itself.
    const int slot = testpki::FindSlot(Pki().module, Pki().token_label);
    // The statement runs in a child process, so its exit does not end the tests. Code 3 means that
    // the context did not open and 4 that the key lookup or the signature failed. A crash during
    // the cleanup at exit would end the child by a signal, which is not a normal exit with 0
    // either. The context and the key are left open on purpose.
    EXPECT_EXIT(
        {
            static PinAnswer pin{Pki().user_pin};
            pkcs11_t* ctx = nullptr;
            rsa_t* rsa = nullptr;
            if (pkcs11_new(&ctx, KYP_P11_LOGIN, Pki().module.c_str(), slot) != 0)
                std::exit(3);
            pkcs11_set_pin_cb(ctx, AnswerPin, &pin);
            if (pkcs11_get_rsa_key(ctx, Pki().account_label.c_str(), -1, &rsa) != 0 || SignOnce(rsa) != 0)
                std::exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
