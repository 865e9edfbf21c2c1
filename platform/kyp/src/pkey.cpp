/*
 * Wraps OpenSSL keys in an object with an RSA, DSA or EC part and a kind that says which one
 * counts, and signs, verifies and decrypts with them. NewPkey builds the object from an EVP key,
 * and EvpOf leads back to that key for the operations. RSA work from pkey_sign and pkey_verify
 * goes on to rsa_sign and rsa_verify. Private RSA operations go to TokenPrivate for a token key
 * and to EvpOp for a software key. Public recovery goes through RecoverCached, whose context per
 * thread is the state shared between calls.
 */
#include "pki_internal.h"

#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <new>

namespace kyp_pki {

// Maps OpenSSL's key type to the kind used here, 0 for any other. An Ed25519 key, for instance,
// gives 0, and NewPkey then refuses it.
int KindOf(const EVP_PKEY* key)
{
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA: return KYP_KEY_RSA;
    case EVP_PKEY_DSA: return KYP_KEY_DSA;
    case EVP_PKEY_EC: return KYP_KEY_EC;
    default: return 0;
    }
}

int NewRsa(PkeyPtr key, rsa_t** out)
{
    return NewPart(std::move(key), out);
}

// Takes ownership of the key whatever the outcome. The new object is written to out only on
// success, so after an error the caller has nothing to free.
int NewPkey(PkeyPtr key, pkey_t** out)
{
    const int kind = KindOf(key.get());
    if (!kind)
        return KYP_ERR_UNSUPPORTED;
    pkey_t* k = nullptr;
    if (int rc = pkey_new(&k); rc != KYP_OK)
        return rc;
    int rc = KYP_OK;
    switch (kind) {
    case KYP_KEY_RSA: rc = NewRsa(std::move(key), &k->rsa); break;
    case KYP_KEY_DSA: rc = NewPart(std::move(key), &k->dsa); break;
    default: rc = NewPart(std::move(key), &k->ecc); break;
    }
    if (rc != KYP_OK) {
        // The part failed but the shell exists, so it is freed here; the key itself has already
        // been moved out.
        pkey_free(&k);
        return rc;
    }
    k->kind = kind;
    *out = k;
    return KYP_OK;
}

// Borrows the EVP key of the part that kind names; the caller must not free it. The part may be
// missing even with a valid kind, since pkey_set_key can set a kind alone, so each case checks for
// null.
EVP_PKEY* EvpOf(const pkey_t* key)
{
    if (!key)
        return nullptr;
    switch (key->kind) {
    case KYP_KEY_RSA: return key->rsa ? key->rsa->pkey : nullptr;
    case KYP_KEY_DSA: return key->dsa ? key->dsa->pkey : nullptr;
    case KYP_KEY_EC: return key->ecc ? key->ecc->pkey : nullptr;
    default: return nullptr;
    }
}

} // namespace kyp_pki

using namespace kyp_pki;

