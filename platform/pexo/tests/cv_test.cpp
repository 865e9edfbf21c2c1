// CV certificates and requests: built, signed, written, read and printed;
// structure checked with openssl asn1parse and signatures with openssl dgst.
#include "pexo/pexo.h"

#include "kyp/buffer.h"
#include "kyp/md.h"
#include "platform_base/files.h"
#include "testpki/testkit.h"

#include <gtest/gtest.h>

#include <openssl/ecdsa.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testpki::Bytes;
using testpki::Openssl;
using testpki::Own;
using testpki::Scratch;
using testpki::WriteBytes;
using Cert = Own<cvcert_t, cvcert_free>;
using Req = Own<cvreq_t, cvreq_free>;
using Key = Own<pkey_t, pkey_free>;
using Buffer = Own<buffer_t, buffer_free>;

// size is a bit length for RSA and a curve identifier for EC.
Key NewKey(int kind, int size)
{
    Key key;
    EXPECT_EQ(pkey_new(&key), KYP_OK);
    if (kind == KYP_KEY_RSA) {
        rsa_t* rsa = nullptr;
        rsa_new(&rsa);
        EXPECT_EQ(rsa_generate_key(rsa, size, 65537), KYP_OK);
        pkey_set_key(key, rsa, kind);
    } else {
        ecc_t* ecc = nullptr;
        ecc_new(&ecc);
        EXPECT_EQ(ecc_generate_key(ecc, size), KYP_OK);
        pkey_set_key(key, ecc, kind);
    }
    return key;
}

// Keys are compared through this encoding of their public half, so one read back from a
// certificate can equal the generated pair.
Bytes PublicDer(const pkey_t* key)
{
    Buffer b(buffer_new());
    EXPECT_EQ(pkey_write_pubkey_buf(key, b), KYP_OK);
    return Bytes(buffer_data(b), buffer_data(b) + buffer_size(b));
}

// Serves the certificate and request writers alike. Callers pass the raw pointer (cert.p), because
// T cannot be deduced from the owning wrapper.
template <class T>
Bytes Encoded(int (*write)(const T*, buffer_t*), const T* obj)
{
    Buffer b(buffer_new());
    EXPECT_EQ(write(obj, b), KYP_OK);
    return Bytes(buffer_data(b), buffer_data(b) + buffer_size(b));
}

// A certificate of the holder signed with the authority's key.
void Build(cvcert_t* cert, const char* car, const char* chr, unsigned char role, const pkey_t* holder,
           pkey_t* authority, int md)
{
    // The role is the first byte of the access field: 0x80 gives 80 00 00 01 07, which the chain
    // test finds printed as 8000000107.
    const unsigned char access[5] = {role, 0x00, 0x00, 0x01, 0x07};
    // A failed ASSERT leaves only this helper; the calling test carries on to its own checks.
    ASSERT_EQ(cvcert_set_car(cert, car), KYP_OK);
    ASSERT_EQ(cvcert_set_chr(cert, chr), KYP_OK);
    ASSERT_EQ(cvcert_set_chat(cert, PEXO_TERMINAL_AT, access, sizeof access), KYP_OK);
    ASSERT_EQ(cvcert_set_dates(cert, "240101", "261231"), KYP_OK);
    ASSERT_EQ(cvcert_set_pubkey(cert, holder, md), KYP_OK);
    // Comes last because the signature covers everything set above.
    ASSERT_EQ(cvcert_sign(cert, authority, md), KYP_OK);
}

struct KeyCase {
    const char* name;
    int kind, size, md;
};

// The digest also picks the option for openssl dgst in the first test, which tells only SHA-256
// from SHA-384. A case with another digest needs that choice extended.
const KeyCase kKeys[] = {
    {"RSA-2048 SHA-256", KYP_KEY_RSA, 2048, KYP_MD_SHA256},
    {"P-256 SHA-256", KYP_KEY_EC, KYP_CURVE_SECP256R1, KYP_MD_SHA256},
    {"brainpoolP384r1 SHA-384", KYP_KEY_EC, KYP_CURVE_BRAINPOOLP384R1, KYP_MD_SHA384},
};

