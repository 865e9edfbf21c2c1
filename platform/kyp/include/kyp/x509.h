// X.509 certificates and certificate stores.
#pragma once

#include "kyp/asn1.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/pkey.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct x509cert_st x509cert_t;
typedef struct x509store_st x509store_t;

// Empty certificate object, to be filled by a reader such as pkcs11_get_cert.
int x509cert_new(x509cert_t** cert);
// Certificate from PEM or DER bytes. *cert is overwritten, not freed.
int x509cert_new_mem(x509cert_t** cert, int format, const void* data, uint32_t len);
// Certificate from a PEM or DER file. *cert is overwritten, not freed.
int x509cert_new_file(x509cert_t** cert, int format, const char* path);
void x509cert_free(x509cert_t** cert);

// Replaces the buffer's contents with the encoded certificate (DER or PEM).
int x509cert_write_buf(const x509cert_t* cert, int format, buffer_t* buf);
int x509cert_write_file(const x509cert_t* cert, int format, const char* path);
// Writes the encoding into out; *len holds the room on entry and the length
// on return. With too little room (or no out) nothing is written, the result
// is KYP_ERR_BUFFER_SMALL and *len the length needed, so a caller sizes its
// buffer from the certificate.
int x509cert_write_mem(const x509cert_t* cert, int format, unsigned char* out, uint32_t* len);
// New time objects holding the validity's start and end;
// KYP_ERR_ABSENT when the certificate has none.
int x509cert_get_not_before(const x509cert_t* cert, asn1_str_t** time);
int x509cert_get_not_after(const x509cert_t* cert, asn1_str_t** time);
// Text form of the certificate (UTF-8; each level of detail indented by
// four more blanks), replacing the buffer's contents. flags: 0.
int x509cert_print_buf(const x509cert_t* cert, buffer_t* buf, int flags);

// Digest of the DER encoding as upper-case hex pairs joined by colons,
// terminated; KYP_ERR_BUFFER_SMALL when size cannot hold it.
int x509cert_get_fingerprint(const x509cert_t* cert, int md, char* out, uint32_t size);
// 0 when both hold the same certificate, KYP_ERR_CERT_DIFFERS otherwise.
int x509cert_cmp(const x509cert_t* a, const x509cert_t* b);
// New key object (kind KYP_KEY_RSA for RSA) holding the certificate's public key.
int x509cert_get_pubkey(const x509cert_t* cert, pkey_t** key);
// Puts the certificate's RSA public key into an existing RSA object;
// 0, or a negative code.
int x509cert_get_rsa_pubkey(const x509cert_t* cert, rsa_t* rsa);
// The key usages (KYP_KU_* of kyp/formats.h) of the keyUsage extension;
// KYP_ERR_ABSENT when the certificate has none (its key may serve any use).
int x509cert_get_key_usage(const x509cert_t* cert, int* usage);

// Empty store; mode 1 is the only mode.
int x509store_new(x509store_t** store, int mode);
void x509store_free(x509store_t** store);
// Adds every certificate of a PEM or DER file as a trusted CA certificate.
int x509store_add_ca_cert_file(x509store_t* store, int format, const char* path);
int x509store_add_cert(x509store_t* store, const x509cert_t* cert);
// 0 when the certificate chains to a certificate of the store and is valid
// now; KYP_ERR_CERT_VERIFY otherwise.
int x509store_verify_cert(x509store_t* store, const x509cert_t* cert);
// Why the store refuses the certificate, by the same rule: KYP_CERT_VALID
// (0) when it verifies, else one of the reasons below; a KYP_ERR_ code when
// it cannot be checked.
enum {
    KYP_CERT_VALID = 0,
    KYP_CERT_UNKNOWN_ISSUER = 1, // no certificate of the store issued it (or its chain)
    KYP_CERT_EXPIRED = 2,        // it, or a certificate of its chain, has expired
    KYP_CERT_NOT_YET_VALID = 3,
    KYP_CERT_BAD_SIGNATURE = 4,  // its signature does not verify with its issuer's key
    KYP_CERT_OTHER = 5,
};
int x509store_cert_refusal(x509store_t* store, const x509cert_t* cert);

// Texts of a certificate as `openssl x509 -noout -subject -serial` prints
// them after "subject=" and "serial=", in the system's 8-bit code page
// (Windows-1250; characters it cannot hold become '?'). The subject keeps
// the letters that openssl would escape as UTF-8 bytes. The text is
// terminated; *len (may be null) gets its length. KYP_ERR_BUFFER_SMALL when
// size cannot hold the text and its terminator: nothing is written then
// and *len holds the length needed.
int x509cert_get_subject_str(const x509cert_t* cert, char* out, uint32_t size, uint32_t* len);
// Serial number formats: upper-case hex pairs, a "-" before a negative one.
enum { KYP_SERIAL_HEX = 8 };
int x509cert_get_serial_str(const x509cert_t* cert, int format, char* out, uint32_t size, uint32_t* len);

#ifdef __cplusplus
}
#endif
