/*
 * The C interface for building, encoding, parsing and reading requests. Plain values go into a map
 * by field tag, linked objects into Links, and certificate ids into a list of their own. Linked
 * objects are encoded only when the request is written or a text or DER field is read, so changes
 * made to them until then still count. Parsing fills the map and the list but creates no objects;
 * their DER stays in the map and is written out again from there.
 */
#include "dask_internal.h"

#include "kyp/md.h"

#include <openssl/err.h>

#include <memory>
#include <new>

using namespace dask;

struct dask_req_st {
    int32_t type = 0;
    Fields fields;
    std::vector<CertId> cert_ids;
    // Owns the linked objects, so deleting the request frees those not unlinked before.
    Links links{kRequestLinks, kRequestLinkCount};
};

struct dask_certid_st {
    CertId value;
    // Tells an id that was set to 0 from one never set, as the value starts at 0.
    bool has_id = false;
};

namespace {

using RequestPtr = std::unique_ptr<DASK_REQUEST, decltype(&DASK_REQUEST_free)>;

// Lets the getters tell a field that does not exist (KYP_ERR_INVALID_ARG) from one that has no
// value (KYP_ERR_ABSENT).
const DASK_FIELD* FieldOf(int tag)
{
    for (size_t i = 0; i < dask_request_field_count; ++i)
        if (dask_request_fields[i].tag == tag)
            return &dask_request_fields[i];
    return nullptr;
}

int SetNumber(dask_req_t* req, int field, int32_t value)
{
    if (!req)
        return KYP_ERR_INVALID_ARG;
    // Creates the entry if needed. Its mere existence makes the field present, so a value of 0 is
    // encoded too.
    req->fields[field].number = value;
    return KYP_OK;
}

// Takes exactly len bytes, zero bytes included. A length of 0 still makes the field present, with
// an empty text.
int SetText(dask_req_t* req, int field, const char* text, uint32_t len, bool utf8)
{
    if (!req || !text)
        return KYP_ERR_INVALID_ARG;
    if (utf8 && !IsUtf8(text, len))
        return KYP_ERR_CHARSET;
    req->fields[field].text.assign(text, len);
    return KYP_OK;
}

int SetValidity(dask_req_t* req, int field, const char* from, const char* to)
{
    // Both ends are checked before anything changes, so a refused call leaves the earlier validity
    // in place. Only the start may be the open time.
    if (!req || !IsTime(from, true) || !IsTime(to))
        return KYP_ERR_INVALID_ARG;
    Field& f = req->fields[field];
    f.text = from;
    f.text2 = to;
    return KYP_OK;
}

int SetLink(dask_req_t* req, int field, void* obj)
{
    return req ? req->links.Set(field, obj) : KYP_ERR_INVALID_ARG;
}

// The fields with the linked objects encoded now.
int CurrentFields(const dask_req_t* req, Fields& out)
{
    // Works on a copy, so the encoded objects never end up in the request itself and are made
    // afresh on each call.
    out = req->fields;
    return req->links.EncodeInto(out);
}

} // namespace

extern "C" int dask_req_new(dask_req_t** req, int type)
{
    return NewOfType(req, type);
}

// Frees the linked objects as well and sets the caller's pointer to null. A null pointer is
// accepted.
extern "C" void dask_req_free(dask_req_t** req)
{
    Free(req);
}

extern "C" int dask_req_set_account_id(dask_req_t* req, int32_t id) { return SetNumber(req, DASK_F_ACCOUNT_ID, id); }
extern "C" int dask_req_set_ca_id(dask_req_t* req, int32_t id) { return SetNumber(req, DASK_F_CA_ID, id); }
extern "C" int dask_req_set_cert_id(dask_req_t* req, int32_t id) { return SetNumber(req, DASK_F_CERT_ID, id); }
extern "C" int dask_req_set_crl_id(dask_req_t* req, int32_t id) { return SetNumber(req, DASK_F_CRL_ID, id); }
extern "C" int dask_req_set_policy_id(dask_req_t* req, int32_t id) { return SetNumber(req, DASK_F_POLICY_ID, id); }
extern "C" int dask_req_set_profile_id(dask_req_t* req, int32_t id) { return SetNumber(req, DASK_F_PROFILE_ID, id); }
extern "C" int dask_req_set_hsm_id(dask_req_t* req, int32_t id) { return SetNumber(req, DASK_F_HSM_ID, id); }
extern "C" int dask_req_set_client_id(dask_req_t* req, int32_t id) { return SetNumber(req, DASK_F_CLIENT_ID, id); }
extern "C" int dask_req_set_reason_code(dask_req_t* req, int32_t code)
{
    return SetNumber(req, DASK_F_REASON_CODE, code);
}
extern "C" int dask_req_set_hold_code(dask_req_t* req, int32_t code) { return SetNumber(req, DASK_F_HOLD_CODE, code); }
extern "C" int dask_req_set_delta_crl(dask_req_t* req, int32_t flag) { return SetNumber(req, DASK_F_DELTA_CRL, flag); }
extern "C" int dask_req_set_publish_accept(dask_req_t* req, int32_t flag)
{
    return SetNumber(req, DASK_F_PUBLISH_ACCEPT, flag);
}
extern "C" int dask_req_set_gen_key(dask_req_t* req, unsigned char flag) { return SetNumber(req, DASK_F_GEN_KEY, flag); }

