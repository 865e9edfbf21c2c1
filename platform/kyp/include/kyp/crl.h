// Certificate revocation lists.
#pragma once

#include "kyp/buffer.h"
#include "kyp/formats.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct x509crl_st x509crl_t;

// Empty object, to be filled by a reader.
int x509crl_new(x509crl_t** crl);
// CRL from PEM or DER bytes or a file, whatever format number is given.
// *crl is overwritten, not freed.
int x509crl_new_mem(x509crl_t** crl, int format, const void* data, uint32_t len);
int x509crl_new_file(x509crl_t** crl, int format, const char* path);
void x509crl_free(x509crl_t** crl);
// The encoding (KYP_FORMAT_DER or KYP_FORMAT_PEM) replaces the buffer's
// contents, or is written to a file through a temporary file.
int x509crl_write_buf(const x509crl_t* crl, int format, buffer_t* buf);
int x509crl_write_file(const x509crl_t* crl, int format, const char* path);

#ifdef __cplusplus
}
#endif
