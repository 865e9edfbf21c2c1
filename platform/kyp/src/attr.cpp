/*
 * Builds and frees attributes, attribute lists, role names, clearances, secategory and personalsec
 * objects behind a C interface. Setters that take an object check it before they store its
 * pointer: on success the outer object owns it, while a refused one stays with the caller. An
 * attribute gets its type and value first and then goes into an attribs or subdir list, an order
 * that AddAttr enforces. Freeing an outer object also frees what is linked into it, so callers
 * must not free linked parts themselves.
 */
#include "asn1_internal.h"

#include "kyp/oid.h"

#include <cstring>

using namespace kyp_pki;
using namespace kyp_asn1;

namespace {

// The kind of value that an attribute of the number must hold; Str stands
// for "any value".
Kind ValueKindOf(int id)
{
    // An id whose value has a structure of its own needs a case here; without one,
    // attrib_set_value_obj accepts any object for it.
    switch (id) {
    case KYP_OID_EXTENSION_REQUEST: return Kind::Extensions;
    case KYP_OID_ROLE: return Kind::Rolename;
    case KYP_OID_CLEARANCE: return Kind::Clearance;
    default: return Kind::Str;
    }
}

// Puts a typed object into a typed link (taken over; one held before is freed).
template <class T>
int LinkTyped(T*& slot, T* value, Kind kind)
{
    // A null value skips the kind check and goes on to Link; rolename_set_authority_obj is the one
    // caller that lets null get this far.
    if (value && KindOf(value) != kind)
        return KYP_ERR_INVALID_ARG;
    // A T* cannot bind to a void*&, so the pointer passes through a local. Without the write-back
    // below, the slot would still point at the object held before.
    void* link = slot;
    Link(link, value);
    slot = static_cast<T*>(link);
    return KYP_OK;
}

// Serves both list types, as each keeps its attributes in attrs. The pointer itself is stored and
// later freed with the list, so an attribute may be added once and to one list.
template <class T>
int AddAttr(T* list, attrib_t* attr)
{
    if (!list || !attr || !attr->type || !attr->value)
        return KYP_ERR_INVALID_ARG;
    list->attrs.push_back(attr);
    return KYP_OK;
}

} // namespace

// Sets the type alone. AddAttr also wants a value, so attrib_set_value_obj has to follow before
// the attribute can join a list.
extern "C" int attrib_new(attrib_t** attr, int id)
{
    return NewObject(attr, [id](attrib_st& a) { return SetOid(a.type, id); });
}

// With id 0 the value is checked against the type the attribute already has: one made for
// KYP_OID_ROLE still takes nothing but a Rolename.
extern "C" int attrib_set_value_obj(attrib_t* attr, int id, void* value)
{
    if (!attr || !value)
        return KYP_ERR_INVALID_ARG;
    const int type = id ? id : OidId(attr->type);
    if (const Kind want = ValueKindOf(type); want != Kind::Str && KindOf(value) != want)
        return KYP_ERR_INVALID_ARG;
    // SetOid can fail, so it runs before Link takes the value over. On failure the old value is
    // still linked and the caller still owns the new one.
    if (int rc = SetOid(attr->type, id); rc != KYP_OK)
        return rc;
    Link(attr->value, value);
    return KYP_OK;
}

extern "C" int attrib_get_id(const attrib_t* attr)
{
    return attr ? OidId(attr->type) : 0;
}

// Lends the pointer: the attribute goes on owning the value. When there is none, *value becomes
// null and the result is KYP_ERR_ABSENT.
extern "C" int attrib_get_value_obj(const attrib_t* attr, void** value)
{
    if (!attr || !value)
        return KYP_ERR_INVALID_ARG;
    *value = attr->value;
    return attr->value ? KYP_OK : KYP_ERR_ABSENT;
}

extern "C" void attrib_free(attrib_t** attr)
{
    // The value is an untyped pointer that may hold objects of several kinds, so it goes to
    // FreeValue and not to one fixed free function.
    FreeObject(attr, [](attrib_st& a) {
        ASN1_OBJECT_free(a.type);
        FreeValue(&a.value);
    });
}

extern "C" int attribs_new(attribs_t** set)
{
    return NewObject(set);
}

extern "C" void attribs_free(attribs_t** set)
{
    FreeObject(set, [](attribs_st& s) { FreeAll(s.attrs, attrib_free); });
}

extern "C" int attribs_add_attr(attribs_t* set, attrib_t* attr)
{
    return AddAttr(set, attr);
}

// Null gives -1, which keeps it apart from an empty set, whose length is 0.
extern "C" int attribs_get_length(const attribs_t* set)
{
    return set ? static_cast<int>(set->attrs.size()) : -1;
}

extern "C" int attribs_write_buf(const attribs_t* set, buffer_t* buf)
{
    return WriteBuf(set, buf);
}

extern "C" int subdir_new(subdir_t** list)
{
    return NewObject(list);
}

extern "C" void subdir_free(subdir_t** list)
{
    FreeObject(list, [](subdir_st& s) { FreeAll(s.attrs, attrib_free); });
}

extern "C" int subdir_add_attr(subdir_t* list, attrib_t* attr)
{
    return AddAttr(list, attr);
}

extern "C" int subdir_write_buf(const subdir_t* list, buffer_t* buf)
{
    return WriteBuf(list, buf);
}

extern "C" int rolename_new(rolename_t** role)
{
    return NewObject(role);
}

