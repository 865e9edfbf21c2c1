// Key pair generation, private keys in memory, DSA and EC parts, public-key
// hashes.
#include "pki_internal.h"

#include "kyp/md.h"

#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>

using namespace kyp_pki;

// Holds a finished encoding rather than a key reference, so later changes to the source rsa_t do
// not alter what rsapub_get_hash digests.
struct rsapub_st {
    std::vector<unsigned char> der; // RSAPublicKey
};

namespace {

// Pairs a library curve id with the OpenSSL NID of the same curve.
struct Curve {
    int id;
    int nid;
};

// Searched linearly in both directions, so neither an id nor a NID may appear twice: the first
// match would hide the second. OpenSSL knows secp192r1 and secp256r1 by their X9.62 names, hence
// the prime192v1 and prime256v1 NIDs in those rows.
constexpr Curve kCurves[] = {
    {KYP_CURVE_SECP192R1, NID_X9_62_prime192v1},   {KYP_CURVE_SECP224R1, NID_secp224r1},
    {KYP_CURVE_SECP256R1, NID_X9_62_prime256v1},   {KYP_CURVE_SECP384R1, NID_secp384r1},
    {KYP_CURVE_SECP521R1, NID_secp521r1},          {KYP_CURVE_PRIME192V2, NID_X9_62_prime192v2},
    {KYP_CURVE_PRIME192V3, NID_X9_62_prime192v3},  {KYP_CURVE_PRIME239V1, NID_X9_62_prime239v1},
    {KYP_CURVE_PRIME239V2, NID_X9_62_prime239v2},  {KYP_CURVE_PRIME239V3, NID_X9_62_prime239v3},
    {KYP_CURVE_SECT163R1, NID_sect163r1},          {KYP_CURVE_SECT163R2, NID_sect163r2},
    {KYP_CURVE_SECT193R1, NID_sect193r1},          {KYP_CURVE_SECT193R2, NID_sect193r2},
    {KYP_CURVE_SECT233R1, NID_sect233r1},          {KYP_CURVE_SECT283R1, NID_sect283r1},
    {KYP_CURVE_SECT409R1, NID_sect409r1},          {KYP_CURVE_SECT571R1, NID_sect571r1},
    {KYP_CURVE_BRAINPOOLP160R1, NID_brainpoolP160r1}, {KYP_CURVE_BRAINPOOLP192R1, NID_brainpoolP192r1},
    {KYP_CURVE_BRAINPOOLP224R1, NID_brainpoolP224r1}, {KYP_CURVE_BRAINPOOLP256R1, NID_brainpoolP256r1},
    {KYP_CURVE_BRAINPOOLP320R1, NID_brainpoolP320r1}, {KYP_CURVE_BRAINPOOLP384R1, NID_brainpoolP384r1},
    {KYP_CURVE_BRAINPOOLP512R1, NID_brainpoolP512r1},
};

using BnPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using P8Ptr = std::unique_ptr<PKCS8_PRIV_KEY_INFO, Deleter<PKCS8_PRIV_KEY_INFO_free>>;

// A key pair made by a context of the algorithm that configure() set up.
template <class Configure>
int Generate(EVP_PKEY_CTX* raw, Configure configure, PkeyPtr& out)
{
    // Takes ownership of raw at once, so the context is released on each path. A null raw, from a
    // failed context constructor, simply counts as failure below.
    PkeyCtxPtr ctx(raw);
    EVP_PKEY* made = nullptr;
    // The order matters: OpenSSL accepts key generation settings only on a context already
    // initialised for it, and the settings must be in place before the key is made. The && chain
    // stops at the first step that fails.
    const bool ok = ctx && EVP_PKEY_keygen_init(ctx.get()) > 0 && configure(ctx.get()) &&
                    EVP_PKEY_keygen(ctx.get(), &made) > 0;
    ERR_clear_error();
    if (!ok) {
        EVP_PKEY_free(made);
        return KYP_ERR_UNSUPPORTED;
    }
    out.reset(made);
    return KYP_OK;
}

// Replaces the part's key with the new one.
template <class Part>
int Replace(Part* part, int rc, PkeyPtr key)
{
    // A failed generation leaves the part with the key it had before.
    if (rc != KYP_OK)
        return rc;
    // This drops one reference only. A copy made by Dup holds its own, so it keeps the old key
    // after the original is given a new one.
    EVP_PKEY_free(part->pkey);
    part->pkey = key.release();
    return KYP_OK;
}

// Makes a second object that shares the same EVP_PKEY through its reference count; no key material
// is duplicated.
template <class Part>
int Dup(Part** copy, const Part* part)
{
    if (!copy || !part || !part->pkey)
        return KYP_ERR_INVALID_ARG;
    *copy = nullptr;
    // The extra reference is for the PkeyPtr on the next line. Without it, two owners would each
    // release the same single reference.
    EVP_PKEY_up_ref(part->pkey);
    return NewPart(PkeyPtr(part->pkey), copy);
}

// Decodes the bytes, checks that the result is of the wanted kind, and only then wraps it in a new
// part. On failure after the argument check, *part is null.
template <class Part>
int ReadPriv(Part** part, int kind, const void* data, uint32_t len)
{
    if (!part || !data)
        return KYP_ERR_INVALID_ARG;
    *part = nullptr;
    PkeyPtr key;
    if (int rc = KeyFromBytes(static_cast<const unsigned char*>(data), len, key, false); rc != KYP_OK)
        return rc;
    // An EC key passed to rsa_read_mem_priv, for example, decodes well but stops here, and key
    // frees it on return.
    if (KindOf(key.get()) != kind)
        return KYP_ERR_UNSUPPORTED;
    return NewPart(std::move(key), part);
}

// Encodes the private key into a temporary buffer and hands that to CopyOut, so callers get its
// size-query convention. The key is encoded anew on each call, including a call that only asks for
// the size.
template <class Part>
int WritePriv(const Part* part, unsigned char* out, uint32_t* len)
{
    if (!part || !part->pkey || !len)
        return KYP_ERR_INVALID_ARG;
    // Keys that TokenKeyOf recognises are refused before any attempt to encode them.
    if (TokenKeyOf(part->pkey))
        return KYP_ERR_UNSUPPORTED;
    SecureBytes der;
    if (int rc = PrivateKeyDer(part->pkey, der); rc != KYP_OK)
        return rc;
    return CopyOut(der, out, len);
}

} // namespace

