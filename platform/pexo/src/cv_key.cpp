// Public keys of CV certificates and requests, and their signatures.
#include "cv_internal.h"

#include "kyp/errors.h"
#include "kyp/md.h"
#include "platform_base/unique.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

namespace pexo {

namespace {

// Owners for the OpenSSL and kyp objects used below, so that early returns free what they hold.
// buffer_free takes the address of the pointer, hence the lambda around it.
template <auto Fn>
using Deleter = platform_base::FreeWith<Fn>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using GroupPtr = std::unique_ptr<EC_GROUP, Deleter<EC_GROUP_free>>;
using PointPtr = std::unique_ptr<EC_POINT, Deleter<EC_POINT_free>>;
using SigPtr = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG_free>>;
using BufferPtr = std::unique_ptr<buffer_t, Deleter<[](buffer_t* b) { buffer_free(&b); }>>;

// Empties OpenSSL's per-thread error queue before returning, so that entries from a failed call
// here do not show up in some later, unrelated one.
int Fail(int rc)
{
    ERR_clear_error();
    return rc;
}

// id-TA: 0.4.0.127.0.7.2.2.2, then 1 RSA or 2 ECDSA, then the variant.
constexpr unsigned char kTaPrefix[] = {0x04, 0x00, 0x7F, 0x00, 0x07, 0x02, 0x02, 0x02};

// rsa and variant give the last two OID bytes. Variants are numbered per family: SHA-256 is 2
// under RSA but 3 under ECDSA, so neither field identifies a row alone.
struct Algorithm {
    bool rsa;
    unsigned char variant;
    int md;
    const char* name;
};

// Looked up by (rsa, md) when encoding and by (rsa, variant) when decoding. A new row must keep
// both pairs unique, since ByDigest takes the first match and Split the last.
constexpr Algorithm kAlgorithms[] = {
    {true, 1, KYP_MD_SHA1, "id-TA-RSA-v1-5-SHA-1"},      {true, 2, KYP_MD_SHA256, "id-TA-RSA-v1-5-SHA-256"},
    {true, 5, KYP_MD_SHA512, "id-TA-RSA-v1-5-SHA-512"},  {false, 1, KYP_MD_SHA1, "id-TA-ECDSA-SHA-1"},
    {false, 2, KYP_MD_SHA224, "id-TA-ECDSA-SHA-224"},    {false, 3, KYP_MD_SHA256, "id-TA-ECDSA-SHA-256"},
    {false, 4, KYP_MD_SHA384, "id-TA-ECDSA-SHA-384"},    {false, 5, KYP_MD_SHA512, "id-TA-ECDSA-SHA-512"},
};

// Null when the family has no row for the digest, as for RSA with SHA-384.
const Algorithm* ByDigest(bool rsa, int md)
{
    for (const Algorithm& a : kAlgorithms)
        if (a.rsa == rsa && a.md == md)
            return &a;
    return nullptr;
}

// The OID's value bytes without tag and length: ECDSA with SHA-256 gives the eight prefix bytes,
// then 02 03.
Bytes OidOf(const Algorithm& a)
{
    Bytes oid(std::begin(kTaPrefix), std::end(kTaPrefix));
    oid.push_back(a.rsa ? 1 : 2);
    oid.push_back(a.variant);
    return oid;
}

// The algorithm and the numbered elements (0x81 to 0x87) of key content.
struct KeyParts {
    const Algorithm* algorithm = nullptr;
    // element[n] is the TLV tagged 0x80 + n, null when absent; slot 0 stays null. The pointers
    // lead into tlvs, whose values lead into the content, so tlvs must not change and the content
    // must outlive this object.
    const Tlv* element[8] = {};
    std::vector<Tlv> tlvs;
};

// Checks the form only: which elements a key needs is left to the callers, and their order is not
// checked.
bool Split(const Bytes& content, KeyParts& out)
{
    if (!ParseAll(content.data(), content.size(), out.tlvs) || out.tlvs.empty() || out.tlvs[0].tag != kTagOid)
        return false;
    const Tlv& oid = out.tlvs[0];
    // The exact length of ten bytes is settled first, so the prefix comparison and the reads of
    // bytes 8 and 9 stay inside the value.
    if (oid.len != sizeof kTaPrefix + 2 || std::memcmp(oid.value, kTaPrefix, sizeof kTaPrefix) != 0)
        return false;
    for (const Algorithm& a : kAlgorithms)
        if ((a.rsa ? 1 : 2) == oid.value[8] && a.variant == oid.value[9])
            out.algorithm = &a;
    // tlvs is complete by now, so the addresses taken in this loop stay valid.
    for (size_t i = 1; i < out.tlvs.size(); ++i) {
        // Tag 0x86 gives 6. A tag below 0x80 wraps to a huge number and 0x80 itself gives 0; both
        // are refused, as is a repeated element.
        const unsigned n = out.tlvs[i].tag - 0x80;
        if (out.tlvs[i].tag < 0x81 || n > 7 || out.element[n])
            return false;
        out.element[n] = &out.tlvs[i];
    }
    // A right prefix with an unlisted family or variant also counts as failure, so callers may use
    // algorithm without a null test after true.
    return out.algorithm != nullptr;
}

// Reads an unsigned big-endian number that the caller must free. An absent element gives null, so
// one null test in the callers covers both a missing element and a failed allocation.
BIGNUM* Number(const Tlv* t)
{
    return t ? BN_bin2bn(t->value, static_cast<int>(t->len), nullptr) : nullptr;
}

// The shortest big-endian form: no sign byte, no leading zeros, and no bytes at all for zero.
Bytes NumberBytes(const BIGNUM* bn)
{
    Bytes b(static_cast<size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, b.data());
    return b;
}

// The OpenSSL key of a kyp key object (its public half).
int ToEvp(const pkey_t* key, PkeyPtr& out)
{
    BufferPtr der(buffer_new());
    if (!der)
        return KYP_ERR_MEMORY;
    if (int rc = pkey_write_pubkey_buf(key, der.get()); rc != KYP_OK)
        return rc;
    // d2i_PUBKEY moves the pointer it is given, so it gets a copy.
    const unsigned char* p = buffer_data(der.get());
    out.reset(d2i_PUBKEY(nullptr, &p, static_cast<long>(buffer_size(der.get()))));
    ERR_clear_error();
    return out ? KYP_OK : KYP_ERR_DECODE;
}

// A kyp key object of an OpenSSL public key.
int FromEvp(const EVP_PKEY* evp, pkey_t** out)
{
    // The first call only measures. The second writes and moves p to the end, which is why
    // der.data() is passed on below.
    const int n = i2d_PUBKEY(evp, nullptr);
    if (n <= 0)
        return Fail(KYP_ERR_ENCODE);
    Bytes der(static_cast<size_t>(n));
    unsigned char* p = der.data();
    i2d_PUBKEY(evp, &p);
    return pkey_new_mem(out, 0, der.data(), static_cast<uint32_t>(der.size()));
}

// Null when the key has no group name, as with RSA, or when OpenSSL does not know the name as a
// short name such as prime256v1.
GroupPtr GroupOf(const EVP_PKEY* evp)
{
    char name[64];
    if (!EVP_PKEY_get_utf8_string_param(evp, OSSL_PKEY_PARAM_GROUP_NAME, name, sizeof name, nullptr))
        return nullptr;
    return GroupPtr(EC_GROUP_new_by_curve_name(OBJ_sn2nid(name)));
}

int FromParams(const char* type, OSSL_PARAM_BLD* bld, pkey_t** out)
{
    std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM_free>> params(OSSL_PARAM_BLD_to_param(bld));
    std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>> ctx(
        params ? EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr) : nullptr);
    EVP_PKEY* raw = nullptr;
    // The chain stops at the first failure, including a null params through the null ctx. raw then
    // stays null and is harmless to own.
    const bool ok = ctx && EVP_PKEY_fromdata_init(ctx.get()) > 0 &&
                    EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) > 0;
    PkeyPtr evp(raw);
    ERR_clear_error();
    return ok ? FromEvp(evp.get(), out) : KYP_ERR_DECODE;
}

