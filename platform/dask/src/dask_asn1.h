/* The ASN.1 modules of requests and responses (OpenSSL templates), and the
   table of their tagged fields by which the library reaches each one. */
#ifndef DASK_ASN1_H
#define DASK_ASN1_H

#include <openssl/asn1.h>
#include <openssl/asn1t.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One entry of a request's certificate list, pairing a certificate number with a digest. Put frees
   the members a new entry comes with and stores its own in their place. */
typedef struct {
    ASN1_INTEGER* id;
    ASN1_OCTET_STRING* sha256;
} DASK_CERTID_ASN;

/* The two ends of a validity, as text of fifteen characters. Only not_before may hold the open
   time of all zeros, and Read refuses it as an end. */
typedef struct {
    ASN1_GENERALIZEDTIME* not_before;
    ASN1_GENERALIZEDTIME* not_after;
} DASK_VALIDITY;

DEFINE_STACK_OF(DASK_CERTID_ASN)

typedef struct {
    ASN1_INTEGER* version;
    /* Must be above zero: dask_req_new and dask_req_new_mem both refuse other types. */
    ASN1_INTEGER* type;
    ASN1_INTEGER* account_id;
    ASN1_INTEGER* ca_id;
    ASN1_INTEGER* cert_id;
    ASN1_INTEGER* crl_id;
    ASN1_INTEGER* policy_id;
    ASN1_INTEGER* profile_id;
    ASN1_INTEGER* hsm_id;
    ASN1_INTEGER* client_id;
    /* Held as a digest number in Field, and turned into an object identifier and back by way of
       its dotted form. */
    ASN1_OBJECT* hash_algorithm;
    ASN1_OCTET_STRING* key_id;
    DASK_VALIDITY* key_validity;
    DASK_VALIDITY* cert_validity;
    ASN1_TYPE* subject;
    ASN1_TYPE* extensions;
    ASN1_TYPE* public_key;
    ASN1_TYPE* cert_request;
    ASN1_OCTET_STRING* cvc_request;
    ASN1_TYPE* cert;
    ASN1_OCTET_STRING* cvc_cert;
    ASN1_OCTET_STRING* sha256;
    /* Filled from a separate list of ids, not from the Fields map, and left alone by Put when that
       list is empty. */
    STACK_OF(DASK_CERTID_ASN)* cert_ids;
    ASN1_GENERALIZEDTIME* revocation_date;
    ASN1_INTEGER* reason_code;
    ASN1_UTF8STRING* revocation_descr;
    ASN1_INTEGER* hold_code;
    ASN1_INTEGER* delta_crl;
    ASN1_INTEGER* publish_accept;
    /* Encoded at the moment it is set, unlike cert, which stays a linked object until the request
       is written. */
    ASN1_TYPE* wrapping_cert;
    ASN1_INTEGER* gen_key;
    ASN1_UTF8STRING* auth_code;
    ASN1_TYPE* content_info;
} DASK_REQUEST;

typedef struct {
    ASN1_INTEGER* version;
    ASN1_INTEGER* type;
    ASN1_INTEGER* result;
    ASN1_UTF8STRING* error_descr;
    ASN1_INTEGER* cert_id;
    ASN1_INTEGER* crl_id;
    ASN1_INTEGER* request_id;
    ASN1_TYPE* cert;
    ASN1_OCTET_STRING* cvc_cert;
    ASN1_TYPE* cert_request;
    ASN1_OCTET_STRING* cvc_request;
    ASN1_TYPE* wrapped_key;
    ASN1_OCTET_STRING* request_digest;
} DASK_RESPONSE;

DECLARE_ASN1_FUNCTIONS(DASK_CERTID_ASN)
DECLARE_ASN1_FUNCTIONS(DASK_VALIDITY)
DECLARE_ASN1_FUNCTIONS(DASK_REQUEST)
DECLARE_ASN1_FUNCTIONS(DASK_RESPONSE)

/* What a tagged field holds. */
enum {
    DASK_KIND_INTEGER,  /* ASN1_INTEGER */
    DASK_KIND_OID,      /* ASN1_OBJECT */
    DASK_KIND_OCTETS,   /* ASN1_OCTET_STRING */
    DASK_KIND_UTF8,     /* ASN1_UTF8STRING */
    DASK_KIND_TIME,     /* ASN1_GENERALIZEDTIME */
    DASK_KIND_VALIDITY, /* DASK_VALIDITY */
    DASK_KIND_ANY,      /* ASN1_TYPE: DER of another structure */
    DASK_KIND_CERT_IDS, /* STACK_OF(DASK_CERTID_ASN) */
};

typedef struct {
    /* Also the key of the value in Fields and the field number that callers pass to the getters. */
    int tag;
    /* One of the DASK_KIND_ values. It must match the member's real type, since the pointer at the
       offset is cast by it unchecked. */
    int kind;
    size_t offset; /* of the field's pointer in the structure */
} DASK_FIELD;

extern const DASK_FIELD dask_request_fields[];
extern const size_t dask_request_field_count;
extern const DASK_FIELD dask_response_fields[];
extern const size_t dask_response_field_count;

#ifdef __cplusplus
}
#endif

#endif
