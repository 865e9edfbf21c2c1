/*
 * Models a distinguished name as a list of RDNs, each a list of typed values that wrap an
 * X509_NAME_ENTRY. Encoding and printing work from this tree, and decoding parses an X509_NAME and
 * rebuilds the tree from it. Ownership runs downwards: a name frees its RDNs and an RDN frees its
 * values, so a part must not be freed by the caller once it has been added.
 */
#include "asn1_internal.h"

#include "kyp/oid.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include <climits>
#include <cstring>

using namespace kyp_pki;
using namespace kyp_asn1;

namespace kyp_asn1 {

// Flattens the tree into OpenSSL's single entry list. out is assigned only on success.
int ToX509Name(const distname_t* dn, NamePtr& out)
{
    NamePtr name(X509_NAME_new());
    if (!name)
        return Fail(KYP_ERR_MEMORY);
    for (const rdn_t* rdn : dn->rdns) {
        // An RDN is a set with at least one member, so an empty one cannot be encoded.
        if (rdn->attrs.empty())
            return KYP_ERR_ENCODE;
        // Position -1 appends. A set argument of 0 starts a new RDN and -1 joins the previous one,
        // so an RDN with two values is added with 0 and then -1. OpenSSL copies the entry, so the
        // tree keeps its own.
        for (size_t i = 0; i < rdn->attrs.size(); ++i)
            if (!X509_NAME_add_entry(name.get(), rdn->attrs[i]->entry, -1, i == 0 ? 0 : -1))
                return Fail(KYP_ERR_MEMORY);
    }
    out = std::move(name);
    return KYP_OK;
}

// Rebuilds the grouping from the set number OpenSSL keeps on each entry. Set numbers 0, 1, 1 give
// two RDNs, the second with two values.
int FromX509Name(const X509_NAME* name, distname_t** out)
{
    distname_t* dn = nullptr;
    if (int rc = distname_new(&dn); rc != KYP_OK)
        return rc;
    rdn_t* rdn = nullptr;
    // Real set numbers start at 0, so -1 makes the first entry open an RDN.
    int set = -1;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
        if (X509_NAME_ENTRY_set(e) != set) {
            // After a successful add, dn owns the RDN, and rdn stays only as a pointer to the one
            // being filled.
            if (rdn_new(&rdn) != KYP_OK || distname_add_rdn(dn, rdn) != KYP_OK) {
                rdn_free(&rdn);
                distname_free(&dn);
                return KYP_ERR_MEMORY;
            }
            set = X509_NAME_ENTRY_set(e);
        }
        typeval_t* tv = nullptr;
        if (NewObject(&tv) != KYP_OK || !(tv->entry = X509_NAME_ENTRY_dup(e)) || rdn_add_attr(rdn, tv) != KYP_OK) {
            // tv has not joined the tree at this point and needs its own release; freeing dn
            // covers the rest.
            typeval_free(&tv);
            distname_free(&dn);
            return Fail(KYP_ERR_MEMORY);
        }
    }
    *out = dn;
    return KYP_OK;
}

} // namespace kyp_asn1

extern "C" int typeval_new_str(typeval_t** tv, int attr_id, int tag, const void* bytes, int len)
{
    if (!tv || !bytes)
        return KYP_ERR_INVALID_ARG;
    *tv = nullptr;
    // A negative len means the bytes are a null-terminated string.
    const size_t n = len < 0 ? std::strlen(static_cast<const char*>(bytes)) : static_cast<size_t>(len);
    // OpenSSL takes the length as an int, so a larger value would not survive the cast below.
    if (n > INT_MAX)
        return KYP_ERR_INVALID_ARG;
    ObjPtr obj(OidObject(attr_id));
    if (!obj)
        return KYP_ERR_UNSUPPORTED;
    // Checks the bytes against the string type before an entry is built from them.
    if (int rc = CheckString(tag, static_cast<const unsigned char*>(bytes), n); rc != KYP_OK)
        return rc;
    return NewObject(tv, [&](typeval_st& t) {
        t.entry = X509_NAME_ENTRY_create_by_OBJ(nullptr, obj.get(), tag, static_cast<const unsigned char*>(bytes),
                                                static_cast<int>(n));
        return t.entry ? KYP_OK : Fail(KYP_ERR_MEMORY);
    });
}

extern "C" void typeval_free(typeval_t** tv)
{
    FreeObject(tv, [](typeval_st& t) { X509_NAME_ENTRY_free(t.entry); });
}

extern "C" int typeval_get_id(const typeval_t* tv)
{
    return tv && tv->entry ? OidId(X509_NAME_ENTRY_get_object(tv->entry)) : 0;
}

// Writes the dotted form even for types outside the OID table, where typeval_get_id gives 0.
extern "C" int typeval_get_oid(const typeval_t* tv, char* out, uint32_t size)
{
    if (!tv || !tv->entry || !out || size == 0 || size > INT_MAX)
        return KYP_ERR_INVALID_ARG;
    const int n = OBJ_obj2txt(out, static_cast<int>(size), X509_NAME_ENTRY_get_object(tv->entry), 1);
    if (n <= 0)
        return Fail(KYP_ERR_ENCODE);
    return static_cast<uint32_t>(n) >= size ? KYP_ERR_BUFFER_SMALL : KYP_OK;
}

