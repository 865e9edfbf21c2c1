// Symmetric deciphering of the crypto library.
//
// A context starts zeroed (cipher_ctx_t ctx = {0};). decrypt_init starts a
// deciphering, also on a context in use, which it restarts; decrypt_final
// finishes it and releases the context's resources, leaving it zeroed;
// decrypt_final_keep finishes it and keeps them for the next decrypt_init of
// the same cipher, which then sets up nothing anew; cipher_free releases a
// context that is not to be finished or was kept.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Cipher codes: the numbers of the ciphers' object identifiers (kyp/oid.h).
// All are CBC mode with PKCS#7 padding; AES-256-CBC has a 32-byte key and a
// 16-byte initialisation vector.
enum {
    KYP_CIPHER_DES_EDE3_CBC = 91,
    KYP_CIPHER_AES128_CBC = 92,
    KYP_CIPHER_AES192_CBC = 93,
    KYP_CIPHER_AES256_CBC = 94,
};

typedef struct cipher_ctx_st {
    void* impl; // owned by the library
    int cipher;
} cipher_ctx_t;

// Key size and initialisation-vector size in bytes of a cipher; 0 when unknown.
uint32_t cipher_key_size(int cipher);
uint32_t cipher_iv_size(int cipher);

// Starts deciphering with the key and initialisation vector of the cipher's
// sizes. 0, KYP_ERR_INVALID_ARG, KYP_ERR_UNSUPPORTED or KYP_ERR_MEMORY; on
// failure the context is released.
int decrypt_init(cipher_ctx_t* ctx, int cipher, const unsigned char* key, const unsigned char* iv);
// Deciphers the bytes. *out_len holds out's room on entry and the number of
// bytes written on return; the output is never longer than what has been put
// in so far. 0, KYP_ERR_INVALID_ARG, KYP_ERR_BUFFER_SMALL (nothing written)
// or KYP_ERR_DECODE; on failure the context is released.
int decrypt_update(cipher_ctx_t* ctx, const unsigned char* in, uint32_t in_len, unsigned char* out,
                   uint32_t* out_len);
// Writes the last bytes (room in *out_len as for decrypt_update) and
// releases the context. KYP_ERR_DECODE when the input's length or padding is
// wrong; the context is released then too.
int decrypt_final(cipher_ctx_t* ctx, unsigned char* out, uint32_t* out_len);
// The same, keeping the context (also on failure) for the next decrypt_init;
// until then only decrypt_init and cipher_free take it.
int decrypt_final_keep(cipher_ctx_t* ctx, unsigned char* out, uint32_t* out_len);
// Releases the context without finishing; accepts null and a zeroed context.
void cipher_free(cipher_ctx_t* ctx);

#ifdef __cplusplus
}
#endif