// Body and signature of an encoded certificate (7F21 { 7F4E ..., 5F37 ... }).
void Split(const Bytes& cert, Bytes& body, Bytes& sig)
{
    // Returns the offset of the value and sets len. For 7F 21 82 01 2C at offset 0 it reads two
    // length bytes, sets 300 and returns 5. There are no bounds checks, so it suits only
    // well-formed output of the writer under test.
    auto header = [](const Bytes& b, size_t at, size_t tag_len, size_t& len) {
        size_t p = at + tag_len;
        len = b[p++];
        if (len & 0x80) {
            const size_t n = len & 0x7F;
            len = 0;
            for (size_t i = 0; i < n; ++i)
                len = (len << 8) | b[p++];
        }
        return p;
    };
    size_t len = 0;
    const size_t inner = header(cert, 0, 2, len);
    size_t body_len = 0;
    const size_t body_value = header(cert, inner, 2, body_len);
    // The body keeps its own tag and length, since the signature is computed over the whole
    // element; the signature below is taken as the bare value.
    body.assign(cert.begin() + static_cast<long>(inner), cert.begin() + static_cast<long>(body_value + body_len));
    size_t sig_len = 0;
    const size_t sig_value = header(cert, body_value + body_len, 2, sig_len);
    sig.assign(cert.begin() + static_cast<long>(sig_value), cert.begin() + static_cast<long>(sig_value + sig_len));
}

TEST(CvCert, SelfSignedCertificatesVerifyWithOpenssl)
{
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        Key key = NewKey(c.kind, c.size);
        Cert cert;
        ASSERT_EQ(cvcert_new(&cert), KYP_OK);
        // Equal references and one key as both holder and authority make the certificate
        // self-signed.
        Build(cert, "PLCVCA00001", "PLCVCA00001", 0xC0, key, key, c.md);
        EXPECT_EQ(cvcert_verify(cert, cert), KYP_OK);
        const Bytes der = Encoded(cvcert_write_buf, cert.p);

        // The body's signature, checked by the tool with the public key.
        Scratch scratch;
        Bytes body, sig;
        Split(der, body, sig);
        // The certificate holds r and s side by side at equal length, while openssl dgst expects a
        // DER pair, so EC signatures are converted first. RSA signatures go in as they are.
        if (c.kind == KYP_KEY_EC) {
            ECDSA_SIG* pair = ECDSA_SIG_new();
            const int half = static_cast<int>(sig.size() / 2);
            // The pair takes over both numbers, so ECDSA_SIG_free releases them too.
            ECDSA_SIG_set0(pair, BN_bin2bn(sig.data(), half, nullptr), BN_bin2bn(sig.data() + half, half, nullptr));
            // The first i2d call measures and the second, below, writes.
            sig.assign(static_cast<size_t>(i2d_ECDSA_SIG(pair, nullptr)), 0);
            unsigned char* p = sig.data();
            i2d_ECDSA_SIG(pair, &p);
            ECDSA_SIG_free(pair);
        }
        WriteBytes(scratch("body"), body);
        WriteBytes(scratch("sig"), sig);
        WriteBytes(scratch("pub.der"), PublicDer(key));
        const std::string digest = c.md == KYP_MD_SHA256 ? "-sha256" : "-sha384";
        EXPECT_EQ(Openssl({"dgst", digest, "-verify", scratch("pub.der"), "-keyform", "DER", "-signature",
                           scratch("sig"), scratch("body")}),
                  0);

        // The TLV structure as the tool reads it.
        WriteBytes(scratch("cert"), der);
        std::string parsed;
        ASSERT_EQ(Openssl({"asn1parse", "-inform", "DER", "-i", "-in", scratch("cert")}, &parsed), 0);
        // The search resumes from the last match, so the elements must appear in this order. The
        // tool prints tag numbers in decimal without the class bits: 7F21 shows as 33 (0x21) and
        // 5F37 as 55 (0x37). The first OID is left open at the end because the algorithm differs
        // between cases.
        size_t at = 0;
        for (const char* tag : {"appl [ 33 ]", "appl [ 78 ]", "appl [ 41 ]", "appl [ 2 ]", "appl [ 73 ]",
                                "OBJECT            :0.4.0.127.0.7.2.2.2.", "appl [ 32 ]", "appl [ 76 ]",
                                "OBJECT            :0.4.0.127.0.7.3.1.2.2", "appl [ 37 ]", "appl [ 36 ]",
                                "appl [ 55 ]"}) {
            at = parsed.find(tag, at);
            ASSERT_NE(at, std::string::npos) << tag << " in\n" << parsed;
        }

        // Read back: the same bytes, the same key, the same references.
        Cert back;
        ASSERT_EQ(cvcert_new_mem(&back, der.data(), static_cast<uint32_t>(der.size())), KYP_OK);
        // Equal bytes matter beyond tidiness: verification hashes the body encoded anew, so a
        // change in this round trip would break signatures.
        EXPECT_EQ(Encoded(cvcert_write_buf, back.p), der);
        EXPECT_EQ(cvcert_verify(back, back), KYP_OK);
        Key pub;
        ASSERT_EQ(cvcert_get_key(back, &pub), KYP_OK);
        EXPECT_EQ(PublicDer(pub), PublicDer(key));
        char ref[20];
        uint32_t len = 0;
        ASSERT_EQ(cvcert_get_chr(back, ref, sizeof ref, &len), KYP_OK);
        EXPECT_STREQ(ref, "PLCVCA00001");
        // Five bytes cannot hold the eleven characters and the terminator, yet the full length is
        // still reported.
        EXPECT_EQ(cvcert_get_car(back, ref, 5, &len), KYP_ERR_BUFFER_SMALL);
        EXPECT_EQ(len, 11u);
    }
}