namespace kyp_pki {

// Gives NID_undef for an unknown id, which ecc_generate_key turns into an argument error.
int CurveNid(int curve)
{
    for (const Curve& c : kCurves)
        if (c.id == curve)
            return c.nid;
    return NID_undef;
}

// Gives 0 for a NID outside the table. That covers NID_undef too, so ecc_get_curve can pass on a
// failed name lookup unchecked.
int CurveOfNid(int nid)
{
    for (const Curve& c : kCurves)
        if (c.nid == nid)
            return c.id;
    return 0;
}

// Produces an unencrypted PKCS#8 PrivateKeyInfo. The first i2d call only measures, and the second
// writes into a buffer of exactly that size.
int PrivateKeyDer(const EVP_PKEY* key, SecureBytes& out)
{
    P8Ptr p8(EVP_PKEY2PKCS8(key));
    const int n = p8 ? i2d_PKCS8_PRIV_KEY_INFO(p8.get(), nullptr) : 0;
    if (n <= 0) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    out.assign(static_cast<size_t>(n), 0);
    // i2d moves the pointer it is given past the written bytes, so it gets a copy and out keeps
    // its start.
    unsigned char* p = out.data();
    i2d_PKCS8_PRIV_KEY_INFO(p8.get(), &p);
    return KYP_OK;
}

// Same measure-then-write scheme as PrivateKeyDer, but the result is a SubjectPublicKeyInfo:
// algorithm identifier plus key bits. A null key ends as KYP_ERR_ENCODE.
int PublicKeyDer(const EVP_PKEY* key, SecureBytes& out)
{
    const int n = key ? i2d_PUBKEY(key, nullptr) : 0;
    if (n <= 0) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    out.assign(static_cast<size_t>(n), 0);
    unsigned char* p = out.data();
    i2d_PUBKEY(key, &p);
    return KYP_OK;
}

// Computes the SHA-1 of the public key bits alone, without the algorithm identifier around them,
// which is the common way to derive a subject key identifier. The output is 20 bytes.
int KeyIdentifier(const EVP_PKEY* key, SecureBytes& out)
{
    SecureBytes spki;
    if (int rc = PublicKeyDer(key, spki); rc != KYP_OK)
        return rc;
    // The encoding is parsed again just to reach the bit string inside it. bits points into pub,
    // so pub must outlive the digest call.
    const unsigned char* p = spki.data();
    std::unique_ptr<X509_PUBKEY, Deleter<X509_PUBKEY_free>> pub(
        d2i_X509_PUBKEY(nullptr, &p, static_cast<long>(spki.size())));
    const unsigned char* bits = nullptr;
    int nbits = 0;
    if (!pub || !X509_PUBKEY_get0_param(nullptr, &bits, &nbits, nullptr, pub.get())) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    out.assign(SHA_DIGEST_LENGTH, 0);
    unsigned int n = 0;
    if (!EVP_Digest(bits, static_cast<size_t>(nbits), out.data(), &n, EVP_sha1(), nullptr)) {
        ERR_clear_error();
        return KYP_ERR_DIGEST;
    }
    return KYP_OK;
}

// Size-query convention: a null out or a short buffer yields KYP_ERR_BUFFER_SMALL with the needed
// size in *len. For 1200 bytes and *len of 1000, *len becomes 1200 and nothing is copied. On
// success *len is the number of bytes written.
int CopyOut(const SecureBytes& bytes, unsigned char* out, uint32_t* len)
{
    if (!len)
        return KYP_ERR_INVALID_ARG;
    // Guards the narrowing to 32 bits below; a truncated size would make a short buffer look big
    // enough.
    if (bytes.size() > 0xFFFFFFFFu)
        return KYP_ERR_ENCODE;
    const auto need = static_cast<uint32_t>(bytes.size());
    if (!out || *len < need) {
        *len = need;
        return KYP_ERR_BUFFER_SMALL;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    *len = need;
    return KYP_OK;
}

} // namespace kyp_pki

// Accepts whatever kind of key KeyFromBytes yields, with no kind check as in ReadPriv. The unnamed
// int argument is ignored.
extern "C" int pkey_new_mem(pkey_t** key, int, const void* data, uint32_t len)
{
    if (!key || !data)
        return KYP_ERR_INVALID_ARG;
    *key = nullptr;
    PkeyPtr evp;
    if (int rc = KeyFromBytes(static_cast<const unsigned char*>(data), len, evp); rc != KYP_OK)
        return rc;
    return NewPkey(std::move(evp), key);
}

// Stores the SubjectPublicKeyInfo form, not the bare RSAPublicKey that rsapub_new_pubkey uses.
extern "C" int pkey_write_pubkey_buf(const pkey_t* key, buffer_t* buf)
{
    const EVP_PKEY* evp = EvpOf(key);
    if (!evp || !buf)
        return KYP_ERR_INVALID_ARG;
    SecureBytes der;
    if (int rc = PublicKeyDer(evp, der); rc != KYP_OK)
        return rc;
    return buffer_set(buf, der.data(), der.size());
}

extern "C" int rsa_new_ex(rsa_t** rsa)
{
    return rsa_new(rsa);
}

// An exponent of 0 selects the default RSA_F4, 65537. Otherwise it must be odd and at least 3, so
// 1 and 4 are refused while 3 passes.
extern "C" int rsa_generate_key(rsa_t* rsa, int bits, unsigned long exponent)
{
    if (!rsa || bits < 512 || bits > 16384 || (exponent && (exponent < 3 || exponent % 2 == 0)))
        return KYP_ERR_INVALID_ARG;
    PkeyPtr key;
    int rc = Generate(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), [&](EVP_PKEY_CTX* ctx) {
        // The set1 call copies the number into the context, so e may be freed when the lambda
        // returns.
        BnPtr e(BN_new());
        return e && BN_set_word(e.get(), exponent ? exponent : RSA_F4) &&
               EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits) > 0 && EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, e.get()) > 0;
    }, key);
    return Replace(rsa, rc, std::move(key));
}

