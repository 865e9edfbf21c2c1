/*
 * Represents X.509 general names as a tag plus a value object and converts them to and from
 * OpenSSL's GENERAL_NAME. E-mail, DNS, URI, IP address, registered identifier and directory names
 * have a value object of their own kind, while the other kinds are kept as the DER of the entire
 * name in an OCTET STRING. ValueOf and HoldWholeName produce that second form, and ToGeneralName
 * decodes it again, so the three must agree on it. Decoded lists come in through FromGeneralNames,
 * and lists own the names added to them.
 */
#include "asn1_internal.h"

#include <openssl/err.h>

using namespace kyp_pki;
using namespace kyp_asn1;

namespace {

// These are the kinds that GeneralName defines as IA5String, and ToGeneralName relies on this test
// to pick that type.
bool IsText(int tag)
{
    return tag == KYP_GN_RFC822_NAME || tag == KYP_GN_DNS_NAME || tag == KYP_GN_URI;
}

// Whether the value object suits a name of the tag.
bool Suits(int tag, const void* value)
{
    if (tag == KYP_GN_DIRECTORY_NAME)
        return KindOf(value) == Kind::Distname;
    if (KindOf(value) != Kind::Str)
        return false;
    const auto* s = static_cast<const asn1_str_t*>(value);
    const int type = asn1_str_get_type(s);
    if (tag == KYP_GN_REGISTERED_ID)
        return type == V_ASN1_OBJECT;
    if (tag == KYP_GN_IP_ADDRESS) {
        const int n = asn1_str_get_length(s);
        return type == V_ASN1_OCTET_STRING && (n == 4 || n == 16);
    }
    // What is left are the text kinds. Types that hold no character string are ruled out first,
    // then the bytes are checked as IA5String whatever string type they carry, because
    // ToGeneralName writes them out as that type.
    return type != V_ASN1_OBJECT && type != V_ASN1_BOOLEAN && type != V_ASN1_NULL && type != 0 &&
           CheckString(V_ASN1_IA5STRING, asn1_str_get_str(s), static_cast<size_t>(asn1_str_get_length(s))) == KYP_OK;
}

// A string object holding a copy of an OpenSSL string as the type given.
int StrValue(const ASN1_STRING* s, int type, void** out)
{
    std::unique_ptr<ASN1_STRING, Deleter<ASN1_STRING_free>> copy(ASN1_STRING_type_new(type));
    if (!copy || !ASN1_STRING_set(copy.get(), ASN1_STRING_get0_data(s), ASN1_STRING_length(s)))
        return Fail(KYP_ERR_MEMORY);
    TypePtr t(ASN1_TYPE_new());
    if (!t)
        return Fail(KYP_ERR_MEMORY);
    ASN1_TYPE_set(t.get(), type, copy.release());
    asn1_str_t* str = nullptr;
    // The ASN1_TYPE leaves its smart pointer only inside the initializer, so it is still freed if
    // the object is never created.
    int rc = NewObject(&str, [&](asn1_str_st& st) {
        st.value = t.release();
        return KYP_OK;
    });
    *out = str;
    return rc;
}

// The value object of an OpenSSL general name; the kinds the library does
// not build keep the DER of the whole name.
int ValueOf(const GENERAL_NAME* g, void** out)
{
    *out = nullptr;
    int type = 0;
    // The pointer still belongs to the GENERAL_NAME, so each branch below makes a copy and the
    // result can outlive the parsed list.
    void* v = GENERAL_NAME_get0_value(g, &type);
    switch (type) {
    case GEN_EMAIL:
    case GEN_DNS:
    case GEN_URI: return StrValue(static_cast<ASN1_STRING*>(v), V_ASN1_IA5STRING, out);
    case GEN_IPADD: return StrValue(static_cast<ASN1_STRING*>(v), V_ASN1_OCTET_STRING, out);
    case GEN_DIRNAME: {
        distname_t* dn = nullptr;
        int rc = FromX509Name(static_cast<X509_NAME*>(v), &dn);
        *out = dn;
        return rc;
    }
    case GEN_RID: {
        ASN1_OBJECT* obj = OBJ_dup(static_cast<ASN1_OBJECT*>(v));
        TypePtr t(obj ? ASN1_TYPE_new() : nullptr);
        // This covers the failure of either allocation. If only ASN1_TYPE_new failed, the copied
        // identifier has no owner yet and is freed here.
        if (!t) {
            ASN1_OBJECT_free(obj);
            return Fail(KYP_ERR_MEMORY);
        }
        ASN1_TYPE_set(t.get(), V_ASN1_OBJECT, obj);
        asn1_str_t* str = nullptr;
        int rc = NewObject(&str, [&](asn1_str_st& st) {
            st.value = t.release();
            return KYP_OK;
        });
        *out = str;
        return rc;
    }
    default: {
        Bytes der;
        if (int rc = I2d(i2d_GENERAL_NAME, g, der); rc != KYP_OK)
            return rc;
        asn1_str_t* str = nullptr;
        int rc = asn1_str_new_str(&str, V_ASN1_OCTET_STRING, der.data(), static_cast<int>(der.size()));
        *out = str;
        return rc;
    }
    }
}

} // namespace

