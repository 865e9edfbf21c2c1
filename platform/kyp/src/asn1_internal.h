// Layouts of the ASN.1 value objects (strings, names, general names,
// extensions, attributes and their containers) and the helpers that encode
// them.
//
// Every value object starts with a Head that names its kind, so that the
// functions taking "any value" (attrib_set_value_obj and the like) can tell
// what they were given. A container keeps plain links to the objects put
// into it and frees them with itself; its DER is made from their state when
// it is written, so an object shared with a container may still change.
#pragma once

#include "pki_internal.h"

#include "kyp/asn1.h"
#include "kyp/attr.h"
#include "kyp/buffer.h"
#include "kyp/ext.h"
#include "kyp/gname.h"
#include "kyp/name.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kyp_asn1 {

enum class Kind : uint32_t {
    Str = 0x4B590101,
    Typeval,
    Rdn,
    Distname,
    Gname,
    Gnames,
    Extension,
    Extensions,
    Attrib,
    Attribs,
    Subdir,
    Qcstmt,
    Qcstmts,
    Rolename,
    Clearance,
    Secategory,
    Personalsec,
};

struct Head {
    Kind kind;
};

using Bytes = std::vector<unsigned char>;

} // namespace kyp_asn1

// An ASN.1 value of any universal type; null while empty.
struct asn1_str_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Str};
    ASN1_TYPE* value = nullptr;
};

struct typeval_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Typeval};
    X509_NAME_ENTRY* entry = nullptr;
};

struct rdn_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Rdn};
    std::vector<typeval_t*> attrs;
};

struct distname_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Distname};
    std::vector<rdn_t*> rdns;
};

struct gname_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Gname};
    int tag = -1;
    void* value = nullptr; // asn1_str_t or distname_t, by tag
};

struct gnames_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Gnames};
    std::vector<gname_t*> names;
};

struct extension_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Extension};
    asn1_str_st oid;      // OBJECT IDENTIFIER, empty while unset
    asn1_str_st critical; // BOOLEAN, empty means false
    asn1_str_st value;    // OCTET STRING, empty means no bytes
};

struct extensions_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Extensions};
    std::vector<extension_t*> exts;
};

struct attrib_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Attrib};
    ASN1_OBJECT* type = nullptr;
    void* value = nullptr; // any value object
};

// Attribute sets (SET OF Attribute) and subject directory attributes
// (SEQUENCE OF Attribute) share the layout.
struct attribs_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Attribs};
    std::vector<attrib_t*> attrs;
};

struct subdir_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Subdir};
    std::vector<attrib_t*> attrs;
};

struct qcstmt_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Qcstmt};
    ASN1_OBJECT* id = nullptr;
    void* info = nullptr; // any value object, may be absent
};

struct qcstmts_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Qcstmts};
    std::vector<qcstmt_t*> stmts;
};

struct rolename_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Rolename};
    gnames_t* authority = nullptr;
    gname_t* name = nullptr;
};

struct clearance_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Clearance};
    asn1_str_t* policy = nullptr;     // OBJECT IDENTIFIER
    asn1_bitstr_t* classes = nullptr; // BIT STRING
    std::vector<secategory_t*> categories;
};

struct secategory_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Secategory};
    ASN1_OBJECT* type = nullptr;
    void* value = nullptr;
};

struct personalsec_st {
    kyp_asn1::Head head{kyp_asn1::Kind::Personalsec};
    asn1_str_t* valid_from = nullptr;
    asn1_str_t* valid_to = nullptr;
    distname_t* issuer = nullptr;
    std::string email;
};

