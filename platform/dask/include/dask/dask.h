// CA-management requests and responses.
//
// A request is created with its type, gets its fields through one setter
// each and is written to a buffer; the buffer becomes the data of a PKCS#7
// content-info that the operator signs (kyp/p7.h). A response is read from
// the data of the content-info that the server sends back. The server side
// (the test gateway) reads requests and writes responses with the same
// functions' counterparts.
//
// Encoding (DER; every field tagged [n] EXPLICIT, n its DASK_F_* number):
//
//   DaskRequest ::= SEQUENCE {
//     version INTEGER (1), type INTEGER,
//     accountId [0] INTEGER OPTIONAL, caId [1] INTEGER OPTIONAL,
//     certId [2] INTEGER OPTIONAL, crlId [3] INTEGER OPTIONAL,
//     policyId [4] INTEGER OPTIONAL, profileId [5] INTEGER OPTIONAL,
//     hsmId [6] INTEGER OPTIONAL, clientId [7] INTEGER OPTIONAL,
//     hashAlgorithm [8] OBJECT IDENTIFIER OPTIONAL,
//     keyId [9] OCTET STRING OPTIONAL,
//     keyValidity [10] Validity OPTIONAL, certValidity [11] Validity OPTIONAL,
//     subject [12] Name OPTIONAL, extensions [13] Extensions OPTIONAL,
//     publicKey [14] SubjectPublicKeyInfo OPTIONAL,
//     certRequest [15] CertificationRequest OPTIONAL,
//     cvcRequest [16] OCTET STRING OPTIONAL,        -- CV request TLV
//     certificate [17] Certificate OPTIONAL,
//     cvcCertificate [18] OCTET STRING OPTIONAL,    -- CV certificate TLV
//     sha256 [19] OCTET STRING OPTIONAL,             -- fingerprint text
//     certIds [20] SEQUENCE OF CertId OPTIONAL,
//     revocationDate [21] GeneralizedTime OPTIONAL,
//     reasonCode [22] INTEGER OPTIONAL,
//     revocationDescr [23] UTF8String OPTIONAL,
//     holdCode [24] INTEGER OPTIONAL, deltaCrl [25] INTEGER OPTIONAL,
//     publishAccept [26] INTEGER OPTIONAL,
//     wrappingCertificate [27] Certificate OPTIONAL,
//     generateKey [28] INTEGER OPTIONAL,
//     authCode [29] UTF8String OPTIONAL,
//     archivedKey [30] ContentInfo OPTIONAL }        -- enveloped private key
//   Validity ::= SEQUENCE { notBefore GeneralizedTime, notAfter GeneralizedTime }
//   CertId ::= SEQUENCE { id INTEGER, sha256 OCTET STRING }
//
//   DaskResponse ::= SEQUENCE {
//     version INTEGER (1), type INTEGER, result INTEGER,
//     errorDescr [0] UTF8String OPTIONAL,
//     certId [1] INTEGER OPTIONAL, crlId [2] INTEGER OPTIONAL,
//     requestId [3] INTEGER OPTIONAL,
//     certificate [4] Certificate OPTIONAL,
//     cvcCertificate [5] OCTET STRING OPTIONAL,
//     certRequest [6] CertificationRequest OPTIONAL,
//     cvcRequest [7] OCTET STRING OPTIONAL,
//     wrappedKey [8] ContentInfo OPTIONAL,           -- enveloped data
//     requestDigest [9] OCTET STRING OPTIONAL }      -- SHA-256 of the signed request answered
//
// Results are kyp result codes (kyp/errors.h). Objects given to a setter
// that links them (the notes say which) belong to the request or response
// from then on: it frees them with itself unless their link is cleared first
// (x_unlink_x); their encoding is made when the request is written.
#pragma once

