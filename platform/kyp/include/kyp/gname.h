// General names (RFC 5280 GeneralName) and lists of them (GeneralNames).
#pragma once

#include "kyp/asn1.h"
#include "kyp/buffer.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct gname_st gname_t;
typedef struct gnames_st gnames_t;

// GeneralName context tags.
enum {
    KYP_GN_OTHER_NAME = 0,
    KYP_GN_RFC822_NAME = 1,
    KYP_GN_DNS_NAME = 2,
    KYP_GN_X400_ADDRESS = 3,
    KYP_GN_DIRECTORY_NAME = 4,
    KYP_GN_EDI_PARTY_NAME = 5,
    KYP_GN_URI = 6,
    KYP_GN_IP_ADDRESS = 7,
    KYP_GN_REGISTERED_ID = 8,
};

int gname_new(gname_t** name);
void gname_free(gname_t** name);
// Gives the name its kind and value, which the name takes over: for
// rfc822Name, dNSName and URI a string object whose content is 7-bit text
// (written as IA5String), for iPAddress one holding the 4 or 16 address
// bytes, for registeredID an object identifier, for directoryName a
// distname_t. KYP_ERR_UNSUPPORTED for the other kinds, KYP_ERR_INVALID_ARG
// for a value of the wrong kind (the value then stays the caller's).
int gname_set_value_obj(gname_t* name, int tag, void* value);
// Makes the name an otherName of the type (dotted text) whose value is
// the one DER-encoded ASN.1 value given (the content of its [0] EXPLICIT).
// KYP_ERR_INVALID_ARG for a type that is no identifier or bytes that are
// not exactly one value.
int gname_set_other_name(gname_t* name, const char* type_oid, const unsigned char* value_der, int len);
// Makes the name an ediPartyName of the two strings (copied; the assigner
// may be null). Each must be a UTF8String, PrintableString or IA5String.
int gname_set_edi_party(gname_t* name, const asn1_str_t* assigner, const asn1_str_t* party);
// Tag of the name, -1 while unset.
int gname_get_tag(const gname_t* name);
// The value object (still the name's); KYP_ERR_ABSENT while unset.
int gname_get_value_obj(const gname_t* name, void** value);

int gnames_new(gnames_t** list);
void gnames_free(gnames_t** list);
// Appends the name, which the list takes over.
int gnames_add_name(gnames_t* list, gname_t* name);
// Number of names; -1 for null.
int gnames_get_length(const gnames_t* list);
// The name at an index from 0 (still the list's); KYP_ERR_NOT_FOUND past the end.
int gnames_get_name(const gnames_t* list, int index, gname_t** name);
// DER of the list.
int gnames_write_buf(const gnames_t* list, buffer_t* buf);
// Reads a DER list; *list is overwritten. Names of kinds the library does
// not build (otherName, x400Address, ediPartyName) are kept with their tag
// and the DER of the whole name as an OCTET STRING value.
int gnames_new_buf(gnames_t** list, const buffer_t* buf);

#ifdef __cplusplus
}
#endif
