/*
 * Tests RSA signing, verifying and decrypting, and the loading of keys from files and PKCS#12
 * containers, with the openssl command line as the second opinion. Keys and certificates come from
 * the shared test PKI, mostly through Credential, whose result() has to be KYP_OK before its
 * handles mean anything. Data goes to and from openssl as files in a Scratch folder. The length
 * arguments of the RSA calls work both ways: they carry the buffer's capacity in and the number of
 * bytes written out.
 */
#include "pki_support.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

using namespace pkitest;

namespace {

// One digest under its two names: the library's number for the call under test and openssl's name
// for the command line and EVP lookup. Both must mean the same algorithm, or the two sides would
// sign different things.
struct DigestCase {
    int md;
    const char* name; // as openssl names it
};
constexpr DigestCase kDigests[] = {{KYP_MD_SHA1, "sha1"}, {KYP_MD_SHA256, "sha256"}};

// Hashes with OpenSSL directly, not with the library under test. The buffer starts at the largest
// digest size and is cut to what was written, 20 bytes for sha1 and 32 for sha256, because
// rsa_sign is given the vector's size as the digest length.
Bytes DigestOf(const DigestCase& d, const std::string& text)
{
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), out.data(), &len, EVP_get_digestbyname(d.name), nullptr);
    out.resize(len);
    return out;
}

// Repeats each of its tests with the key taken from a file, a PKCS#12 entry and a token object, so
// the three kinds of key must behave alike.
class KeySources : public ::testing::TestWithParam<Source> {};