namespace {

// DER DigestInfo of a digest: what a PKCS#1 v1.5 signature holds.
int DigestInfo(const EVP_MD* md, const unsigned char* digest, uint32_t len, SecureBytes& out)
{
    std::unique_ptr<X509_SIG, Deleter<X509_SIG_free>> sig(X509_SIG_new());
    if (!sig)
        return KYP_ERR_MEMORY;
    X509_ALGOR* alg = nullptr;
    ASN1_OCTET_STRING* dig = nullptr;
    // Both pointers lead into sig and are freed with it.
    X509_SIG_getm(sig.get(), &alg, &dig);
    // PKCS#1 v1.5 signatures carry an explicit NULL as the algorithm's parameters; leaving it out
    // would change the encoding and the signature.
    if (!X509_ALGOR_set0(alg, OBJ_nid2obj(EVP_MD_get_type(md)), V_ASN1_NULL, nullptr) ||
        !ASN1_OCTET_STRING_set(dig, digest, static_cast<int>(len))) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    // Measures first, then writes through a copy of the pointer, which i2d moves forward. For
    // SHA-256 the result is 51 bytes: 19 of header and the 32 of the digest.
    int n = i2d_X509_SIG(sig.get(), nullptr);
    if (n <= 0)
        return KYP_ERR_ENCODE;
    out.resize(static_cast<size_t>(n));
    unsigned char* p = out.data();
    i2d_X509_SIG(sig.get(), &p);
    return KYP_OK;
}

enum class Op { Sign, Verify, Decrypt };

// One software RSA operation with PKCS#1 v1.5 padding.
int EvpOp(Op op, EVP_PKEY* key, const EVP_MD* md, const unsigned char* in, size_t in_len,
          unsigned char* out, size_t* out_len, const unsigned char* sig = nullptr, size_t sig_len = 0)
{
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx)
        return KYP_ERR_MEMORY;
    int ok = 0;
    switch (op) {
    case Op::Sign: ok = EVP_PKEY_sign_init(ctx.get()); break;
    case Op::Verify: ok = EVP_PKEY_verify_init(ctx.get()); break;
    case Op::Decrypt: ok = EVP_PKEY_decrypt_init(ctx.get()); break;
    }
    if (ok > 0)
        ok = EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
    // With a digest set, OpenSSL builds the DigestInfo itself. Decryption passes null, as it has
    // no signature digest to set.
    if (ok > 0 && md)
        ok = EVP_PKEY_CTX_set_signature_md(ctx.get(), md);
    if (ok > 0) {
        switch (op) {
        case Op::Sign: ok = EVP_PKEY_sign(ctx.get(), out, out_len, in, in_len); break;
        case Op::Verify: ok = EVP_PKEY_verify(ctx.get(), sig, sig_len, in, in_len); break;
        case Op::Decrypt: ok = EVP_PKEY_decrypt(ctx.get(), out, out_len, in, in_len); break;
        }
    }
    ERR_clear_error();
    // OpenSSL reports failure as 0 or as a negative number, so only a positive result counts.
    if (ok > 0)
        return KYP_OK;
    switch (op) {
    case Op::Sign: return KYP_ERR_SIGN;
    case Op::Verify: return KYP_ERR_VERIFY;
    default: return KYP_ERR_DECODE;
    }
}

// Public recovery through a context kept per thread for the last software
// key: a fresh context costs about a fifth of the RSA operation itself, and
// setting one up takes locks every thread shares. The context holds a
// reference to its key, so no other key can come to the same address while
// it is kept. Token keys get a context of their own each time (a kept one
// would outlive their module).
int RecoverCached(EVP_PKEY* key, const unsigned char* in, size_t in_len, unsigned char* out, size_t* out_len)
{
    struct Cache {
        EVP_PKEY* key = nullptr;
        PkeyCtxPtr ctx;
    };
    thread_local Cache cache;
    // Only software keys are kept: a kept one needs no second look, which
    // would take a lock on the key that every thread shares.
    EVP_PKEY_CTX* ctx = cache.key == key ? cache.ctx.get() : nullptr;
    PkeyCtxPtr fresh;
    // On a miss a new context is set up completely before it may enter the cache, so a failed
    // set-up leaves the previous entry usable.
    if (!ctx) {
        const bool keep = !TokenKeyOf(key);
        fresh.reset(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
        if (!fresh)
            return KYP_ERR_MEMORY;
        // No digest is set, so recovery returns everything under the padding; for a signature that
        // is the whole DigestInfo, not the bare digest.
        if (EVP_PKEY_verify_recover_init(fresh.get()) <= 0 ||
            EVP_PKEY_CTX_set_rsa_padding(fresh.get(), RSA_PKCS1_PADDING) <= 0) {
            ERR_clear_error();
            return KYP_ERR_DECODE;
        }
        ctx = fresh.get();
        if (keep) {
            // Replacing the context frees the previous one and with it the reference to the
            // previous key. The raw key pointer beside it serves only for comparison. After the
            // move ctx still points to the same context, now owned by the cache.
            cache.ctx = std::move(fresh);
            cache.key = key;
        }
    }
    const int ok = EVP_PKEY_verify_recover(ctx, out, out_len, in, in_len);
    // Emptying the error queue costs more than looking whether it holds anything.
    if (ok <= 0 || ERR_peek_error() != 0)
        ERR_clear_error();
    return ok > 0 ? KYP_OK : KYP_ERR_DECODE;
}

bool Usable(const rsa_t* rsa)
{
    return rsa && rsa->pkey;
}

} // namespace

