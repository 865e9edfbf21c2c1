/*
 * Reads, builds, signs, checks, encrypts and decrypts PKCS#7 structures on top of OpenSSL's CMS
 * functions. A p7cinfo_t is the outer wrapper: its type tells whether it holds plain data, a
 * p7signed_t or a p7env_t, and both freeing and encoding branch on it. Parsed input passes through
 * Unwrap, d2i and FromCms, which keep the CMS object for verification, decryption and unchanged
 * output. Signed data built by the caller is only collected at first; its signatures are made in
 * BuildSigned when the wrapper is written. Setting content hands ownership to the wrapper, and the
 * unlink calls give it back to the caller.
 */
#include "asn1_internal.h"

#include "kyp/cipher.h"
#include "kyp/mem.h"
#include "kyp/oid.h"
#include "kyp/p7.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>

using namespace kyp_pki;
using namespace kyp_asn1;

struct p7cinfo_st {
    // Decides how content is cast, so the two must change together; a wrong type would free or
    // encode the wrong structure.
    int type = 0;
    buffer_t* data = nullptr; // data content
    void* content = nullptr;  // p7signed_t or p7env_t
};

namespace {

using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo_free>>;
using CertStack = std::unique_ptr<STACK_OF(X509), Deleter<[](STACK_OF(X509)* s) { sk_X509_pop_free(s, X509_free); }>>;
// A list whose certificates it does not own.
using CertList = std::unique_ptr<STACK_OF(X509), Deleter<[](STACK_OF(X509)* s) { sk_X509_free(s); }>>;

// One signer waiting to be used: it holds its own references to certificate and key, so the caller
// may free theirs before the data is written.
struct Signer {
    X509Ptr cert;
    PkeyPtr key;
    const EVP_MD* md = nullptr;
    std::vector<Bytes> attrs; // DER of each signed attribute
};

// The PEM label used for writing, and the only one accepted when reading.
constexpr char kPemName[] = "PKCS7";

} // namespace

struct p7signed_st {
    int version = 1;
    std::vector<int> digests;
    // Owned, and freed with this object unless it is unlinked first.
    p7cinfo_t* content = nullptr;
    std::vector<Signer> signers;
    std::vector<X509Ptr> certs;
    CMS_ContentInfo* parsed = nullptr; // as read; written again unchanged
};

struct p7env_st {
    CMS_ContentInfo* cms = nullptr;
};

