// ASN.1 values of the crypto library: strings, integers, times, object
// identifiers, booleans and bit strings. They all are asn1_str_t objects
// holding one value of a universal type; the families differ only in the
// functions that make and read them. An object made with a plain x_new
// function is empty until a setter fills it.
//
// Objects handed to a setter of another object (gname_set_value_obj,
// attrib_set_value_obj and the like) belong to that object from then on.
#pragma once

#include "kyp/buffer.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct asn1_str_st asn1_str_t;
typedef struct asn1_str_st asn1_bitstr_t;

// Universal tags.
enum {
    KYP_ASN1_BOOLEAN = 1,
    KYP_ASN1_INTEGER = 2,
    KYP_ASN1_BIT_STRING = 3,
    KYP_ASN1_OCTET_STRING = 4,
    KYP_ASN1_OID = 6,
    KYP_ASN1_ENUMERATED = 10,
    KYP_ASN1_UTF8STRING = 12,
    KYP_ASN1_NUMERICSTRING = 18,
    KYP_ASN1_PRINTABLESTRING = 19,
    KYP_ASN1_T61STRING = 20,
    KYP_ASN1_IA5STRING = 22,
    KYP_ASN1_UTCTIME = 23,
    KYP_ASN1_GENERALIZEDTIME = 24,
    KYP_ASN1_VISIBLESTRING = 26,
    KYP_ASN1_BMPSTRING = 30,
};

// Strings. asn1_str_new_str takes the content bytes of a string of the tag
// (len -1: up to the terminating zero); the bytes must be valid for the tag:
// UTF-8 for UTF8String, the PrintableString characters, 7-bit for IA5String,
// digits and blanks for NumericString, UTF-16BE for BMPString
// (KYP_ERR_CHARSET otherwise). asn1_str_new_utf8_str takes UTF-8 text and
// converts it into the string type of the tag (BMPString: UTF-16BE).
int asn1_str_new(asn1_str_t** str);
int asn1_str_new_str(asn1_str_t** str, int tag, const void* bytes, int len);
int asn1_str_new_utf8_str(asn1_str_t** str, int tag, const char* text, int len);
void asn1_str_free(asn1_str_t** str);
// Tag of the held value, 0 while empty.
int asn1_str_get_type(const asn1_str_t* str);
// Content bytes and their count of a string, integer, time or bit string
// value (null and 0 for other values and while empty). The bytes belong to
// the object.
const unsigned char* asn1_str_get_str(const asn1_str_t* str);
int asn1_str_get_length(const asn1_str_t* str);
// The DER of the value replaces the buffer's contents.
int asn1_str_write_buf(const asn1_str_t* str, buffer_t* buf);

// Integers: tag KYP_ASN1_INTEGER or KYP_ASN1_ENUMERATED.
int asn1_int_new(asn1_str_t** num);
int asn1_int_new_long(asn1_str_t** num, int tag, long value);
// KYP_ERR_UNSUPPORTED when the value is not an integer or does not fit.
int asn1_int_get_long(const asn1_str_t* num, long* value);
void asn1_int_free(asn1_str_t** num);

// Times: tag KYP_ASN1_GENERALIZEDTIME with "YYYYMMDDhhmmssZ" or
// KYP_ASN1_UTCTIME with "YYMMDDhhmmssZ"; other forms give KYP_ERR_INVALID_ARG.
int asn1_time_new(asn1_str_t** time);
int asn1_time_new_str(asn1_str_t** time, int tag, const char* text);
// Seconds since 1970-01-01 00:00 UTC.
int asn1_time_get_time(const asn1_str_t* time, int64_t* seconds);
void asn1_time_free(asn1_str_t** time);

// Object identifiers, by dotted text or by library number (kyp/oid.h).
int asn1_oid_new(asn1_str_t** oid);
int asn1_oid_new_oid(asn1_str_t** oid, const char* dotted);
// Makes the object hold the identifier of the number (also an empty one).
int asn1_oid_set_id(asn1_str_t* oid, int id);
// The same by dotted text; KYP_ERR_INVALID_ARG for text that is no identifier.
int asn1_oid_set_oid(asn1_str_t* oid, const char* dotted);
// Library number of the held identifier, 0 when it has none.
int asn1_oid_get_id(const asn1_str_t* oid);
// Dotted text of the held identifier, terminated.
int asn1_oid_get_oid(const asn1_str_t* oid, char* out, uint32_t size);
void asn1_oid_free(asn1_str_t** oid);

// Booleans: any non-zero value is true. Also fills an empty object.
int asn1_bool_set_int(asn1_str_t* value, int flag);
int asn1_bool_get_int(const asn1_str_t* value, int* flag);

// The class list of a clearance: a BIT STRING whose bit n is set when bit
// n of the mask is (0x01 unmarked, 0x02 unclassified, 0x04 restricted,
// 0x08 confidential, 0x10 secret, 0x20 topSecret).
int classlist_new_class(asn1_bitstr_t** list, int mask);
void classlist_free(asn1_bitstr_t** list);

#ifdef __cplusplus
}
#endif