// The named curve whose domain parameters the elements give.
int NamedCurveOf(const KeyParts& k)
{
    // Elements 1 to 5 are the prime, a, b, the base point and the order. If one is missing the
    // result is NID_undef, as for an unknown curve.
    BnPtr p(Number(k.element[1])), a(Number(k.element[2])), b(Number(k.element[3])), order(Number(k.element[5]));
    if (!p || !a || !b || !order || !k.element[4])
        return NID_undef;
    // With no room given the call returns just the number of curves, which sizes the list for the
    // second call.
    std::vector<EC_builtin_curve> curves(EC_get_builtin_curves(nullptr, 0));
    EC_get_builtin_curves(curves.data(), curves.size());
    BnPtr cp(BN_new()), ca(BN_new()), cb(BN_new());
    for (const EC_builtin_curve& c : curves) {
        GroupPtr group(EC_GROUP_new_by_curve_name(c.nid));
        // BN_cmp is nonzero on a difference, so one differing parameter skips the curve. Curves
        // over binary fields are skipped before their numbers are compared.
        if (!group || EC_GROUP_get_field_type(group.get()) != NID_X9_62_prime_field ||
            !EC_GROUP_get_curve(group.get(), cp.get(), ca.get(), cb.get(), nullptr) || BN_cmp(cp.get(), p.get()) ||
            BN_cmp(ca.get(), a.get()) || BN_cmp(cb.get(), b.get()) || BN_cmp(EC_GROUP_get0_order(group.get()), order.get()))
            continue;
        // The base point is decoded and compared as a point, not as bytes, so a compressed
        // encoding of the same generator matches too.
        PointPtr g(EC_POINT_new(group.get()));
        if (g && EC_POINT_oct2point(group.get(), g.get(), k.element[4]->value, k.element[4]->len, nullptr) &&
            EC_POINT_cmp(group.get(), g.get(), EC_GROUP_get0_generator(group.get()), nullptr) == 0)
            return c.nid;
    }
    ERR_clear_error();
    return NID_undef;
}

