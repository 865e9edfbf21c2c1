// Key pairs generated on the SoftHSM2 token and software keys stored on it,
// checked with pkcs11-tool.
#include "own.h"
#include "pki_support.h"
#include "token_listing.h"

#include "kyp/mem.h"

#include <p11-kit/pkcs11.h>

using namespace pkitest;
using namespace kyptest;

namespace {

// The objects of one kind with the identifier (and the text, if any) in
// the listing.
int Count(const std::string& listing, const std::string& object, const std::string& id, const std::string& text = {})
{
    // Each hit of the object title opens a block that runs up to the next " Object;", or to the
    // end of the listing for the last one. A block is counted once if it holds both the identifier
    // line and the text, so two objects of the same kind with the same identifier give 2. That is
    // why the tests compare with 1 and not with "found".
    int n = 0;
    for (size_t at = listing.find(object); at != std::string::npos; at = listing.find(object, at + 1)) {
        // The search starts behind the matched title. Starting at its beginning would find the
        // title's own " Object;" and cut the block off before its identifier line.
        const size_t next = listing.find(" Object;", at + object.size());
        const std::string block = listing.substr(at, next == std::string::npos ? std::string::npos : next - at);
        // The line break after the identifier makes the match exact: "0102" does not match an
        // object listed as "010203". An empty text is found in any block, so the default adds no
        // condition.
        n += block.find("ID:         " + id + "\n") != std::string::npos && block.find(text) != std::string::npos;
    }
    return n;
}

// The RFC 5280 key identifier of a public key, computed here.
std::string KeyId(const pkey_t* key)
{
    // EXPECT is used because ASSERT macros return without a value, which a function returning a
    // string does not allow. A failed write is reported and the hash is then taken over whatever
    // the buffer holds.
    Buffer der(buffer_new());
    EXPECT_EQ(pkey_write_pubkey_buf(key, der), KYP_OK);
    return testpki::KeyIdentifierHex(buffer_data(der), buffer_size(der));
}

// The outcome of one generation. The key and the identifier mean something only when rc is KYP_OK;
// rc starts at -1 so that an unset result does not pass for success.
struct Generated {
    int rc = -1;
    Own<pkey_t, pkey_free> key;
    std::string id; // hex
};

// Calls the generator for the kind and wraps its typed key in a pkey_t, so the tests handle RSA,
// DSA and EC pairs alike. The size is a number of bits for RSA and DSA but a curve constant for
// EC, and a kind that is neither RSA nor DSA goes to the EC generator.
Generated GenerateOnToken(pkcs11_t* ctx, int kind, int size, const std::string& id, bool archived, int usage)
{
    Generated g;
    pkey_new(&g.key);
    char* id_out = nullptr;
    uint32_t id_len = 0;
    // An empty identifier becomes a null pointer with length 0. The callers then expect the hash
    // of the public key as the identifier.
    const void* given = id.empty() ? nullptr : id.data();
    void* part = nullptr;
    switch (kind) {
    case KYP_KEY_RSA:
        g.rc = pkcs11_gen_rsa_key_ext(ctx, given, static_cast<int>(id.size()), archived, size, usage,
                                      reinterpret_cast<rsa_t**>(&part), &id_out, &id_len);
        break;
    case KYP_KEY_DSA:
        g.rc = pkcs11_gen_dsa_key_ext(ctx, given, static_cast<int>(id.size()), archived, size, usage,
                                      reinterpret_cast<dsa_t**>(&part), &id_out, &id_len);
        break;
    default:
        g.rc = pkcs11_gen_ecc_key_ext(ctx, given, static_cast<int>(id.size()), archived, size, usage,
                                      reinterpret_cast<ecc_t**>(&part), &id_out, &id_len);
        break;
    }
    // After a failure the key stays without a part and the identifier stays empty, so callers have
    // to check rc before they use either.
    if (g.rc == KYP_OK) {
        pkey_set_key(g.key, part, kind);
        // The returned identifier is counted bytes and not a terminated string, so its length goes
        // along. The hex copy has to be made before the buffer is released below.
        g.id = Hex(reinterpret_cast<unsigned char*>(id_out), id_len);
    }
    kyp_rel_free(id_out);
    return g;
}

// Generates one pair per row and compares three views of its identifier: the one the call
// returned, the one worked out here and the one pkcs11-tool lists.
TEST(TokenKeys, GeneratedPairsAreListedWithTheirIdentifiers)
{
    const struct {
        const char* name;
        int kind, size;
        std::string id;
        int usage;
        // An empty text is found at position 0 of any listing, so the DSA row asks nothing of the
        // public key's text.
        const char* pub_text; // pkcs11-tool's text of the public key
        const char* priv_usage;
    } cases[] = {
        {"RSA-2048 with an identifier", KYP_KEY_RSA, 2048, "\xA1\xB2\xC3", KYP_KU_DIGITAL_SIGNATURE, "RSA 2048 bits",
         "Usage:      sign\n"},
        {"RSA-1024 for encryption", KYP_KEY_RSA, 1024, "\x01\x02", KYP_KU_KEY_ENCIPHERMENT, "RSA 1024 bits",
         "Usage:      decrypt, unwrap\n"},
        {"P-256 with the key hash", KYP_KEY_EC, KYP_CURVE_SECP256R1, "", KYP_KU_NON_REPUDIATION, "EC_POINT 256 bits",
         "Usage:      sign\n"},
        {"DSA-1024 with the key hash", KYP_KEY_DSA, 1024, "", KYP_KU_DIGITAL_SIGNATURE, "", "Usage:      sign\n"},
    };
    // One token serves all rows, so the pairs pile up in the listing. Counting exactly one object
    // works because each row ends up with an identifier of its own.
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Generated g = GenerateOnToken(token.ctx(), c.kind, c.size, c.id, false, c.usage);
        ASSERT_EQ(g.rc, KYP_OK);
        // A given identifier is expected back as its hex text, the bytes A1 B2 C3 as a1b2c3.
        // Without one, the key hash is computed from the public key that the generation returned.
        const std::string expected =
            c.id.empty() ? KeyId(g.key) : Hex(reinterpret_cast<const unsigned char*>(c.id.data()), c.id.size());
        EXPECT_EQ(g.id, expected);
        const std::string listing = ListObjects();
        EXPECT_EQ(Count(listing, "Private Key Object", expected, c.priv_usage), 1) << listing;
        EXPECT_EQ(Count(listing, "Public Key Object", expected), 1) << listing;
        EXPECT_NE(listing.find(c.pub_text), std::string::npos) << listing;
    }
}

