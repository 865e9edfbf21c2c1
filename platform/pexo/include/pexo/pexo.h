// Card-verifiable certificates and CV requests (BSI TR-03110, ISO/IEC
// 7816 TLV), read, written, printed, built and signed through kyp.
//
// Certificate: 7F21 { 7F4E body, 5F37 signature }; the body holds the
// profile identifier (5F29), the authority reference (42), the public key
// (7F49), the holder reference (5F20), the holder authorization template
// (7F4C: the terminal type's object identifier and its access bits) and the
// effective and expiration dates (5F25, 5F24: YYMMDD, one digit a byte).
// Request: 7F21 { 7F4E body, 5F37 signature } with the authority reference
// optional and no template or dates, self-signed; an authenticated request
// (67 { request, 42, 5F37 }) is read for the request inside.
//
// Public keys: RSA (modulus 81, exponent 82) or EC over a prime field with
// its domain parameters (81 p, 82 a, 83 b, 84 base point, 85 order, 86 public
// point, 87 cofactor). The key algorithm identifiers are those of TR-03110
// (id-TA-RSA-v1-5-SHA-*, id-TA-ECDSA-SHA-*); ECDSA signatures are r and s of
// the order's length, one after the other.
//
// Results are kyp result codes (kyp/errors.h).
#pragma once

#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/pkey.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct cvcert_st cvcert_t;
typedef struct cvreq_st cvreq_t;

// Terminal types of the holder authorization template.
enum {
    PEXO_TERMINAL_IS = 1, // inspection systems
    PEXO_TERMINAL_AT = 2, // authentication terminals
    PEXO_TERMINAL_ST = 3, // signature terminals
};

// An empty certificate, to be read into or built.
int cvcert_new(cvcert_t** cert);
void cvcert_free(cvcert_t** cert);
// *cert is overwritten, not freed. KYP_ERR_DECODE for bytes that are not
// one certificate.
int cvcert_new_mem(cvcert_t** cert, const void* data, uint32_t len);
int cvcert_new_file(cvcert_t** cert, const char* path);
// The encoding replaces the buffer's contents or is written to a file
// through a temporary file. KYP_ERR_ENCODE for an unsigned certificate.
int cvcert_write_buf(const cvcert_t* cert, buffer_t* buf);
int cvcert_write_file(const cvcert_t* cert, const char* path);
// Text form (UTF-8; each level indented by four more blanks). flags: 0.
int cvcert_print_buf(const cvcert_t* cert, buffer_t* buf, int flags);
// New key object holding the public key; KYP_ERR_UNSUPPORTED for an EC key
// that comes without its domain parameters.
int cvcert_get_key(const cvcert_t* cert, pkey_t** key);
// The references as terminated text; KYP_ERR_BUFFER_SMALL when size cannot
// hold them (*len, when given, is the length needed without the terminator).
int cvcert_get_car(const cvcert_t* cert, char* out, uint32_t size, uint32_t* len);
int cvcert_get_chr(const cvcert_t* cert, char* out, uint32_t size, uint32_t* len);

// Building: references of at most 16 printable characters, the template,
// the dates ("YYMMDD") and the public key with the digest that signatures
// made with it use. cvcert_sign signs the body with the authority's key and
// the digest of the authority's key algorithm (any earlier signature is
// replaced); cvcert_verify checks the signature with the public key and
// algorithm of the authority's certificate (the certificate itself for a
// self-signed one).
int cvcert_set_car(cvcert_t* cert, const char* car);
int cvcert_set_chr(cvcert_t* cert, const char* chr);
int cvcert_set_chat(cvcert_t* cert, int terminal, const unsigned char* bits, uint32_t len);
int cvcert_set_dates(cvcert_t* cert, const char* effective, const char* expiry);
int cvcert_set_pubkey(cvcert_t* cert, const pkey_t* key, int md);
int cvcert_sign(cvcert_t* cert, pkey_t* key, int md);
int cvcert_verify(const cvcert_t* cert, const cvcert_t* authority);

int cvreq_new(cvreq_t** req);
void cvreq_free(cvreq_t** req);
int cvreq_new_mem(cvreq_t** req, const void* data, uint32_t len);
int cvreq_new_file(cvreq_t** req, const char* path);
int cvreq_write_buf(const cvreq_t* req, buffer_t* buf);
int cvreq_write_file(const cvreq_t* req, const char* path);
int cvreq_print_buf(const cvreq_t* req, buffer_t* buf, int flags);
int cvreq_get_key(const cvreq_t* req, pkey_t** key);
// The holder reference (country, mnemonic and sequence number) as text.
int cvreq_get_holder_ref(const cvreq_t* req, char* out, uint32_t size, uint32_t* len);
int cvreq_set_car(cvreq_t* req, const char* car);
int cvreq_set_chr(cvreq_t* req, const char* chr);
int cvreq_set_pubkey(cvreq_t* req, const pkey_t* key, int md);
// Self-signature with the private key of the request's public key.
int cvreq_sign(cvreq_t* req, pkey_t* key, int md);
int cvreq_verify(const cvreq_t* req);

#ifdef __cplusplus
}
#endif