namespace kyp_asn1 {

int ToGeneralName(const gname_t* g, GnamePtr& out)
{
    // A name that was created but never given a value has nothing to encode.
    if (!g->value)
        return KYP_ERR_ENCODE;
    if (g->tag == KYP_GN_OTHER_NAME || g->tag == KYP_GN_X400_ADDRESS || g->tag == KYP_GN_EDI_PARTY_NAME) {
        // Read from a list: the value holds the DER of the whole name.
        const auto* s = static_cast<const asn1_str_t*>(g->value);
        out.reset(D2iExact(d2i_GENERAL_NAME, GENERAL_NAME_free, asn1_str_get_str(s),
                           static_cast<size_t>(asn1_str_get_length(s))));
        return out ? KYP_OK : KYP_ERR_ENCODE;
    }
    GnamePtr name(GENERAL_NAME_new());
    if (!name)
        return Fail(KYP_ERR_MEMORY);
    if (g->tag == KYP_GN_DIRECTORY_NAME) {
        NamePtr dn;
        if (int rc = ToX509Name(static_cast<const distname_t*>(g->value), dn); rc != KYP_OK)
            return rc;
        GENERAL_NAME_set0_value(name.get(), GEN_DIRNAME, dn.release());
    } else if (g->tag == KYP_GN_REGISTERED_ID) {
        const ASN1_TYPE* t = static_cast<const asn1_str_t*>(g->value)->value;
        // The object is read without a type check. That rests on Suits, which admits only an
        // object identifier for this tag, and on ValueOf, which builds nothing else for it.
        ASN1_OBJECT* obj = OBJ_dup(t->value.object);
        if (!obj)
            return Fail(KYP_ERR_MEMORY);
        GENERAL_NAME_set0_value(name.get(), GEN_RID, obj);
    } else {
        const auto* s = static_cast<const asn1_str_t*>(g->value);
        // Besides the text kinds, gname_set_value_obj lets only IP addresses come this far, and
        // those are raw octets.
        ASN1_STRING* copy = ASN1_STRING_type_new(IsText(g->tag) ? V_ASN1_IA5STRING : V_ASN1_OCTET_STRING);
        if (!copy || !ASN1_STRING_set(copy, asn1_str_get_str(s), asn1_str_get_length(s))) {
            ASN1_STRING_free(copy);
            return Fail(KYP_ERR_MEMORY);
        }
        // The tag is passed directly as OpenSSL's type, and FromGeneralNames stores g->type as the
        // tag, so the KYP_GN_ numbers must stay equal to the GEN_ ones. The name takes over the
        // copy.
        GENERAL_NAME_set0_value(name.get(), g->tag, copy);
    }
    out = std::move(name);
    return KYP_OK;
}

int FromGeneralNames(const GENERAL_NAMES* names, gnames_t** out)
{
    gnames_t* list = nullptr;
    if (int rc = gnames_new(&list); rc != KYP_OK)
        return rc;
    // A null stack counts as -1 entries and gives an empty list.
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(names, i);
        gname_t* name = nullptr;
        int rc = NewObject(&name);
        if (rc == KYP_OK) {
            name->tag = g->type;
            rc = ValueOf(g, &name->value);
        }
        // Adding comes last, so whenever rc reports an error the name is not in the list yet. That
        // is why the name and the list can be freed separately below without releasing anything
        // twice.
        if (rc == KYP_OK)
            rc = gnames_add_name(list, name);
        if (rc != KYP_OK) {
            gname_free(&name);
            gnames_free(&list);
            return rc;
        }
    }
    *out = list;
    return KYP_OK;
}

} // namespace kyp_asn1