extern "C" int pkey_new(pkey_t** key)
{
    return NewObject(key);
}

// Frees all three parts whatever the kind says, so a part that the object should not own must have
// been detached before.
extern "C" void pkey_free(pkey_t** key)
{
    FreeObject(key, [](pkey_st& k) {
        rsa_free(&k.rsa);
        dsa_free(&k.dsa);
        ecc_free(&k.ecc);
    });
}

// Gives the object a part of the stated kind and takes ownership of it. The type of part cannot be
// checked, so kind must match what the pointer really is.
extern "C" int pkey_set_key(pkey_t* key, void* part, int kind)
{
    if (!key)
        return KYP_ERR_INVALID_ARG;
    const bool known = kind == KYP_KEY_RSA || kind == KYP_KEY_DSA || kind == KYP_KEY_EC;
    // A null part detaches the held ones without freeing them: a caller who took the part with
    // pkey_get_rsa can keep it after pkey_free and must then free it. The kind is still recorded
    // if it is a known one.
    if (!part) {
        key->rsa = nullptr;
        key->dsa = nullptr;
        key->ecc = nullptr;
        key->kind = known ? kind : 0;
        return KYP_OK;
    }
    if (!known)
        return KYP_ERR_UNSUPPORTED;
    // The old parts are freed only when the new one is not among them; otherwise setting the same
    // part again would leave a dangling pointer.
    if (part != key->rsa && part != key->dsa && part != key->ecc) {
        rsa_free(&key->rsa);
        dsa_free(&key->dsa);
        ecc_free(&key->ecc);
    }
    key->rsa = kind == KYP_KEY_RSA ? static_cast<rsa_t*>(part) : nullptr;
    key->dsa = kind == KYP_KEY_DSA ? static_cast<dsa_t*>(part) : nullptr;
    key->ecc = kind == KYP_KEY_EC ? static_cast<ecc_t*>(part) : nullptr;
    key->kind = kind;
    return KYP_OK;
}

extern "C" int pkey_get_kind(const pkey_t* key)
{
    return key ? key->kind : 0;
}

// The part stays owned by the key object, here and in the two calls below, unless it is detached
// with pkey_set_key.
extern "C" rsa_t* pkey_get_rsa(const pkey_t* key)
{
    return key ? key->rsa : nullptr;
}

extern "C" dsa_t* pkey_get_dsa(const pkey_t* key)
{
    return key ? key->dsa : nullptr;
}

extern "C" ecc_t* pkey_get_ecc(const pkey_t* key)
{
    return key ? key->ecc : nullptr;
}

// The largest size a signature can have, 0 without a usable key: 256 for RSA with 2048 bits, 72
// for EC on P-256.
extern "C" int pkey_size(const pkey_t* key)
{
    const EVP_PKEY* evp = EvpOf(key);
    return evp ? EVP_PKEY_get_size(evp) : 0;
}