#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/ext.h"
#include "kyp/name.h"
#include "kyp/p10.h"
#include "kyp/p7.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"
#include "pexo/pexo.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dask_req_st dask_req_t;
typedef struct dask_res_st dask_res_t;
typedef struct dask_certid_st dask_certid_t;

// Request types; a response carries the type of its request.
enum {
    DASK_RES_EMPTY = 1001,
    DASK_REQ_CREATE_CRL = 1002,
    DASK_REQ_REVOKE_CERT = 1003,
    DASK_REQ_CANCEL_REVOCATION_CERT = 1004,
    DASK_REQ_CREATE_CERT = 1005,
    DASK_REQ_RENEW_CERT = 1006,
    DASK_REQ_PUBLISH_CRL = 1007,
    DASK_REQ_PUBLISH_CERT = 1008,
    DASK_REQ_PUBLISH_ALL_CERTS = 1009,
    DASK_REQ_REVOKE_ALL_CERTS = 1010,
    DASK_REQ_CREATE_ACCOUNT_CERT = 1101,
    DASK_REQ_RENEW_ACCOUNT_CERT = 1102,
    DASK_REQ_REVOKE_CA_CERT = 1199,
    DASK_REQ_CANCEL_REVOCATION_CA_CERT = 1200,
    DASK_REQ_CREATE_ROOT_CA_CERT = 1201,
    DASK_REQ_CREATE_SUB_CA_REQ = 1202,
    DASK_REQ_CA_CERT_IMPORT = 1203,
    DASK_REQ_CERT_IMPORT = 1204,
    DASK_REQ_CROSS_CERTIFY_CA = 1205,
    DASK_REQ_RECERTIFY_ROOT_CA = 1206,
    DASK_REQ_RECERTIFY_SUB_CA = 1207,
};

// Request fields: their context tags in the encoding.
enum {
    DASK_F_ACCOUNT_ID = 0,
    DASK_F_CA_ID = 1,
    DASK_F_CERT_ID = 2,
    DASK_F_CRL_ID = 3,
    DASK_F_POLICY_ID = 4,
    DASK_F_PROFILE_ID = 5,
    DASK_F_HSM_ID = 6,
    DASK_F_CLIENT_ID = 7,
    DASK_F_HASH_ALGORITHM = 8,
    DASK_F_KEY_ID = 9,
    DASK_F_KEY_VALIDITY = 10,
    DASK_F_CERT_VALIDITY = 11,
    DASK_F_SUBJECT = 12,
    DASK_F_EXTENSIONS = 13,
    DASK_F_PUBLIC_KEY = 14,
    DASK_F_CERT_REQUEST = 15,
    DASK_F_CVC_REQUEST = 16,
    DASK_F_CERT = 17,
    DASK_F_CVC_CERT = 18,
    DASK_F_SHA256 = 19,
    DASK_F_CERT_IDS = 20,
    DASK_F_REVOCATION_DATE = 21,
    DASK_F_REASON_CODE = 22,
    DASK_F_REVOCATION_DESCR = 23,
    DASK_F_HOLD_CODE = 24,
    DASK_F_DELTA_CRL = 25,
    DASK_F_PUBLISH_ACCEPT = 26,
    DASK_F_WRAPPING_CERT = 27,
    DASK_F_GEN_KEY = 28,
    DASK_F_AUTH_CODE = 29,
    DASK_F_CONTENT_INFO = 30,
};

// ---- Requests ---------------------------------------------------------------

int dask_req_new(dask_req_t** req, int type);
void dask_req_free(dask_req_t** req);

