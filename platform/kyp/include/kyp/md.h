// Message digests of the crypto library.
//
// The algorithm numbers are the library's identifiers of the digest
// algorithms' object identifiers; the same numbers name a digest wherever the
// library takes one (signing, key hashes, DigestInfo).
//
// A context starts zeroed (md_ctx_t ctx = {0};). md_init starts a digest,
// also on a context in use, which it restarts; md_final finishes it and
// releases the context's resources, leaving it zeroed for another md_init;
// md_final_keep finishes it and keeps them for the next md_init, which then
// allocates nothing; md_free releases a context that is not to be finished
// or was kept.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KYP_MD_MD5 = 41,
    KYP_MD_SHA1 = 42,
    KYP_MD_SHA224 = 43,
    KYP_MD_SHA256 = 44,
    KYP_MD_SHA384 = 45,
    KYP_MD_SHA512 = 46,
};

// Largest digest size in bytes.
enum { KYP_MD_MAX_SIZE = 64 };

typedef struct md_ctx_st {
    void* impl; // owned by the library
    int alg;
} md_ctx_t;

// Starts a digest of the algorithm; 0, KYP_ERR_INVALID_ARG, KYP_ERR_UNSUPPORTED,
// KYP_ERR_MEMORY or KYP_ERR_DIGEST. On failure the context is released.
int md_init(md_ctx_t* ctx, int alg);
// Adds bytes to a started digest; 0, KYP_ERR_INVALID_ARG or KYP_ERR_DIGEST.
int md_update(md_ctx_t* ctx, const void* data, size_t len);
// Writes the digest to out, which holds md_size(alg) bytes (at most
// KYP_MD_MAX_SIZE), sets *out_len and releases the context; 0,
// KYP_ERR_INVALID_ARG or KYP_ERR_DIGEST (the context is released then too).
int md_final(md_ctx_t* ctx, unsigned char* out, uint32_t* out_len);
// The same, keeping the context (also on failure) for the next md_init;
// until then only md_init and md_free take it.
int md_final_keep(md_ctx_t* ctx, unsigned char* out, uint32_t* out_len);
// Releases the context without a result; accepts null and a zeroed context.
void md_free(md_ctx_t* ctx);
// Digest size in bytes of the algorithm; 0 when it is unknown.
uint32_t md_size(int alg);

// The OpenSSL digest of an algorithm number (null when unknown), and the
// algorithm number of an OpenSSL digest type (NID; 0 when it has none).
const struct evp_md_st* md_evp(int alg);
int md_alg_from_nid(int nid);

// DER DigestInfo (PKCS#1: the algorithm identifier with NULL parameters, then
// the digest) of a digest made with the algorithm. *out_len holds out's
// capacity on entry and the encoding's length on return; with a capacity too
// small the result is KYP_ERR_BUFFER_SMALL and *out_len the length needed.
// 0, KYP_ERR_INVALID_ARG, KYP_ERR_UNSUPPORTED, KYP_ERR_BUFFER_SMALL or KYP_ERR_ENCODE.
int md_diginfo_encode(int alg, const unsigned char* digest, uint32_t digest_len,
                      unsigned char* out, uint32_t* out_len);
// Reads a DER DigestInfo: the algorithm number and the digest, copied to
// digest (KYP_MD_MAX_SIZE bytes) with its length. The encoding must be exact
// DER with nothing after it, the algorithm known, its parameters absent or
// NULL and the digest of the algorithm's size. 0, KYP_ERR_INVALID_ARG,
// KYP_ERR_DECODE or KYP_ERR_UNSUPPORTED.
int md_diginfo_decode(const unsigned char* der, uint32_t der_len, int* alg,
                      unsigned char* digest, uint32_t* digest_len);

#ifdef __cplusplus
}
#endif