extern "C" int dask_req_set_oid_id(dask_req_t* req, int32_t md)
{
    // A digest without a size is refused here, before Make would fail on it at encoding. A null
    // request goes on to SetNumber, which reports it.
    if (req && md_size(md) == 0)
        return KYP_ERR_UNSUPPORTED;
    return SetNumber(req, DASK_F_HASH_ALGORITHM, md);
}

extern "C" int dask_req_set_key_id(dask_req_t* req, const char* text, uint32_t len)
{
    return SetText(req, DASK_F_KEY_ID, text, len, false);
}

extern "C" int dask_req_set_sha256(dask_req_t* req, const char* text, uint32_t len)
{
    return SetText(req, DASK_F_SHA256, text, len, false);
}

extern "C" int dask_req_set_revocation_descr(dask_req_t* req, const char* text, uint32_t len)
{
    // Checked as UTF-8 now, since Read refuses other text when the request is parsed.
    return SetText(req, DASK_F_REVOCATION_DESCR, text, len, true);
}

extern "C" int dask_req_set_auth_code(dask_req_t* req, const char* text, uint32_t len)
{
    return SetText(req, DASK_F_AUTH_CODE, text, len, true);
}

extern "C" int dask_req_set_revocation_date_str(dask_req_t* req, const char* time)
{
    if (!IsTime(time))
        return KYP_ERR_INVALID_ARG;
    // IsTime has made sure that the text has exactly 15 characters.
    return SetText(req, DASK_F_REVOCATION_DATE, time, 15, false);
}

extern "C" int dask_req_set_key_validity_str(dask_req_t* req, const char* from, const char* to)
{
    return SetValidity(req, DASK_F_KEY_VALIDITY, from, to);
}

extern "C" int dask_req_set_cert_validity_str(dask_req_t* req, const char* from, const char* to)
{
    return SetValidity(req, DASK_F_CERT_VALIDITY, from, to);
}

extern "C" int dask_req_set_subject(dask_req_t* req, distname_t* subject)
{
    // As with the other linked objects, the request owns the subject after KYP_OK. A caller that
    // wants to keep it must call dask_req_unlink_subject before the request is freed.
    return SetLink(req, DASK_F_SUBJECT, subject);
}

extern "C" int dask_req_set_extensions(dask_req_t* req, extensions_t* extensions)
{
    return SetLink(req, DASK_F_EXTENSIONS, extensions);
}

extern "C" int dask_req_set_pubkey(dask_req_t* req, pkey_t* key)
{
    return SetLink(req, DASK_F_PUBLIC_KEY, key);
}

extern "C" int dask_req_set_cert_request(dask_req_t* req, p10req_t* p10)
{
    return SetLink(req, DASK_F_CERT_REQUEST, p10);
}

extern "C" int dask_req_set_cvc_request(dask_req_t* req, cvreq_t* cvreq)
{
    return SetLink(req, DASK_F_CVC_REQUEST, cvreq);
}

extern "C" int dask_req_set_cert(dask_req_t* req, x509cert_t* cert)
{
    return SetLink(req, DASK_F_CERT, cert);
}

extern "C" int dask_req_set_cvc_cert(dask_req_t* req, cvcert_t* cert)
{
    return SetLink(req, DASK_F_CVC_CERT, cert);
}

extern "C" int dask_req_set_content_info(dask_req_t* req, p7cinfo_t* cinfo)
{
    return SetLink(req, DASK_F_CONTENT_INFO, cinfo);
}