extern "C" void rolename_free(rolename_t** role)
{
    FreeObject(role, [](rolename_st& r) {
        gnames_free(&r.authority);
        gname_free(&r.name);
    });
}

// Unlike the name, the authority may be null; LinkTyped then links null in place of the one held.
extern "C" int rolename_set_authority_obj(rolename_t* role, gnames_t* authority)
{
    return role ? LinkTyped(role->authority, authority, Kind::Gnames) : KYP_ERR_INVALID_ARG;
}

extern "C" int rolename_set_name_obj(rolename_t* role, gname_t* name)
{
    return role && name ? LinkTyped(role->name, name, Kind::Gname) : KYP_ERR_INVALID_ARG;
}

extern "C" int clearance_new(clearance_t** clearance)
{
    return NewObject(clearance);
}

extern "C" void clearance_free(clearance_t** clearance)
{
    FreeObject(clearance, [](clearance_st& c) {
        asn1_oid_free(&c.policy);
        classlist_free(&c.classes);
        FreeAll(c.categories, secategory_free);
    });
}

// Kind::Str alone does not tell an object identifier from other ASN.1 strings, so the ASN.1 type
// is tested as well. The class list below gets the same test for a bit string.
extern "C" int clearance_set_policy_id_obj(clearance_t* clearance, asn1_str_t* oid)
{
    if (!clearance || !oid || asn1_str_get_type(oid) != V_ASN1_OBJECT)
        return KYP_ERR_INVALID_ARG;
    return LinkTyped(clearance->policy, oid, Kind::Str);
}

extern "C" int clearance_set_class_list_obj(clearance_t* clearance, asn1_bitstr_t* classes)
{
    if (!clearance || !classes || asn1_str_get_type(classes) != V_ASN1_BIT_STRING)
        return KYP_ERR_INVALID_ARG;
    return LinkTyped(clearance->classes, classes, Kind::Str);
}

extern "C" int clearance_add_category(clearance_t* clearance, secategory_t* category)
{
    if (!clearance || !category || KindOf(category) != Kind::Secategory)
        return KYP_ERR_INVALID_ARG;
    clearance->categories.push_back(category);
    return KYP_OK;
}

extern "C" int secategory_new(secategory_t** category, int id)
{
    return NewObject(category, [id](secategory_st& c) { return SetOid(c.type, id); });
}

extern "C" void secategory_free(secategory_t** category)
{
    FreeObject(category, [](secategory_st& c) {
        ASN1_OBJECT_free(c.type);
        FreeValue(&c.value);
    });
}

// KYP_OID_PERSONAL_SECURITY is the one id that fixes the kind of the value. The type is set before
// the value is linked, so a failing SetOid leaves the new value with the caller.
extern "C" int secategory_set_value_obj(secategory_t* category, int id, void* value)
{
    if (!category || !value)
        return KYP_ERR_INVALID_ARG;
    if (id == KYP_OID_PERSONAL_SECURITY && KindOf(value) != Kind::Personalsec)
        return KYP_ERR_INVALID_ARG;
    if (int rc = SetOid(category->type, id); rc != KYP_OK)
        return rc;
    Link(category->value, value);
    return KYP_OK;
}

extern "C" int personalsec_new(personalsec_t** entry)
{
    return NewObject(entry);
}

extern "C" void personalsec_free(personalsec_t** entry)
{
    FreeObject(entry, [](personalsec_st& p) {
        asn1_time_free(&p.valid_from);
        asn1_time_free(&p.valid_to);
        distname_free(&p.issuer);
    });
}

namespace {

// Takes GeneralizedTime and refuses UTCTime, although both are ASN.1 time strings.
int SetTime(personalsec_t* entry, asn1_str_t*& slot, asn1_str_t* time)
{
    if (!entry || !time || asn1_str_get_type(time) != V_ASN1_GENERALIZEDTIME)
        return KYP_ERR_INVALID_ARG;
    return LinkTyped(slot, time, Kind::Str);
}

} // namespace

extern "C" int personalsec_set_valid_from_obj(personalsec_t* entry, asn1_str_t* time)
{
    // The entry is tested here too, because entry->valid_from is bound to a reference before
    // SetTime can make its own test.
    return entry ? SetTime(entry, entry->valid_from, time) : KYP_ERR_INVALID_ARG;
}

extern "C" int personalsec_set_valid_to_obj(personalsec_t* entry, asn1_str_t* time)
{
    return entry ? SetTime(entry, entry->valid_to, time) : KYP_ERR_INVALID_ARG;
}

extern "C" int personalsec_set_issuer_obj(personalsec_t* entry, distname_t* issuer)
{
    return entry && issuer ? LinkTyped(entry->issuer, issuer, Kind::Distname) : KYP_ERR_INVALID_ARG;
}

extern "C" int personalsec_set_email(personalsec_t* entry, const char* text, int len)
{
    if (!entry || !text)
        return KYP_ERR_INVALID_ARG;
    const size_t n = len < 0 ? std::strlen(text) : static_cast<size_t>(len);
    if (int rc = CheckString(V_ASN1_IA5STRING, reinterpret_cast<const unsigned char*>(text), n); rc != KYP_OK)
        return rc;
    // Reached only after the check, so refused text leaves the old address in place. The bytes are
    // copied and the caller keeps text.
    entry->email.assign(text, n);
    return KYP_OK;
}
