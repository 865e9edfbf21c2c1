// Encoding and release of value objects of every kind, and the DER of the
// structures that OpenSSL has no type for.
#include "asn1_internal.h"

#include "kyp/oid.h"

#include <openssl/err.h>

#include <algorithm>

using namespace kyp_pki;

namespace kyp_asn1 {

namespace {

// DER tag bytes. The constructed bit 0x20 is already part of 0x30, 0x31 and 0xA0, so a constructed
// [1] is 0xA1 and a primitive [3] is 0x83.
enum : unsigned {
    kSequence = 0x30,
    kSet = 0x31,
    kContext0 = 0xA0, // [n] constructed: kContext0 + n
    kImplicit0 = 0x80, // [n] primitive: kImplicit0 + n
};

int EncodeObject(const ASN1_OBJECT* obj, Bytes& out)
{
    return I2d(i2d_ASN1_OBJECT, obj, out);
}

// The elements encoded one by one.
template <class T>
int EncodeEach(const std::vector<T*>& items, std::vector<Bytes>& out)
{
    out.clear();
    for (const T* item : items) {
        Bytes der;
        // This closes a recursion: EncodeValue calls EncodeList for list kinds, which comes back
        // here for each element. A null element fails with the code EncodeValue gives for null,
        // and the first failure stops the whole list.
        if (int rc = EncodeValue(item, der); rc != KYP_OK)
            return rc;
        out.push_back(std::move(der));
    }
    return KYP_OK;
}

// SEQUENCE OF or SET OF the items; a SET OF is sorted as DER requires.
// An empty list is refused where the structure needs one element or more.
template <class T>
int EncodeList(const std::vector<T*>& items, bool set, bool allow_empty, Bytes& out)
{
    // When an empty list is allowed, the result is a bare tag with length zero, such as 31 00 for
    // a set.
    if (items.empty() && !allow_empty)
        return KYP_ERR_ENCODE;
    std::vector<Bytes> parts;
    if (int rc = EncodeEach(items, parts); rc != KYP_OK)
        return rc;
    // The order is that of the encoded bytes, not of the values, so it can only be settled once
    // every element is encoded. An element starting 30 03 goes before one starting 30 05.
    if (set)
        std::sort(parts.begin(), parts.end());
    Bytes content;
    for (const Bytes& p : parts)
        content.insert(content.end(), p.begin(), p.end());
    // PutTlv appends, so whatever the caller's buffer held must go first. The clearing waits until
    // the elements have encoded without error.
    out.clear();
    PutTlv(out, set ? kSet : kSequence, content);
    return KYP_OK;
}

// The DER with its first (one-byte) tag replaced: IMPLICIT tagging keeps
// the constructed bit of the value.
Bytes Retag(Bytes der, unsigned tag)
{
    // Only the tag byte changes; length and content stay. A SEQUENCE, 0x30, retagged with 0xA0
    // gives 0xA0, and an object identifier, 0x06, retagged with 0x80 stays primitive and gives
    // 0x80.
    if (!der.empty())
        der[0] = static_cast<unsigned char>(tag | (der[0] & 0x20));
    return der;
}

void Append(Bytes& out, const Bytes& part)
{
    out.insert(out.end(), part.begin(), part.end());
}

int EncodeAttrib(const attrib_t* a, Bytes& out)
{
    if (!a->type || !a->value)
        return KYP_ERR_ENCODE;
    Bytes oid, value, content;
    if (int rc = EncodeObject(a->type, oid); rc != KYP_OK)
        return rc;
    if (int rc = EncodeValue(a->value, value); rc != KYP_OK)
        return rc;
    Append(content, oid);
    // The structure calls for a set of values, but an attribute here holds exactly one, so the set
    // has a single element and needs no sorting.
    PutTlv(content, kSet, value);
    out.clear();
    PutTlv(out, kSequence, content);
    return KYP_OK;
}

int EncodeQcstmt(const qcstmt_t* s, Bytes& out)
{
    if (!s->id)
        return KYP_ERR_ENCODE;
    Bytes content;
    if (int rc = EncodeObject(s->id, content); rc != KYP_OK)
        return rc;
    // The information part is optional; without it the sequence holds the identifier alone.
    if (s->info) {
        Bytes info;
        if (int rc = EncodeValue(s->info, info); rc != KYP_OK)
            return rc;
        Append(content, info);
    }
    out.clear();
    PutTlv(out, kSequence, content);
    return KYP_OK;
}

int EncodeRolename(const rolename_t* r, Bytes& out)
{
    if (!r->name)
        return KYP_ERR_ENCODE;
    Bytes content, part;
    if (r->authority) {
        if (int rc = EncodeValue(r->authority, part); rc != KYP_OK)
            return rc;
        // The authority loses its own tag to [0], while the name below is wrapped whole inside [1]
        // and keeps its tag. A reader needs the two treated differently, so Retag and PutTlv must
        // not be swapped here.
        Append(content, Retag(std::move(part), kContext0 + 0));
    }
    if (int rc = EncodeValue(r->name, part); rc != KYP_OK)
        return rc;
    PutTlv(content, kContext0 + 1, part);
    out.clear();
    PutTlv(out, kSequence, content);
    return KYP_OK;
}

// The class list that DER leaves out: {unclassified} alone.
bool IsDefaultClassList(const asn1_bitstr_t* classes)
{
    const unsigned char* bits = asn1_str_get_str(classes);
    // Bit 0 is the top bit of the first byte, so 0x40, binary 0100 0000, has only bit 1 set. The
    // length is tested first, so an empty string is never read.
    return asn1_str_get_length(classes) == 1 && bits[0] == 0x40;
}

int EncodeClearance(const clearance_t* c, Bytes& out)
{
    if (!c->policy)
        return KYP_ERR_ENCODE;
    Bytes content, part;
    if (int rc = EncodeValue(c->policy, content); rc != KYP_OK)
        return rc;
    // DER forbids writing out a value equal to its default. A missing class list and the default
    // one therefore give the same bytes.
    if (c->classes && !IsDefaultClassList(c->classes)) {
        if (int rc = EncodeValue(c->classes, part); rc != KYP_OK)
            return rc;
        Append(content, part);
    }
    // An empty category list is left out altogether, not written as an empty set.
    if (!c->categories.empty()) {
        if (int rc = EncodeList(c->categories, true, false, part); rc != KYP_OK)
            return rc;
        Append(content, part);
    }
    out.clear();
    PutTlv(out, kSequence, content);
    return KYP_OK;
}

int EncodeSecategory(const secategory_t* c, Bytes& out)
{
    if (!c->type || !c->value)
        return KYP_ERR_ENCODE;
    Bytes content, part;
    if (int rc = EncodeObject(c->type, part); rc != KYP_OK)
        return rc;
    Append(content, Retag(std::move(part), kImplicit0 + 0));
    if (int rc = EncodeValue(c->value, part); rc != KYP_OK)
        return rc;
    // The value can be of various kinds, so it is wrapped with its own tag intact; otherwise a
    // reader could not tell what it is.
    PutTlv(content, kContext0 + 1, part);
    out.clear();
    PutTlv(out, kSequence, content);
    return KYP_OK;
}

int EncodePersonalsec(const personalsec_t* p, Bytes& out)
{
    Bytes content, part;
    // The position in this array is the tag number, so the order must not change. A missing part
    // is skipped without shifting the others: an issuer alone is still written under 0xA2.
    const void* explicit_parts[] = {p->valid_from, p->valid_to, p->issuer};
    for (unsigned i = 0; i < 3; ++i) {
        if (!explicit_parts[i])
            continue;
        if (int rc = EncodeValue(explicit_parts[i], part); rc != KYP_OK)
            return rc;
        PutTlv(content, kContext0 + i, part);
    }
    // The address is stored as plain text, not as a value object, so its characters go straight
    // under the primitive tag 0x83.
    if (!p->email.empty())
        PutTlv(content, kImplicit0 + 3, reinterpret_cast<const unsigned char*>(p->email.data()), p->email.size());
    out.clear();
    PutTlv(out, kSequence, content);
    return KYP_OK;
}

} // namespace

// Appends one tag, length and content to what out already holds; callers build a structure by
// repeated calls. Tags above 0xFF are written as two bytes, high byte first.
void PutTlv(Bytes& out, unsigned tag, const unsigned char* content, size_t len)
{
    if (tag > 0xFF)
        out.push_back(static_cast<unsigned char>(tag >> 8));
    out.push_back(static_cast<unsigned char>(tag & 0xFF));
    if (len < 0x80) {
        out.push_back(static_cast<unsigned char>(len));
    } else {
        // Long form: the base-256 digits are collected lowest first and written out in reverse
        // after a byte giving their number. A length of 300, 0x012C, is collected as 2C 01 and
        // written as 82 01 2C; a length of 127 still takes the one-byte form 7F.
        unsigned char digits[sizeof(size_t)];
        int n = 0;
        for (size_t v = len; v; v >>= 8)
            digits[n++] = static_cast<unsigned char>(v & 0xFF);
        out.push_back(static_cast<unsigned char>(0x80 | n));
        while (n)
            out.push_back(digits[--n]);
    }
    if (len)
        out.insert(out.end(), content, content + len);
}

// Finds the kind from the object itself, since the void pointer carries no type. The pointer must
// therefore be one of the value objects listed here; any other would be misread. Single structures
// and lists call back into this function for their parts.
int EncodeValue(const void* obj, Bytes& out)
{
    if (!obj)
        return KYP_ERR_INVALID_ARG;
    switch (KindOf(obj)) {
    case Kind::Str: {
        auto* s = static_cast<const asn1_str_t*>(obj);
        return s->value ? I2d(i2d_ASN1_TYPE, s->value, out) : KYP_ERR_ENCODE;
    }
    case Kind::Typeval:
        return I2d(i2d_X509_NAME_ENTRY, static_cast<const typeval_t*>(obj)->entry, out);
    case Kind::Distname: {
        NamePtr name;
        int rc = ToX509Name(static_cast<const distname_t*>(obj), name);
        return rc != KYP_OK ? rc : I2d(i2d_X509_NAME, name.get(), out);
    }
    case Kind::Gname: {
        GnamePtr name;
        int rc = ToGeneralName(static_cast<const gname_t*>(obj), name);
        return rc != KYP_OK ? rc : I2d(i2d_GENERAL_NAME, name.get(), out);
    }
    case Kind::Gnames: return EncodeList(static_cast<const gnames_t*>(obj)->names, false, false, out);
    case Kind::Extension: {
        // ToExtensions works on a list, so the single extension is lent to a temporary one and the
        // first element of the result is encoded. The list is emptied before it goes out of scope,
        // because the extension still belongs to the caller.
        extensions_st one;
        one.exts.push_back(const_cast<extension_t*>(static_cast<const extension_t*>(obj)));
        ExtsPtr exts;
        int rc = ToExtensions(&one, exts);
        one.exts.clear();
        return rc != KYP_OK ? rc : I2d(i2d_X509_EXTENSION, sk_X509_EXTENSION_value(exts.get(), 0), out);
    }
    case Kind::Extensions: {
        ExtsPtr exts;
        int rc = ToExtensions(static_cast<const extensions_t*>(obj), exts);
        return rc != KYP_OK ? rc : I2d(i2d_X509_EXTENSIONS, exts.get(), out);
    }
    case Kind::Attrib: return EncodeAttrib(static_cast<const attrib_t*>(obj), out);
    // Of the list kinds, this is the one written as a sorted set and the one that may be empty.
    case Kind::Attribs: return EncodeList(static_cast<const attribs_t*>(obj)->attrs, true, true, out);
    case Kind::Subdir: return EncodeList(static_cast<const subdir_t*>(obj)->attrs, false, false, out);
    case Kind::Qcstmt: return EncodeQcstmt(static_cast<const qcstmt_t*>(obj), out);
    case Kind::Qcstmts: return EncodeList(static_cast<const qcstmts_t*>(obj)->stmts, false, false, out);
    case Kind::Rolename: return EncodeRolename(static_cast<const rolename_t*>(obj), out);
    case Kind::Clearance: return EncodeClearance(static_cast<const clearance_t*>(obj), out);
    case Kind::Secategory: return EncodeSecategory(static_cast<const secategory_t*>(obj), out);
    case Kind::Personalsec: return EncodePersonalsec(static_cast<const personalsec_t*>(obj), out);
    case Kind::Rdn: return KYP_ERR_UNSUPPORTED;
    }
    return KYP_ERR_INVALID_ARG;
}

void FreeValue(void** obj)
{
    if (!obj || !*obj)
        return;
    void* p = *obj;
    // Each release function wants a pointer to its own type, so the object is cast back first.
    // These functions work on the local x; the caller's pointer is reset after the switch. A new
    // kind needs a case here and in EncodeValue.
    switch (KindOf(p)) {
    case Kind::Str: { auto* x = static_cast<asn1_str_t*>(p); asn1_str_free(&x); break; }
    case Kind::Typeval: { auto* x = static_cast<typeval_t*>(p); typeval_free(&x); break; }
    case Kind::Rdn: { auto* x = static_cast<rdn_t*>(p); rdn_free(&x); break; }
    case Kind::Distname: { auto* x = static_cast<distname_t*>(p); distname_free(&x); break; }
    case Kind::Gname: { auto* x = static_cast<gname_t*>(p); gname_free(&x); break; }
    case Kind::Gnames: { auto* x = static_cast<gnames_t*>(p); gnames_free(&x); break; }
    case Kind::Extension: { auto* x = static_cast<extension_t*>(p); extension_free(&x); break; }
    case Kind::Extensions: { auto* x = static_cast<extensions_t*>(p); extensions_free(&x); break; }
    case Kind::Attrib: { auto* x = static_cast<attrib_t*>(p); attrib_free(&x); break; }
    case Kind::Attribs: { auto* x = static_cast<attribs_t*>(p); attribs_free(&x); break; }
    case Kind::Subdir: { auto* x = static_cast<subdir_t*>(p); subdir_free(&x); break; }
    case Kind::Qcstmt: { auto* x = static_cast<qcstmt_t*>(p); qcstmt_free(&x); break; }
    case Kind::Qcstmts: { auto* x = static_cast<qcstmts_t*>(p); qcstmts_free(&x); break; }
    case Kind::Rolename: { auto* x = static_cast<rolename_t*>(p); rolename_free(&x); break; }
    case Kind::Clearance: { auto* x = static_cast<clearance_t*>(p); clearance_free(&x); break; }
    case Kind::Secategory: { auto* x = static_cast<secategory_t*>(p); secategory_free(&x); break; }
    case Kind::Personalsec: { auto* x = static_cast<personalsec_t*>(p); personalsec_free(&x); break; }
    }
    *obj = nullptr;
}

int WriteBuf(const void* obj, buffer_t* buf)
{
    if (!obj || !buf)
        return KYP_ERR_INVALID_ARG;
    Bytes der;
    if (int rc = EncodeValue(obj, der); rc != KYP_OK)
        return rc;
    return buffer_set(buf, der.data(), der.size());
}

int SetOid(ASN1_OBJECT*& obj, int id)
{
    // An id of zero means no change: the object keeps the identifier it has.
    if (id == 0)
        return KYP_OK;
    ASN1_OBJECT* fresh = OidObject(id);
    if (!fresh)
        return KYP_ERR_UNSUPPORTED;
    // The old identifier is freed only once the new one exists, so an unknown id leaves the object
    // as it was.
    ASN1_OBJECT_free(obj);
    obj = fresh;
    return KYP_OK;
}

// Puts a value into an owning slot and frees the one it replaces. Linking the value already there
// must not free it, or the slot would be left pointing at released memory.
void Link(void*& slot, void* value)
{
    if (slot != value)
        FreeValue(&slot);
    slot = value;
}

int Fail(int code)
{
    ERR_clear_error();
    return code;
}

// Makes an independent copy by encoding the value and decoding the result, so the new string does
// not share memory with the source.
int NewStr(const ASN1_TYPE* value, asn1_str_t** out)
{
    Bytes der;
    if (int rc = I2d(i2d_ASN1_TYPE, value, der); rc != KYP_OK)
        return rc;
    TypePtr copy(D2iExact(d2i_ASN1_TYPE, ASN1_TYPE_free, der.data(), der.size()));
    if (!copy)
        return Fail(KYP_ERR_MEMORY);
    return NewObject(out, [&](asn1_str_st& s) {
        // Ownership passes only here, so if the object cannot be made and this never runs, the
        // copy is still freed by its holder.
        s.value = copy.release();
        return KYP_OK;
    });
}

int AttributeValue(const ASN1_OBJECT* type, const ASN1_TYPE* value, void** out)
{
    *out = nullptr;
    // An extension request is unpacked into an extensions object; other types come back as a plain
    // string object. The caller must look at the kind of the result before using it, and can
    // release either with FreeValue.
    if (OidId(type) == KYP_OID_EXTENSION_REQUEST) {
        Bytes der;
        if (int rc = I2d(i2d_ASN1_TYPE, value, der); rc != KYP_OK)
            return rc;
        ExtsPtr exts(D2iExact(d2i_X509_EXTENSIONS, FreeExtensionStack, der.data(), der.size()));
        if (!exts)
            return KYP_ERR_DECODE;
        extensions_t* list = nullptr;
        int rc = FromExtensions(exts.get(), &list);
        *out = list;
        return rc;
    }
    asn1_str_t* str = nullptr;
    int rc = NewStr(value, &str);
    *out = str;
    return rc;
}

// Goes through DER instead of filling the OpenSSL structure field by field, so EncodeAttrib alone
// decides the layout. The caller owns the result, and must check the return code first because an
// encoding failure leaves out unset.
int ToX509Attribute(const attrib_t* attr, X509_ATTRIBUTE** out)
{
    Bytes der;
    if (int rc = EncodeAttrib(attr, der); rc != KYP_OK)
        return rc;
    *out = D2iExact(d2i_X509_ATTRIBUTE, X509_ATTRIBUTE_free, der.data(), der.size());
    return *out ? KYP_OK : KYP_ERR_ENCODE;
}

} // namespace kyp_asn1
