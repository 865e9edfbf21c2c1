/*
 * Builds, signs, reads and checks PKCS#10 certificate requests behind a C interface, with one
 * OpenSSL X509_REQ in each handle. A handle starts empty or is decoded from bytes or a file; the
 * setters then change that request in place, and the writers and getters read from it. Subject,
 * key and attributes have to be set before signing, because the signature covers their encoding
 * and a later change would no longer match it. Both ways of passing a key, as rsa_t or as pkey_t,
 * end in the same Sign and SetKey helpers.
 */
#include "asn1_internal.h"

#include "kyp/p10.h"

#include <openssl/err.h>

#include <cstring>

using namespace kyp_pki;
using namespace kyp_asn1;

struct p10req_st {
    X509_REQ* req = nullptr;
};

namespace {

const Codec<X509_REQ> kReqCodec = {d2i_X509_REQ, i2d_X509_REQ, PEM_read_bio_X509_REQ, PEM_write_bio_X509_REQ,
                                   X509_REQ_free};

// Gives null both for a null handle and for a handle without a request, so callers cover the two
// cases with one test.
X509_REQ* Held(const p10req_t* req)
{
    return req ? req->req : nullptr;
}

int Sign(p10req_t* req, int md, EVP_PKEY* key)
{
    if (!Held(req) || !key)
        return KYP_ERR_INVALID_ARG;
    const EVP_MD* type = DigestOf(md);
    if (!type)
        return KYP_ERR_UNSUPPORTED;
    // X509_REQ_sign returns the length of the signature, so success is any value above 0 and not
    // just 1.
    return X509_REQ_sign(req->req, key, type) > 0 ? KYP_OK : Fail(KYP_ERR_SIGN);
}

int SetKey(p10req_t* req, EVP_PKEY* key)
{
    if (!Held(req) || !key)
        return KYP_ERR_INVALID_ARG;
    return X509_REQ_set_pubkey(req->req, key) ? KYP_OK : Fail(KYP_ERR_ENCODE);
}

} // namespace

extern "C" int p10req_new(p10req_t** req)
{
    return NewObject(req, [](p10req_st& r) {
        r.req = X509_REQ_new();
        return r.req ? KYP_OK : KYP_ERR_MEMORY;
    });
}

extern "C" void p10req_free(p10req_t** req)
{
    FreeObject(req, [](p10req_st& r) { X509_REQ_free(r.req); });
}

extern "C" int p10req_new_mem(p10req_t** req, int, const void* data, uint32_t len)
{
    return NewFromBytes(req, &p10req_st::req, kReqCodec, data, len);
}

extern "C" int p10req_new_file(p10req_t** req, int, const char* path)
{
    return NewFromFile(req, &p10req_st::req, kReqCodec, path);
}

extern "C" int p10req_write_buf(const p10req_t* req, int format, buffer_t* buf)
{
    // WriteEncoded gets either a buffer or a path and null for the other, so a null target is
    // refused before the call.
    return buf ? WriteEncoded(kReqCodec, Held(req), format, buf, nullptr) : KYP_ERR_INVALID_ARG;
}

extern "C" int p10req_write_file(const p10req_t* req, int format, const char* path)
{
    return path ? WriteEncoded(kReqCodec, Held(req), format, nullptr, path) : KYP_ERR_INVALID_ARG;
}

extern "C" int p10req_print_buf(const p10req_t* req, buffer_t* buf, int)
{
    if (!Held(req) || !buf)
        return KYP_ERR_INVALID_ARG;
    return PrintTo(buf, [&](BIO* bio) {
        // XN_FLAG_ONELINE would print each byte above 0x7F as a backslash escape; clearing
        // ASN1_STRFLGS_ESC_MSB leaves names outside ASCII readable.
        return X509_REQ_print_ex(bio, req->req, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB, 0);
    });
}

extern "C" int p10req_set_version(p10req_t* req, int version)
{
    // PKCS#10 defines one version, v1, which is encoded as 0.
    if (!Held(req) || version != 0)
        return KYP_ERR_INVALID_ARG;
    return X509_REQ_set_version(req->req, version) ? KYP_OK : Fail(KYP_ERR_ENCODE);
}

extern "C" int p10req_set_subject_obj(p10req_t* req, const distname_t* subject)
{
    if (!Held(req) || !subject)
        return KYP_ERR_INVALID_ARG;
    NamePtr name;
    if (int rc = ToX509Name(subject, name); rc != KYP_OK)
        return rc;
    return X509_REQ_set_subject_name(req->req, name.get()) ? KYP_OK : Fail(KYP_ERR_MEMORY);
}

extern "C" int p10req_set_rsa_pubkey(p10req_t* req, const rsa_t* rsa)
{
    return SetKey(req, rsa ? rsa->pkey : nullptr);
}

extern "C" int p10req_set_pubkey(p10req_t* req, const pkey_t* key)
{
    return SetKey(req, EvpOf(key));
}