// 32-bit fields.
int dask_req_set_account_id(dask_req_t* req, int32_t id);
int dask_req_set_ca_id(dask_req_t* req, int32_t id);
int dask_req_set_cert_id(dask_req_t* req, int32_t id);
int dask_req_set_crl_id(dask_req_t* req, int32_t id);
int dask_req_set_policy_id(dask_req_t* req, int32_t id);
int dask_req_set_profile_id(dask_req_t* req, int32_t id);
int dask_req_set_hsm_id(dask_req_t* req, int32_t id);
int dask_req_set_client_id(dask_req_t* req, int32_t id);
int dask_req_set_reason_code(dask_req_t* req, int32_t code);
int dask_req_set_hold_code(dask_req_t* req, int32_t code);
int dask_req_set_delta_crl(dask_req_t* req, int32_t flag);
int dask_req_set_publish_accept(dask_req_t* req, int32_t flag);
int dask_req_set_gen_key(dask_req_t* req, unsigned char flag);
// The digest of the signature hash algorithm (KYP_MD_*).
int dask_req_set_oid_id(dask_req_t* req, int32_t md);

// Texts with their length in bytes: the key identifier and the SHA-256
// fingerprint are 8-bit texts, the justification and the authorisation
// code UTF-8 (KYP_ERR_CHARSET otherwise).
int dask_req_set_key_id(dask_req_t* req, const char* text, uint32_t len);
int dask_req_set_sha256(dask_req_t* req, const char* text, uint32_t len);
int dask_req_set_revocation_descr(dask_req_t* req, const char* text, uint32_t len);
int dask_req_set_auth_code(dask_req_t* req, const char* text, uint32_t len);
// Times: "YYYYMMDDhhmmssZ" (UTC); KYP_ERR_INVALID_ARG for another form. A
// key validity may start at "00000000000000Z": no time.
int dask_req_set_revocation_date_str(dask_req_t* req, const char* time);
int dask_req_set_key_validity_str(dask_req_t* req, const char* from, const char* to);
int dask_req_set_cert_validity_str(dask_req_t* req, const char* from, const char* to);

// Linked objects (see above).
int dask_req_set_subject(dask_req_t* req, distname_t* subject);
int dask_req_set_extensions(dask_req_t* req, extensions_t* extensions);
int dask_req_set_pubkey(dask_req_t* req, pkey_t* key);
int dask_req_set_cert_request(dask_req_t* req, p10req_t* p10);
int dask_req_set_cvc_request(dask_req_t* req, cvreq_t* cvreq);
int dask_req_set_cert(dask_req_t* req, x509cert_t* cert);
int dask_req_set_cvc_cert(dask_req_t* req, cvcert_t* cert);
// The archived private key: a content-info holding enveloped data.
int dask_req_set_content_info(dask_req_t* req, p7cinfo_t* cinfo);
int dask_req_add_cert_id_obj(dask_req_t* req, dask_certid_t* certid);
void dask_req_unlink_subject(dask_req_t* req);
void dask_req_unlink_extensions(dask_req_t* req);
void dask_req_unlink_pubkey(dask_req_t* req);
// A copy of the certificate, which stays the caller's.
int dask_req_set_wrapping_cert(dask_req_t* req, const x509cert_t* cert);

// The encoding replaces the buffer's contents.
int dask_req_write_buf(const dask_req_t* req, buffer_t* buf);

// Reading a request (the server side). KYP_ERR_DECODE for bytes that are
// not exactly one request.
int dask_req_new_mem(dask_req_t** req, const void* data, uint32_t len);
int dask_req_get_type(const dask_req_t* req, int32_t* type);
// The value of a 32-bit field (hash algorithm: its KYP_MD_* number);
// KYP_ERR_ABSENT when the request has none.
int dask_req_get_int(const dask_req_t* req, int field, int32_t* value);
// A text field as a terminated text (times as "YYYYMMDDhhmmssZ"; a
// validity's start and end for DASK_F_KEY_VALIDITY and
// DASK_F_CERT_VALIDITY, joined by "-"). KYP_ERR_BUFFER_SMALL when size
// cannot hold it, *len (when given) the length without the terminator.
int dask_req_get_text(const dask_req_t* req, int field, char* out, uint32_t size, uint32_t* len);
// The DER (or, for the CV fields, the TLV) of an object field, replacing
// the buffer's contents.
int dask_req_get_der(const dask_req_t* req, int field, buffer_t* buf);
// The certificate identifiers: their number, and one by index from 0 with
// its fingerprint text (terminated, cut to size - 1 bytes).
int dask_req_get_cert_id_count(const dask_req_t* req);
int dask_req_get_cert_id_at(const dask_req_t* req, int index, int32_t* id, char* sha256, uint32_t size);