TEST(TokenKeys, TokenRsaKeySignsOnTheToken)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    Generated g = GenerateOnToken(token.ctx(), KYP_KEY_RSA, 2048, "k1", false, 0);
    ASSERT_EQ(g.rc, KYP_OK);
    rsa_t* rsa = pkey_get_rsa(g.key);
    unsigned char digest[32] = {1, 2, 3};
    // A 2048-bit RSA signature takes 2048 / 8 = 256 bytes, so this buffer fits exactly.
    unsigned char sig[256];
    uint32_t len = sizeof sig;
    ASSERT_EQ(rsa_sign(rsa, KYP_MD_SHA256, digest, sizeof digest, sig, &len), KYP_OK);
    EXPECT_EQ(rsa_verify(rsa, KYP_MD_SHA256, digest, sizeof digest, sig, len), KYP_OK);
    // The private key stays on the token.
    unsigned char out[4096];
    // The room is ample for a 2048-bit private key, so the refusal below comes from the key itself
    // and not from a short buffer.
    uint32_t out_len = sizeof out;
    EXPECT_EQ(rsa_write_mem_priv(rsa, out, &out_len), KYP_ERR_UNSUPPORTED);
}

// An archived pair is handed out as a software key and leaves no object behind. The caller stores
// it in a second step, and it must then turn up under the same identifier.
TEST(TokenKeys, ArchivedPairComesOutAndIsStoredAfterwards)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    // The listing taken before the generation is the reference: comparing whole texts also catches
    // leftovers of a kind or identifier the test did not think of.
    const std::string before = ListObjects();
    const int usage = KYP_KU_DIGITAL_SIGNATURE | KYP_KU_KEY_ENCIPHERMENT;
    Generated g = GenerateOnToken(token.ctx(), KYP_KEY_RSA, 1024, "", true, usage);
    ASSERT_EQ(g.rc, KYP_OK);
    EXPECT_EQ(g.id, KeyId(g.key));
    EXPECT_EQ(ListObjects(), before); // nothing left on the token
    unsigned char der[2048];
    uint32_t len = sizeof der;
    // The same call is refused for a key that was generated without archiving; here it has to
    // succeed, because the private part is in memory.
    ASSERT_EQ(rsa_write_mem_priv(pkey_get_rsa(g.key), der, &len), KYP_OK);

    // No identifier is given, so the store has to derive the key hash again. The counts below look
    // for g.id and fail if the two derivations differ.
    ASSERT_EQ(pkcs11_put_key_ext(token.ctx(), nullptr, 0, g.key, usage), KYP_OK);
    const std::string after = ListObjects();
    EXPECT_EQ(Count(after, "Private Key Object", g.id), 1) << after;
    EXPECT_EQ(Count(after, "Public Key Object", g.id), 1) << after;
    // The stored key is the same key: the software key verifies what it signs.
    rsa_t* stored = nullptr;
    // The key is looked up by the hex text of its identifier; the length -1 goes with a terminated
    // string.
    ASSERT_EQ(pkcs11_get_rsa_key(token.ctx(), g.id.c_str(), -1, &stored), KYP_OK);
    unsigned char digest[20] = {9};
    unsigned char sig[128];
    uint32_t sig_len = sizeof sig;
    EXPECT_EQ(rsa_sign(stored, KYP_MD_SHA1, digest, sizeof digest, sig, &sig_len), KYP_OK);
    rsa_free(&stored);
    // The signature comes from the token's copy and is checked with the pair still held in memory.
    // It verifies only if both have the same modulus and exponent.
    EXPECT_EQ(rsa_verify(pkey_get_rsa(g.key), KYP_MD_SHA1, digest, sizeof digest, sig, sig_len), KYP_OK);
}