extern "C" int rsa_dup(rsa_t** copy, const rsa_t* rsa)
{
    return Dup(copy, rsa);
}

extern "C" int rsa_read_mem_priv(rsa_t** rsa, const void* data, uint32_t len)
{
    return ReadPriv(rsa, KYP_KEY_RSA, data, len);
}

extern "C" int rsa_write_mem_priv(const rsa_t* rsa, unsigned char* out, uint32_t* len)
{
    return WritePriv(rsa, out, len);
}

extern "C" int dsa_new(dsa_t** dsa)
{
    return NewObject(dsa);
}

extern "C" int dsa_new_ex(dsa_t** dsa)
{
    return dsa_new(dsa);
}

extern "C" void dsa_free(dsa_t** dsa)
{
    FreeObject(dsa, [](dsa_st& d) { EVP_PKEY_free(d.pkey); });
}

// Size of the prime p in whole bytes, rounded up: 2048 bits give (2048 + 7) / 8 = 256. It is not
// the length of a signature. Without a key the result is 0.
extern "C" int dsa_size(const dsa_t* dsa)
{
    return dsa && dsa->pkey ? (EVP_PKEY_get_bits(dsa->pkey) + 7) / 8 : 0;
}

// Works in two stages, because a DSA key needs domain parameters first: one context generates
// them, and a second one, built on them, generates the key.
extern "C" int dsa_generate_key(dsa_t* dsa, int bits)
{
    if (!dsa || bits < 1024 || bits > 3072)
        return KYP_ERR_INVALID_ARG;
    PkeyCtxPtr pctx(EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr));
    EVP_PKEY* params = nullptr;
    // The size of q follows from bits: 1024 gives 160, and other accepted sizes, such as 2048,
    // give 256.
    const bool ok = pctx && EVP_PKEY_paramgen_init(pctx.get()) > 0 &&
                    EVP_PKEY_CTX_set_dsa_paramgen_bits(pctx.get(), bits) > 0 &&
                    EVP_PKEY_CTX_set_dsa_paramgen_q_bits(pctx.get(), bits == 1024 ? 160 : 256) > 0 &&
                    EVP_PKEY_paramgen(pctx.get(), &params) > 0;
    // Takes ownership before ok is tested, so the parameters are freed on failure as well.
    PkeyPtr held(params);
    if (!ok) {
        ERR_clear_error();
        return KYP_ERR_UNSUPPORTED;
    }
    PkeyPtr key;
    // Nothing is left to configure, since the new context takes its parameters from held.
    int rc = Generate(EVP_PKEY_CTX_new_from_pkey(nullptr, held.get(), nullptr), [](EVP_PKEY_CTX*) { return true; },
                      key);
    return Replace(dsa, rc, std::move(key));
}