// Signs a finished digest; the message is not hashed here. On entry sig_len holds the room in sig,
// on success the length written, and after an error it is unchanged.
extern "C" int pkey_sign(pkey_t* key, int md, const unsigned char* digest, uint32_t digest_len, unsigned char* sig,
                         uint32_t* sig_len)
{
    EVP_PKEY* evp = EvpOf(key);
    if (!evp || !digest || !sig || !sig_len)
        return KYP_ERR_INVALID_ARG;
    // RSA has its own path because its key may lie on a token and PKCS#1 padding has to be chosen.
    if (key->kind == KYP_KEY_RSA)
        return rsa_sign(key->rsa, md, digest, digest_len, sig, sig_len);
    const EVP_MD* type = DigestOf(md);
    if (!type)
        return KYP_ERR_UNSUPPORTED;
    if (digest_len != static_cast<uint32_t>(EVP_MD_get_size(type)))
        return KYP_ERR_INVALID_ARG;
    // The room must fit the largest signature, not the one about to be made. On P-256 the DER form
    // takes up to 72 bytes and often 70 or 71, yet a buffer of 71 is refused.
    if (*sig_len < static_cast<uint32_t>(EVP_PKEY_get_size(evp)))
        return KYP_ERR_BUFFER_SMALL;
    size_t len = *sig_len;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, evp, nullptr));
    const bool ok = ctx && EVP_PKEY_sign_init(ctx.get()) > 0 && EVP_PKEY_CTX_set_signature_md(ctx.get(), type) > 0 &&
                    EVP_PKEY_sign(ctx.get(), sig, &len, digest, digest_len) > 0;
    ERR_clear_error();
    if (!ok)
        return KYP_ERR_SIGN;
    *sig_len = static_cast<uint32_t>(len);
    return KYP_OK;
}

extern "C" int pkey_verify(const pkey_t* key, int md, const unsigned char* digest, uint32_t digest_len,
                           const unsigned char* sig, uint32_t sig_len)
{
    EVP_PKEY* evp = EvpOf(key);
    if (!evp || !digest || !sig)
        return KYP_ERR_INVALID_ARG;
    if (key->kind == KYP_KEY_RSA)
        return rsa_verify(key->rsa, md, digest, digest_len, sig, sig_len);
    const EVP_MD* type = DigestOf(md);
    if (!type)
        return KYP_ERR_UNSUPPORTED;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, evp, nullptr));
    // Only 1 means a valid signature. A failed set-up and a signature that does not match both
    // give KYP_ERR_VERIFY.
    const bool ok = ctx && EVP_PKEY_verify_init(ctx.get()) > 0 &&
                    EVP_PKEY_CTX_set_signature_md(ctx.get(), type) > 0 &&
                    EVP_PKEY_verify(ctx.get(), sig, sig_len, digest, digest_len) == 1;
    ERR_clear_error();
    return ok ? KYP_OK : KYP_ERR_VERIFY;
}

extern "C" int pkey_read_file(pkey_t** key, int kind, int, const char* path)
{
    if (!key || !path)
        return KYP_ERR_INVALID_ARG;
    *key = nullptr;
    PkeyPtr evp;
    if (int rc = KeyFromFile(path, evp); rc != KYP_OK)
        return rc;
    // The file must hold the kind that the caller asked for; on a mismatch evp frees the key and
    // the output stays null.
    if (KindOf(evp.get()) != kind)
        return KYP_ERR_UNSUPPORTED;
    return NewPkey(std::move(evp), key);
}

extern "C" int rsa_new(rsa_t** rsa)
{
    return NewObject(rsa);
}

extern "C" void rsa_free(rsa_t** rsa)
{
    FreeObject(rsa, [](rsa_st& r) { EVP_PKEY_free(r.pkey); });
}

extern "C" int rsa_size(const rsa_t* rsa)
{
    return Usable(rsa) ? EVP_PKEY_get_size(rsa->pkey) : 0;
}

