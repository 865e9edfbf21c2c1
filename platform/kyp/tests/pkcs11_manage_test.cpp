// Token management on the SoftHSM2 token: the user PIN, clearing, storing
// certificates and data objects, labels; checked with pkcs11-tool.
#include "own.h"
#include "pki_support.h"
#include "token_listing.h"

#include "kyp/mem.h"

#include <cstring>

using namespace pkitest;
using namespace kyptest;

namespace {

using Cert = Own<x509cert_t, x509cert_free>;

// Reads the file anew on each call, so every caller owns a separate object. EXPECT is used because
// ASSERT macros cannot return from a function with a result.
Cert OperatorCert()
{
    Cert cert;
    EXPECT_EQ(x509cert_new_file(&cert, KYP_FORMAT_DER, Pki().operator_cert_der.c_str()), KYP_OK);
    return cert;
}

// Follows a PIN change from three sides: the refused attempts, the PIN the context had kept, and a
// separate pkcs11-tool process that logs in with the old and the new one.
TEST(TokenManage, ChangedPinIsTheOneAccepted)
{
    const std::string old_pin = Pki().user_pin;
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    ASSERT_EQ(pkcs11_login(token.ctx()), KYP_OK); // keeps the old PIN
    EXPECT_EQ(pkcs11_change_pin(token.ctx(), "not-the-pin", "24681357"), KYP_ERR_PIN_INCORRECT);
    // A new PIN of 257 characters is refused as an argument. None of the three refused calls may
    // alter the PIN, since the change that follows still has to succeed with the old one.
    EXPECT_EQ(pkcs11_change_pin(token.ctx(), old_pin.c_str(), std::string(257, '1').c_str()), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(pkcs11_change_pin(token.ctx(), nullptr, "24681357"), KYP_ERR_INVALID_ARG);
    ASSERT_EQ(pkcs11_change_pin(token.ctx(), old_pin.c_str(), "24681357"), KYP_OK);
    ASSERT_EQ(pkcs11_logout(token.ctx()), KYP_OK);

    // The kept PIN is gone: the callback is asked, and the old PIN refused.
    const int calls = token.pin.calls;
    // The callback still answers with the old PIN at this point. The count going up by one shows
    // that the refused PIN came from the callback and not from a copy in the context.
    EXPECT_EQ(pkcs11_login(token.ctx()), KYP_ERR_PIN_INCORRECT);
    EXPECT_EQ(token.pin.calls, calls + 1);
    token.pin.pin = "24681357";
    EXPECT_EQ(pkcs11_login(token.ctx()), KYP_OK);
    std::string out;
    // The tool must exit with an error for the old PIN and with 0 for the new one. This shows that
    // the change reached the token and not just this context.
    EXPECT_NE(testpki::Run({"pkcs11-tool", "--module", Pki().module, "--token-label", Pki().token_label, "--login",
                            "--pin", old_pin, "--list-objects"},
                           &out),
              0);
    EXPECT_EQ(testpki::Run({"pkcs11-tool", "--module", Pki().module, "--token-label", Pki().token_label, "--login",
                            "--pin", "24681357", "--list-objects"},
                           &out),
              0);
}

// Stores two certificates and two data objects, then reads them back through pkcs11-tool's listing
// and through the layer's own lookup by label.
TEST(TokenManage, StoredCertificateAndDataAreListedWithTheirLabels)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    Cert cert = OperatorCert();
    char* id = nullptr;
    uint32_t id_len = 0;
    // With no identifier given, the call picks one and returns it in a buffer that is released at
    // the end of the test, after its last use. Its 20 bytes are the length of a SHA-1 hash.
    ASSERT_EQ(pkcs11_put_cert_ext_id(token.ctx(), nullptr, 0, 0, cert, 0, &id, &id_len), KYP_OK);
    ASSERT_NE(id, nullptr);
    const std::string id_hex = Hex(reinterpret_cast<unsigned char*>(id), id_len);
    EXPECT_EQ(id_len, 20u); // the key identifier
    EXPECT_EQ(pkcs11_set_cert_label(token.ctx(), id, static_cast<int>(id_len), "Certyfikat ząb"), KYP_OK);

    // The value holds a zero byte, so its length has to be passed along; it could not be taken
    // from a terminator.
    const unsigned char value[] = {0x00, 0x01, 0xFE, 0x41};
    ASSERT_EQ(pkcs11_put_obj(token.ctx(), "dane karty", 1, value, sizeof value), KYP_OK);
    ASSERT_EQ(pkcs11_put_obj(token.ctx(), "dane jawne", 0, value, sizeof value), KYP_OK);

    // The same certificate goes in again under the identifier C0 DE. The listing must show both
    // identifiers, so the second store may not replace the first.
    Cert second = OperatorCert();
    ASSERT_EQ(pkcs11_put_cert_ext(token.ctx(), "\xC0\xDE", 2, 1, second, 1), KYP_OK);

    const std::string listing = ListObjects();
    EXPECT_NE(listing.find("label:      Certyfikat ząb\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ID:         " + id_hex + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ID:         c0de\n"), std::string::npos) << listing;
    // Class 1 makes the object private.
    const struct {
        const char* label;
        // The line break after "modifiable" is part of the check: it shows that the flags end
        // there, with no "private" behind it.
        const char* flags;
    } data_cases[] = {{"'dane karty'", "modifiable private"}, {"'dane jawne'", "modifiable\n"}};
    for (const auto& d : data_cases) {
        SCOPED_TRACE(d.label);
        const size_t at = listing.find(std::string("label:          ") + d.label + "\n");
        ASSERT_NE(at, std::string::npos) << listing;
        // The search starts at the label, so it finds the flags of this object and not those of an
        // earlier one.
        const size_t flags = listing.find("flags:", at);
        ASSERT_NE(flags, std::string::npos);
        // The 6 skips the characters of "flags:", then the padding is passed over. From there the
        // text has to begin with the expected flags.
        EXPECT_EQ(listing.compare(listing.find_first_not_of(' ', flags + 6), std::strlen(d.flags), d.flags), 0)
            << listing.substr(at, 200);
    }

    // The layer's own lookup by the new label gives the stored certificate.
    Cert read;
    x509cert_new(&read);
    ASSERT_EQ(pkcs11_get_cert(token.ctx(), "Certyfikat ząb", -1, read), KYP_OK);
    EXPECT_EQ(x509cert_cmp(read, cert), 0);
    kyp_rel_free(id);
}

// Runs the label setters against keys that do and do not exist. Identifier and algorithm both have
// to match: 01 names an RSA key, so the EC and DSA setters report it as absent.
TEST(TokenManage, KeyLabelsFollowTheIdentifierAndAlgorithm)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    const struct {
        const char* name;
        // The three setters share one signature, so a row can name the function it calls.
        int (*set)(pkcs11_t*, const void*, int, const char*);
        std::string id;
        int rc;
    } cases[] = {
        {"RSA key of the operator", pkcs11_set_rsa_key_label, std::string("\x01", 1), KYP_OK},
        {"no EC key there", pkcs11_set_ecc_key_label, std::string("\x01", 1), KYP_ERR_ABSENT},
        {"no DSA key there", pkcs11_set_dsa_key_label, std::string("\x01", 1), KYP_ERR_ABSENT},
        {"unknown identifier", pkcs11_set_rsa_key_label, "\x7F\x7E", KYP_ERR_ABSENT},
        {"no identifier", pkcs11_set_rsa_key_label, "", KYP_ERR_INVALID_ARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(token.ctx(), c.id.data(), static_cast<int>(c.id.size()), "klucz nowy"), c.rc);
    }
    EXPECT_EQ(pkcs11_set_cert_label(token.ctx(), "\x7F\x7E", 2, "x"), KYP_ERR_ABSENT);
    // Both halves of the pair carry the label; the key is found by it.
    const std::string listing = ListObjects();
    // Only the first row may succeed, so the label has to appear exactly twice, on the private and
    // on the public key. A refused call that wrote it elsewhere would raise the count.
    size_t labelled = 0;
    for (size_t at = listing.find("label:      klucz nowy\n"); at != std::string::npos;
         at = listing.find("label:      klucz nowy\n", at + 1))
        ++labelled;
    EXPECT_EQ(labelled, 2u) << listing;
    rsa_t* rsa = nullptr;
    EXPECT_EQ(pkcs11_get_rsa_key(token.ctx(), "klucz nowy", -1, &rsa), KYP_OK);
    rsa_free(&rsa);
}

TEST(TokenManage, ClearingRemovesEveryObjectButKeepsTheToken)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    const unsigned char value[] = {1, 2, 3};
    ASSERT_EQ(pkcs11_put_obj(token.ctx(), "dane", 1, value, sizeof value), KYP_OK);
    // Shows that there is something to clear; otherwise the empty listing afterwards would prove
    // nothing.
    ASSERT_NE(ListObjects().find("Object;"), std::string::npos);
    ASSERT_EQ(pkcs11_clear_token(token.ctx()), KYP_OK);
    const std::string listing = ListObjects(); // the user PIN still opens it
    // The search is case-sensitive and pkcs11-tool writes "Data object" with a small letter, so
    // data objects need the second search.
    EXPECT_EQ(listing.find("Object"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Data object"), std::string::npos) << listing;
    char label[64];
    // The label still being readable shows that the token itself was kept and not initialised
    // anew.
    ASSERT_EQ(pkcs11_get_token_info(token.ctx(), label, sizeof label, nullptr), KYP_OK);
    EXPECT_EQ(label, Pki().token_label);
    Cert read;
    x509cert_new(&read);
    EXPECT_EQ(pkcs11_get_cert(token.ctx(), "\x01", 1, read), KYP_ERR_ABSENT);
    // Clearing an empty token is no failure.
    EXPECT_EQ(pkcs11_clear_token(token.ctx()), KYP_OK);
}

// One login failure has to come out of every storing, labelling and clearing call with the same
// code. After that come slots outside the list and missing arguments.
TEST(TokenManage, FailuresGiveTheLayersCodes)
{
    const unsigned char value[] = {1};
    Cert cert = OperatorCert();
    const struct {
        const char* name;
        int pin_result;   // the callback's answer, 0: gives pin
        const char* pin;
        int rc;
    } cases[] = {
        {"prompt cancelled", KYP_ERR_PIN_CANCELLED, "", KYP_ERR_PIN_CANCELLED},
        {"wrong PIN", 0, "99999999", KYP_ERR_PIN_INCORRECT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new token for each row starts without a login, so the calls below have to ask the
        // callback. The answer is set before the first of them.
        Token token(KYP_P11_LOGIN);
        ASSERT_EQ(token.open_result(), KYP_OK);
        token.pin.result = c.pin_result;
        token.pin.pin = c.pin;
        // All five calls expect the code of the failed login, whatever they would have done after
        // it. A call that skipped the login or put its own code over the result would show up
        // here.
        EXPECT_EQ(pkcs11_put_obj(token.ctx(), "x", 1, value, sizeof value), c.rc);
        EXPECT_EQ(pkcs11_put_cert_ext_id(token.ctx(), nullptr, 0, 0, cert, 0, nullptr, nullptr), c.rc);
        EXPECT_EQ(pkcs11_put_cert_ext(token.ctx(), "\x01", 1, 0, cert, 0), c.rc);
        EXPECT_EQ(pkcs11_set_rsa_key_label(token.ctx(), "\x01", 1, "x"), c.rc);
        EXPECT_EQ(pkcs11_clear_token(token.ctx()), c.rc);
    }
    // Nothing was cleared by the refused calls.
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    EXPECT_NE(ListObjects().find("Certificate Object"), std::string::npos);
    // A slot past the module's list, and no context at all.
    EXPECT_EQ(pkcs11_set_slot(token.ctx(), 999), KYP_ERR_SLOT);
    // Slot 999 is refused both when an open context is moved to it and when a new context is
    // opened on it.
    pkcs11_t* none = nullptr;
    EXPECT_EQ(pkcs11_new(&none, KYP_P11_LOGIN, Pki().module.c_str(), 999), KYP_ERR_SLOT);
    // A missing context, label or certificate is reported as a bad argument, not as a token error.
    EXPECT_EQ(pkcs11_change_pin(nullptr, "1", "2"), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(pkcs11_clear_token(nullptr), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(pkcs11_put_obj(nullptr, "x", 1, value, 1), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(pkcs11_put_obj(token.ctx(), nullptr, 1, value, 1), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(pkcs11_put_cert_ext_id(token.ctx(), nullptr, 0, 0, nullptr, 0, nullptr, nullptr), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(pkcs11_set_cert_label(nullptr, "\x01", 1, "x"), KYP_ERR_INVALID_ARG);
}

} // namespace