namespace {

int EncodeCms(const CMS_ContentInfo* cms, Bytes& out)
{
    return I2d(i2d_CMS_ContentInfo, cms, out);
}

int EncodeCinfo(const p7cinfo_t* ci, Bytes& out);

// The signed data built from its parts and signed now.
int BuildSigned(const p7signed_t* sd, Bytes& out)
{
    // Parsed data is written back as it was read, which keeps its signatures valid. Once a signer
    // has been added, the structure is built afresh from content, certs and signers instead.
    if (sd->parsed && sd->signers.empty())
        return EncodeCms(sd->parsed, out);
    // There is nothing to sign without plain data content and at least one signer. Parsed content
    // of another type also ends here when a signer was added.
    if (!sd->content || sd->content->type != KYP_OID_DATA || sd->signers.empty())
        return KYP_ERR_ENCODE;
    const p7cinfo_t* inner = sd->content;
    const size_t n = buffer_size(inner->data);
    // BIO_new_mem_buf refuses a null pointer, so empty content is passed as an empty string with
    // length 0.
    BioPtr in(BIO_new_mem_buf(n ? buffer_data(inner->data) : reinterpret_cast<const unsigned char*>(""),
                              static_cast<int>(n)));
    // CMS_PARTIAL leaves the structure open so that certificates, signers and attributes can still
    // be added. CMS_BINARY keeps line endings as they are, and CMS_NOCERTS stops signer
    // certificates from being included by themselves: only those in sd->certs go out.
    const unsigned flags = CMS_PARTIAL | CMS_BINARY | CMS_NOSMIMECAP | CMS_NOCERTS;
    CmsPtr cms(in ? CMS_sign(nullptr, nullptr, nullptr, nullptr, flags) : nullptr);
    if (!cms)
        return Fail(KYP_ERR_MEMORY);
    for (const X509Ptr& cert : sd->certs)
        if (!CMS_add1_cert(cms.get(), cert.get()))
            return Fail(KYP_ERR_ENCODE);
    for (const Signer& s : sd->signers) {
        CMS_SignerInfo* si = CMS_add1_signer(cms.get(), s.cert.get(), s.key.get(), s.md, flags);
        if (!si)
            return Fail(KYP_ERR_SIGN);
        // The attributes are covered by the signature, so they have to be in place before
        // CMS_final computes it.
        for (const Bytes& der : s.attrs) {
            std::unique_ptr<X509_ATTRIBUTE, Deleter<X509_ATTRIBUTE_free>> attr(
                D2iExact(d2i_X509_ATTRIBUTE, X509_ATTRIBUTE_free, der.data(), der.size()));
            if (!attr || !CMS_signed_add1_attr(si, attr.get()))
                return Fail(KYP_ERR_ENCODE);
        }
    }
    // Reads the content, computes the digests and makes the signatures. As this happens on each
    // write, the private keys must still be usable then.
    if (!CMS_final(cms.get(), in.get(), nullptr, CMS_BINARY))
        return Fail(KYP_ERR_SIGN);
    return EncodeCms(cms.get(), out);
}

int EncodeCinfo(const p7cinfo_t* ci, Bytes& out)
{
    switch (ci->type) {
    case KYP_OID_DATA: {
        ObjPtr oid(OidObject(KYP_OID_DATA));
        Bytes content, octets;
        if (int rc = I2d(i2d_ASN1_OBJECT, static_cast<const ASN1_OBJECT*>(oid.get()), content); rc != KYP_OK)
            return rc;
        // The content field is optional, so a wrapper without data encodes as the object
        // identifier alone. With 2 bytes of data the octet string takes 4 bytes, and the explicit
        // [0] tag 0xA0 around it makes 6, appended after the identifier inside the SEQUENCE
        // (0x30).
        if (ci->data) {
            PutTlv(octets, V_ASN1_OCTET_STRING, buffer_data(ci->data), buffer_size(ci->data));
            PutTlv(content, 0xA0, octets);
        }
        out.clear();
        PutTlv(out, 0x30, content);
        return KYP_OK;
    }
    case KYP_OID_SIGNED_DATA:
        return ci->content ? BuildSigned(static_cast<const p7signed_t*>(ci->content), out) : KYP_ERR_ENCODE;
    case KYP_OID_ENVELOPED_DATA: {
        const auto* env = static_cast<const p7env_t*>(ci->content);
        return env && env->cms ? EncodeCms(env->cms, out) : KYP_ERR_ENCODE;
    }
    default: return KYP_ERR_UNSUPPORTED;
    }
}

// The DER of PEM "PKCS7" text, or the bytes themselves.
int Unwrap(const unsigned char* data, uint32_t len, SecureBytes& der)
{
    if (!LooksPem(data, len)) {
        der.assign(data, data + len);
        return KYP_OK;
    }
    BioPtr bio(BIO_new_mem_buf(data, static_cast<int>(len)));
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* body = nullptr;
    long n = 0;
    // The label is compared only after a successful read, as name is still null otherwise. PEM
    // text with another label fails with KYP_ERR_DECODE even if its body would parse.
    const bool ok = bio && PEM_read_bio(bio.get(), &name, &header, &body, &n) && std::strcmp(name, kPemName) == 0;
    if (ok)
        der.assign(body, body + n);
    // PEM_read_bio allocates all three, and they are released on success and failure alike;
    // OPENSSL_free accepts null.
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(body);
    return ok ? KYP_OK : Fail(KYP_ERR_DECODE);
}

int NewDataInfo(const ASN1_OCTET_STRING* octets, p7cinfo_t** out)
{
    if (int rc = p7cinfo_new(out, KYP_OID_DATA); rc != KYP_OK)
        return rc;
    // Absent content leaves data null, which is distinct from content that is present but empty.
    if (!octets)
        return KYP_OK;
    int rc = p7cinfo_set_data(*out, ASN1_STRING_get0_data(octets), static_cast<uint32_t>(ASN1_STRING_length(octets)));
    // On failure the half-made wrapper is freed here, so the caller has nothing to clean up.
    if (rc != KYP_OK)
        p7cinfo_free(out);
    return rc;
}

// The library object of a parsed structure; cms is taken over.
int FromCms(CmsPtr cms, p7cinfo_t** out)
{
    switch (OidId(CMS_get0_type(cms.get()))) {
    case KYP_OID_DATA: {
        // CMS_get0_content returns the address of the content pointer. Either level can be null,
        // the inner one when the content is detached.
        ASN1_OCTET_STRING** octets = CMS_get0_content(cms.get());
        return NewDataInfo(octets ? *octets : nullptr, out);
    }
    case KYP_OID_SIGNED_DATA: {
        p7signed_t* sd = nullptr;
        if (int rc = p7signed_new(&sd); rc != KYP_OK)
            return rc;
        ASN1_OCTET_STRING** octets = CMS_get0_content(cms.get());
        // The content keeps the type it is signed as, so that a reader can
        // tell content that is no data.
        int rc = NewDataInfo(octets ? *octets : nullptr, &sd->content);
        // The type is replaced only after the data is stored, because p7cinfo_set_data refuses a
        // wrapper that is not KYP_OID_DATA.
        if (rc == KYP_OK)
            sd->content->type = OidId(CMS_get0_eContentType(cms.get()));
        // The CMS object moves into sd even when an earlier step failed, so that p7signed_free
        // releases everything on the error path. Its content type has to be read before this,
        // while cms still holds it.
        sd->parsed = cms.release();
        if (rc == KYP_OK)
            rc = p7cinfo_new(out, KYP_OID_SIGNED_DATA);
        if (rc == KYP_OK)
            (*out)->content = sd;
        else
            p7signed_free(&sd);
        return rc;
    }
    case KYP_OID_ENVELOPED_DATA: {
        p7env_t* env = nullptr;
        if (int rc = p7env_new(&env); rc != KYP_OK)
            return rc;
        env->cms = cms.release();
        int rc = p7cinfo_new(out, KYP_OID_ENVELOPED_DATA);
        if (rc == KYP_OK)
            (*out)->content = env;
        else
            p7env_free(&env);
        return rc;
    }
    default: return KYP_ERR_UNSUPPORTED;
    }
}

// Relies on ci.type still describing the old content, so it must run before the type is changed.
// Plain data wrappers have null content and return at once.
void FreeContent(p7cinfo_st& ci)
{
    if (!ci.content)
        return;
    if (ci.type == KYP_OID_SIGNED_DATA) {
        auto* sd = static_cast<p7signed_t*>(ci.content);
        p7signed_free(&sd);
    } else {
        auto* env = static_cast<p7env_t*>(ci.content);
        p7env_free(&env);
    }
    ci.content = nullptr;
}

} // namespace