// Returns an independent copy of the value, which the caller owns.
extern "C" int typeval_get_str(const typeval_t* tv, asn1_str_t** value)
{
    if (!tv || !tv->entry || !value)
        return KYP_ERR_INVALID_ARG;
    *value = nullptr;
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(tv->entry);
    ASN1_STRING* copy = ASN1_STRING_dup(data);
    TypePtr t(copy ? ASN1_TYPE_new() : nullptr);
    if (!t) {
        ASN1_STRING_free(copy);
        return Fail(KYP_ERR_MEMORY);
    }
    // The ASN1_TYPE takes over copy here, so it must not be freed separately afterwards.
    ASN1_TYPE_set(t.get(), ASN1_STRING_type(data), copy);
    return NewObject(value, [&](asn1_str_st& s) {
        s.value = t.release();
        return KYP_OK;
    });
}

extern "C" int rdn_new(rdn_t** rdn)
{
    return NewObject(rdn);
}

extern "C" void rdn_free(rdn_t** rdn)
{
    FreeObject(rdn, [](rdn_st& r) { FreeAll(r.attrs, typeval_free); });
}

// Takes ownership of tv on success only; after an error the caller still has to free it.
extern "C" int rdn_add_attr(rdn_t* rdn, typeval_t* tv)
{
    if (!rdn || !tv || !tv->entry)
        return KYP_ERR_INVALID_ARG;
    rdn->attrs.push_back(tv);
    return KYP_OK;
}

extern "C" int rdn_get_length(const rdn_t* rdn)
{
    // -1 marks a null object, as opposed to 0 for an empty one.
    return rdn ? static_cast<int>(rdn->attrs.size()) : -1;
}

extern "C" typeval_t* rdn_get_attr(const rdn_t* rdn, int index)
{
    if (!rdn || index < 0 || static_cast<size_t>(index) >= rdn->attrs.size())
        return nullptr;
    // Still owned by the RDN, so the caller must not free it.
    return rdn->attrs[static_cast<size_t>(index)];
}

extern "C" int distname_new(distname_t** dn)
{
    return NewObject(dn);
}

extern "C" void distname_free(distname_t** dn)
{
    FreeObject(dn, [](distname_st& d) { FreeAll(d.rdns, rdn_free); });
}

extern "C" int distname_add_rdn(distname_t* dn, rdn_t* rdn)
{
    if (!dn || !rdn)
        return KYP_ERR_INVALID_ARG;
    dn->rdns.push_back(rdn);
    return KYP_OK;
}

// Frees the RDNs but keeps the name usable. Pointers obtained from distname_get_rdn are invalid
// afterwards.
extern "C" int distname_clear_rdn(distname_t* dn)
{
    if (!dn)
        return KYP_ERR_INVALID_ARG;
    FreeAll(dn->rdns, rdn_free);
    return KYP_OK;
}

extern "C" int distname_get_length(const distname_t* dn)
{
    return dn ? static_cast<int>(dn->rdns.size()) : -1;
}

extern "C" rdn_t* distname_get_rdn(const distname_t* dn, int index)
{
    if (!dn || index < 0 || static_cast<size_t>(index) >= dn->rdns.size())
        return nullptr;
    return dn->rdns[static_cast<size_t>(index)];
}

extern "C" int distname_write_buf(const distname_t* dn, buffer_t* buf)
{
    return WriteBuf(dn, buf);
}

extern "C" int distname_new_buf(distname_t** dn, const buffer_t* buf)
{
    if (!dn || !buf)
        return KYP_ERR_INVALID_ARG;
    *dn = nullptr;
    NamePtr name(D2iExact(d2i_X509_NAME, X509_NAME_free, buffer_data(buf), buffer_size(buf)));
    if (!name)
        return KYP_ERR_DECODE;
    return FromX509Name(name.get(), dn);
}

// Prints in RFC 2253 style, which lists the RDNs in reverse, last one first.
extern "C" int distname_print_buf(const distname_t* dn, buffer_t* buf)
{
    if (!dn || !buf)
        return KYP_ERR_INVALID_ARG;
    NamePtr name;
    if (int rc = ToX509Name(dn, name); rc != KYP_OK)
        return rc;
    BioPtr bio(BIO_new(BIO_s_mem()));
    // Clearing ESC_MSB leaves non-ASCII characters as plain UTF-8 instead of backslash hex
    // escapes.
    if (!bio || X509_NAME_print_ex(bio.get(), name.get(), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return Fail(KYP_ERR_ENCODE);
    char* text = nullptr;
    // text points into memory that bio owns and has no terminator, so the length goes with it.
    const long n = BIO_get_mem_data(bio.get(), &text);
    return buffer_set(buf, text, static_cast<size_t>(n));
}
