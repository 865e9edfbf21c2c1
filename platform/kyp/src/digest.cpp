/*
 * Computes message digests through OpenSSL and converts them to and from DER DigestInfo. A context
 * goes through md_init, any number of md_update calls and then md_final, which frees the OpenSSL
 * context, or md_final_keep, which leaves it for the next md_init. A nonzero ctx->alg marks a
 * digest in progress. The caller must zero a context before its first md_init, which reads
 * ctx->impl. The lookups by number or NID and the DigestInfo functions all rest on kAlgorithms.
 */
#include "kyp/md.h"

#include "kyp/errors.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <array>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

struct Algorithm {
    int alg;
    int nid;
    const EVP_MD* (*evp)();
};

// A new digest needs just a row here: the lookups walk this table and the fetched array takes its
// size and order from it.
constexpr Algorithm kAlgorithms[] = {
    {KYP_MD_MD5, NID_md5, EVP_md5},          {KYP_MD_SHA1, NID_sha1, EVP_sha1},
    {KYP_MD_SHA224, NID_sha224, EVP_sha224}, {KYP_MD_SHA256, NID_sha256, EVP_sha256},
    {KYP_MD_SHA384, NID_sha384, EVP_sha384}, {KYP_MD_SHA512, NID_sha512, EVP_sha512},
};

const Algorithm* FindAlgorithm(int alg)
{
    for (const Algorithm& a : kAlgorithms)
        if (a.alg == alg)
            return &a;
    return nullptr;
}

struct SigDeleter {
    void operator()(X509_SIG* s) const { X509_SIG_free(s); }
};
using SigPtr = std::unique_ptr<X509_SIG, SigDeleter>;

// The provider's implementation of the algorithm, fetched once: a context set
// up with the built-in table fetches it again each time, under a lock every
// thread shares.
const EVP_MD* FetchedDigest(int alg)
{
    // Initialising a function-local static is thread-safe, so concurrent first calls still fetch
    // once. The fetched objects are kept until the process ends.
    static const std::array<EVP_MD*, std::size(kAlgorithms)> fetched = [] {
        std::array<EVP_MD*, std::size(kAlgorithms)> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = EVP_MD_fetch(nullptr, OBJ_nid2sn(kAlgorithms[i].nid), nullptr);
        // A failed fetch leaves a null entry and queued errors; the errors are dropped so that
        // later code does not take them for its own.
        ERR_clear_error();
        return out;
    }();
    // Entry i belongs to row i of kAlgorithms. Where the fetch gave null, the built-in
    // implementation stands in.
    for (size_t i = 0; i < fetched.size(); ++i)
        if (kAlgorithms[i].alg == alg)
            return fetched[i] ? fetched[i] : kAlgorithms[i].evp();
    return nullptr;
}

} // namespace

extern "C" const struct evp_md_st* md_evp(int alg)
{
    const Algorithm* a = FindAlgorithm(alg);
    return a ? a->evp() : nullptr;
}

// An unlisted NID gives 0, the same value that marks an idle context in ctx->alg.
extern "C" int md_alg_from_nid(int nid)
{
    for (const Algorithm& a : kAlgorithms)
        if (a.nid == nid)
            return a.alg;
    return 0;
}

extern "C" uint32_t md_size(int alg)
{
    const EVP_MD* md = md_evp(alg);
    return md ? static_cast<uint32_t>(EVP_MD_get_size(md)) : 0;
}

extern "C" int md_init(md_ctx_t* ctx, int alg)
{
    if (!ctx)
        return KYP_ERR_INVALID_ARG;
    const EVP_MD* md = FetchedDigest(alg);
    if (!md) {
        // An unknown algorithm also ends a digest that was in progress in this context.
        md_free(ctx);
        return KYP_ERR_UNSUPPORTED;
    }
    // A context left by md_final_keep is used again here, which saves an allocation for each
    // further digest.
    if (!ctx->impl) {
        ctx->impl = EVP_MD_CTX_new();
        if (!ctx->impl)
            return KYP_ERR_MEMORY;
    }
    if (EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx->impl), md, nullptr) != 1) {
        md_free(ctx);
        return KYP_ERR_DIGEST;
    }
    // Set last, so md_update and the final calls refuse the context until the start has succeeded.
    ctx->alg = alg;
    return KYP_OK;
}

extern "C" int md_update(md_ctx_t* ctx, const void* data, size_t len)
{
    if (!ctx || !ctx->impl || ctx->alg == 0 || (!data && len > 0))
        return KYP_ERR_INVALID_ARG;
    // Null data is allowed with length 0 and so does not reach OpenSSL.
    if (len == 0)
        return KYP_OK;
    return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx->impl), data, len) == 1 ? KYP_OK
                                                                                : KYP_ERR_DIGEST;
}

// out must have room for md_size bytes of the running algorithm: *out_len is only written, not
// read as a limit.
extern "C" int md_final_keep(md_ctx_t* ctx, unsigned char* out, uint32_t* out_len)
{
    if (!ctx || !ctx->impl || ctx->alg == 0 || !out || !out_len)
        return KYP_ERR_INVALID_ARG;
    unsigned int n = 0;
    const int ok = EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx->impl), out, &n);
    ctx->alg = 0; // finished: only md_init starts it again
    if (ok != 1)
        return KYP_ERR_DIGEST;
    *out_len = n;
    return KYP_OK;
}

