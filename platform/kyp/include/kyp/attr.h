// Attributes (type and one value), attribute sets (SET OF Attribute, the
// signed attributes of PKCS#7) and subject directory attributes (SEQUENCE
// OF Attribute), with the values of the role and clearance attributes.
//
// Role (RFC 5755 RoleSyntax): SEQUENCE { roleAuthority [0] GeneralNames
// OPTIONAL, roleName [1] GeneralName }.
// Clearance (RFC 5755): SEQUENCE { policyId OBJECT IDENTIFIER, classList
// BIT STRING DEFAULT {unclassified}, securityCategories SET OF
// SecurityCategory OPTIONAL }; SecurityCategory ::= SEQUENCE { type [0]
// IMPLICIT OBJECT IDENTIFIER, value [1] EXPLICIT ANY }.
// Personal security clearance entry (the value of a security category of
// type KYP_OID_PERSONAL_SECURITY): SEQUENCE { validFrom [0] EXPLICIT
// GeneralizedTime OPTIONAL, validTo [1] EXPLICIT GeneralizedTime OPTIONAL,
// issuer [2] EXPLICIT Name OPTIONAL, email [3] IMPLICIT IA5String OPTIONAL }.
#pragma once

#include "kyp/asn1.h"
#include "kyp/buffer.h"
#include "kyp/gname.h"
#include "kyp/name.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct attrib_st attrib_t;
typedef struct attribs_st attribs_t;
typedef struct subdir_st subdir_t;
typedef struct rolename_st rolename_t;
typedef struct clearance_st clearance_t;
typedef struct secategory_st secategory_t;
typedef struct personalsec_st personalsec_t;

// An attribute of the type with the library number (0: set later).
int attrib_new(attrib_t** attr, int id);
// Sets the type (id 0 keeps it) and the one value, which the attribute
// takes over: a string object (kyp/asn1.h), an extension list (extension
// request), a rolename_t (role), a clearance_t (clearance) or another value
// object. A value held before is freed.
int attrib_set_value_obj(attrib_t* attr, int id, void* value);
int attrib_get_id(const attrib_t* attr);
// The value object (still the attribute's); KYP_ERR_ABSENT while unset.
int attrib_get_value_obj(const attrib_t* attr, void** value);
void attrib_free(attrib_t** attr);

int attribs_new(attribs_t** set);
void attribs_free(attribs_t** set);
// Adds the attribute, which the set takes over.
int attribs_add_attr(attribs_t* set, attrib_t* attr);
int attribs_get_length(const attribs_t* set);
int attribs_write_buf(const attribs_t* set, buffer_t* buf);

int subdir_new(subdir_t** list);
void subdir_free(subdir_t** list);
int subdir_add_attr(subdir_t* list, attrib_t* attr);
// DER of the attributes (the value of subjectDirectoryAttributes);
// KYP_ERR_ENCODE for an empty list.
int subdir_write_buf(const subdir_t* list, buffer_t* buf);

// Every set function below takes its object over and frees one held before.
int rolename_new(rolename_t** role);
void rolename_free(rolename_t** role);
// The authority list may be null (no authority).
int rolename_set_authority_obj(rolename_t* role, gnames_t* authority);
int rolename_set_name_obj(rolename_t* role, gname_t* name);

int clearance_new(clearance_t** clearance);
void clearance_free(clearance_t** clearance);
int clearance_set_policy_id_obj(clearance_t* clearance, asn1_str_t* oid);
int clearance_set_class_list_obj(clearance_t* clearance, asn1_bitstr_t* classes);
int clearance_add_category(clearance_t* clearance, secategory_t* category);

// A security category of the type with the library number (0: set later).
int secategory_new(secategory_t** category, int id);
void secategory_free(secategory_t** category);
int secategory_set_value_obj(secategory_t* category, int id, void* value);

int personalsec_new(personalsec_t** entry);
void personalsec_free(personalsec_t** entry);
// Times: GeneralizedTime objects (asn1_time_new_str).
int personalsec_set_valid_from_obj(personalsec_t* entry, asn1_str_t* time);
int personalsec_set_valid_to_obj(personalsec_t* entry, asn1_str_t* time);
int personalsec_set_issuer_obj(personalsec_t* entry, distname_t* issuer);
// Copies len characters of 7-bit text (-1: up to the terminating zero);
// KYP_ERR_CHARSET for other text.
int personalsec_set_email(personalsec_t* entry, const char* text, int len);

#ifdef __cplusplus
}
#endif