extern "C" int p7cinfo_new(p7cinfo_t** cinfo, int type)
{
    // The output is cleared here because this path returns before NewObject is reached.
    if (type != KYP_OID_DATA && type != KYP_OID_SIGNED_DATA && type != KYP_OID_ENVELOPED_DATA) {
        if (cinfo)
            *cinfo = nullptr;
        return KYP_ERR_UNSUPPORTED;
    }
    return NewObject(cinfo, [type](p7cinfo_st& c) {
        c.type = type;
        return KYP_OK;
    });
}

extern "C" int p7cinfo_new_mem(p7cinfo_t** cinfo, int, const void* data, uint32_t len)
{
    if (!cinfo || !data)
        return KYP_ERR_INVALID_ARG;
    *cinfo = nullptr;
    SecureBytes der;
    if (int rc = Unwrap(static_cast<const unsigned char*>(data), len, der); rc != KYP_OK)
        return rc;
    CmsPtr cms(D2iExact(d2i_CMS_ContentInfo, CMS_ContentInfo_free, der.data(), der.size()));
    if (!cms)
        return KYP_ERR_DECODE;
    return FromCms(std::move(cms), cinfo);
}

extern "C" void p7cinfo_free(p7cinfo_t** cinfo)
{
    // Freeing signed data leads back here for its inner wrapper, so one call on the outermost
    // wrapper releases the whole tree.
    FreeObject(cinfo, [](p7cinfo_st& c) {
        buffer_free(&c.data);
        FreeContent(c);
    });
}