// Length in bytes of r and s for signatures of the key.
int OrderLength(const pkey_t* key, size_t& len)
{
    PkeyPtr evp;
    if (int rc = ToEvp(key, evp); rc != KYP_OK)
        return rc;
    GroupPtr group(GroupOf(evp.get()));
    if (!group)
        return Fail(KYP_ERR_UNSUPPORTED);
    // Rounds up to whole bytes: a 256-bit order gives 32, a 521-bit one (521 + 7) / 8 = 66.
    len = static_cast<size_t>((EC_GROUP_order_bits(group.get()) + 7) / 8);
    return KYP_OK;
}

// Hashes a fresh encoding of the body, not bytes that were read. Sign and Verify both come through
// here, so decoding and encoding again must reproduce a signed body exactly. out needs room for
// KYP_MD_MAX_SIZE bytes.
int Digest(const Body& body, int md, unsigned char* out, uint32_t* len)
{
    Bytes der;
    if (int rc = EncodeBody(body, der); rc != KYP_OK)
        return rc;
    md_ctx_t ctx = {};
    // Each step runs only while rc is KYP_OK, so md_free is reached whichever one fails.
    int rc = md_init(&ctx, md);
    if (rc == KYP_OK)
        rc = md_update(&ctx, der.data(), der.size());
    if (rc == KYP_OK)
        rc = md_final(&ctx, out, len);
    md_free(&ctx);
    return rc;
}

} // namespace