extern "C" int md_final(md_ctx_t* ctx, unsigned char* out, uint32_t* out_len)
{
    // Bad arguments return before anything is finished or freed, so the caller can call again with
    // the digest intact.
    if (!ctx || !ctx->impl || ctx->alg == 0 || !out || !out_len)
        return KYP_ERR_INVALID_ARG;
    const int rc = md_final_keep(ctx, out, out_len);
    md_free(ctx);
    return rc;
}

// Releases the OpenSSL context but not ctx itself, which can go straight back to md_init.
extern "C" void md_free(md_ctx_t* ctx)
{
    if (!ctx)
        return;
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx->impl));
    ctx->impl = nullptr;
    ctx->alg = 0;
}

extern "C" int md_diginfo_encode(int alg, const unsigned char* digest, uint32_t digest_len,
                                 unsigned char* out, uint32_t* out_len)
{
    if (!digest || !out_len || (!out && *out_len > 0))
        return KYP_ERR_INVALID_ARG;
    const Algorithm* a = FindAlgorithm(alg);
    if (!a)
        return KYP_ERR_UNSUPPORTED;
    // The algorithm has to be known by now: md_size gives 0 for an unknown one, and an empty
    // digest would then match.
    if (digest_len != md_size(alg))
        return KYP_ERR_INVALID_ARG;
    SigPtr sig(X509_SIG_new());
    if (!sig)
        return KYP_ERR_MEMORY;
    X509_ALGOR* algor = nullptr;
    ASN1_OCTET_STRING* octets = nullptr;
    // Both pointers lead into sig, which still owns them, so they are filled in place and not
    // freed here.
    X509_SIG_getm(sig.get(), &algor, &octets);
    // Writes the parameters as an explicit NULL; the decoder also accepts them left out.
    if (X509_ALGOR_set0(algor, OBJ_nid2obj(a->nid), V_ASN1_NULL, nullptr) != 1 ||
        ASN1_OCTET_STRING_set(octets, digest, static_cast<int>(digest_len)) != 1)
        return KYP_ERR_ENCODE;
    int need = i2d_X509_SIG(sig.get(), nullptr);
    if (need <= 0)
        return KYP_ERR_ENCODE;
    // A null out with *out_len 0 asks for the size. For SHA-256 that is 51, 19 bytes of header and
    // 32 of digest, returned with KYP_ERR_BUFFER_SMALL.
    if (*out_len < static_cast<uint32_t>(need)) {
        *out_len = static_cast<uint32_t>(need);
        return KYP_ERR_BUFFER_SMALL;
    }
    // i2d moves the pointer it is given past the output, so it gets a copy.
    unsigned char* p = out;
    if (i2d_X509_SIG(sig.get(), &p) != need)
        return KYP_ERR_ENCODE;
    *out_len = static_cast<uint32_t>(need);
    return KYP_OK;
}

extern "C" int md_diginfo_decode(const unsigned char* der, uint32_t der_len, int* alg,
                                 unsigned char* digest, uint32_t* digest_len)
{
    if (!der || !alg || !digest || !digest_len)
        return KYP_ERR_INVALID_ARG;
    const unsigned char* p = der;
    SigPtr sig(d2i_X509_SIG(nullptr, &p, static_cast<long>(der_len)));
    // d2i moves p past what it read, so a p short of the end means trailing bytes.
    if (!sig || p != der + der_len)
        return KYP_ERR_DECODE;
    // Only the one DER form is accepted: encoding again must give the same bytes.
    unsigned char* again = nullptr;
    int again_len = i2d_X509_SIG(sig.get(), &again);
    // The length is compared first, so memcmp does not run on the null pointer of a failed
    // encoding.
    bool same = again_len == static_cast<int>(der_len) && std::memcmp(again, der, der_len) == 0;
    OPENSSL_free(again);
    if (!same)
        return KYP_ERR_DECODE;

    const X509_ALGOR* algor = nullptr;
    const ASN1_OCTET_STRING* octets = nullptr;
    X509_SIG_get0(sig.get(), &algor, &octets);
    const ASN1_OBJECT* oid = nullptr;
    int param_type = 0;
    X509_ALGOR_get0(&oid, &param_type, nullptr, algor);
    if (param_type != V_ASN1_UNDEF && param_type != V_ASN1_NULL)
        return KYP_ERR_DECODE;
    int found = md_alg_from_nid(OBJ_obj2nid(oid));
    if (found == 0)
        return KYP_ERR_UNSUPPORTED;
    // The digest must be exactly as long as its algorithm demands: 20 bytes under a SHA-256
    // identifier are refused.
    int n = ASN1_STRING_length(octets);
    if (n < 0 || static_cast<uint32_t>(n) != md_size(found))
        return KYP_ERR_DECODE;
    // The outputs are written once every check has passed, so a failure leaves them untouched.
    // digest needs room for up to 64 bytes, the SHA-512 size, as *digest_len is not read.
    std::memcpy(digest, ASN1_STRING_get0_data(octets), static_cast<size_t>(n));
    *digest_len = static_cast<uint32_t>(n);
    *alg = found;
    return KYP_OK;
}