extern "C" int p7cinfo_get_type_id(const p7cinfo_t* cinfo, int* type)
{
    if (!cinfo || !type)
        return KYP_ERR_INVALID_ARG;
    *type = cinfo->type;
    return KYP_OK;
}

extern "C" int p7cinfo_set_data(p7cinfo_t* cinfo, const void* data, uint32_t len)
{
    // Null data is allowed only with length 0. The limit of 0x7FFFFFFF keeps the length within an
    // int, which BuildSigned casts it to for OpenSSL.
    if (!cinfo || (!data && len) || cinfo->type != KYP_OID_DATA || len > 0x7FFFFFFF)
        return KYP_ERR_INVALID_ARG;
    // The new buffer is made before the old one is freed, so running out of memory leaves the
    // wrapper unchanged.
    buffer_t* fresh = buffer_new_mem(data, len);
    if (!fresh)
        return KYP_ERR_MEMORY;
    buffer_free(&cinfo->data);
    cinfo->data = fresh;
    return KYP_OK;
}

extern "C" const unsigned char* p7cinfo_get_data_str(const p7cinfo_t* cinfo)
{
    return cinfo ? buffer_data(cinfo->data) : nullptr;
}

extern "C" uint32_t p7cinfo_get_data_length(const p7cinfo_t* cinfo)
{
    return cinfo ? static_cast<uint32_t>(buffer_size(cinfo->data)) : 0;
}

extern "C" void p7cinfo_free_buffer(p7cinfo_t* cinfo)
{
    if (cinfo)
        buffer_free(&cinfo->data);
}

extern "C" int p7cinfo_set_content(p7cinfo_t* cinfo, int type, void* content)
{
    // Plain data is not accepted here, as it is stored through p7cinfo_set_data. The pointer is
    // untyped, so the caller must make sure that it matches type.
    if (!cinfo || !content || (type != KYP_OID_SIGNED_DATA && type != KYP_OID_ENVELOPED_DATA))
        return KYP_ERR_INVALID_ARG;
    // Setting the pointer that is already held must not free it. On success the wrapper owns
    // content; after an error it stays with the caller.
    if (content != cinfo->content)
        FreeContent(*cinfo);
    buffer_free(&cinfo->data);
    cinfo->type = type;
    cinfo->content = content;
    return KYP_OK;
}

extern "C" int p7cinfo_get_content(const p7cinfo_t* cinfo, void** content)
{
    if (!cinfo || !content)
        return KYP_ERR_INVALID_ARG;
    *content = cinfo->content;
    // The pointer is lent, not given: the wrapper still frees it unless p7cinfo_unlink_content is
    // called.
    return cinfo->content ? KYP_OK : KYP_ERR_ABSENT;
}

extern "C" void p7cinfo_unlink_content(p7cinfo_t* cinfo)
{
    // Drops the pointer without freeing it. The caller must hold it already, from
    // p7cinfo_get_content for instance, or it is lost.
    if (cinfo)
        cinfo->content = nullptr;
}

extern "C" int p7cinfo_write_buf(const p7cinfo_t* cinfo, int format, buffer_t* buf)
{
    if (!cinfo || !buf)
        return KYP_ERR_INVALID_ARG;
    Bytes der;
    if (int rc = EncodeCinfo(cinfo, der); rc != KYP_OK)
        return rc;
    // Any format other than KYP_FORMAT_PEM is written as DER.
    if (format != KYP_FORMAT_PEM)
        return buffer_set(buf, der.data(), der.size());
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !PEM_write_bio(bio.get(), kPemName, "", der.data(), static_cast<long>(der.size())))
        return Fail(KYP_ERR_ENCODE);
    return PrintBio(buf, bio.get());
}

extern "C" int p7signed_new(p7signed_t** sd)
{
    return NewObject(sd);
}

extern "C" void p7signed_free(p7signed_t** sd)
{
    FreeObject(sd, [](p7signed_st& s) {
        // Signers and certs release their references through their own destructors; only these two
        // raw pointers need freeing by hand.
        p7cinfo_free(&s.content);
        CMS_ContentInfo_free(s.parsed);
    });
}