extern "C" int gname_new(gname_t** name)
{
    return NewObject(name);
}

extern "C" void gname_free(gname_t** name)
{
    FreeObject(name, [](gname_st& g) { FreeValue(&g.value); });
}

extern "C" int gname_set_value_obj(gname_t* name, int tag, void* value)
{
    if (!name || !value)
        return KYP_ERR_INVALID_ARG;
    // The kinds kept as whole DER are refused here, because ToGeneralName would try to decode
    // their value as a complete name. Other names and EDI party names have their own setters
    // below.
    if (!IsText(tag) && tag != KYP_GN_IP_ADDRESS && tag != KYP_GN_REGISTERED_ID && tag != KYP_GN_DIRECTORY_NAME)
        return KYP_ERR_UNSUPPORTED;
    if (!Suits(tag, value))
        return KYP_ERR_INVALID_ARG;
    // Value and tag change only after both checks have passed, so a refused call leaves the name
    // as it was.
    Link(name->value, value);
    name->tag = tag;
    return KYP_OK;
}

namespace {

// Keeps the DER of a whole name, the form the list encoder copies as it is.
int HoldWholeName(gname_t* name, int tag, GENERAL_NAME* g)
{
    // Encoding and wrapping come before the old value is freed, so a failure in either leaves the
    // name unchanged. The GENERAL_NAME stays with the caller.
    Bytes der;
    if (int rc = I2d(i2d_GENERAL_NAME, g, der); rc != KYP_OK)
        return rc;
    asn1_str_t* value = nullptr;
    if (int rc = asn1_str_new_str(&value, KYP_ASN1_OCTET_STRING, der.data(), static_cast<int>(der.size())); rc != KYP_OK)
        return rc;
    FreeValue(&name->value);
    name->value = value;
    name->tag = tag;
    return KYP_OK;
}

// A copy of a directory string (UTF8String, PrintableString or IA5String).
ASN1_STRING* DirectoryString(const asn1_str_t* s, int* rc)
{
    const int type = asn1_str_get_type(s);
    if (type != V_ASN1_UTF8STRING && type != V_ASN1_PRINTABLESTRING && type != V_ASN1_IA5STRING) {
        *rc = KYP_ERR_INVALID_ARG;
        return nullptr;
    }
    ASN1_STRING* copy = ASN1_STRING_type_new(type);
    if (!copy || !ASN1_STRING_set(copy, asn1_str_get_str(s), asn1_str_get_length(s))) {
        ASN1_STRING_free(copy);
        *rc = Fail(KYP_ERR_MEMORY);
        return nullptr;
    }
    return copy;
}

} // namespace

extern "C" int gname_set_other_name(gname_t* name, const char* type_oid, const unsigned char* value_der, int len)
{
    if (!name || !type_oid || !value_der || len <= 0)
        return KYP_ERR_INVALID_ARG;
    std::unique_ptr<ASN1_OBJECT, Deleter<ASN1_OBJECT_free>> type(OBJ_txt2obj(type_oid, 1));
    TypePtr value(D2iExact(d2i_ASN1_TYPE, ASN1_TYPE_free, value_der, static_cast<size_t>(len)));
    // A failed parse leaves entries in OpenSSL's per-thread error queue. They are dropped because
    // the caller learns of the failure from the return code.
    ERR_clear_error();
    if (!type || !value)
        return KYP_ERR_INVALID_ARG;
    GnamePtr g(GENERAL_NAME_new());
    // OpenSSL takes over the two parts only when this call succeeds, so they are passed with get()
    // and released afterwards. On failure the smart pointers still free them.
    if (!g || !GENERAL_NAME_set0_othername(g.get(), type.get(), value.get()))
        return Fail(KYP_ERR_MEMORY);
    type.release();
    value.release();
    return HoldWholeName(name, KYP_GN_OTHER_NAME, g.get());
}

