/*
 * Holds certificate extensions, lists of them, and statements that pair an object identifier with
 * a value, and converts the extensions to and from OpenSSL's structures. An extension has three
 * parts, identifier, critical flag and value, each wrapping an ASN1_TYPE that may be null.
 * Decoding parses the buffer with OpenSSL and copies every entry through FromExtensions, while
 * ToExtensions builds the OpenSSL stack in the other direction. Lists own what is added to them
 * and release it when freed, whereas the getters return pointers that still belong to the object.
 */
#include "asn1_internal.h"

#include <openssl/err.h>

using namespace kyp_pki;
using namespace kyp_asn1;

namespace {

using OctetPtr = std::unique_ptr<ASN1_OCTET_STRING, Deleter<ASN1_OCTET_STRING_free>>;

// Resetting each pointer makes a second call harmless, since ASN1_TYPE_free accepts null.
void ReleaseParts(extension_st& e)
{
    for (asn1_str_st* part : {&e.oid, &e.critical, &e.value}) {
        ASN1_TYPE_free(part->value);
        part->value = nullptr;
    }
}

// Makes the part hold an OCTET STRING with the bytes.
int SetOctets(asn1_str_st& part, const unsigned char* data, int len)
{
    // The new value is completed before the old one is freed, so a failed allocation leaves the
    // part as it was. ASN1_TYPE_set takes over the string, hence the release().
    OctetPtr octets(ASN1_OCTET_STRING_new());
    if (!octets || !ASN1_OCTET_STRING_set(octets.get(), data, len))
        return Fail(KYP_ERR_MEMORY);
    ASN1_TYPE* t = ASN1_TYPE_new();
    if (!t)
        return Fail(KYP_ERR_MEMORY);
    ASN1_TYPE_set(t, V_ASN1_OCTET_STRING, octets.release());
    ASN1_TYPE_free(part.value);
    part.value = t;
    return KYP_OK;
}

int NewExtension(const X509_EXTENSION* x, extension_t** out)
{
    extension_t* ext = nullptr;
    if (int rc = NewObject(&ext); rc != KYP_OK)
        return rc;
    // The identifier is duplicated because the X509_EXTENSION keeps its own and may be freed
    // before the new object.
    ASN1_OBJECT* obj = OBJ_dup(X509_EXTENSION_get_object(const_cast<X509_EXTENSION*>(x)));
    ext->oid.value = obj ? ASN1_TYPE_new() : nullptr;
    int rc = KYP_ERR_MEMORY;
    if (ext->oid.value) {
        ASN1_TYPE_set(ext->oid.value, V_ASN1_OBJECT, obj);
        // The type now owns the identifier. Clearing obj turns the common ASN1_OBJECT_free below
        // into a no-op on this path, while it still frees the copy if ASN1_TYPE_new failed.
        obj = nullptr;
        const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(const_cast<X509_EXTENSION*>(x));
        rc = SetOctets(ext->value, ASN1_STRING_get0_data(data), ASN1_STRING_length(data));
    }
    // The flag is written only for a critical extension, which matches X.509, where a missing flag
    // means false.
    if (rc == KYP_OK && X509_EXTENSION_get_critical(x))
        rc = asn1_bool_set_int(&ext->critical, 1);
    ASN1_OBJECT_free(obj);
    if (rc != KYP_OK) {
        extension_free(&ext);
        return Fail(rc);
    }
    *out = ext;
    return KYP_OK;
}

} // namespace