extern "C" int dask_req_add_cert_id_obj(dask_req_t* req, dask_certid_t* certid)
{
    // Both the id and the digest must have been set; otherwise the object is left to the caller.
    if (!req || !certid || !certid->has_id || certid->value.sha256.empty())
        return KYP_ERR_INVALID_ARG;
    req->cert_ids.push_back(certid->value);
    // Clears only this function's copy of the pointer. The caller's own pointer now refers to
    // freed memory and must not be used again.
    dask_certid_free(&certid);
    return KYP_OK;
}

// Hands the subject back without freeing it, and the request no longer encodes it.
extern "C" void dask_req_unlink_subject(dask_req_t* req)
{
    if (req)
        req->links.Unlink(DASK_F_SUBJECT);
}

extern "C" void dask_req_unlink_extensions(dask_req_t* req)
{
    if (req)
        req->links.Unlink(DASK_F_EXTENSIONS);
}

extern "C" void dask_req_unlink_pubkey(dask_req_t* req)
{
    if (req)
        req->links.Unlink(DASK_F_PUBLIC_KEY);
}

// Encodes the certificate at once and keeps only the DER, so it stays the caller's and later
// changes to it have no effect.
extern "C" int dask_req_set_wrapping_cert(dask_req_t* req, const x509cert_t* cert)
{
    if (!req || !cert)
        return KYP_ERR_INVALID_ARG;
    std::unique_ptr<buffer_t, decltype([](buffer_t* b) { buffer_free(&b); })> der(buffer_new());
    if (!der)
        return KYP_ERR_MEMORY;
    if (int rc = x509cert_write_buf(cert, KYP_FORMAT_DER, der.get()); rc != KYP_OK)
        return rc;
    req->fields[DASK_F_WRAPPING_CERT].text.assign(reinterpret_cast<const char*>(buffer_data(der.get())),
                                                 buffer_size(der.get()));
    return KYP_OK;
}

extern "C" int dask_req_write_buf(const dask_req_t* req, buffer_t* buf)
{
    if (!req || !buf)
        return KYP_ERR_INVALID_ARG;
    Fields fields;
    if (int rc = CurrentFields(req, fields); rc != KYP_OK)
        return rc;
    RequestPtr asn1(DASK_REQUEST_new(), DASK_REQUEST_free);
    // Version and type come from the request itself, not from the fields. Both are members that a
    // new structure already has allocated.
    if (!asn1 || !ASN1_INTEGER_set_int64(asn1->version, kVersion) || !ASN1_INTEGER_set_int64(asn1->type, req->type))
        return KYP_ERR_MEMORY;
    // Values that were put in before an error are freed with asn1.
    if (int rc = Put(dask_request_fields, dask_request_field_count, fields, req->cert_ids, asn1.get()); rc != KYP_OK)
        return rc;
    return DerToBuffer(i2d_DASK_REQUEST, static_cast<const DASK_REQUEST*>(asn1.get()), buf);
}

extern "C" int dask_req_new_mem(dask_req_t** req, const void* data, uint32_t len)
{
    if (!req || (!data && len))
        return KYP_ERR_INVALID_ARG;
    *req = nullptr;
    const auto* p = static_cast<const unsigned char*>(data);
    // Empty input skips the decoder and ends as KYP_ERR_DECODE.
    RequestPtr asn1(len ? d2i_DASK_REQUEST(nullptr, &p, len) : nullptr, DASK_REQUEST_free);
    ERR_clear_error();
    // The decoder moves p past what it read, so extra bytes are refused: a structure of 98 bytes
    // in 100 bytes of input fails.
    bool ok = asn1 && p == static_cast<const unsigned char*>(data) + len;
    bool version_ok = false;
    // The type is read only when decoding succeeded, as asn1 may be null otherwise. IntOf then
    // sets ok again for the type's own range.
    const int32_t type = ok ? IntOf(asn1->type, ok) : 0;
    if (!ok || IntOf(asn1->version, version_ok) != kVersion || !version_ok || type <= 0)
        return KYP_ERR_DECODE;
    std::unique_ptr<dask_req_st> made(new (std::nothrow) dask_req_st);
    if (!made)
        return KYP_ERR_MEMORY;
    made->type = type;
    // If a field is out of range, made frees the half-filled request and the caller's pointer
    // stays null.
    if (int rc = Take(dask_request_fields, dask_request_field_count, asn1.get(), made->fields, made->cert_ids);
        rc != KYP_OK)
        return rc;
    *req = made.release();
    return KYP_OK;
}

extern "C" int dask_req_get_type(const dask_req_t* req, int32_t* type)
{
    return GetMember(req, &dask_req_st::type, type);
}

