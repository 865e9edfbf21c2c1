// PKCS#7 (CMS) content-infos, signed data and enveloped data.
//
// A content-info has a content type (KYP_OID_DATA, KYP_OID_SIGNED_DATA or
// KYP_OID_ENVELOPED_DATA of kyp/oid.h). A data content-info holds bytes; the
// others hold a signed-data or enveloped-data object. Objects put into
// another one are linked: the receiver frees them with itself unless the
// link is cleared first (x_unlink_content). The encodings are made when a
// content-info is written, so linked objects may change until then.
#pragma once

#include "kyp/attr.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct p7cinfo_st p7cinfo_t;
typedef struct p7signed_st p7signed_t;
typedef struct p7env_st p7env_t;

// An empty content-info of the type.
int p7cinfo_new(p7cinfo_t** cinfo, int type);
// Reads a DER (or PEM "PKCS7") content-info: data, signed data (with its
// inner content-info) or enveloped data. *cinfo is overwritten.
int p7cinfo_new_mem(p7cinfo_t** cinfo, int format, const void* data, uint32_t len);
void p7cinfo_free(p7cinfo_t** cinfo);
int p7cinfo_get_type_id(const p7cinfo_t* cinfo, int* type);
// Data content-info: a copy of the bytes becomes its data.
int p7cinfo_set_data(p7cinfo_t* cinfo, const void* data, uint32_t len);
// The data (still the content-info's; null and 0 when it holds none).
const unsigned char* p7cinfo_get_data_str(const p7cinfo_t* cinfo);
uint32_t p7cinfo_get_data_length(const p7cinfo_t* cinfo);
// Frees (wiping) the data bytes held; nothing when none is held.
void p7cinfo_free_buffer(p7cinfo_t* cinfo);
// Links the content (a p7signed_t for KYP_OID_SIGNED_DATA, a p7env_t for
// KYP_OID_ENVELOPED_DATA) and takes the type; a content held before is freed.
int p7cinfo_set_content(p7cinfo_t* cinfo, int type, void* content);
// The linked content (still the content-info's until it is unlinked);
// KYP_ERR_ABSENT when there is none.
int p7cinfo_get_content(const p7cinfo_t* cinfo, void** content);
void p7cinfo_unlink_content(p7cinfo_t* cinfo);
// The encoding (KYP_FORMAT_DER, or KYP_FORMAT_PEM) replaces the buffer's
// contents; signed data is signed now.
int p7cinfo_write_buf(const p7cinfo_t* cinfo, int format, buffer_t* buf);

int p7signed_new(p7signed_t** sd);
void p7signed_free(p7signed_t** sd);
// The version number is kept (1 to 5); the encoding carries the version that
// RFC 5652 prescribes for the structure built.
int p7signed_set_version(p7signed_t* sd, int version);
// Adds a digest algorithm (kyp/md.h); the encoding lists the digests of the
// signers.
int p7signed_add_digest(p7signed_t* sd, int md);
// Links the data content-info that is signed.
int p7signed_set_content(p7signed_t* sd, p7cinfo_t* content);
// The content as read holds its bytes under the type it is signed as (0 for
// a type the library does not number).
int p7signed_get_content(const p7signed_t* sd, p7cinfo_t** content);
void p7signed_unlink_content(p7signed_t* sd);
// Adds a signer: the digest, the signer's certificate and private key (a
// token key signs on its token) and the signed attributes (may be null),
// all copied; the signature is made when the content-info is written.
// KYP_ERR_KEY_MISMATCH when the key does not belong to the certificate.
// flags: 0.
int p7signed_add_signer_ext(p7signed_t* sd, int md, const x509cert_t* cert, pkey_t* key, const attribs_t* attrs,
                            int flags);
// Adds a copy of the certificate to the certificates carried.
int p7signed_add_cert(p7signed_t* sd, const x509cert_t* cert);
// Signed data read by p7cinfo_new_mem: 0 when every signature verifies and
// each signer's certificate (carried or in the store) chains to the store,
// KYP_ERR_VERIFY otherwise. Key usages are not restricted.
int p7signed_verify(const p7signed_t* sd, x509store_t* store);
// New certificate object of the first signer of signed data read by
// p7cinfo_new_mem; KYP_ERR_ABSENT when it is not carried.
int p7signed_get_signer_cert(const p7signed_t* sd, x509cert_t** cert);

int p7env_new(p7env_t** env);
void p7env_free(p7env_t** env);
// Encrypts the bytes for the recipient's certificate (RSA key transport)
// with the content cipher (KYP_CIPHER_* of kyp/cipher.h); replaces what the
// object held.
int p7env_encrypt_data(p7env_t* env, const x509cert_t* recipient, int cipher, const void* data, uint32_t len);
// Decrypts for the recipient with its private key (a token key decrypts on
// its token). *out is a new block of kyp_rel_new_mem, *len its length; the
// caller wipes and frees it with kyp_rel_free.
int p7env_decrypt_data(const p7env_t* env, const x509cert_t* recipient, pkey_t* key, unsigned char** out,
                       uint32_t* len);

#ifdef __cplusplus
}
#endif