namespace kyp_asn1 {

int ToExtensions(const extensions_t* list, ExtsPtr& out)
{
    ExtsPtr exts(sk_X509_EXTENSION_new_null());
    if (!exts)
        return Fail(KYP_ERR_MEMORY);
    for (const extension_t* e : list->exts) {
        // An extension without an identifier cannot be encoded, so the whole conversion fails. The
        // smart pointer frees the entries built so far, and out is untouched.
        if (!e->oid.value || e->oid.value->type != V_ASN1_OBJECT)
            return KYP_ERR_ENCODE;
        int critical = 0;
        asn1_bool_get_int(&e->critical, &critical);
        // An absent value is encoded as an empty OCTET STRING. This holder lives until the end of
        // the iteration, and X509_EXTENSION_create_by_OBJ copies both the identifier and the data,
        // so the list keeps its own.
        OctetPtr empty;
        ASN1_OCTET_STRING* data = e->value.value ? e->value.value->value.octet_string : nullptr;
        if (!data) {
            empty.reset(ASN1_OCTET_STRING_new());
            data = empty.get();
        }
        X509_EXTENSION* x = data ? X509_EXTENSION_create_by_OBJ(nullptr, e->oid.value->value.object, critical, data)
                                 : nullptr;
        // The stack owns x only after a successful push, so a failed push must free it here.
        if (!x || !sk_X509_EXTENSION_push(exts.get(), x)) {
            X509_EXTENSION_free(x);
            return Fail(KYP_ERR_MEMORY);
        }
    }
    out = std::move(exts);
    return KYP_OK;
}

int FromExtensions(const STACK_OF(X509_EXTENSION)* exts, extensions_t** out)
{
    extensions_t* list = nullptr;
    if (int rc = extensions_new(&list); rc != KYP_OK)
        return rc;
    // OpenSSL reports -1 entries for a null stack, so the loop is skipped and the result is an
    // empty list.
    for (int i = 0; i < sk_X509_EXTENSION_num(exts); ++i) {
        extension_t* ext = nullptr;
        if (int rc = NewExtension(sk_X509_EXTENSION_value(exts, i), &ext); rc != KYP_OK) {
            extensions_free(&list);
            return rc;
        }
        list->exts.push_back(ext);
    }
    *out = list;
    return KYP_OK;
}

} // namespace kyp_asn1

extern "C" int extension_new(extension_t** ext)
{
    return NewObject(ext);
}

namespace {

// A new extension whose identifier setOid sets.
template <class SetOid>
int NewExtensionWith(extension_t** ext, SetOid setOid, int critical, const buffer_t* value)
{
    // OpenSSL lengths are ints, so a value above 0x7FFFFFFF bytes is refused here, before the cast
    // below could change its size.
    if (!ext || !value || buffer_size(value) > 0x7FFFFFFF)
        return KYP_ERR_INVALID_ARG;
    return NewObject(ext, [&](extension_st& e) {
        int rc = setOid(&e.oid);
        if (rc == KYP_OK && critical)
            rc = asn1_bool_set_int(&e.critical, 1);
        if (rc == KYP_OK)
            rc = SetOctets(e.value, buffer_data(value), static_cast<int>(buffer_size(value)));
        // Parts set before the failing step are released here: if SetOctets fails, for example,
        // the identifier is already in place.
        if (rc != KYP_OK)
            ReleaseParts(e);
        return rc;
    });
}

} // namespace

extern "C" int extension_new_id(extension_t** ext, int id, int critical, const buffer_t* value)
{
    return NewExtensionWith(ext, [id](asn1_str_t* oid) { return asn1_oid_set_id(oid, id); }, critical, value);
}

extern "C" int extension_new_oid(extension_t** ext, const char* dotted, int critical, const buffer_t* value)
{
    if (!dotted)
        return KYP_ERR_INVALID_ARG;
    return NewExtensionWith(ext, [dotted](asn1_str_t* oid) { return asn1_oid_set_oid(oid, dotted); }, critical, value);
}

extern "C" void extension_free(extension_t** ext)
{
    FreeObject(ext, ReleaseParts);
}

// The result points inside the extension: it must not be freed and is valid only while the
// extension lives.
extern "C" asn1_str_t* extension_get_oid(extension_t* ext)
{
    return ext ? &ext->oid : nullptr;
}

extern "C" asn1_str_t* extension_get_critical(extension_t* ext)
{
    return ext ? &ext->critical : nullptr;
}