extern "C" int rsa_sign(rsa_t* rsa, int md, const unsigned char* digest, uint32_t digest_len,
                        unsigned char* sig, uint32_t* sig_len)
{
    if (!Usable(rsa) || !digest || !sig || !sig_len)
        return KYP_ERR_INVALID_ARG;
    const EVP_MD* type = DigestOf(md);
    if (!type)
        return KYP_ERR_UNSUPPORTED;
    if (digest_len != static_cast<uint32_t>(EVP_MD_get_size(type)))
        return KYP_ERR_INVALID_ARG;
    // An RSA signature is as long as the modulus, so this is the exact need: 256 bytes for 2048
    // bits.
    if (*sig_len < static_cast<uint32_t>(rsa_size(rsa)))
        return KYP_ERR_BUFFER_SMALL;
    size_t len = *sig_len;
    int rc;
    // TokenPrivate is not told the digest type, so the DigestInfo is built here first. A software
    // key gets the bare digest, because EvpOp names the type to OpenSSL; wrapping it there too
    // would wrap it twice.
    if (TokenKey* token = TokenKeyOf(rsa->pkey)) {
        SecureBytes info;
        rc = DigestInfo(type, digest, digest_len, info);
        if (rc == KYP_OK)
            rc = TokenPrivate(token, false, false, info.data(), info.size(), sig, &len);
    } else {
        rc = EvpOp(Op::Sign, rsa->pkey, type, digest, digest_len, sig, &len);
    }
    if (rc == KYP_OK)
        *sig_len = static_cast<uint32_t>(len);
    return rc;
}

extern "C" int rsa_verify(rsa_t* rsa, int md, const unsigned char* digest, uint32_t digest_len,
                          const unsigned char* sig, uint32_t sig_len)
{
    if (!Usable(rsa) || !digest || !sig)
        return KYP_ERR_INVALID_ARG;
    const EVP_MD* type = DigestOf(md);
    if (!type)
        return KYP_ERR_UNSUPPORTED;
    // A digest of the wrong length counts as a failed verification, while rsa_sign calls it an
    // invalid argument.
    if (digest_len != static_cast<uint32_t>(EVP_MD_get_size(type)))
        return KYP_ERR_VERIFY;
    return EvpOp(Op::Verify, rsa->pkey, type, digest, digest_len, nullptr, nullptr, sig, sig_len);
}

namespace {

// Private decryption or public recovery into a full block, then the part
// that the caller has room for; codes negated.
int RsaBlockOp(rsa_t* rsa, bool private_key, const unsigned char* in, uint32_t in_len, unsigned char* out,
               uint32_t* out_len, int padding)
{
    if (!Usable(rsa) || !in || !out || !out_len)
        return -KYP_ERR_INVALID_ARG;
    if (padding != KYP_PAD_PKCS1)
        return -KYP_ERR_UNSUPPORTED;
    // The padding is checked only after the whole block is out, so the room
    // must take a full block.
    SecureBytes block(static_cast<size_t>(rsa_size(rsa)));
    size_t len = block.size();
    int rc;
    // Public recovery takes this branch for token keys as well, since it needs only the public
    // half. The token is called only for the private operation, where the first flag is true for
    // decryption and false in rsa_sign.
    if (!private_key)
        rc = RecoverCached(rsa->pkey, in, in_len, block.data(), &len);
    else if (TokenKey* token = TokenKeyOf(rsa->pkey))
        rc = TokenPrivate(token, true, false, in, in_len, block.data(), &len);
    else
        rc = EvpOp(Op::Decrypt, rsa->pkey, nullptr, in, in_len, block.data(), &len);
    // The comparison is with the content, not the block. With 2048 bits the block has 256 bytes,
    // but a 48-byte secret needs only 48 in out; PKCS#1 padding takes at least 11, so 245 is the
    // most that can come.
    if (rc == KYP_OK && len > *out_len)
        rc = KYP_ERR_BUFFER_SMALL;
    if (rc != KYP_OK)
        return -rc;
    std::copy(block.begin(), block.begin() + static_cast<long>(len), out);
    *out_len = static_cast<uint32_t>(len);
    return KYP_OK;
}

} // namespace

extern "C" int rsa_private_decrypt(rsa_t* rsa, const unsigned char* in, uint32_t in_len,
                                   unsigned char* out, uint32_t* out_len, int padding)
{
    return RsaBlockOp(rsa, true, in, in_len, out, out_len, padding);
}

// Returns what the signer put under the padding and compares it with nothing; the caller has to do
// that.
extern "C" int rsa_public_decrypt(rsa_t* rsa, const unsigned char* in, uint32_t in_len,
                                  unsigned char* out, uint32_t* out_len, int padding)
{
    return RsaBlockOp(rsa, false, in, in_len, out, out_len, padding);
}