extern "C" int dask_req_get_int(const dask_req_t* req, int field, int32_t* value)
{
    const DASK_FIELD* f = FieldOf(field);
    if (!req || !value || !f || (f->kind != DASK_KIND_INTEGER && f->kind != DASK_KIND_OID))
        return KYP_ERR_INVALID_ARG;
    // Reads the stored fields directly, because linked objects never supply numbers. For the hash
    // algorithm the result is the digest number.
    const auto it = req->fields.find(field);
    if (it == req->fields.end())
        return KYP_ERR_ABSENT;
    *value = it->second.number;
    return KYP_OK;
}

extern "C" int dask_req_get_text(const dask_req_t* req, int field, char* out, uint32_t size, uint32_t* len)
{
    const DASK_FIELD* f = FieldOf(field);
    if (!req || !f ||
        (f->kind != DASK_KIND_OCTETS && f->kind != DASK_KIND_UTF8 && f->kind != DASK_KIND_TIME &&
         f->kind != DASK_KIND_VALIDITY))
        return KYP_ERR_INVALID_ARG;
    // Octet fields can come from a linked object, such as a linked cvcert_t, so the objects are
    // encoded first. An object that fails to encode therefore fails this call, whichever field was
    // asked for.
    Fields fields;
    if (int rc = CurrentFields(req, fields); rc != KYP_OK)
        return rc;
    const auto it = fields.find(field);
    if (it == fields.end())
        return KYP_ERR_ABSENT;
    const Field& v = it->second;
    // Both ends of a validity are given as one text, such as "20250101000000Z-20260101000000Z": 31
    // characters, so a size of 32 is needed.
    return CopyText(f->kind == DASK_KIND_VALIDITY ? v.text + "-" + v.text2 : v.text, out, size, len);
}

extern "C" int dask_req_get_der(const dask_req_t* req, int field, buffer_t* buf)
{
    const DASK_FIELD* f = FieldOf(field);
    // Octet fields are allowed besides DER ones because the cvreq_t and cvcert_t encodings are
    // held as octets.
    if (!req || !buf || !f || (f->kind != DASK_KIND_ANY && f->kind != DASK_KIND_OCTETS))
        return KYP_ERR_INVALID_ARG;
    Fields fields;
    if (int rc = CurrentFields(req, fields); rc != KYP_OK)
        return rc;
    const auto it = fields.find(field);
    return it == fields.end() ? KYP_ERR_ABSENT : BytesTo(buf, it->second.text);
}

extern "C" int dask_req_get_cert_id_count(const dask_req_t* req)
{
    // The -1 tells a null request from one without ids, which gives 0.
    return req ? static_cast<int>(req->cert_ids.size()) : -1;
}

extern "C" int dask_req_get_cert_id_at(const dask_req_t* req, int index, int32_t* id, char* sha256, uint32_t size)
{
    if (!req || !id || index < 0 || static_cast<size_t>(index) >= req->cert_ids.size())
        return KYP_ERR_INVALID_ARG;
    const CertId& c = req->cert_ids[static_cast<size_t>(index)];
    *id = c.id;
    // The digest is optional for the caller. One that does not fit is cut without an error: 32
    // bytes into a size of 16 gives 15 bytes and the closing zero.
    if (sha256 && size) {
        const size_t n = std::min<size_t>(c.sha256.size(), size - 1);
        c.sha256.copy(sha256, n);
        sha256[n] = 0;
    }
    return KYP_OK;
}

extern "C" int dask_certid_new(dask_certid_t** certid)
{
    if (!certid)
        return KYP_ERR_INVALID_ARG;
    *certid = new (std::nothrow) dask_certid_st;
    return *certid ? KYP_OK : KYP_ERR_MEMORY;
}

extern "C" void dask_certid_free(dask_certid_t** certid)
{
    Free(certid);
}

extern "C" int dask_certid_set_id(dask_certid_t* certid, int32_t id)
{
    if (!certid)
        return KYP_ERR_INVALID_ARG;
    certid->value.id = id;
    certid->has_id = true;
    return KYP_OK;
}

extern "C" int dask_certid_set_sha256(dask_certid_t* certid, const char* text, uint32_t len)
{
    // An empty digest is refused here because dask_req_add_cert_id_obj takes it as not set.
    if (!certid || !text || len == 0)
        return KYP_ERR_INVALID_ARG;
    certid->value.sha256.assign(text, len);
    return KYP_OK;
}