extern "C" int gname_set_edi_party(gname_t* name, const asn1_str_t* assigner, const asn1_str_t* party)
{
    if (!name || !party)
        return KYP_ERR_INVALID_ARG;
    int rc = KYP_OK;
    std::unique_ptr<EDIPARTYNAME, Deleter<EDIPARTYNAME_free>> edi(EDIPARTYNAME_new());
    if (!edi)
        return Fail(KYP_ERR_MEMORY);
    // A new EDIPARTYNAME already holds an empty party name: replace it, don't leak it.
    if (assigner) {
        // The assigner is optional in EDIPartyName and is left out when null, but one of an
        // unsuitable string type fails the call before the name is touched.
        ASN1_STRING* value = DirectoryString(assigner, &rc);
        if (!value)
            return rc;
        ASN1_STRING_free(edi->nameAssigner);
        edi->nameAssigner = value;
    }
    ASN1_STRING* value = DirectoryString(party, &rc);
    if (!value)
        return rc;
    ASN1_STRING_free(edi->partyName);
    edi->partyName = value;
    GnamePtr g(GENERAL_NAME_new());
    if (!g)
        return Fail(KYP_ERR_MEMORY);
    GENERAL_NAME_set0_value(g.get(), GEN_EDIPARTY, edi.release());
    return HoldWholeName(name, KYP_GN_EDI_PARTY_NAME, g.get());
}

// Null gives -1 because 0 is a real tag, that of otherName in X.509.
extern "C" int gname_get_tag(const gname_t* name)
{
    return name ? name->tag : -1;
}

// The object returned still belongs to the name. A name without a value gives null and
// KYP_ERR_ABSENT.
extern "C" int gname_get_value_obj(const gname_t* name, void** value)
{
    if (!name || !value)
        return KYP_ERR_INVALID_ARG;
    *value = name->value;
    return name->value ? KYP_OK : KYP_ERR_ABSENT;
}

extern "C" int gnames_new(gnames_t** list)
{
    return NewObject(list);
}

extern "C" void gnames_free(gnames_t** list)
{
    FreeObject(list, [](gnames_st& l) { FreeAll(l.names, gname_free); });
}

// A name without a value is turned away here, long before encoding. Once accepted, the name
// belongs to the list and the caller must not free it.
extern "C" int gnames_add_name(gnames_t* list, gname_t* name)
{
    if (!list || !name || !name->value)
        return KYP_ERR_INVALID_ARG;
    list->names.push_back(name);
    return KYP_OK;
}

extern "C" int gnames_get_length(const gnames_t* list)
{
    return list ? static_cast<int>(list->names.size()) : -1;
}

extern "C" int gnames_get_name(const gnames_t* list, int index, gname_t** name)
{
    if (!list || !name)
        return KYP_ERR_INVALID_ARG;
    *name = nullptr;
    // Indexes start at 0: with two names, 0 and 1 succeed and 2 gives KYP_ERR_NOT_FOUND with *name
    // null. The name returned stays the property of the list.
    if (index < 0 || static_cast<size_t>(index) >= list->names.size())
        return KYP_ERR_NOT_FOUND;
    *name = list->names[static_cast<size_t>(index)];
    return KYP_OK;
}

extern "C" int gnames_write_buf(const gnames_t* list, buffer_t* buf)
{
    return WriteBuf(list, buf);
}

extern "C" int gnames_new_buf(gnames_t** list, const buffer_t* buf)
{
    if (!list || !buf)
        return KYP_ERR_INVALID_ARG;
    *list = nullptr;
    // The parsed OpenSSL list is temporary. FromGeneralNames copies from it, and it is freed on
    // return whether or not that succeeds.
    GnamesPtr names(D2iExact(d2i_GENERAL_NAMES, GENERAL_NAMES_free, buffer_data(buf), buffer_size(buf)));
    if (!names)
        return KYP_ERR_DECODE;
    return FromGeneralNames(names.get(), list);
}