// Writes the OID, then modulus and exponent for RSA, or the full domain parameters around the
// public point for EC. content is meaningful only on KYP_OK: a late failure leaves it cleared and
// holding just the OID.
int EncodeKey(const pkey_t* key, int md, Bytes& content)
{
    const int kind = pkey_get_kind(key);
    const Algorithm* alg = ByDigest(kind == KYP_KEY_RSA, md);
    // ByDigest takes any kind other than RSA for ECDSA, so the kind is tested here as well.
    if (!alg || (kind != KYP_KEY_RSA && kind != KYP_KEY_EC))
        return KYP_ERR_UNSUPPORTED;
    PkeyPtr evp;
    if (int rc = ToEvp(key, evp); rc != KYP_OK)
        return rc;
    content.clear();
    Put(content, kTagOid, OidOf(*alg));
    if (alg->rsa) {
        BIGNUM *n = nullptr, *e = nullptr;
        const bool ok = EVP_PKEY_get_bn_param(evp.get(), OSSL_PKEY_PARAM_RSA_N, &n) &&
                        EVP_PKEY_get_bn_param(evp.get(), OSSL_PKEY_PARAM_RSA_E, &e);
        // OpenSSL allocated both numbers. They get owners before ok is tested, so n is freed even
        // when reading e fails.
        BnPtr hn(n), he(e);
        if (!ok)
            return Fail(KYP_ERR_ENCODE);
        Put(content, 0x81, NumberBytes(n));
        Put(content, 0x82, NumberBytes(e));
        return KYP_OK;
    }
    GroupPtr group(GroupOf(evp.get()));
    BnPtr p(BN_new()), a(BN_new()), b(BN_new());
    if (!group || EC_GROUP_get_field_type(group.get()) != NID_X9_62_prime_field ||
        !EC_GROUP_get_curve(group.get(), p.get(), a.get(), b.get(), nullptr))
        return Fail(KYP_ERR_UNSUPPORTED);
    // Measured first, then written: an uncompressed point on a 256-bit curve takes 1 + 32 + 32 =
    // 65 bytes.
    Bytes g(EC_POINT_point2oct(group.get(), EC_GROUP_get0_generator(group.get()), POINT_CONVERSION_UNCOMPRESSED,
                               nullptr, 0, nullptr));
    EC_POINT_point2oct(group.get(), EC_GROUP_get0_generator(group.get()), POINT_CONVERSION_UNCOMPRESSED, g.data(),
                       g.size(), nullptr);
    // Asks for the length alone. If that fails, point_len stays 0 and the y.empty() test below
    // catches it.
    size_t point_len = 0;
    EVP_PKEY_get_octet_string_param(evp.get(), OSSL_PKEY_PARAM_PUB_KEY, nullptr, 0, &point_len);
    Bytes y(point_len);
    if (y.empty() || !EVP_PKEY_get_octet_string_param(evp.get(), OSSL_PKEY_PARAM_PUB_KEY, y.data(), y.size(),
                                                      &point_len))
        return Fail(KYP_ERR_ENCODE);
    Put(content, 0x81, NumberBytes(p.get()));
    Put(content, 0x82, NumberBytes(a.get()));
    Put(content, 0x83, NumberBytes(b.get()));
    Put(content, 0x84, g);
    Put(content, 0x85, NumberBytes(EC_GROUP_get0_order(group.get())));
    Put(content, 0x86, y);
    Put(content, 0x87, NumberBytes(EC_GROUP_get0_cofactor(group.get())));
    return KYP_OK;
}

int DecodeKey(const Bytes& content, pkey_t** key)
{
    KeyParts k;
    if (!Split(content, k))
        return KYP_ERR_DECODE;
    std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD_free>> bld(OSSL_PARAM_BLD_new());
    if (!bld)
        return KYP_ERR_MEMORY;
    if (k.algorithm->rsa) {
        // Split does not demand any element, so a missing modulus or exponent shows up here as
        // null.
        BnPtr n(Number(k.element[1])), e(Number(k.element[2]));
        if (!n || !e || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
            !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
            return KYP_ERR_DECODE;
        return FromParams("RSA", bld.get(), key);
    }
    const int nid = NamedCurveOf(k);
    // EC content without its domain parameters ends here too, since NamedCurveOf then finds no
    // curve.
    if (nid == NID_undef || !k.element[6])
        return KYP_ERR_UNSUPPORTED;
    // Only the curve's name and the public point go into the key; the explicit parameters have
    // served their purpose in finding the name.
    if (!OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, OBJ_nid2sn(nid), 0) ||
        !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, k.element[6]->value, k.element[6]->len))
        return KYP_ERR_MEMORY;
    return FromParams("EC", bld.get(), key);
}

int DigestOfKey(const Bytes& content)
{
    KeyParts k;
    // Malformed content gives 0 as well, not just an unknown algorithm.
    return Split(content, k) ? k.algorithm->md : 0;
}

