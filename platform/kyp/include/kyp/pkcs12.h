// PKCS#12 files whose entries are found by their friendly names.
#pragma once

#include "kyp/formats.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct p12pfx_st p12pfx_t;

int p12pfx_new(p12pfx_t** p12);
void p12pfx_free(p12pfx_t** p12);
// Reads a DER PKCS#12 file (both format numbers) into the object,
// replacing what it held. Nothing is decrypted yet.
int p12pfx_read_file(p12pfx_t* p12, int format, const char* path);
int p12pfx_read_mem(p12pfx_t* p12, int format, const void* data, uint32_t len);
// The certificate and the private key of the entry with the friendly name.
// KYP_ERR_PASSWORD for a wrong password, KYP_ERR_ABSENT for no such entry.
int p12pfx_get_cert(const p12pfx_t* p12, const char* name, const char* password,
                    x509cert_t** cert);
int p12pfx_get_key(const p12pfx_t* p12, const char* name, const char* password, pkey_t** key);

#ifdef __cplusplus
}
#endif
