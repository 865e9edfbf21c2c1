// Keys: the key object (pkey_t) with one part per algorithm, and RSA keys.
// An RSA key may live in software or on a PKCS#11 token (pkcs11_get_rsa_key);
// the operations below work on both.
#pragma once

#include "kyp/formats.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pkey_st pkey_t;
typedef struct rsa_st rsa_t;

int pkey_new(pkey_t** key);
// Frees the key with the part it holds.
void pkey_free(pkey_t** key);
// Makes the key hold the part (an rsa_t for KYP_KEY_RSA) and take it over;
// a part held before is freed. A null part only forgets the held part
// without freeing it.
int pkey_set_key(pkey_t* key, void* part, int kind);
// Kind of the held part, 0 when empty.
int pkey_get_kind(const pkey_t* key);
// The RSA part (still owned by the key), null for other kinds.
rsa_t* pkey_get_rsa(const pkey_t* key);
// Size of the key's modulus or group order in bytes, 0 when empty.
int pkey_size(const pkey_t* key);
// Private key (PKCS#8 or traditional, PEM or DER, unencrypted) or, when the
// file holds none, public key from a file. KYP_ERR_UNSUPPORTED when the key
// is not of the kind asked for. *key is overwritten, not freed.
int pkey_read_file(pkey_t** key, int kind, int format, const char* path);

int rsa_new(rsa_t** rsa);
void rsa_free(rsa_t** rsa);
// Modulus size in bytes, 0 when empty.
int rsa_size(const rsa_t* rsa);
// Signs a digest as a PKCS#1 v1.5 signature under the digest's identifier.
// *sig_len holds the room on entry and the signature's length on return.
int rsa_sign(rsa_t* rsa, int md, const unsigned char* digest, uint32_t digest_len,
             unsigned char* sig, uint32_t* sig_len);
// 0 when sig is that signature of the digest, KYP_ERR_VERIFY otherwise.
int rsa_verify(rsa_t* rsa, int md, const unsigned char* digest, uint32_t digest_len,
               const unsigned char* sig, uint32_t sig_len);
// Private-key decryption and public-key recovery with the padding given
// (KYP_PAD_PKCS1). *out_len holds the room on entry and the length on
// return. 0, or a negative code (a PIN callback's refusal comes back negated).
int rsa_private_decrypt(rsa_t* rsa, const unsigned char* in, uint32_t in_len,
                        unsigned char* out, uint32_t* out_len, int padding);
int rsa_public_decrypt(rsa_t* rsa, const unsigned char* in, uint32_t in_len,
                       unsigned char* out, uint32_t* out_len, int padding);

#ifdef __cplusplus
}
#endif