INSTANTIATE_TEST_SUITE_P(All, KeySources, ::testing::Values(Source::File, Source::Pkcs12, Source::Token),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Signatures made with the key verify with openssl, and signatures openssl
// makes verify with the key.
TEST_P(KeySources, SignaturesAgreeWithOpenssl)
{
    const auto& p = Pki();
    for (bool terminal : {false, true}) {
        Credential cred(GetParam(), terminal);
        ASSERT_EQ(cred.result(), KYP_OK);
        const std::string& cert = terminal ? p.terminal_cert : p.operator_cert;
        const std::string& key_file = terminal ? p.terminal_key : p.operator_key;
        for (const auto& d : kDigests) {
            SCOPED_TRACE(std::string(terminal ? "terminal " : "operator ") + d.name);
            Scratch scratch;
            const Bytes digest = DigestOf(d, "challenge and random");
            WriteBytes(scratch("digest"), digest);
            // Deliberately larger than a signature, so that the 256 checked below must have been
            // set by rsa_sign and is not the capacity handed in.
            Bytes sig(512);
            uint32_t sig_len = static_cast<uint32_t>(sig.size());
            ASSERT_EQ(rsa_sign(cred.rsa(), d.md, digest.data(), static_cast<uint32_t>(digest.size()), sig.data(), &sig_len),
                      KYP_OK);
            ASSERT_EQ(sig_len, 256u);
            sig.resize(sig_len);
            WriteBytes(scratch("sig"), sig);
            // pkeyutl takes the finished digest, not the message; the digest option tells it which
            // algorithm identifier to expect inside the signature.
            EXPECT_EQ(Openssl({"pkeyutl", "-verify", "-certin", "-inkey", cert, "-pkeyopt",
                               std::string("digest:") + d.name, "-in", scratch("digest"), "-sigfile", scratch("sig")}),
                      0);

            ASSERT_EQ(Openssl({"pkeyutl", "-sign", "-inkey", key_file, "-pkeyopt", std::string("digest:") + d.name,
                               "-in", scratch("digest"), "-out", scratch("theirs")}),
                      0);
            const Bytes theirs = ReadBytes(scratch("theirs"));
            EXPECT_EQ(theirs, sig); // PKCS#1 v1.5 signatures are deterministic
            EXPECT_EQ(rsa_verify(cred.rsa(), d.md, digest.data(), static_cast<uint32_t>(digest.size()), theirs.data(),
                                 static_cast<uint32_t>(theirs.size())),
                      KYP_OK);
        }
    }
}

// Uses the terminal's identity: openssl encrypts to the public key in its certificate, and the
// private key from each source has to undo it.
TEST_P(KeySources, DecryptsWhatOpensslEncrypted)
{
    Credential cred(GetParam(), true);
    ASSERT_EQ(cred.result(), KYP_OK);
    Scratch scratch;
    // The zero in the middle and the 255 at the end show that the length comes from out_len and
    // that the text is handled as bytes, not as a C string.
    const Bytes secret = {'k', 'e', 'y', ' ', 'b', 'l', 'o', 'c', 'k', 0, 1, 2, 255};
    WriteBytes(scratch("plain"), secret);
    ASSERT_EQ(Openssl({"pkeyutl", "-encrypt", "-certin", "-inkey", Pki().terminal_cert, "-pkeyopt",
                       "rsa_padding_mode:pkcs1", "-in", scratch("plain"), "-out", scratch("cipher")}),
              0);
    const Bytes cipher = ReadBytes(scratch("cipher"));
    Bytes out(256);
    uint32_t out_len = static_cast<uint32_t>(out.size());
    ASSERT_EQ(rsa_private_decrypt(cred.rsa(), cipher.data(), static_cast<uint32_t>(cipher.size()), out.data(), &out_len,
                                  KYP_PAD_PKCS1),
              KYP_OK);
    out.resize(out_len);
    EXPECT_EQ(out, secret);

    // Too little room for the text.
    out_len = 4;
    // Only the stated capacity counts here: out still has 13 bytes, but out_len says 4. The error
    // code comes back negated, unlike the positive codes of rsa_sign and rsa_verify.
    EXPECT_EQ(rsa_private_decrypt(cred.rsa(), cipher.data(), static_cast<uint32_t>(cipher.size()), out.data(), &out_len,
                                  KYP_PAD_PKCS1),
              -KYP_ERR_BUFFER_SMALL);
}

// Signs once with the private key, then changes one thing at a time: signature, digest, length or
// algorithm. The unchanged signature is verified first, so the later failures can be put down to
// the change.
TEST(Rsa, TamperedSignaturesDoNotVerify)
{
    Credential cred(Source::File, false);
    ASSERT_EQ(cred.result(), KYP_OK);
    const Bytes digest = DigestOf(kDigests[1], "message");
    Bytes sig(256);
    uint32_t len = 256;
    ASSERT_EQ(rsa_sign(cred.rsa(), KYP_MD_SHA256, digest.data(), 32, sig.data(), &len), KYP_OK);
    // Verification uses a key holding just the public half from the certificate, which also gives
    // the signing check below a key that has no private part.
    rsa_t* pub = nullptr;
    ASSERT_EQ(rsa_new(&pub), KYP_OK);
    ASSERT_EQ(x509cert_get_rsa_pubkey(cred.cert(), pub), KYP_OK);
    EXPECT_EQ(rsa_verify(pub, KYP_MD_SHA256, digest.data(), 32, sig.data(), 256), KYP_OK);
    Bytes flipped = sig;
    flipped[100] ^= 1;
    Bytes other_digest = digest;
    other_digest[0] ^= 1;
    const Bytes sha1 = DigestOf(kDigests[0], "message");
    EXPECT_EQ(rsa_verify(pub, KYP_MD_SHA256, digest.data(), 32, flipped.data(), 256), KYP_ERR_VERIFY);
    EXPECT_EQ(rsa_verify(pub, KYP_MD_SHA256, other_digest.data(), 32, sig.data(), 256), KYP_ERR_VERIFY);
    // A signature is as long as the modulus, 256 bytes here, so one byte less fails even though
    // the bytes given are right.
    EXPECT_EQ(rsa_verify(pub, KYP_MD_SHA256, digest.data(), 32, sig.data(), 255), KYP_ERR_VERIFY);
    // The signature names its digest: the same bytes under SHA-1's identifier fail.
    EXPECT_EQ(rsa_verify(pub, KYP_MD_SHA1, digest.data(), 20, sig.data(), 256), KYP_ERR_VERIFY);
    // Even the true SHA-1 digest of the same message fails, since the signature was made over the
    // SHA-256 one.
    EXPECT_EQ(rsa_verify(pub, KYP_MD_SHA1, sha1.data(), 20, sig.data(), 256), KYP_ERR_VERIFY);

    // A public key cannot sign; a digest of the wrong size is refused.
    len = 256;
    EXPECT_EQ(rsa_sign(pub, KYP_MD_SHA256, digest.data(), 32, sig.data(), &len), KYP_ERR_SIGN);
    // SHA-256 needs 32 bytes; the 20 given would fit SHA-1, so the size is checked against the
    // algorithm named.
    EXPECT_EQ(rsa_sign(cred.rsa(), KYP_MD_SHA256, digest.data(), 20, sig.data(), &len), KYP_ERR_INVALID_ARG);
    // One byte less than the 256 the signature needs.
    len = 255;
    EXPECT_EQ(rsa_sign(cred.rsa(), KYP_MD_SHA256, digest.data(), 32, sig.data(), &len), KYP_ERR_BUFFER_SMALL);
    rsa_free(&pub);
}

TEST(Rsa, PublicDecryptRecoversTheSignedBlock)
{
    Credential cred(Source::File, true);
    ASSERT_EQ(cred.result(), KYP_OK);
    Scratch scratch;
    const Bytes block = DigestOf(kDigests[1], "raw block");
    WriteBytes(scratch("block"), block);
    // Without a digest option pkeyutl pads the input as it is and adds no algorithm identifier, so
    // undoing the signature gives back exactly the 32 bytes of the block.
    ASSERT_EQ(Openssl({"pkeyutl", "-sign", "-inkey", Pki().terminal_key, "-in", scratch("block"), "-out", scratch("sig")}),
              0);
    const Bytes sig = ReadBytes(scratch("sig"));
    Bytes out(256);
    uint32_t out_len = 256;
    ASSERT_EQ(rsa_public_decrypt(cred.rsa(), sig.data(), static_cast<uint32_t>(sig.size()), out.data(), &out_len,
                                 KYP_PAD_PKCS1),
              KYP_OK);
    out.resize(out_len);
    EXPECT_EQ(out, block);
    // Bytes that were never signed do not decrypt to valid padding. Just the sign of the result is
    // checked, as failures of this call are negative.
    Bytes junk(256, 0x5a);
    out_len = 256;
    EXPECT_LT(rsa_public_decrypt(cred.rsa(), junk.data(), 256, out.data(), &out_len, KYP_PAD_PKCS1), 0);
}

TEST(PkeyFile, ReadsKeysAndRefusesOthers)
{
    const auto& p = Pki();
    Scratch scratch;
    // Dropping the last ten bytes leaves a DER header that announces more data than the file has.
    WriteBytes(scratch("cut"), [&] {
        Bytes b = ReadBytes(p.operator_key_der);
        b.resize(b.size() - 10);
        return b;
    }());
    // The format number does not decide how a file is read: the operator's key loads from both of
    // its files under either number. The kind does matter, as DSA and EC are refused. A
    // certificate or a cut key gives a decoding error, and a file that is not there gives its own
    // code.
    const struct {
        std::string path;
        int kind;
        int format;
        int expected;
    } cases[] = {
        {p.operator_key, KYP_KEY_RSA, KYP_FORMAT_DER, KYP_OK},
        {p.operator_key, KYP_KEY_RSA, KYP_FORMAT_PEM, KYP_OK},
        {p.operator_key_der, KYP_KEY_RSA, KYP_FORMAT_DER, KYP_OK},
        {p.operator_key_der, KYP_KEY_RSA, KYP_FORMAT_PEM, KYP_OK},
        {p.operator_key, KYP_KEY_DSA, KYP_FORMAT_PEM, KYP_ERR_UNSUPPORTED},
        {p.operator_key, KYP_KEY_EC, KYP_FORMAT_PEM, KYP_ERR_UNSUPPORTED},
        {p.operator_cert, KYP_KEY_RSA, KYP_FORMAT_PEM, KYP_ERR_DECODE},
        {scratch("cut"), KYP_KEY_RSA, KYP_FORMAT_DER, KYP_ERR_DECODE},
        {scratch("absent"), KYP_KEY_RSA, KYP_FORMAT_DER, KYP_ERR_FILE_OPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " kind " + std::to_string(c.kind));
        pkey_t* key = nullptr;
        EXPECT_EQ(pkey_read_file(&key, c.kind, c.format, c.path.c_str()), c.expected);
        // The handle is set exactly when the call succeeds, so a caller may test either.
        EXPECT_EQ(key != nullptr, c.expected == KYP_OK);
        if (key) {
            EXPECT_EQ(pkey_get_kind(key), KYP_KEY_RSA);
            EXPECT_EQ(pkey_size(key), 256);
        }
        // Also reached with a null handle in the failing cases, which pkey_free has to accept.
        pkey_free(&key);
    }
}

// The key belongs to the certificate: a signature verifies with it.
void ExpectKeyOf(const x509cert_t* cert, const pkey_t* key)
{
    // Any 32 bytes will do, because rsa_sign takes a finished digest. The private half comes from
    // the key and the public half from the certificate, so a mismatched pair fails at rsa_verify.
    const Bytes digest(32, 7);
    Bytes sig(256);
    uint32_t len = 256;
    rsa_t* pub = nullptr;
    rsa_new(&pub);
    x509cert_get_rsa_pubkey(cert, pub);
    EXPECT_EQ(rsa_sign(pkey_get_rsa(key), KYP_MD_SHA256, digest.data(), 32, sig.data(), &len), KYP_OK);
    EXPECT_EQ(rsa_verify(pub, KYP_MD_SHA256, digest.data(), 32, sig.data(), len), KYP_OK);
    rsa_free(&pub);
}

// Looks up both identities in one container by name and compares each with the separate
// certificate file. The names matter: a lookup that ignored them would return the same entry twice
// and fail one of the rounds.
TEST(Pkcs12, EntriesByNameEqualTheFiles)
{
    const auto& p = Pki();
    p12pfx_t* p12 = nullptr;
    ASSERT_EQ(p12pfx_new(&p12), KYP_OK);
    ASSERT_EQ(p12pfx_read_file(p12, KYP_FORMAT_DER, p.p12.c_str()), KYP_OK);
    const struct {
        const std::string& name;
        const std::string& cert;
    } entries[] = {{p.account_label, p.operator_cert}, {p.terminal_label, p.terminal_cert}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        x509cert_t *got = nullptr, *file = nullptr;
        pkey_t* key = nullptr;
        ASSERT_EQ(p12pfx_get_cert(p12, e.name.c_str(), p.p12_password.c_str(), &got), KYP_OK);
        ASSERT_EQ(x509cert_new_file(&file, KYP_FORMAT_PEM, e.cert.c_str()), KYP_OK);
        EXPECT_EQ(x509cert_cmp(got, file), KYP_OK);
        ASSERT_EQ(p12pfx_get_key(p12, e.name.c_str(), p.p12_password.c_str(), &key), KYP_OK);
        ExpectKeyOf(file, key);
        pkey_free(&key);
        x509cert_free(&got);
        x509cert_free(&file);
    }
    p12pfx_free(&p12);
}

// Files made by openssl in today's encryption (AES, PBKDF2) and in the older
// one (RC2 for the certificates, 3DES for the key) that older tools write.
TEST(Pkcs12, FilesOfBothEncryptionsRead)
{
    const auto& p = Pki();
    Scratch scratch;
    const struct {
        const char* name;
        std::vector<std::string> extra;
    } kinds[] = {{"today", {}},
                 {"legacy", {"-legacy"}},
                 {"legacy without MAC", {"-legacy", "-nomac", "-certpbe", "PBE-SHA1-RC2-40"}}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string path = scratch("file.p12");
        std::vector<std::string> args = {"pkcs12", "-export", "-in", p.operator_cert, "-inkey", p.operator_key,
                                         "-name", "OPERATOR", "-passout", "pass:Zaq12wsx", "-out", path};
        args.insert(args.end(), k.extra.begin(), k.extra.end());
        ASSERT_EQ(Openssl(args), 0);
        p12pfx_t* p12 = nullptr;
        ASSERT_EQ(p12pfx_new(&p12), KYP_OK);
        ASSERT_EQ(p12pfx_read_file(p12, KYP_FORMAT_DER, path.c_str()), KYP_OK);

        x509cert_t *got = nullptr, *file = nullptr;
        pkey_t* key = nullptr;
        ASSERT_EQ(p12pfx_get_cert(p12, "OPERATOR", "Zaq12wsx", &got), KYP_OK);
        ASSERT_EQ(x509cert_new_file(&file, KYP_FORMAT_PEM, p.operator_cert.c_str()), KYP_OK);
        EXPECT_EQ(x509cert_cmp(got, file), KYP_OK);
        ASSERT_EQ(p12pfx_get_key(p12, "OPERATOR", "Zaq12wsx", &key), KYP_OK);
        ExpectKeyOf(file, key);
        pkey_free(&key);
        x509cert_free(&got);
        x509cert_free(&file);

        // The password differs from the right one only in the case of its last letter.
        EXPECT_EQ(p12pfx_get_cert(p12, "OPERATOR", "Zaq12wsX", &got), KYP_ERR_PASSWORD);
        EXPECT_EQ(p12pfx_get_key(p12, "OPERATOR", "Zaq12wsX", &key), KYP_ERR_PASSWORD);
        // Both handles were released above, and the failed calls must leave them null.
        EXPECT_EQ(got, nullptr);
        EXPECT_EQ(key, nullptr);
        p12pfx_free(&p12);
    }
}

// Separates the reasons a lookup can fail: a wrong password and an unknown name under the right
// password have different codes, and neither sets the output handle.
TEST(Pkcs12, BadInputGivesItsCode)
{
    const auto& p = Pki();
    p12pfx_t* p12 = nullptr;
    ASSERT_EQ(p12pfx_new(&p12), KYP_OK);
    ASSERT_EQ(p12pfx_read_file(p12, KYP_FORMAT_DER, p.p12.c_str()), KYP_OK);
    x509cert_t* cert = nullptr;
    pkey_t* key = nullptr;
    EXPECT_EQ(p12pfx_get_cert(p12, p.account_label.c_str(), "wrong", &cert), KYP_ERR_PASSWORD);
    EXPECT_EQ(p12pfx_get_key(p12, p.terminal_label.c_str(), "", &key), KYP_ERR_PASSWORD);
    EXPECT_EQ(p12pfx_get_key(p12, "NOBODY", p.p12_password.c_str(), &key), KYP_ERR_ABSENT);
    EXPECT_EQ(cert, nullptr);
    EXPECT_EQ(key, nullptr);

    Scratch scratch;
    Bytes cut = ReadBytes(p.p12);
    cut.resize(cut.size() / 2);
    WriteBytes(scratch("cut.p12"), cut);
    // The reads below reuse a handle that already holds a good container; the earlier content must
    // not hide the failure. Half a file and a PEM certificate both fail to decode, while a missing
    // file fails to open.
    EXPECT_EQ(p12pfx_read_file(p12, KYP_FORMAT_DER, scratch("cut.p12").c_str()), KYP_ERR_DECODE);
    EXPECT_EQ(p12pfx_read_file(p12, KYP_FORMAT_PEM, p.ca_cert.c_str()), KYP_ERR_DECODE);
    EXPECT_EQ(p12pfx_read_file(p12, KYP_FORMAT_DER, scratch("absent").c_str()), KYP_ERR_FILE_OPEN);
    p12pfx_free(&p12);
}

} // namespace