TEST(TokenKeys, StoresSoftwareEcKeys)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    Own<pkey_t, pkey_free> key;
    ecc_t* ecc = nullptr;
    ASSERT_EQ(pkey_new(&key), KYP_OK);
    ASSERT_EQ(ecc_new(&ecc), KYP_OK);
    ASSERT_EQ(ecc_generate_key(ecc, KYP_CURVE_SECP384R1), KYP_OK);
    ASSERT_EQ(pkey_set_key(key, ecc, KYP_KEY_EC), KYP_OK);
    // The two bytes 0E CC are passed with an explicit length, and pkcs11-tool shows them as 0ecc.
    ASSERT_EQ(pkcs11_put_key_ext(token.ctx(), "\x0E\xCC", 2, key, KYP_KU_DIGITAL_SIGNATURE), KYP_OK);
    const std::string listing = ListObjects();
    EXPECT_EQ(Count(listing, "Private Key Object", "0ecc"), 1) << listing;
    EXPECT_EQ(Count(listing, "Public Key Object", "0ecc"), 1) << listing;
    EXPECT_NE(listing.find("EC_POINT 384 bits"), std::string::npos) << listing;
}

// Makes the module's key generation fail with chosen codes and checks their translation: the two
// device faults keep their PKCS#11 code inside the returned error, while an invalid mechanism has
// a code of its own.
TEST(TokenKeys, TokenFaultsCarryTheirCode)
{
    Token token;
    ASSERT_EQ(token.open_result(), KYP_OK);
    const struct {
        unsigned long ckr;
        int rc;
    } cases[] = {
        {CKR_DEVICE_MEMORY, KYP_TOKEN_ERROR(CKR_DEVICE_MEMORY)},
        {CKR_DEVICE_REMOVED, KYP_TOKEN_ERROR(CKR_DEVICE_REMOVED)},
        {CKR_MECHANISM_INVALID, KYP_ERR_MECHANISM},
    };
    for (const auto& c : cases) {
        // The fault lives for one pass of the loop, so each row meets only its own code and the EC
        // call after the loop runs without one.
        Injection fault("C_GenerateKeyPair", c.ckr);
        Generated g = GenerateOnToken(token.ctx(), KYP_KEY_RSA, 1024, "", false, 0);
        EXPECT_EQ(g.rc, c.rc);
    }
    EXPECT_EQ(KYP_ERR_BASE(KYP_TOKEN_ERROR(CKR_DEVICE_MEMORY)), KYP_ERR_TOKEN);
    // CKR_DEVICE_MEMORY is 0x31, which is 49: the detail gives back the module's own code, and the
    // base tells that the error came from the token.
    EXPECT_EQ(KYP_ERR_DETAIL(KYP_TOKEN_ERROR(CKR_DEVICE_MEMORY)), 49u);
    // For EC the size argument names a curve. 12 is refused as an argument, so the result carries
    // no token code.
    Generated refused = GenerateOnToken(token.ctx(), KYP_KEY_EC, 12, "", false, 0);
    EXPECT_EQ(refused.rc, KYP_ERR_INVALID_ARG);
}

} // namespace
