// Keys: the key object (pkey_t) with one part per algorithm, and the RSA,
// DSA and EC parts. An RSA key may live in software or on a PKCS#11 token
// (pkcs11_get_rsa_key); the operations below work on both.
//
// Private keys in memory (x_read_mem_priv, x_write_mem_priv) are DER
// PKCS#8 PrivateKeyInfo; the readers also take the traditional DER forms
// and PEM.
#pragma once

#include "kyp/buffer.h"
#include "kyp/formats.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pkey_st pkey_t;
typedef struct rsa_st rsa_t;
typedef struct dsa_st dsa_t;
typedef struct ecc_st ecc_t;
typedef struct rsapub_st rsapub_t;

// Named curves by the numbers the EC functions take.
enum {
    KYP_CURVE_SECP192R1 = 9,
    KYP_CURVE_SECP224R1 = 11,
    KYP_CURVE_SECP256R1 = 13,
    KYP_CURVE_SECP384R1 = 14,
    KYP_CURVE_SECP521R1 = 15,
    KYP_CURVE_PRIME192V2 = 16,
    KYP_CURVE_PRIME192V3 = 17,
    KYP_CURVE_PRIME239V1 = 18,
    KYP_CURVE_PRIME239V2 = 19,
    KYP_CURVE_PRIME239V3 = 20,
    KYP_CURVE_SECT163R1 = 26,
    KYP_CURVE_SECT163R2 = 27,
    KYP_CURVE_SECT193R1 = 28,
    KYP_CURVE_SECT193R2 = 29,
    KYP_CURVE_SECT233R1 = 31,
    KYP_CURVE_SECT283R1 = 34,
    KYP_CURVE_SECT409R1 = 36,
    KYP_CURVE_SECT571R1 = 38,
    KYP_CURVE_BRAINPOOLP160R1 = 54,
    KYP_CURVE_BRAINPOOLP192R1 = 56,
    KYP_CURVE_BRAINPOOLP224R1 = 58,
    KYP_CURVE_BRAINPOOLP256R1 = 60,
    KYP_CURVE_BRAINPOOLP320R1 = 62,
    KYP_CURVE_BRAINPOOLP384R1 = 64,
    KYP_CURVE_BRAINPOOLP512R1 = 66,
};

int pkey_new(pkey_t** key);
// Frees the key with the part it holds.
void pkey_free(pkey_t** key);
// Makes the key hold the part (an rsa_t, dsa_t or ecc_t for KYP_KEY_RSA,
// KYP_KEY_DSA or KYP_KEY_EC) and take it over; a part held before is freed.
// A null part only forgets the held part without freeing it and sets the
// kind alone (0, or the kind of a key pair that is held elsewhere).
int pkey_set_key(pkey_t* key, void* part, int kind);
// Kind of the held part, 0 when empty.
int pkey_get_kind(const pkey_t* key);
// The part (still owned by the key), null for other kinds.
rsa_t* pkey_get_rsa(const pkey_t* key);
dsa_t* pkey_get_dsa(const pkey_t* key);
ecc_t* pkey_get_ecc(const pkey_t* key);
// Size of the key's modulus or group order in bytes, 0 when empty.
int pkey_size(const pkey_t* key);
// Private key (PKCS#8 or traditional, PEM or DER, unencrypted) or, when the
// file holds none, public key from a file. KYP_ERR_UNSUPPORTED when the key
// is not of the kind asked for. *key is overwritten, not freed.
int pkey_read_file(pkey_t** key, int kind, int format, const char* path);
// Signs a digest (kyp/md.h) with the key: PKCS#1 v1.5 for RSA (also on a
// token), DER ECDSA-Sig-Value or DSA-Sig-Value otherwise. *sig_len holds the
// room on entry (at least pkey_size) and the length on return.
int pkey_sign(pkey_t* key, int md, const unsigned char* digest, uint32_t digest_len, unsigned char* sig,
              uint32_t* sig_len);
// 0 when sig is that signature of the digest, KYP_ERR_VERIFY otherwise.
int pkey_verify(const pkey_t* key, int md, const unsigned char* digest, uint32_t digest_len,
                const unsigned char* sig, uint32_t sig_len);
// Key from PEM or DER bytes (private key, or public key when they hold none).
int pkey_new_mem(pkey_t** key, int format, const void* data, uint32_t len);
// DER SubjectPublicKeyInfo of the key's public part, replacing the buffer's
// contents.
int pkey_write_pubkey_buf(const pkey_t* key, buffer_t* buf);

int rsa_new(rsa_t** rsa);
int rsa_new_ex(rsa_t** rsa);
void rsa_free(rsa_t** rsa);
// Replaces the held key with a new key pair; exponent 0 means 65537.
int rsa_generate_key(rsa_t* rsa, int bits, unsigned long exponent);
// New object sharing the key (a token key stays on its token).
int rsa_dup(rsa_t** copy, const rsa_t* rsa);
// *rsa is overwritten, not freed.
int rsa_read_mem_priv(rsa_t** rsa, const void* data, uint32_t len);
// *len holds the room on entry and the length on return; with too little
// room (or no out) KYP_ERR_BUFFER_SMALL and the length needed. A token key
// gives KYP_ERR_UNSUPPORTED.
int rsa_write_mem_priv(const rsa_t* rsa, unsigned char* out, uint32_t* len);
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

// DSA keys: the size is that of the prime p in bytes.
int dsa_new(dsa_t** dsa);
int dsa_new_ex(dsa_t** dsa);
void dsa_free(dsa_t** dsa);
int dsa_size(const dsa_t* dsa);
// Replaces the held key with a new key pair of the size of p in bits
// (1024: q of 160 bits, otherwise 256).
int dsa_generate_key(dsa_t* dsa, int bits);
int dsa_dup(dsa_t** copy, const dsa_t* dsa);
int dsa_read_mem_priv(dsa_t** dsa, const void* data, uint32_t len);
int dsa_write_mem_priv(const dsa_t* dsa, unsigned char* out, uint32_t* len);

// EC keys: the size is that of a field element in bytes.
int ecc_new(ecc_t** ecc);
int ecc_new_ex(ecc_t** ecc);
void ecc_free(ecc_t** ecc);
int ecc_size(const ecc_t* ecc);
// Replaces the held key with a new key pair on the curve (KYP_CURVE_*).
int ecc_generate_key(ecc_t* ecc, int curve);
// KYP_CURVE_* number of the key's curve, 0 when it has none of them.
int ecc_get_curve(const ecc_t* ecc);
int ecc_dup(ecc_t** copy, const ecc_t* ecc);
int ecc_read_mem_priv(ecc_t** ecc, const void* data, uint32_t len);
int ecc_write_mem_priv(const ecc_t* ecc, unsigned char* out, uint32_t* len);

// The public half of an RSA key and its hash: the digest (kyp/md.h) of the
// DER RSAPublicKey, the method of RFC 5280 key identifiers with SHA-1.
int rsapub_new_pubkey(rsapub_t** pub, const rsa_t* rsa);
void rsapub_free(rsapub_t** pub);
// *len holds the room on entry and the length on return; a null out asks
// for the length only (result 0).
int rsapub_get_hash(const rsapub_t* pub, int md, unsigned char* out, uint32_t* len);

#ifdef __cplusplus
}
#endif