// ---- Certificate identifiers of revocation lists ----------------------------

int dask_certid_new(dask_certid_t** certid);
void dask_certid_free(dask_certid_t** certid);
int dask_certid_set_id(dask_certid_t* certid, int32_t id);
int dask_certid_set_sha256(dask_certid_t* certid, const char* text, uint32_t len);

// ---- Responses --------------------------------------------------------------

// An empty response of the type (DASK_RES_EMPTY until one is read).
int dask_res_new(dask_res_t** res, int type);
void dask_res_free(dask_res_t** res);
// Reads a response; *res is overwritten, not freed.
int dask_res_new_mem(dask_res_t** res, const void* data, uint32_t len);
int dask_res_get_type(const dask_res_t* res, int32_t* type);
int dask_res_get_result(const dask_res_t* res, int32_t* result);
// KYP_ERR_ABSENT when the response carries no such identifier.
int dask_res_get_cert_id(const dask_res_t* res, int32_t* id);
int dask_res_get_crl_id(const dask_res_t* res, int32_t* id);
int dask_res_get_request_id(const dask_res_t* res, int32_t* id);
// The server's error description (UTF-8; empty when there is none),
// terminated and cut at a character boundary to fit size - 1 bytes.
int dask_res_get_error_descr(const dask_res_t* res, char* out, uint32_t size, uint32_t* len);
// The objects carried, still the response's until their link is cleared
// with the matching unlink function; KYP_ERR_ABSENT when there is none.
int dask_res_get_cert(const dask_res_t* res, x509cert_t** cert);
int dask_res_get_cvc_cert(const dask_res_t* res, cvcert_t** cert);
int dask_res_get_cert_request(const dask_res_t* res, p10req_t** p10);
int dask_res_get_cvc_request(const dask_res_t* res, cvreq_t** cvreq);
int dask_res_get_wrapped_key(const dask_res_t* res, p7cinfo_t** cinfo);
// The digest of the request the response answers (copied into out);
// KYP_ERR_ABSENT when the response carries none.
int dask_res_get_request_digest(const dask_res_t* res, buffer_t* out);
void dask_res_unlink_cert(dask_res_t* res);
void dask_res_unlink_cvc_cert(dask_res_t* res);
void dask_res_unlink_cert_request(dask_res_t* res);
void dask_res_unlink_cvc_request(dask_res_t* res);
void dask_res_unlink_wrapped_key(dask_res_t* res);

// Writing a response (the server side): the setters of objects link them.
int dask_res_set_result(dask_res_t* res, int32_t result);
int dask_res_set_error_descr(dask_res_t* res, const char* text, uint32_t len);
int dask_res_set_cert_id(dask_res_t* res, int32_t id);
int dask_res_set_crl_id(dask_res_t* res, int32_t id);
int dask_res_set_request_id(dask_res_t* res, int32_t id);
int dask_res_set_cert(dask_res_t* res, x509cert_t* cert);
int dask_res_set_cvc_cert(dask_res_t* res, cvcert_t* cert);
int dask_res_set_cert_request(dask_res_t* res, p10req_t* p10);
int dask_res_set_cvc_request(dask_res_t* res, cvreq_t* cvreq);
int dask_res_set_wrapped_key(dask_res_t* res, p7cinfo_t* cinfo);
int dask_res_set_request_digest(dask_res_t* res, const void* digest, uint32_t len);
int dask_res_write_buf(const dask_res_t* res, buffer_t* buf);

#ifdef __cplusplus
}
#endif