extern "C" int p7signed_set_version(p7signed_t* sd, int version)
{
    if (!sd || version < 1 || version > 5)
        return KYP_ERR_INVALID_ARG;
    sd->version = version;
    return KYP_OK;
}

extern "C" int p7signed_add_digest(p7signed_t* sd, int md)
{
    if (!sd)
        return KYP_ERR_INVALID_ARG;
    if (!DigestOf(md))
        return KYP_ERR_UNSUPPORTED;
    sd->digests.push_back(md);
    return KYP_OK;
}

extern "C" int p7signed_set_content(p7signed_t* sd, p7cinfo_t* content)
{
    if (!sd || !content || content->type != KYP_OID_DATA)
        return KYP_ERR_INVALID_ARG;
    // Takes ownership of content, and tolerates being given the wrapper it already holds.
    if (content != sd->content)
        p7cinfo_free(&sd->content);
    sd->content = content;
    return KYP_OK;
}

extern "C" int p7signed_get_content(const p7signed_t* sd, p7cinfo_t** content)
{
    if (!sd || !content)
        return KYP_ERR_INVALID_ARG;
    *content = sd->content;
    return sd->content ? KYP_OK : KYP_ERR_ABSENT;
}

extern "C" void p7signed_unlink_content(p7signed_t* sd)
{
    if (sd)
        sd->content = nullptr;
}

extern "C" int p7signed_add_signer_ext(p7signed_t* sd, int md, const x509cert_t* cert, pkey_t* key,
                                       const attribs_t* attrs, int)
{
    EVP_PKEY* evp = EvpOf(key);
    if (!sd || !cert || !cert->x || !evp)
        return KYP_ERR_INVALID_ARG;
    Signer s;
    s.md = DigestOf(md);
    if (!s.md)
        return KYP_ERR_UNSUPPORTED;
    // A certificate paired with a foreign key would produce signatures that nobody could verify,
    // so the mismatch is reported here and not at writing time.
    if (X509_check_private_key(cert->x, evp) != 1)
        return Fail(KYP_ERR_KEY_MISMATCH);
    if (attrs) {
        // Attributes are stored as DER, which makes the signer independent of the caller's list.
        for (const attrib_t* a : attrs->attrs) {
            Bytes der;
            if (int rc = EncodeValue(a, der); rc != KYP_OK)
                return rc;
            s.attrs.push_back(std::move(der));
        }
    }
    // References are taken only after the last check, so the error returns above have none to give
    // back and leave sd unchanged.
    X509_up_ref(cert->x);
    s.cert.reset(cert->x);
    EVP_PKEY_up_ref(evp);
    s.key.reset(evp);
    sd->signers.push_back(std::move(s));
    return KYP_OK;
}

extern "C" int p7signed_add_cert(p7signed_t* sd, const x509cert_t* cert)
{
    if (!sd || !cert || !cert->x)
        return KYP_ERR_INVALID_ARG;
    // OpenSSL objects are shared by reference count; this reference belongs to the X509Ptr in
    // certs. The certificates added here are written with the signed data.
    X509_up_ref(cert->x);
    sd->certs.emplace_back(cert->x);
    return KYP_OK;
}

