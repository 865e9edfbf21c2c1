// PKCS#11 token contexts. A context loads a module (dlopen), selects one of
// its slots by position in the module's slot list, and reads certificates
// and RSA keys from the token there; the keys stay on the token and every
// private-key operation on them runs on the token.
//
// Failures the module reports come back as KYP_TOKEN_ERROR(ckr): the token
// fault code with the module's CKR value in the high half.
#pragma once

#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pkcs11_st pkcs11_t;

// Context flags.
enum {
    KYP_P11_LOGIN = 1,     // log in as the user when an operation needs private objects
    KYP_P11_CACHE_PIN = 2, // keep the accepted PIN for logging in again
};

// PIN kinds handed to the PIN callback.
enum { KYP_P11_PIN_USER = 1 };

// Asked for the PIN: writes up to size bytes of PIN text into pin (no
// terminator needed), its length into *pin_len and returns 0; any other
// result ends the operation and is handed to its caller unchanged.
typedef int (*pkcs11_pin_cb)(pkcs11_t* ctx, int slot, const char* token_label, int pin_kind,
                             char* pin, uint32_t size, uint32_t* pin_len, void* arg);
// Told the PIN that the token has just accepted.
typedef int (*pkcs11_cache_pin_cb)(const char* pin, uint32_t pin_len, void* arg);

// Loads the module, initialises it and selects the slot at the given
// position (0 is the first slot the module lists).
int pkcs11_new(pkcs11_t** ctx, int flags, const char* module_path, int slot);
// Logs out, closes the context and, with its last context, finalises and
// unloads the module.
void pkcs11_free(pkcs11_t** ctx);
// Logs out, closes the session and forgets a kept PIN; accepts null.
int pkcs11_cleanup(pkcs11_t* ctx);

int pkcs11_set_pin_cb(pkcs11_t* ctx, pkcs11_pin_cb cb, void* arg);
int pkcs11_set_cache_pin_cb(pkcs11_t* ctx, pkcs11_cache_pin_cb cb, void* arg);

int pkcs11_get_slot_count(pkcs11_t* ctx, int* count);
// Selects another slot; the session on the old one is closed.
int pkcs11_set_slot(pkcs11_t* ctx, int slot);
int pkcs11_get_slot(pkcs11_t* ctx, int* slot);
// Texts of the selected slot: the token's label, the token's serial number
// and the slot's description, terminated, trailing blanks removed. len may
// be null. KYP_ERR_TOKEN_ABSENT when the slot holds no token.
int pkcs11_get_token_info(pkcs11_t* ctx, char* out, uint32_t size, uint32_t* len);
int pkcs11_get_token_serial(pkcs11_t* ctx, char* out, uint32_t size, uint32_t* len);
int pkcs11_get_slot_info(pkcs11_t* ctx, char* out, uint32_t size, uint32_t* len);

// User login with the PIN from the kept PIN or the callback; 0 also when
// already logged in.
int pkcs11_login(pkcs11_t* ctx);
int pkcs11_logout(pkcs11_t* ctx);

// Objects are found by label first, then by identifier (CKA_ID) as given
// and as hex text ("0A1B"); id_len -1 takes id as a terminated text.
// Fills an existing certificate object (x509cert_new) from the token.
int pkcs11_get_cert(pkcs11_t* ctx, const void* id, int id_len, x509cert_t* cert);
// New RSA key whose private operations run on the token. *rsa is overwritten.
int pkcs11_get_rsa_key(pkcs11_t* ctx, const void* id, int id_len, rsa_t** rsa);
// Random bytes from the token's generator.
int pkcs11_rand_bytes(pkcs11_t* ctx, unsigned char* out, uint32_t len);

// Test hook: makes every later call of the named module function (such as
// "C_Login") fail with the given CKR value; 0 removes the failure, a null
// name removes all.
void pkcs11_test_inject(const char* function, unsigned long ckr);

#ifdef __cplusplus
}
#endif