namespace kyp_asn1 {

using ObjPtr = std::unique_ptr<ASN1_OBJECT, kyp_pki::Deleter<ASN1_OBJECT_free>>;
using TypePtr = std::unique_ptr<ASN1_TYPE, kyp_pki::Deleter<ASN1_TYPE_free>>;
using NamePtr = std::unique_ptr<X509_NAME, kyp_pki::Deleter<X509_NAME_free>>;
using GnamePtr = std::unique_ptr<GENERAL_NAME, kyp_pki::Deleter<GENERAL_NAME_free>>;
using GnamesPtr = std::unique_ptr<GENERAL_NAMES, kyp_pki::Deleter<GENERAL_NAMES_free>>;
inline void FreeExtensionStack(STACK_OF(X509_EXTENSION)* s)
{
    sk_X509_EXTENSION_pop_free(s, X509_EXTENSION_free);
}
using ExtsPtr = std::unique_ptr<STACK_OF(X509_EXTENSION), kyp_pki::Deleter<FreeExtensionStack>>;

// Frees every object of a container's list and empties it.
template <class T>
void FreeAll(std::vector<T*>& items, void (*release)(T**))
{
    for (T*& item : items)
        release(&item);
    items.clear();
}

// The kind of a value object, read from its head.
inline Kind KindOf(const void* obj)
{
    return static_cast<const Head*>(obj)->kind;
}

// A new OpenSSL object of a library number (null when the number is unknown).
ASN1_OBJECT* OidObject(int id);
// Makes obj the identifier of the number; 0 leaves it as it is.
// KYP_ERR_UNSUPPORTED for an unknown number.
int SetOid(ASN1_OBJECT*& obj, int id);
// Puts a value object into a link of a container: one held before is freed.
void Link(void*& slot, void* value);
// The library number of an OpenSSL object (0 when it has none).
int OidId(const ASN1_OBJECT* obj);

// DER writing: one TLV with a tag of one or two bytes (0x5F29, 0x7F21).
void PutTlv(Bytes& out, unsigned tag, const unsigned char* content, size_t len);
inline void PutTlv(Bytes& out, unsigned tag, const Bytes& content)
{
    PutTlv(out, tag, content.data(), content.size());
}

// DER of a value object of any kind; KYP_ERR_INVALID_ARG for null,
// KYP_ERR_ENCODE when it is incomplete.
int EncodeValue(const void* obj, Bytes& out);
// Frees a value object of any kind and empties the handle.
void FreeValue(void** obj);
// The encoding replaces the buffer's contents.
int WriteBuf(const void* obj, buffer_t* buf);

// OpenSSL forms of the objects, made from their state now.
int ToX509Name(const distname_t* dn, NamePtr& out);
int ToGeneralName(const gname_t* g, GnamePtr& out);
int ToExtensions(const extensions_t* list, ExtsPtr& out);
// Library objects made from OpenSSL forms.
int FromX509Name(const X509_NAME* name, distname_t** out);
int FromGeneralNames(const GENERAL_NAMES* names, gnames_t** out);
int FromExtensions(const STACK_OF(X509_EXTENSION)* exts, extensions_t** out);
// A new string object holding a copy of the value.
int NewStr(const ASN1_TYPE* value, asn1_str_t** out);
// A value object read from an attribute's value: an extension list for the
// extension request, a string object holding the value otherwise.
int AttributeValue(const ASN1_OBJECT* type, const ASN1_TYPE* value, void** out);
// An OpenSSL attribute made from the library attribute now.
int ToX509Attribute(const attrib_t* attr, X509_ATTRIBUTE** out);

// Whether the bytes are a valid content of a string of the tag: 0,
// KYP_ERR_CHARSET, or KYP_ERR_UNSUPPORTED for a tag that is no string.
int CheckString(int tag, const unsigned char* p, size_t n);

// Drops the OpenSSL error queue and returns the code.
int Fail(int code);

// DER of an OpenSSL object through its i2d function.
template <class T>
int I2d(int (*fn)(const T*, unsigned char**), const T* x, Bytes& out)
{
    const int n = x ? fn(x, nullptr) : 0;
    if (n <= 0)
        return Fail(KYP_ERR_ENCODE);
    out.resize(static_cast<size_t>(n));
    unsigned char* p = out.data();
    fn(x, &p);
    return KYP_OK;
}

// An OpenSSL object read from exactly the bytes through its d2i function;
// null when they hold anything else.
template <class T>
T* D2iExact(T* (*fn)(T**, const unsigned char**, long), std::type_identity_t<void (*)(T*)> release,
            const unsigned char* data, size_t len)
{
    if (!data || len == 0 || len > 0x7FFFFFFF)
        return nullptr;
    const unsigned char* p = data;
    T* x = fn(nullptr, &p, static_cast<long>(len));
    ERR_clear_error();
    if (x && p != data + len) {
        release(x);
        x = nullptr;
    }
    return x;
}

} // namespace kyp_asn1
