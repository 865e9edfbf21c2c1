// Extensions (RFC 5280 Extension), extension lists and the QC statements
// that the qcStatements extension carries.
#pragma once

#include "kyp/asn1.h"
#include "kyp/buffer.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct extension_st extension_t;
typedef struct extensions_st extensions_t;
typedef struct qcstmt_st qcstmt_t;
typedef struct qcstmts_st qcstmts_t;

// An empty extension: no identifier yet, not critical, no value.
int extension_new(extension_t** ext);
// An extension with the library number (kyp/oid.h), the critical flag and
// a copy of the buffer's bytes as its value.
int extension_new_id(extension_t** ext, int id, int critical, const buffer_t* value);
// The same with the identifier as dotted text (any identifier);
// KYP_ERR_INVALID_ARG for text that is no identifier.
int extension_new_oid(extension_t** ext, const char* dotted, int critical, const buffer_t* value);
void extension_free(extension_t** ext);
// The extension's own parts, changed in place with the asn1_* functions:
// its identifier (an object identifier) and its critical flag (a boolean).
asn1_str_t* extension_get_oid(extension_t* ext);
asn1_str_t* extension_get_critical(extension_t* ext);
// The value (an OCTET STRING, still the extension's).
int extension_get_value(const extension_t* ext, asn1_str_t** value);
// Library number of the identifier, 0 when it has none.
int extension_get_id(const extension_t* ext);

int extensions_new(extensions_t** list);
void extensions_free(extensions_t** list);
// Appends the extension, which the list takes over.
int extensions_add_ext(extensions_t* list, extension_t* ext);
// Frees every extension; the list stays usable.
int extensions_clear_ext(extensions_t* list);
int extensions_get_length(const extensions_t* list);
// The first extension with the library number (still the list's);
// KYP_ERR_NOT_FOUND when the list has none.
int extensions_get_extension_by_id(const extensions_t* list, int id, extension_t** ext);
// DER of the list (Extensions).
int extensions_write_buf(const extensions_t* list, buffer_t* buf);
int extensions_new_buf(extensions_t** list, const buffer_t* buf);

// A QC statement: its identifier (library number; 0 until set) and its
// optional information (any value object).
int qcstmt_new(qcstmt_t** stmt, int id);
// Sets the identifier and the information (taken over; may be null).
int qcstmt_set_value_obj(qcstmt_t* stmt, int id, void* value);
void qcstmt_free(qcstmt_t** stmt);

int qcstmts_new(qcstmts_t** list);
void qcstmts_free(qcstmts_t** list);
// Appends the statement, which the list takes over.
int qcstmts_add_stmt(qcstmts_t* list, qcstmt_t* stmt);
// DER of the statements (QCStatements, the value of the qcStatements
// extension); KYP_ERR_ENCODE for an empty list.
int qcstmts_write_buf(const qcstmts_t* list, buffer_t* buf);

#ifdef __cplusplus
}
#endif