extern "C" int dsa_dup(dsa_t** copy, const dsa_t* dsa)
{
    return Dup(copy, dsa);
}

extern "C" int dsa_read_mem_priv(dsa_t** dsa, const void* data, uint32_t len)
{
    return ReadPriv(dsa, KYP_KEY_DSA, data, len);
}

extern "C" int dsa_write_mem_priv(const dsa_t* dsa, unsigned char* out, uint32_t* len)
{
    return WritePriv(dsa, out, len);
}

extern "C" int ecc_new(ecc_t** ecc)
{
    return NewObject(ecc);
}

extern "C" int ecc_new_ex(ecc_t** ecc)
{
    return ecc_new(ecc);
}

extern "C" void ecc_free(ecc_t** ecc)
{
    FreeObject(ecc, [](ecc_st& e) { EVP_PKEY_free(e.pkey); });
}

// Rounds up to whole bytes, which matters for secp521r1: (521 + 7) / 8 = 66.
extern "C" int ecc_size(const ecc_t* ecc)
{
    return ecc && ecc->pkey ? (EVP_PKEY_get_bits(ecc->pkey) + 7) / 8 : 0;
}

extern "C" int ecc_generate_key(ecc_t* ecc, int curve)
{
    const int nid = CurveNid(curve);
    if (!ecc || nid == NID_undef)
        return KYP_ERR_INVALID_ARG;
    PkeyPtr key;
    int rc = Generate(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), [nid](EVP_PKEY_CTX* ctx) {
        // Named-curve encoding makes the exported key refer to its curve by OID instead of
        // spelling out the curve parameters.
        return EVP_PKEY_CTX_set_ec_paramgen_curve_nid(ctx, nid) > 0 &&
               EVP_PKEY_CTX_set_ec_param_enc(ctx, OPENSSL_EC_NAMED_CURVE) > 0;
    }, key);
    return Replace(ecc, rc, std::move(key));
}