// An extension without a value yields null and KYP_ERR_ABSENT, so a caller can tell it from an
// empty value, which yields KYP_OK.
extern "C" int extension_get_value(const extension_t* ext, asn1_str_t** value)
{
    if (!ext || !value)
        return KYP_ERR_INVALID_ARG;
    *value = ext->value.value ? const_cast<asn1_str_t*>(&ext->value) : nullptr;
    return *value ? KYP_OK : KYP_ERR_ABSENT;
}

extern "C" int extension_get_id(const extension_t* ext)
{
    return ext ? asn1_oid_get_id(&ext->oid) : 0;
}

extern "C" int extensions_new(extensions_t** list)
{
    return NewObject(list);
}

extern "C" void extensions_free(extensions_t** list)
{
    FreeObject(list, [](extensions_st& l) { FreeAll(l.exts, extension_free); });
}

// The list takes over the extension, so the caller must not free it afterwards or add it to a
// second list.
extern "C" int extensions_add_ext(extensions_t* list, extension_t* ext)
{
    if (!list || !ext)
        return KYP_ERR_INVALID_ARG;
    list->exts.push_back(ext);
    return KYP_OK;
}

extern "C" int extensions_clear_ext(extensions_t* list)
{
    if (!list)
        return KYP_ERR_INVALID_ARG;
    FreeAll(list->exts, extension_free);
    return KYP_OK;
}

extern "C" int extensions_get_length(const extensions_t* list)
{
    return list ? static_cast<int>(list->exts.size()) : -1;
}

// The first match wins if an identifier occurs twice. The extension found still belongs to the
// list, and *ext is null when there is none.
extern "C" int extensions_get_extension_by_id(const extensions_t* list, int id, extension_t** ext)
{
    if (!list || !ext)
        return KYP_ERR_INVALID_ARG;
    *ext = nullptr;
    for (extension_t* e : list->exts)
        if (extension_get_id(e) == id) {
            *ext = e;
            return KYP_OK;
        }
    return KYP_ERR_NOT_FOUND;
}

extern "C" int extensions_write_buf(const extensions_t* list, buffer_t* buf)
{
    return WriteBuf(list, buf);
}

extern "C" int extensions_new_buf(extensions_t** list, const buffer_t* buf)
{
    if (!list || !buf)
        return KYP_ERR_INVALID_ARG;
    *list = nullptr;
    ExtsPtr exts(D2iExact(d2i_X509_EXTENSIONS, FreeExtensionStack, buffer_data(buf), buffer_size(buf)));
    if (!exts)
        return KYP_ERR_DECODE;
    return FromExtensions(exts.get(), list);
}

extern "C" int qcstmt_new(qcstmt_t** stmt, int id)
{
    return NewObject(stmt, [id](qcstmt_st& s) { return SetOid(s.id, id); });
}

extern "C" int qcstmt_set_value_obj(qcstmt_t* stmt, int id, void* value)
{
    if (!stmt)
        return KYP_ERR_INVALID_ARG;
    // The identifier is set first, so if that fails the value already attached stays in place.
    if (int rc = SetOid(stmt->id, id); rc != KYP_OK)
        return rc;
    Link(stmt->info, value);
    return KYP_OK;
}

extern "C" void qcstmt_free(qcstmt_t** stmt)
{
    FreeObject(stmt, [](qcstmt_st& s) {
        ASN1_OBJECT_free(s.id);
        FreeValue(&s.info);
    });
}

extern "C" int qcstmts_new(qcstmts_t** list)
{
    return NewObject(list);
}

extern "C" void qcstmts_free(qcstmts_t** list)
{
    FreeObject(list, [](qcstmts_st& l) { FreeAll(l.stmts, qcstmt_free); });
}

// Ownership passes to the list on success only; after KYP_ERR_INVALID_ARG the caller still has to
// free the statement.
extern "C" int qcstmts_add_stmt(qcstmts_t* list, qcstmt_t* stmt)
{
    if (!list || !stmt)
        return KYP_ERR_INVALID_ARG;
    list->stmts.push_back(stmt);
    return KYP_OK;
}

extern "C" int qcstmts_write_buf(const qcstmts_t* list, buffer_t* buf)
{
    return WriteBuf(list, buf);
}