extern "C" int p10req_add_attr(p10req_t* req, attrib_t* attr)
{
    if (!Held(req) || !attr)
        return KYP_ERR_INVALID_ARG;
    X509_ATTRIBUTE* x = nullptr;
    if (int rc = ToX509Attribute(attr, &x); rc != KYP_OK)
        return rc;
    // The add1 call stores a copy, so x is freed here whether or not it worked.
    const int ok = X509_REQ_add1_attr(req->req, x);
    X509_ATTRIBUTE_free(x);
    if (!ok)
        return Fail(KYP_ERR_MEMORY);
    // The attribute is consumed on success only. The caller's own pointer is not cleared, so it
    // must not be used after KYP_OK; after an error the caller still owns it.
    attrib_free(&attr);
    return KYP_OK;
}

extern "C" int p10req_rsa_sign(p10req_t* req, int md, rsa_t* rsa)
{
    return Sign(req, md, rsa ? rsa->pkey : nullptr);
}

extern "C" int p10req_sign(p10req_t* req, int md, pkey_t* key)
{
    return Sign(req, md, EvpOf(key));
}

extern "C" int p10req_verify(const p10req_t* req, const pkey_t* key)
{
    if (!Held(req))
        return KYP_ERR_INVALID_ARG;
    // Without a key the request is checked against the public key it carries, which shows that the
    // requester held the matching private key. A given key that yields no EVP_PKEY is an error and
    // does not fall back to the carried one.
    EVP_PKEY* evp = key ? EvpOf(key) : X509_REQ_get0_pubkey(req->req);
    if (!evp)
        return Fail(KYP_ERR_INVALID_ARG);
    // X509_REQ_verify can also return a negative value on errors, so the result is compared with
    // 1.
    return X509_REQ_verify(req->req, evp) == 1 ? KYP_OK : Fail(KYP_ERR_VERIFY);
}

extern "C" int p10req_get_pubkey(const p10req_t* req, pkey_t** key)
{
    if (!Held(req) || !key)
        return KYP_ERR_INVALID_ARG;
    *key = nullptr;
    EVP_PKEY* pub = X509_REQ_get0_pubkey(req->req);
    if (!pub)
        return Fail(KYP_ERR_ABSENT);
    // The get0 call only lends the key, while PkeyPtr frees what it holds; the extra reference
    // balances that.
    EVP_PKEY_up_ref(pub);
    return NewPkey(PkeyPtr(pub), key);
}

extern "C" int p10req_get_subject_obj(const p10req_t* req, distname_t** subject)
{
    if (!Held(req) || !subject)
        return KYP_ERR_INVALID_ARG;
    *subject = nullptr;
    const X509_NAME* name = X509_REQ_get_subject_name(req->req);
    if (!name || X509_NAME_entry_count(name) == 0)
        return KYP_ERR_ABSENT;
    return FromX509Name(name, subject);
}

extern "C" int p10req_get_subject_rdn(const p10req_t* req, int attr_id, char* out, uint32_t* len)
{
    if (!Held(req) || !len)
        return KYP_ERR_INVALID_ARG;
    ObjPtr obj(OidObject(attr_id));
    if (!obj)
        return KYP_ERR_UNSUPPORTED;
    const X509_NAME* name = X509_REQ_get_subject_name(req->req);
    // Searching from -1 starts at the first entry, so a subject with several entries of this type
    // yields the first one.
    const int at = name ? X509_NAME_get_index_by_OBJ(name, obj.get(), -1) : -1;
    if (at < 0)
        return KYP_ERR_ABSENT;
    unsigned char* text = nullptr;
    const int n = ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    if (n < 0)
        return Fail(KYP_ERR_CHARSET);
    SecureBytes bytes(text, text + n);
    OPENSSL_free(text);
    // The terminating zero counts towards the space needed but not towards the length reported:
    // "Test" needs room for 5 bytes and gives *len = 4.
    bytes.push_back(0);
    int rc = CopyOut(bytes, reinterpret_cast<unsigned char*>(out), len);
    if (rc == KYP_OK)
        *len -= 1;
    return rc;
}

extern "C" int p10req_get_attr_value_by_id(const p10req_t* req, int id, void** value)
{
    if (!Held(req) || !value)
        return KYP_ERR_INVALID_ARG;
    *value = nullptr;
    ObjPtr obj(OidObject(id));
    if (!obj)
        return KYP_ERR_ABSENT;
    const int at = X509_REQ_get_attr_by_OBJ(req->req, obj.get(), -1);
    X509_ATTRIBUTE* attr = at >= 0 ? X509_REQ_get_attr(req->req, at) : nullptr;
    // Index 0 takes the first value of the set; further values of the attribute are ignored.
    ASN1_TYPE* first = attr ? X509_ATTRIBUTE_get0_type(attr, 0) : nullptr;
    if (!first)
        return Fail(KYP_ERR_ABSENT);
    return AttributeValue(obj.get(), first, value);
}