TEST(CvCert, ChainAndTampering)
{
    Key cvca_key = NewKey(KYP_KEY_EC, KYP_CURVE_BRAINPOOLP256R1), dv_key = NewKey(KYP_KEY_EC, KYP_CURVE_BRAINPOOLP256R1);
    Cert cvca, dv;
    ASSERT_EQ(cvcert_new(&cvca), KYP_OK);
    ASSERT_EQ(cvcert_new(&dv), KYP_OK);
    Build(cvca, "PLCVCA00001", "PLCVCA00001", 0xC0, cvca_key, cvca_key, KYP_MD_SHA256);
    // The authority reference repeats the holder reference of cvca, and cvca_key signs while
    // dv_key is only carried.
    Build(dv, "PLCVCA00001", "PLDV000001", 0x80, dv_key, cvca_key, KYP_MD_SHA256);
    EXPECT_EQ(cvcert_verify(dv, cvca), KYP_OK);
    // dv holds its own key, not the one that signed it, so checking it against itself must fail.
    EXPECT_EQ(cvcert_verify(dv, dv), KYP_ERR_VERIFY);
    Bytes der = Encoded(cvcert_write_buf, dv.p);
    der[40] ^= 0x01; // inside the public key
    Cert changed;
    // The changed byte may already be refused on reading. If it is not, verification has to fail,
    // with whatever error.
    if (cvcert_new_mem(&changed, der.data(), static_cast<uint32_t>(der.size())) == KYP_OK) {
        EXPECT_NE(cvcert_verify(changed, cvca), KYP_OK);
    }

    Scratch scratch;
    ASSERT_EQ(cvcert_write_file(dv, scratch("dv.cvcert").c_str()), KYP_OK);
    Cert file;
    ASSERT_EQ(cvcert_new_file(&file, scratch("dv.cvcert").c_str()), KYP_OK);
    Buffer printed(buffer_new());
    ASSERT_EQ(cvcert_print_buf(file, printed, 0), KYP_OK);
    const std::string text(reinterpret_cast<char*>(buffer_data(printed)), buffer_size(printed));
    // Each line is looked for on its own, so their order is not tested. The key is random, so only
    // the 04 that starts an uncompressed point can be expected. The date 240101 is printed as
    // 2024-01-01.
    for (const char* line : {"CV certificate\n", "    Certification authority reference: PLCVCA00001\n",
                             "    Public key\n        Algorithm: id-TA-ECDSA-SHA-256 (0.4.0.127.0.7.2.2.2.2.3)\n",
                             "        Public point: 04", "    Certificate holder reference: PLDV000001\n",
                             "        Terminal type: authenticationTerminals (0.4.0.127.0.7.3.1.2.2)\n",
                             "        Role: DV (official domestic), access: 8000000107\n",
                             "    Effective date: 2024-01-01\n", "    Expiration date: 2026-12-31\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST(CvReq, HolderReferenceKeyAndSelfSignature)
{
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.name);
        Key key = NewKey(c.kind, c.size);
        Req req;
        ASSERT_EQ(cvreq_new(&req), KYP_OK);
        ASSERT_EQ(cvreq_set_chr(req, "PLABCDE00001"), KYP_OK);
        ASSERT_EQ(cvreq_set_pubkey(req, key, c.md), KYP_OK);
        // The request is signed with the very key it carries, so cvreq_verify below needs no other
        // input.
        ASSERT_EQ(cvreq_sign(req, key, c.md), KYP_OK);
        Scratch scratch;
        ASSERT_EQ(cvreq_write_file(req, scratch("r.cvreq").c_str()), KYP_OK);
        Req back;
        ASSERT_EQ(cvreq_new_file(&back, scratch("r.cvreq").c_str()), KYP_OK);
        EXPECT_EQ(cvreq_verify(back), KYP_OK);
        char chr[100];
        // The length pointer may be null when the caller does not want the length.
        ASSERT_EQ(cvreq_get_holder_ref(back, chr, sizeof chr, nullptr), KYP_OK);
        EXPECT_STREQ(chr, "PLABCDE00001");
        Key pub;
        ASSERT_EQ(cvreq_get_key(back, &pub), KYP_OK);
        // The request was read from a file and holds no private key, so only public halves can be
        // compared.
        EXPECT_EQ(PublicDer(pub), PublicDer(key));
        // The same request inside an authentication wrapper reads the same.
        const Bytes der = Encoded(cvreq_write_buf, req.p);
        Bytes wrapped{0x67, 0x81, static_cast<unsigned char>(der.size() + 4)};
        wrapped.insert(wrapped.end(), der.begin(), der.end());
        wrapped.insert(wrapped.end(), {0x42, 0x02, 'P', 'L'});
        if (wrapped.size() - 3 < 0x100) {
            Req inner;
            ASSERT_EQ(cvreq_new_mem(&inner, wrapped.data(), static_cast<uint32_t>(wrapped.size())), KYP_OK);
            EXPECT_EQ(Encoded(cvreq_write_buf, inner.p), der);
        }
    }
}

TEST(Cv, MalformedInputIsRefused)
{
    Key key = NewKey(KYP_KEY_EC, KYP_CURVE_SECP256R1);
    Req req;
    ASSERT_EQ(cvreq_new(&req), KYP_OK);
    ASSERT_EQ(cvreq_set_chr(req, "PLX00001"), KYP_OK);
    ASSERT_EQ(cvreq_set_pubkey(req, key, KYP_MD_SHA256), KYP_OK);
    Buffer unsigned_out(buffer_new());
    // A request without a signature cannot be written.
    EXPECT_EQ(cvreq_write_buf(req, unsigned_out), KYP_ERR_ENCODE);
    ASSERT_EQ(cvreq_sign(req, key, KYP_MD_SHA256), KYP_OK);
    const Bytes good = Encoded(cvreq_write_buf, req.p);
    // Each case spoils one thing. Cutting three bytes makes the outer length run past the end.
    // Changing b[1] gives tag 7F22, still a well-formed element, so only the check of the tag can
    // refuse it. b[2] is the first length byte, as the tag takes two. A lone 7F announces a second
    // tag byte that never comes.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated", Bytes(good.begin(), good.end() - 3)},
        {"trailing byte", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"other outer tag", [&] { Bytes b = good; b[1] = 0x22; return b; }()},
        {"indefinite length", [&] { Bytes b = good; b[2] = 0x80; return b; }()},
        {"not a TLV", {0x7F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Req r;
        EXPECT_EQ(cvreq_new_mem(&r, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), KYP_ERR_DECODE);
        // A failed read must leave the caller's pointer null, with nothing to free.
        EXPECT_EQ(r.p, nullptr);
    }
    // A request lacks what a certificate must carry.
    Cert cert;
    EXPECT_EQ(cvcert_new_mem(&cert, good.data(), static_cast<uint32_t>(good.size())), KYP_ERR_DECODE);
    Scratch scratch;
    EXPECT_EQ(cvcert_new_file(&cert, scratch("missing").c_str()), KYP_ERR_FILE_OPEN);
    {
        // A file beyond the input bound is refused before it is read.
        const std::string big = scratch("big.cvcert");
        { std::ofstream(big).write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size())); }
        // The stream above was a temporary, so the data is flushed and the file closed by now.
        // Growing it to one byte over the limit must give the size error, which shows that the
        // bound is tested before the content.
        std::filesystem::resize_file(big, static_cast<std::uintmax_t>(platform_base::kMaxInputFileBytes) + 1);
        EXPECT_EQ(cvcert_new_file(&cert, big.c_str()), KYP_ERR_FILE_SIZE);
    }
    ASSERT_EQ(cvcert_new(&cert), KYP_OK);
    // Twenty characters, all of them allowed ones, so it is the limit of 16 that refuses the text.
    EXPECT_EQ(cvcert_set_car(cert, "THIS-IS-FAR-TOO-LONG"), KYP_ERR_INVALID_ARG);
    // Dates are YYMMDD: the first pair has month 13, and the second takes effect after it expires.
    EXPECT_EQ(cvcert_set_dates(cert, "241301", "251231"), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(cvcert_set_dates(cert, "260101", "251231"), KYP_ERR_INVALID_ARG);
    const unsigned char bits[1] = {0xC0};
    // One byte of access bits where this terminal type takes five, as in Build.
    EXPECT_EQ(cvcert_set_chat(cert, PEXO_TERMINAL_AT, bits, 1), KYP_ERR_INVALID_ARG);
    // No signature algorithm in the key table uses MD5.
    EXPECT_EQ(cvcert_set_pubkey(cert, key, KYP_MD_MD5), KYP_ERR_UNSUPPORTED);
    // The setters above all failed, so the body still lacks its elements and signing is refused.
    EXPECT_EQ(cvcert_sign(cert, key, KYP_MD_SHA256), KYP_ERR_ENCODE);
}

} // namespace
