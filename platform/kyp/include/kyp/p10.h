// PKCS#10 certification requests.
#pragma once

#include "kyp/attr.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/name.h"
#include "kyp/pkey.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct p10req_st p10req_t;

// An empty request (version 0, empty subject, no key, unsigned).
int p10req_new(p10req_t** req);
void p10req_free(p10req_t** req);
// A request from PEM or DER bytes or a file, whatever format number is
// given. *req is overwritten, not freed.
int p10req_new_mem(p10req_t** req, int format, const void* data, uint32_t len);
int p10req_new_file(p10req_t** req, int format, const char* path);
// The encoding (KYP_FORMAT_DER or KYP_FORMAT_PEM) replaces the buffer's
// contents, or is written to a file through a temporary file.
int p10req_write_buf(const p10req_t* req, int format, buffer_t* buf);
int p10req_write_file(const p10req_t* req, int format, const char* path);
// Text form (UTF-8, each level indented by four more blanks). flags: 0.
int p10req_print_buf(const p10req_t* req, buffer_t* buf, int flags);

// 0 is the only version PKCS#10 defines.
int p10req_set_version(p10req_t* req, int version);
// The subject becomes a copy of the name, which stays the caller's.
int p10req_set_subject_obj(p10req_t* req, const distname_t* subject);
// The public key becomes that of the key part, which stays the caller's.
int p10req_set_rsa_pubkey(p10req_t* req, const rsa_t* rsa);
int p10req_set_pubkey(p10req_t* req, const pkey_t* key);
// Adds the attribute, which the request takes over (on success).
int p10req_add_attr(p10req_t* req, attrib_t* attr);
// Signs with the digest (kyp/md.h) and the RSA key (also one on a token),
// or with any key object.
int p10req_rsa_sign(p10req_t* req, int md, rsa_t* rsa);
int p10req_sign(p10req_t* req, int md, pkey_t* key);
// 0 when the signature verifies with the key (null: the request's own
// public key), KYP_ERR_VERIFY otherwise.
int p10req_verify(const p10req_t* req, const pkey_t* key);

// New key object with the request's public key.
int p10req_get_pubkey(const p10req_t* req, pkey_t** key);
// New name holding a copy of the subject; KYP_ERR_ABSENT when it is empty.
int p10req_get_subject_obj(const p10req_t* req, distname_t** subject);
// UTF-8 text of the first subject attribute with the library number,
// terminated. *len holds the room on entry and the text's length on
// return; with too little room (or no out) KYP_ERR_BUFFER_SMALL and the
// room needed (with the terminator). KYP_ERR_ABSENT when there is none.
int p10req_get_subject_rdn(const p10req_t* req, int attr_id, char* out, uint32_t* len);
// New value object of the first attribute with the library number: an
// extension list (extensions_t) for KYP_OID_EXTENSION_REQUEST, a string
// object (asn1_str_t) holding the value otherwise. KYP_ERR_ABSENT when the
// request has no such attribute.
int p10req_get_attr_value_by_id(const p10req_t* req, int id, void** value);

#ifdef __cplusplus
}
#endif
