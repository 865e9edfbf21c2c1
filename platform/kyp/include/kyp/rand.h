// Random numbers of the crypto library, from the OpenSSL generator.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Checks that the generator is seeded and mixes in the caller's seed bytes,
// if any (seed may be null when seed_len is 0). flags is reserved and must be
// 0. 0, KYP_ERR_INVALID_ARG or KYP_ERR_RANDOM (the generator cannot be seeded).
int rand_init(const void* seed, size_t seed_len, int flags);
// Fills len bytes with random data; 0, KYP_ERR_INVALID_ARG or KYP_ERR_RANDOM.
int rand_bytes(void* out, size_t len);

#ifdef __cplusplus
}
#endif