const char* AlgorithmName(const Bytes& content)
{
    KeyParts k;
    // The name is a literal from kAlgorithms, so it outlives k.
    return Split(content, k) ? k.algorithm->name : nullptr;
}

int Sign(const Body& body, pkey_t* key, int md, Bytes& signature)
{
    const int kind = pkey_get_kind(key);
    if (kind != KYP_KEY_RSA && kind != KYP_KEY_EC)
        return KYP_ERR_UNSUPPORTED;
    unsigned char digest[KYP_MD_MAX_SIZE];
    uint32_t digest_len = 0;
    if (int rc = Digest(body, md, digest, &digest_len); rc != KYP_OK)
        return rc;
    // Room for an RSA signature of up to 8192 bits. sig_len goes in as the capacity and comes back
    // as the length used.
    Bytes sig(1024);
    uint32_t sig_len = static_cast<uint32_t>(sig.size());
    if (int rc = pkey_sign(key, md, digest, digest_len, sig.data(), &sig_len); rc != KYP_OK)
        return rc;
    sig.resize(sig_len);
    if (kind == KYP_KEY_RSA) {
        signature = std::move(sig);
        return KYP_OK;
    }
    // ECDSA: the DER pair becomes r and s of the order's length.
    size_t half = 0;
    if (int rc = OrderLength(key, half); rc != KYP_OK)
        return rc;
    const unsigned char* p = sig.data();
    SigPtr pair(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(sig.size())));
    if (!pair)
        return Fail(KYP_ERR_SIGN);
    // Both halves are padded with leading zeros to the order's length, because Verify finds s by
    // cutting the signature in the middle. With a 256-bit order, r fills bytes 0 to 31 and s bytes
    // 32 to 63.
    signature.assign(2 * half, 0);
    if (BN_bn2binpad(ECDSA_SIG_get0_r(pair.get()), signature.data(), static_cast<int>(half)) < 0 ||
        BN_bn2binpad(ECDSA_SIG_get0_s(pair.get()), signature.data() + half, static_cast<int>(half)) < 0)
        return KYP_ERR_SIGN;
    return KYP_OK;
}

// The digest and the signature form follow the authority key's algorithm, not that of the key
// inside cv.
int Verify(const Cv& cv, const Bytes& authority_key)
{
    KeyParts k;
    if (!Split(authority_key, k))
        return KYP_ERR_DECODE;
    pkey_t* key = nullptr;
    if (int rc = DecodeKey(authority_key, &key); rc != KYP_OK)
        return rc;
    std::unique_ptr<pkey_t, Deleter<[](pkey_t* p) { pkey_free(&p); }>> held(key);
    unsigned char digest[KYP_MD_MAX_SIZE];
    uint32_t digest_len = 0;
    if (int rc = Digest(cv.body, k.algorithm->md, digest, &digest_len); rc != KYP_OK)
        return rc;
    Bytes sig = cv.signature;
    // Reverses the step in Sign: the two halves become the DER pair that pkey_verify is given.
    if (!k.algorithm->rsa) {
        const size_t half = sig.size() / 2;
        SigPtr pair(ECDSA_SIG_new());
        BIGNUM* r = BN_bin2bn(sig.data(), static_cast<int>(half), nullptr);
        BIGNUM* s = BN_bin2bn(sig.data() + half, static_cast<int>(half), nullptr);
        // ECDSA_SIG_set0 takes over r and s only on success and comes last, so on failure they are
        // still ours to free. An odd length such as 65 gives halves of 32, which stay in bounds
        // until it is refused here.
        if (sig.size() % 2 || !pair || !r || !s || !ECDSA_SIG_set0(pair.get(), r, s)) {
            BN_free(r);
            BN_free(s);
            return KYP_ERR_VERIFY;
        }
        const int n = i2d_ECDSA_SIG(pair.get(), nullptr);
        sig.assign(static_cast<size_t>(n > 0 ? n : 0), 0);
        unsigned char* p = sig.data();
        if (n <= 0 || i2d_ECDSA_SIG(pair.get(), &p) != n)
            return Fail(KYP_ERR_VERIFY);
    }
    return pkey_verify(key, k.algorithm->md, digest, digest_len, sig.data(), static_cast<uint32_t>(sig.size()));
}

} // namespace pexo