// Goes from OpenSSL's group name through its NID to the library id: "prime256v1" becomes
// NID_X9_62_prime256v1 and then KYP_CURVE_SECP256R1. A missing key, a missing group name or a
// curve outside the table gives 0.
extern "C" int ecc_get_curve(const ecc_t* ecc)
{
    char name[64];
    if (!ecc || !ecc->pkey || !EVP_PKEY_get_utf8_string_param(ecc->pkey, OSSL_PKEY_PARAM_GROUP_NAME, name,
                                                               sizeof name, nullptr)) {
        ERR_clear_error();
        return 0;
    }
    return CurveOfNid(OBJ_sn2nid(name));
}

extern "C" int ecc_dup(ecc_t** copy, const ecc_t* ecc)
{
    return Dup(copy, ecc);
}

extern "C" int ecc_read_mem_priv(ecc_t** ecc, const void* data, uint32_t len)
{
    return ReadPriv(ecc, KYP_KEY_EC, data, len);
}

extern "C" int ecc_write_mem_priv(const ecc_t* ecc, unsigned char* out, uint32_t* len)
{
    return WritePriv(ecc, out, len);
}

extern "C" int rsapub_new_pubkey(rsapub_t** pub, const rsa_t* rsa)
{
    if (!pub || !rsa || !rsa->pkey)
        return KYP_ERR_INVALID_ARG;
    *pub = nullptr;
    // Measuring before the object is created lets an encoding failure return without anything to
    // undo.
    const int n = i2d_PublicKey(rsa->pkey, nullptr);
    if (n <= 0) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    return NewObject(pub, [&](rsapub_st& p) {
        p.der.resize(static_cast<size_t>(n));
        unsigned char* out = p.der.data();
        i2d_PublicKey(rsa->pkey, &out);
        return KYP_OK;
    });
}

extern "C" void rsapub_free(rsapub_t** pub)
{
    // The vector frees its own memory, so there is nothing to release by hand.
    FreeObject(pub, [](rsapub_st&) {});
}

// Hashes the stored RSAPublicKey bytes with the chosen digest. Unlike CopyOut, a null out is a
// successful size query here.
extern "C" int rsapub_get_hash(const rsapub_t* pub, int md, unsigned char* out, uint32_t* len)
{
    if (!pub || !len)
        return KYP_ERR_INVALID_ARG;
    const EVP_MD* type = DigestOf(md);
    if (!type)
        return KYP_ERR_UNSUPPORTED;
    const auto size = static_cast<uint32_t>(EVP_MD_get_size(type));
    if (!out) {
        *len = size;
        return KYP_OK;
    }
    // With SHA-256 and *len of 20, *len becomes 32 and no digest is computed.
    if (*len < size) {
        *len = size;
        return KYP_ERR_BUFFER_SMALL;
    }
    unsigned int n = 0;
    if (!EVP_Digest(pub->der.data(), pub->der.size(), out, &n, type, nullptr)) {
        ERR_clear_error();
        return KYP_ERR_DIGEST;
    }
    *len = n;
    return KYP_OK;
}
