// Distinguished names: a name is a sequence of relative names (RDNs), an
// RDN a set of attribute types and values (typeval_t).
#pragma once

#include "kyp/asn1.h"
#include "kyp/buffer.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct typeval_st typeval_t;
typedef struct rdn_st rdn_t;
typedef struct distname_st distname_t;

// An attribute (library number, kyp/oid.h) with a string value of the tag
// (UTF8String, PrintableString, IA5String and the other string tags of
// kyp/asn1.h); the bytes must be valid for the tag. len -1: up to the
// terminating zero.
int typeval_new_str(typeval_t** tv, int attr_id, int tag, const void* bytes, int len);
void typeval_free(typeval_t** tv);
// Library number of the attribute type, 0 when it has none.
int typeval_get_id(const typeval_t* tv);
// Dotted text of the attribute type, terminated.
int typeval_get_oid(const typeval_t* tv, char* out, uint32_t size);
// New string object holding a copy of the value.
int typeval_get_str(const typeval_t* tv, asn1_str_t** value);

int rdn_new(rdn_t** rdn);
void rdn_free(rdn_t** rdn);
// Adds the attribute, which the RDN takes over.
int rdn_add_attr(rdn_t* rdn, typeval_t* tv);
// Number of attributes; -1 for null.
int rdn_get_length(const rdn_t* rdn);
// The attribute at an index from 0 (still the RDN's); null past the end.
typeval_t* rdn_get_attr(const rdn_t* rdn, int index);

int distname_new(distname_t** dn);
void distname_free(distname_t** dn);
// Appends the RDN, which the name takes over.
int distname_add_rdn(distname_t* dn, rdn_t* rdn);
// Frees every RDN; the name stays usable.
int distname_clear_rdn(distname_t* dn);
// Number of RDNs; -1 for null.
int distname_get_length(const distname_t* dn);
// The RDN at an index from 0 (still the name's); null past the end.
rdn_t* distname_get_rdn(const distname_t* dn, int index);
// DER of the name (an empty name is an empty SEQUENCE).
int distname_write_buf(const distname_t* dn, buffer_t* buf);
// Reads a DER name; *dn is overwritten.
int distname_new_buf(distname_t** dn, const buffer_t* buf);
// One-line text of the name (RFC 2253 order and escaping), replacing the
// buffer's contents; UTF-8.
int distname_print_buf(const distname_t* dn, buffer_t* buf);

#ifdef __cplusplus
}
#endif