extern "C" int p7signed_verify(const p7signed_t* sd, x509store_t* store)
{
    // Works only on parsed data; signed data under construction has no signatures yet and is
    // refused.
    if (!sd || !sd->parsed || !store || !store->store)
        return KYP_ERR_INVALID_ARG;
    // The signatures first, then each signer's chain without a purpose.
    if (CMS_verify(sd->parsed, nullptr, store->store, nullptr, nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
        return Fail(KYP_ERR_VERIFY);
    // The list is complete only after CMS_verify has matched signers to certificates. It lends its
    // certificates, hence CertList, while CMS_get1_certs adds references that CertStack gives
    // back.
    CertList signers(CMS_get0_signers(sd->parsed));
    CertStack carried(CMS_get1_certs(sd->parsed));
    // A structure without signers must not pass as verified.
    bool ok = signers && sk_X509_num(signers.get()) > 0;
    for (int i = 0; ok && i < sk_X509_num(signers.get()); ++i) {
        std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>> ctx(X509_STORE_CTX_new());
        // The carried certificates serve only to complete a chain; trust comes from the store. The
        // loop stops at the first signer whose chain fails, so each signer has to be valid.
        ok = ctx && X509_STORE_CTX_init(ctx.get(), store->store, sk_X509_value(signers.get(), i), carried.get()) &&
             X509_verify_cert(ctx.get()) == 1;
    }
    return ok ? KYP_OK : Fail(KYP_ERR_VERIFY);
}

extern "C" int p7signed_get_signer_cert(const p7signed_t* sd, x509cert_t** cert)
{
    if (!sd || !cert || !sd->parsed)
        return KYP_ERR_INVALID_ARG;
    *cert = nullptr;
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(sd->parsed);
    CertStack certs(CMS_get1_certs(sd->parsed));
    // Only the first signer is looked at. The lookup needs no earlier verification, so finding a
    // certificate says nothing about the signature.
    CMS_SignerInfo* si = infos ? sk_CMS_SignerInfo_value(infos, 0) : nullptr;
    for (int i = 0; si && i < sk_X509_num(certs.get()); ++i) {
        X509* x = sk_X509_value(certs.get(), i);
        if (CMS_SignerInfo_cert_cmp(si, x) == 0) {
            // CertStack drops its own reference on return, so the new object needs one of its own.
            X509_up_ref(x);
            return NewObject(cert, [x](x509cert_st& c) {
                c.x = x;
                return KYP_OK;
            });
        }
    }
    return Fail(KYP_ERR_ABSENT);
}

extern "C" int p7env_new(p7env_t** env)
{
    return NewObject(env);
}

extern "C" void p7env_free(p7env_t** env)
{
    FreeObject(env, [](p7env_st& e) { CMS_ContentInfo_free(e.cms); });
}

extern "C" int p7env_encrypt_data(p7env_t* env, const x509cert_t* recipient, int cipher, const void* data,
                                  uint32_t len)
{
    if (!env || !recipient || !recipient->x || (!data && len) || len > 0x7FFFFFFF)
        return KYP_ERR_INVALID_ARG;
    const EVP_CIPHER* type = CipherOf(cipher);
    if (!type)
        return KYP_ERR_UNSUPPORTED;
    CertStack certs(sk_X509_new_null());
    if (!certs || !sk_X509_push(certs.get(), recipient->x))
        return Fail(KYP_ERR_MEMORY);
    // The push stores the pointer without taking a reference, but CertStack frees each entry.
    // Taking the reference after the push keeps the count right when the push fails.
    X509_up_ref(recipient->x);
    BioPtr in(BIO_new_mem_buf(len ? data : "", static_cast<int>(len)));
    CMS_ContentInfo* cms = in ? CMS_encrypt(certs.get(), in.get(), type, CMS_BINARY) : nullptr;
    if (!cms)
        return Fail(KYP_ERR_ENCODE);
    // The previous content is replaced only once encryption has succeeded.
    CMS_ContentInfo_free(env->cms);
    env->cms = cms;
    return KYP_OK;
}

extern "C" int p7env_decrypt_data(const p7env_t* env, const x509cert_t* recipient, pkey_t* key, unsigned char** out,
                                  uint32_t* len)
{
    EVP_PKEY* evp = EvpOf(key);
    if (!env || !env->cms || !evp || !out || !len)
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    *len = 0;
    // The plain text stays in memory that is wiped when it is freed.
    BioPtr plain(BIO_new(BIO_s_secmem()));
    // The certificate selects the matching recipient entry. With null, OpenSSL tries the key on
    // the recipients it finds.
    if (!plain || !CMS_decrypt(env->cms, evp, recipient ? recipient->x : nullptr, nullptr, plain.get(), CMS_BINARY))
        return Fail(KYP_ERR_DECODE);
    char* bytes = nullptr;
    const long n = BIO_get_mem_data(plain.get(), &bytes);
    // The caller receives a separate copy from kyp_rel_new_mem, because the memory of plain goes
    // away with the BIO.
    auto* copy = static_cast<unsigned char*>(kyp_rel_new_mem(static_cast<size_t>(n)));
    if (!copy)
        return KYP_ERR_MEMORY;
    if (n > 0)
        std::memcpy(copy, bytes, static_cast<size_t>(n));
    *out = copy;
    *len = static_cast<uint32_t>(n);
    return KYP_OK;
}
