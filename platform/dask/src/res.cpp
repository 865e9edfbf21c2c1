/*
 * Holds one response in memory and turns it into DER and back through the DASK_RESPONSE ASN.1
 * type. Numbers and text sit in a map keyed by field tag, while certificates, requests and the
 * wrapped key sit as objects in a link table. Reading fills the map first, then builds the objects
 * from their encoded entries; writing encodes the objects into a copy of the map and puts that
 * into a fresh ASN.1 structure. The C entry points mostly pass through a few helpers, which check
 * arguments and pick the result code.
 */
#include "dask_internal.h"

#include <openssl/err.h>

#include <memory>
#include <new>

using namespace dask;

struct dask_res_st {
    int32_t type = DASK_RES_EMPTY;
    int32_t result = 0;
    // Presence in the map is what makes a field present, so lookups use find: operator[] would
    // create an entry and change what gets written.
    Fields fields; // identifiers and the error description
    Links links{kResponseLinks, kResponseLinkCount};
};

namespace {

// Response field tags (the response's own numbering).
enum { kError = 0, kCertId = 1, kCrlId = 2, kRequestId = 3, kCert = 4, kCvcCert = 5, kCertRequest = 6,
       kCvcRequest = 7, kWrappedKey = 8, kRequestDigest = 9 };

using ResponsePtr = std::unique_ptr<DASK_RESPONSE, decltype(&DASK_RESPONSE_free)>;

int GetNumber(const dask_res_t* res, int field, int32_t* value)
{
    if (!res || !value)
        return KYP_ERR_INVALID_ARG;
    const auto it = res->fields.find(field);
    if (it == res->fields.end())
        return KYP_ERR_ABSENT;
    *value = it->second.number;
    return KYP_OK;
}

// Creates the entry if needed, so setting 0 makes the field present with value 0; a second call
// overwrites the first.
int SetNumber(dask_res_t* res, int field, int32_t value)
{
    if (!res)
        return KYP_ERR_INVALID_ARG;
    res->fields[field].number = value;
    return KYP_OK;
}

// The cast is unchecked, so T must be the type stored under this tag. When nothing is linked, *out
// is set to null as well as KYP_ERR_ABSENT being returned.
template <class T>
int GetLink(const dask_res_t* res, int field, T** out)
{
    if (!res || !out)
        return KYP_ERR_INVALID_ARG;
    *out = static_cast<T*>(res->links.Get(field));
    return *out ? KYP_OK : KYP_ERR_ABSENT;
}

int SetLink(dask_res_t* res, int field, void* obj)
{
    return res ? res->links.Set(field, obj) : KYP_ERR_INVALID_ARG;
}

void Unlink(dask_res_t* res, int field)
{
    if (res)
        res->links.Unlink(field);
}

// The length of the longest start of the text that fits max bytes and ends
// on a UTF-8 character boundary.
size_t Fit(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text.size();
    // text[n] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut would
    // split a character, so n moves back to that character's first byte. With two-byte letters and
    // max 511, byte 511 is a second half, so n becomes 510.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

extern "C" int dask_res_new(dask_res_t** res, int type)
{
    return NewOfType(res, type);
}

extern "C" void dask_res_free(dask_res_t** res)
{
    Free(res);
}

extern "C" int dask_res_new_mem(dask_res_t** res, const void* data, uint32_t len)
{
    if (!res || (!data && len))
        return KYP_ERR_INVALID_ARG;
    *res = nullptr;
    const auto* p = static_cast<const unsigned char*>(data);
    // d2i moves p past what it consumed. Empty input never reaches it and ends as KYP_ERR_DECODE
    // through the null pointer.
    ResponsePtr asn1(len ? d2i_DASK_RESPONSE(nullptr, &p, len) : nullptr, DASK_RESPONSE_free);
    // A failed decode leaves entries in OpenSSL's per-thread error queue, where a later, unrelated
    // check could pick them up.
    ERR_clear_error();
    // p must stop exactly at the end, so bytes after a complete response are refused too.
    if (!asn1 || p != static_cast<const unsigned char*>(data) + len)
        return KYP_ERR_DECODE;
    bool ok_version = false, ok_type = false, ok_result = false;
    const int32_t version = IntOf(asn1->version, ok_version);
    const int32_t type = IntOf(asn1->type, ok_type);
    const int32_t result = IntOf(asn1->result, ok_result);
    if (!ok_version || version != kVersion || !ok_type || type <= 0 || !ok_result)
        return KYP_ERR_DECODE;
    // The smart pointer frees the half-filled response on each early return below; *res stays null
    // until everything has been decoded.
    std::unique_ptr<dask_res_st> made(new (std::nothrow) dask_res_st);
    if (!made)
        return KYP_ERR_MEMORY;
    made->type = type;
    made->result = result;
    std::vector<CertId> none;
    if (int rc = Take(dask_response_fields, dask_response_field_count, asn1.get(), made->fields, none); rc != KYP_OK)
        return rc;
    // Needs the encoded entries that Take has just put into the map, so it must come second.
    if (int rc = made->links.DecodeFrom(made->fields); rc != KYP_OK)
        return rc;
    // From here the link table alone holds these objects. An encoding left in the map could be
    // written out again after its object was unlinked.
    for (int field : {kCert, kCvcCert, kCertRequest, kCvcRequest, kWrappedKey})
        made->fields.erase(field);
    *res = made.release();
    return KYP_OK;
}

extern "C" int dask_res_get_type(const dask_res_t* res, int32_t* type)
{
    return GetMember(res, &dask_res_st::type, type);
}

extern "C" int dask_res_get_result(const dask_res_t* res, int32_t* result)
{
    return GetMember(res, &dask_res_st::result, result);
}

extern "C" int dask_res_get_cert_id(const dask_res_t* res, int32_t* id) { return GetNumber(res, kCertId, id); }
extern "C" int dask_res_get_crl_id(const dask_res_t* res, int32_t* id) { return GetNumber(res, kCrlId, id); }
extern "C" int dask_res_get_request_id(const dask_res_t* res, int32_t* id) { return GetNumber(res, kRequestId, id); }

// Unlike the other getters, this one reports a missing text as an empty string with KYP_OK, and
// cuts a long text instead of refusing it.
extern "C" int dask_res_get_error_descr(const dask_res_t* res, char* out, uint32_t size, uint32_t* len)
{
    if (!res || !out || size == 0)
        return KYP_ERR_INVALID_ARG;
    const auto it = res->fields.find(kError);
    const std::string text = it == res->fields.end() ? std::string() : it->second.text;
    // One byte is kept for the terminator, so size 1 gives an empty string. The length reported
    // below is that of the cut text, not of the stored one.
    const size_t n = Fit(text, size - 1);
    text.copy(out, n);
    out[n] = 0;
    if (len)
        *len = static_cast<uint32_t>(n);
    return KYP_OK;
}

extern "C" int dask_res_get_cert(const dask_res_t* res, x509cert_t** cert) { return GetLink(res, kCert, cert); }
extern "C" int dask_res_get_cvc_cert(const dask_res_t* res, cvcert_t** cert) { return GetLink(res, kCvcCert, cert); }
extern "C" int dask_res_get_cert_request(const dask_res_t* res, p10req_t** p10)
{
    return GetLink(res, kCertRequest, p10);
}
extern "C" int dask_res_get_cvc_request(const dask_res_t* res, cvreq_t** cvreq)
{
    return GetLink(res, kCvcRequest, cvreq);
}
extern "C" int dask_res_get_wrapped_key(const dask_res_t* res, p7cinfo_t** cinfo)
{
    return GetLink(res, kWrappedKey, cinfo);
}

// Call these after the matching get: once unlinked, the object can no longer be fetched from the
// response.
extern "C" void dask_res_unlink_cert(dask_res_t* res) { Unlink(res, kCert); }
extern "C" void dask_res_unlink_cvc_cert(dask_res_t* res) { Unlink(res, kCvcCert); }
extern "C" void dask_res_unlink_cert_request(dask_res_t* res) { Unlink(res, kCertRequest); }
extern "C" void dask_res_unlink_cvc_request(dask_res_t* res) { Unlink(res, kCvcRequest); }
extern "C" void dask_res_unlink_wrapped_key(dask_res_t* res) { Unlink(res, kWrappedKey); }

extern "C" int dask_res_set_result(dask_res_t* res, int32_t result)
{
    if (!res)
        return KYP_ERR_INVALID_ARG;
    res->result = result;
    return KYP_OK;
}

extern "C" int dask_res_set_error_descr(dask_res_t* res, const char* text, uint32_t len)
{
    if (!res || !text)
        return KYP_ERR_INVALID_ARG;
    // Checked before the map is touched, so a refused text leaves the earlier one in place.
    if (!IsUtf8(text, len))
        return KYP_ERR_CHARSET;
    res->fields[kError].text.assign(text, len);
    return KYP_OK;
}

extern "C" int dask_res_set_cert_id(dask_res_t* res, int32_t id) { return SetNumber(res, kCertId, id); }
extern "C" int dask_res_set_crl_id(dask_res_t* res, int32_t id) { return SetNumber(res, kCrlId, id); }
extern "C" int dask_res_set_request_id(dask_res_t* res, int32_t id) { return SetNumber(res, kRequestId, id); }
extern "C" int dask_res_set_cert(dask_res_t* res, x509cert_t* cert) { return SetLink(res, kCert, cert); }
extern "C" int dask_res_set_cvc_cert(dask_res_t* res, cvcert_t* cert) { return SetLink(res, kCvcCert, cert); }
extern "C" int dask_res_set_cert_request(dask_res_t* res, p10req_t* p10) { return SetLink(res, kCertRequest, p10); }
extern "C" int dask_res_set_cvc_request(dask_res_t* res, cvreq_t* cvreq) { return SetLink(res, kCvcRequest, cvreq); }
extern "C" int dask_res_set_wrapped_key(dask_res_t* res, p7cinfo_t* cinfo) { return SetLink(res, kWrappedKey, cinfo); }

extern "C" int dask_res_set_request_digest(dask_res_t* res, const void* digest, uint32_t len)
{
    if (!res || (!digest && len))
        return KYP_ERR_INVALID_ARG;
    // The digest is raw bytes kept in a string with an explicit length, so zero bytes survive. A
    // zero length still makes the field present.
    res->fields[kRequestDigest].text.assign(static_cast<const char*>(digest), len);
    return KYP_OK;
}

extern "C" int dask_res_get_request_digest(const dask_res_t* res, buffer_t* out)
{
    if (!res || !out)
        return KYP_ERR_INVALID_ARG;
    const auto it = res->fields.find(kRequestDigest);
    if (it == res->fields.end())
        return KYP_ERR_ABSENT;
    return buffer_set(out, it->second.text.data(), static_cast<uint32_t>(it->second.text.size()));
}

extern "C" int dask_res_write_buf(const dask_res_t* res, buffer_t* buf)
{
    if (!res || !buf)
        return KYP_ERR_INVALID_ARG;
    // Works on a copy because the encoded objects must not stay in the response's own map.
    Fields fields = res->fields;
    if (int rc = res->links.EncodeInto(fields); rc != KYP_OK)
        return rc;
    ResponsePtr asn1(DASK_RESPONSE_new(), DASK_RESPONSE_free);
    // The null test comes first, since the calls after it write through asn1.
    if (!asn1 || !ASN1_INTEGER_set_int64(asn1->version, kVersion) || !ASN1_INTEGER_set_int64(asn1->type, res->type) ||
        !ASN1_INTEGER_set_int64(asn1->result, res->result))
        return KYP_ERR_MEMORY;
    if (int rc = Put(dask_response_fields, dask_response_field_count, fields, {}, asn1.get()); rc != KYP_OK)
        return rc;
    return DerToBuffer(i2d_DASK_RESPONSE, static_cast<const DASK_RESPONSE*>(asn1.get()), buf);
}
