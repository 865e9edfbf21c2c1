// Software key pairs, private keys in memory and public-key hashes, checked
// with openssl pkey, rsa and dgst.
#include "own.h"
#include "pki_support.h"

#include "kyp/md.h"

using namespace pkitest;
using namespace kyptest;

namespace {

using Key = Own<pkey_t, pkey_free>;

// Keys are compared through this encoding throughout, because private and token keys have no
// common form to compare, while equal DER means an equal public key.
Bytes PublicDer(const pkey_t* key)
{
    Buffer buf(buffer_new());
    EXPECT_EQ(pkey_write_pubkey_buf(key, buf), KYP_OK);
    return BytesOf(buf);
}

// A key object holding a new software key pair of the kind.
Key Generate(int kind, int size)
{
    Key key;
    EXPECT_EQ(pkey_new(&key), KYP_OK);
    // Starts as a failure, so only a generator's own result can satisfy the KYP_OK check after the
    // switch.
    int rc = KYP_ERR_INTERNAL;
    void* part = nullptr;
    switch (kind) {
    case KYP_KEY_RSA: {
        rsa_t* rsa = nullptr;
        rsa_new_ex(&rsa);
        rc = rsa_generate_key(rsa, size, 65537);
        part = rsa;
        break;
    }
    case KYP_KEY_DSA: {
        dsa_t* dsa = nullptr;
        dsa_new_ex(&dsa);
        rc = dsa_generate_key(dsa, size);
        part = dsa;
        break;
    }
    // In this branch size is a curve id such as KYP_CURVE_SECP256R1, while the RSA and DSA
    // branches pass it on as the key length in bits.
    default: {
        ecc_t* ecc = nullptr;
        ecc_new_ex(&ecc);
        rc = ecc_generate_key(ecc, size);
        part = ecc;
        break;
    }
    }
    EXPECT_EQ(rc, KYP_OK);
    // The part passes to the key object here and is not freed separately. The kind must match the
    // part's real type, since the pointer travels as void*.
    EXPECT_EQ(pkey_set_key(key, part, kind), KYP_OK);
    return key;
}

// The private key in memory, sized as the archiving does (ten times the
// part's size).
int WritePrivate(const pkey_t* key, Bytes& out)
{
    uint32_t len = static_cast<uint32_t>(10 * pkey_size(key));
    switch (pkey_get_kind(key)) {
    case KYP_KEY_RSA: len = static_cast<uint32_t>(10 * rsa_size(pkey_get_rsa(key))); break;
    case KYP_KEY_DSA: len = static_cast<uint32_t>(10 * dsa_size(pkey_get_dsa(key))); break;
    default: len = static_cast<uint32_t>(10 * ecc_size(pkey_get_ecc(key))); break;
    }
    // len goes into the write call as the room available and comes back as the length used, so the
    // vector must have its full size before data() is taken.
    out.assign(len, 0);
    int rc = KYP_ERR_INTERNAL;
    switch (pkey_get_kind(key)) {
    case KYP_KEY_RSA: rc = rsa_write_mem_priv(pkey_get_rsa(key), out.data(), &len); break;
    case KYP_KEY_DSA: rc = dsa_write_mem_priv(pkey_get_dsa(key), out.data(), &len); break;
    default: rc = ecc_write_mem_priv(pkey_get_ecc(key), out.data(), &len); break;
    }
    // Without this cut the DER would be followed by the unused zero bytes. After
    // KYP_ERR_BUFFER_SMALL len holds the room needed instead, so callers must check the result
    // before they use the bytes.
    out.resize(len);
    return rc;
}

TEST(SoftwareKeys, PrivateKeysInMemoryAreValidPkcs8)
{
    // For the EC rows size and curve both carry the curve id; a curve of 0 skips the curve check
    // for RSA and DSA.
    const struct {
        const char* name;
        int kind, size, curve;
    } cases[] = {
        {"RSA-2048", KYP_KEY_RSA, 2048, 0},
        {"DSA-1024", KYP_KEY_DSA, 1024, 0},
        {"P-256", KYP_KEY_EC, KYP_CURVE_SECP256R1, KYP_CURVE_SECP256R1},
        {"brainpoolP384r1", KYP_KEY_EC, KYP_CURVE_BRAINPOOLP384R1, KYP_CURVE_BRAINPOOLP384R1},
        {"sect233r1", KYP_KEY_EC, KYP_CURVE_SECT233R1, KYP_CURVE_SECT233R1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Key key = Generate(c.kind, c.size);
        if (c.curve) {
            EXPECT_EQ(ecc_get_curve(pkey_get_ecc(key)), c.curve);
        }
        Bytes der;
        ASSERT_EQ(WritePrivate(key, der), KYP_OK);
        Scratch scratch;
        WriteBytes(scratch("key.der"), der);
        // openssl derives the public key from the private DER alone, so a match with PublicDer
        // ties the written private key to the pair held in memory.
        ASSERT_EQ(Openssl({"pkey", "-inform", "DER", "-in", scratch("key.der"), "-pubout", "-outform", "DER", "-out",
                           scratch("pub.der")}),
                  0);
        EXPECT_EQ(ReadBytes(scratch("pub.der")), PublicDer(key));

        // The same bytes now go back through the library's own reader, which creates the part
        // itself from a null pointer.
        Key back;
        ASSERT_EQ(pkey_new(&back), KYP_OK);
        int rc = KYP_ERR_INTERNAL;
        const auto len = static_cast<uint32_t>(der.size());
        if (c.kind == KYP_KEY_RSA) {
            rsa_t* rsa = nullptr;
            rc = rsa_read_mem_priv(&rsa, der.data(), len);
            pkey_set_key(back, rsa, c.kind);
        } else if (c.kind == KYP_KEY_DSA) {
            dsa_t* dsa = nullptr;
            rc = dsa_read_mem_priv(&dsa, der.data(), len);
            pkey_set_key(back, dsa, c.kind);
        } else {
            ecc_t* ecc = nullptr;
            rc = ecc_read_mem_priv(&ecc, der.data(), len);
            pkey_set_key(back, ecc, c.kind);
        }
        // The part is attached before this check, so after a failed read the test has to stop
        // here, before back is encoded.
        ASSERT_EQ(rc, KYP_OK);
        EXPECT_EQ(PublicDer(back), PublicDer(key));
    }
}

TEST(SoftwareKeys, WrongInputAndSmallRoom)
{
    Key rsa = Generate(KYP_KEY_RSA, 1024);
    uint32_t len = 16;
    Bytes small(len);
    EXPECT_EQ(rsa_write_mem_priv(pkey_get_rsa(rsa), small.data(), &len), KYP_ERR_BUFFER_SMALL);
    // The refused call still reports the room it needs: len went in as 16 and comes out above 500.
    EXPECT_GT(len, 500u);
    Bytes der;
    ASSERT_EQ(WritePrivate(rsa, der), KYP_OK);
    ecc_t* ecc = nullptr;
    // Well-formed private key bytes of the wrong kind give KYP_ERR_UNSUPPORTED, whereas bytes that
    // are no private key, such as the public DER below, give KYP_ERR_DECODE.
    EXPECT_EQ(ecc_read_mem_priv(&ecc, der.data(), static_cast<uint32_t>(der.size())), KYP_ERR_UNSUPPORTED);
    const Bytes pub = PublicDer(rsa);
    rsa_t* part = nullptr;
    EXPECT_EQ(rsa_read_mem_priv(&part, pub.data(), static_cast<uint32_t>(pub.size())), KYP_ERR_DECODE);
    // A failed read leaves the pointer null, so there is nothing to free and the variable can be
    // reused for the next object.
    EXPECT_EQ(part, nullptr);
    ASSERT_EQ(rsa_new(&part), KYP_OK);
    EXPECT_EQ(rsa_generate_key(part, 100, 65537), KYP_ERR_INVALID_ARG);
    // An RSA public exponent must be odd, so 4 is refused even though 1024 bits is an accepted
    // length.
    EXPECT_EQ(rsa_generate_key(part, 1024, 4), KYP_ERR_INVALID_ARG);
    rsa_free(&part);
    ASSERT_EQ(ecc_new(&ecc), KYP_OK);
    EXPECT_EQ(ecc_generate_key(ecc, 12), KYP_ERR_INVALID_ARG);
    ecc_free(&ecc);
}

TEST(SoftwareKeys, DuplicatesShareTheKey)
{
    Key key = Generate(KYP_KEY_RSA, 1024);
    rsa_t* copy = nullptr;
    ASSERT_EQ(rsa_dup(&copy, pkey_get_rsa(key)), KYP_OK);
    unsigned char digest[32] = {7};
    // An RSA signature is as long as the modulus: 1024 / 8 = 128 bytes, which this array holds
    // exactly.
    unsigned char sig[128];
    uint32_t len = sizeof sig;
    ASSERT_EQ(rsa_sign(copy, KYP_MD_SHA256, digest, sizeof digest, sig, &len), KYP_OK);
    // Freeing the copy first proves that it only gives up its own hold: the original must still
    // verify the signature.
    rsa_free(&copy);
    EXPECT_EQ(rsa_verify(pkey_get_rsa(key), KYP_MD_SHA256, digest, sizeof digest, sig, len), KYP_OK);
    // A key pair held elsewhere: the kind without the part.
    Key kind_only;
    ASSERT_EQ(pkey_new(&kind_only), KYP_OK);
    ASSERT_EQ(pkey_set_key(kind_only, nullptr, KYP_KEY_EC), KYP_OK);
    EXPECT_EQ(pkey_get_kind(kind_only), KYP_KEY_EC);
    EXPECT_EQ(pkey_get_ecc(kind_only), nullptr);
}

TEST(RsaPublicKeyHash, IsTheSha1OfThePkcs1PublicKey)
{
    Credential op(Source::File, false);
    Scratch scratch;
    // This option writes the bare PKCS#1 structure. The usual public key form wraps it with an
    // algorithm identifier and would give a different hash.
    ASSERT_EQ(Openssl({"rsa", "-in", Pki().operator_key, "-RSAPublicKey_out", "-outform", "DER", "-out",
                       scratch("pub.der")}),
              0);
    ASSERT_EQ(Openssl({"dgst", "-sha1", "-binary", "-out", scratch("hash"), scratch("pub.der")}), 0);
    Own<rsapub_t, rsapub_free> pub;
    ASSERT_EQ(rsapub_new_pubkey(&pub, op.rsa()), KYP_OK);
    uint32_t len = 0;
    // With no output buffer the call succeeds and only sets the length, which for SHA-1 is 20
    // bytes.
    ASSERT_EQ(rsapub_get_hash(pub, KYP_MD_SHA1, nullptr, &len), KYP_OK);
    ASSERT_EQ(len, 20u);
    Bytes hash(len);
    ASSERT_EQ(rsapub_get_hash(pub, KYP_MD_SHA1, hash.data(), &len), KYP_OK);
    EXPECT_EQ(hash, ReadBytes(scratch("hash")));
    // A buffer that is given but too short is an error, unlike the length query above: 10 is less
    // than the 20 needed.
    len = 10;
    EXPECT_EQ(rsapub_get_hash(pub, KYP_MD_SHA1, hash.data(), &len), KYP_ERR_BUFFER_SMALL);
    EXPECT_EQ(rsapub_get_hash(pub, 7, hash.data(), &len), KYP_ERR_UNSUPPORTED);
}

} // namespace
