/*
 * Converts between the Fields map and the OpenSSL structures, driven by a table that gives each
 * field's tag, kind and offset. Put builds a value with Make and stores its pointer in the
 * structure; Take walks the same table and gets the values back with Read. A kind added to one of
 * Make and Read needs its counterpart in the other. Certificate ids bypass both and travel in
 * their own list. The time and UTF-8 checks also serve the setters, so a bad value can be refused
 * before anything is encoded.
 */
#include "dask_internal.h"

#include "kyp/chr.h"
#include "kyp/oid.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>

namespace dask {

namespace {

// Address of the member that the table entry describes; each such member is a pointer, so one type
// can stand for them all. Put overwrites the slot without freeing what it held, and so expects a
// new structure whose optional fields are still null.
ASN1_VALUE** Slot(void* asn1, const DASK_FIELD& f)
{
    return reinterpret_cast<ASN1_VALUE**>(static_cast<char*>(asn1) + f.offset);
}

const ASN1_VALUE* SlotValue(const void* asn1, const DASK_FIELD& f)
{
    return *reinterpret_cast<ASN1_VALUE* const*>(static_cast<const char*>(asn1) + f.offset);
}

ASN1_STRING* NewString(int type, const std::string& bytes)
{
    // ASN1_STRING_set copies the bytes, so the result does not depend on the caller's string.
    ASN1_STRING* s = ASN1_STRING_type_new(type);
    if (s && !ASN1_STRING_set(s, bytes.data(), static_cast<int>(bytes.size()))) {
        ASN1_STRING_free(s);
        s = nullptr;
    }
    return s;
}

// A validity start that names no time: a sub-CA certificate's key is valid
// from whenever its certificate is.
constexpr const char kOpenTime[] = "00000000000000Z";

ASN1_GENERALIZEDTIME* NewTime(const std::string& text)
{
    ASN1_GENERALIZEDTIME* t = ASN1_GENERALIZEDTIME_new();
    // The open time has month 00 and day 00, which ASN1_GENERALIZEDTIME_set_string refuses, so its
    // characters are stored directly.
    if (t && text == kOpenTime) {
        if (!ASN1_STRING_set(t, text.data(), static_cast<int>(text.size()))) {
            ASN1_GENERALIZEDTIME_free(t);
            t = nullptr;
        }
        return t;
    }
    if (t && !ASN1_GENERALIZEDTIME_set_string(t, text.c_str())) {
        ASN1_GENERALIZEDTIME_free(t);
        t = nullptr;
    }
    return t;
}

// Copies by length, not up to a zero byte, so binary octet strings survive whole. The string must
// not be null.
std::string StringOf(const ASN1_STRING* s)
{
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                       static_cast<size_t>(ASN1_STRING_length(s)));
}

// The value of a field as its ASN.1 form; null when it cannot be made.
ASN1_VALUE* Make(int kind, const Field& v)
{
    switch (kind) {
    case DASK_KIND_INTEGER: return reinterpret_cast<ASN1_VALUE*>(NewInt(v.number));
    case DASK_KIND_OID: {
        // A number without a known identifier gives null here, which Put reports as
        // KYP_ERR_ENCODE. The 1 makes OBJ_txt2obj take only the dotted form, not names.
        const char* dotted = oid_id_to_oid(v.number);
        return dotted ? reinterpret_cast<ASN1_VALUE*>(OBJ_txt2obj(dotted, 1)) : nullptr;
    }
    case DASK_KIND_OCTETS: return reinterpret_cast<ASN1_VALUE*>(NewString(V_ASN1_OCTET_STRING, v.text));
    case DASK_KIND_UTF8: return reinterpret_cast<ASN1_VALUE*>(NewString(V_ASN1_UTF8STRING, v.text));
    case DASK_KIND_TIME: return reinterpret_cast<ASN1_VALUE*>(NewTime(v.text));
    case DASK_KIND_VALIDITY: {
        DASK_VALIDITY* validity = DASK_VALIDITY_new();
        if (!validity)
            return nullptr;
        // DASK_VALIDITY_new may already have allocated both ends; they are freed before being
        // replaced, or they would leak.
        ASN1_GENERALIZEDTIME_free(validity->not_before);
        ASN1_GENERALIZEDTIME_free(validity->not_after);
        validity->not_before = NewTime(v.text);
        validity->not_after = NewTime(v.text2);
        if (!validity->not_before || !validity->not_after) {
            // Frees the end that was made together with the structure.
            DASK_VALIDITY_free(validity);
            return nullptr;
        }
        return reinterpret_cast<ASN1_VALUE*>(validity);
    }
    case DASK_KIND_ANY: {
        // The text is DER already and is parsed only so that the encoder can embed it. Empty text
        // fails here, which is why EncodeInto leaves out objects that encode to nothing.
        const auto* p = reinterpret_cast<const unsigned char*>(v.text.data());
        return reinterpret_cast<ASN1_VALUE*>(d2i_ASN1_TYPE(nullptr, &p, static_cast<long>(v.text.size())));
    }
    default: return nullptr;
    }
}

// The field's value read from its ASN.1 form; false when it is out of range.
bool Read(int kind, const ASN1_VALUE* value, Field& out)
{
    switch (kind) {
    case DASK_KIND_INTEGER: {
        bool ok = false;
        out.number = IntOf(reinterpret_cast<const ASN1_INTEGER*>(value), ok);
        return ok;
    }
    case DASK_KIND_OID: {
        char dotted[128];
        const int n = OBJ_obj2txt(dotted, sizeof dotted, reinterpret_cast<const ASN1_OBJECT*>(value), 1);
        // OBJ_obj2txt returns the length it needed, so 128 or more means the text was cut off.
        // That and an unknown identifier both end as 0, which is refused.
        out.number = n > 0 && n < static_cast<int>(sizeof dotted) ? oid_oid_to_id(dotted) : 0;
        return out.number != 0;
    }
    case DASK_KIND_OCTETS: out.text = StringOf(reinterpret_cast<const ASN1_STRING*>(value)); return true;
    case DASK_KIND_UTF8:
        out.text = StringOf(reinterpret_cast<const ASN1_STRING*>(value));
        return IsUtf8(out.text.data(), out.text.size());
    case DASK_KIND_TIME:
        out.text = StringOf(reinterpret_cast<const ASN1_STRING*>(value));
        // Stricter than the ASN.1 type: "20250101120000.5Z" has 17 characters and is refused.
        return IsTime(out.text.c_str());
    case DASK_KIND_VALIDITY: {
        const auto* validity = reinterpret_cast<const DASK_VALIDITY*>(value);
        out.text = StringOf(validity->not_before);
        out.text2 = StringOf(validity->not_after);
        // Only the start of a validity may be the open time.
        return IsTime(out.text.c_str(), true) && IsTime(out.text2.c_str());
    }
    case DASK_KIND_ANY: {
        const auto* type = reinterpret_cast<const ASN1_TYPE*>(value);
        // The first call only measures. The second writes and moves its pointer forward, hence the
        // separate p.
        const int n = i2d_ASN1_TYPE(type, nullptr);
        if (n <= 0)
            return false;
        out.text.assign(static_cast<size_t>(n), '\0');
        auto* p = reinterpret_cast<unsigned char*>(out.text.data());
        i2d_ASN1_TYPE(type, &p);
        return true;
    }
    default: return false;
    }
}

} // namespace

// Gives 0 for a missing or unfitting value, so the caller must look at ok to tell that from a real
// 0. For example, 2147483647 is returned, while 2147483648 sets ok to false.
int32_t IntOf(const ASN1_INTEGER* v, bool& ok)
{
    int64_t n = 0;
    ok = v && ASN1_INTEGER_get_int64(&n, v) && n >= INT32_MIN && n <= INT32_MAX;
    ERR_clear_error();
    return ok ? static_cast<int32_t>(n) : 0;
}

ASN1_INTEGER* NewInt(int32_t v)
{
    ASN1_INTEGER* n = ASN1_INTEGER_new();
    if (n && !ASN1_INTEGER_set_int64(n, v)) {
        ASN1_INTEGER_free(n);
        n = nullptr;
    }
    return n;
}

bool IsTime(const char* text, bool open)
{
    // Fourteen digits and the Z.
    if (!text || std::strlen(text) != 15 || text[14] != 'Z')
        return false;
    // Has to come before the calendar check, which would refuse month 00 even where an open start
    // is allowed.
    if (std::strcmp(text, kOpenTime) == 0)
        return open;
    for (int i = 0; i < 14; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    std::unique_ptr<ASN1_GENERALIZEDTIME, decltype(&ASN1_GENERALIZEDTIME_free)> t(ASN1_GENERALIZEDTIME_new(),
                                                                                   ASN1_GENERALIZEDTIME_free);
    // OpenSSL checks the ranges: "20251301000000Z" passes the digit test but fails here for month
    // 13.
    const bool ok = t && ASN1_GENERALIZEDTIME_set_string(t.get(), text);
    ERR_clear_error();
    return ok;
}

bool IsUtf8(const char* text, size_t len)
{
    uint32_t size = 0;
    // No output buffer is given, so just KYP_ERR_CHARSET counts as invalid; other codes say
    // nothing against the text. An empty text is valid, and one longer than INT_MAX is not.
    return len == 0 || (len <= INT_MAX &&
                        kyp_chr_utf8_to_unicode(text, static_cast<int>(len), nullptr, &size) != KYP_ERR_CHARSET);
}

int Put(const DASK_FIELD* table, size_t count, const Fields& in, const std::vector<CertId>& ids, void* asn1)
{
    for (size_t i = 0; i < count; ++i) {
        const DASK_FIELD& f = table[i];
        if (f.kind == DASK_KIND_CERT_IDS) {
            if (ids.empty())
                continue;
            auto* list = sk_DASK_CERTID_ASN_new_null();
            *Slot(asn1, f) = reinterpret_cast<ASN1_VALUE*>(list);
            // The list is in the structure before it is filled, so after an error it is freed with
            // the structure, along with the entries pushed so far.
            for (const CertId& c : ids) {
                DASK_CERTID_ASN* item = DASK_CERTID_ASN_new();
                if (!list || !item || !sk_DASK_CERTID_ASN_push(list, item)) {
                    // The entry is not in the list yet and has no other owner. Once pushed it
                    // belongs to the list, so the later error return must not free it.
                    DASK_CERTID_ASN_free(item);
                    return KYP_ERR_MEMORY;
                }
                ASN1_INTEGER_free(item->id);
                ASN1_OCTET_STRING_free(item->sha256);
                item->id = NewInt(c.id);
                item->sha256 = NewString(V_ASN1_OCTET_STRING, c.sha256);
                if (!item->id || !item->sha256)
                    return KYP_ERR_MEMORY;
            }
            continue;
        }
        const auto it = in.find(f.tag);
        // A value that was not set is no error; its slot stays as it was.
        if (it == in.end())
            continue;
        ASN1_VALUE* value = Make(f.kind, it->second);
        ERR_clear_error();
        if (!value)
            return KYP_ERR_ENCODE;
        *Slot(asn1, f) = value;
    }
    return KYP_OK;
}

// Clears both outputs first. After an error they hold the fields read up to that point, so the
// caller should discard them.
int Take(const DASK_FIELD* table, size_t count, const void* asn1, Fields& out, std::vector<CertId>& ids)
{
    out.clear();
    ids.clear();
    for (size_t i = 0; i < count; ++i) {
        const DASK_FIELD& f = table[i];
        const ASN1_VALUE* value = SlotValue(asn1, f);
        // A null pointer is an absent optional field. It gets no entry in the map, which the
        // getters later report as KYP_ERR_ABSENT.
        if (!value)
            continue;
        if (f.kind == DASK_KIND_CERT_IDS) {
            const auto* list = reinterpret_cast<const STACK_OF(DASK_CERTID_ASN)*>(value);
            for (int k = 0; k < sk_DASK_CERTID_ASN_num(list); ++k) {
                const DASK_CERTID_ASN* item = sk_DASK_CERTID_ASN_value(list, k);
                bool ok = false;
                ids.push_back({IntOf(item->id, ok), StringOf(item->sha256)});
                if (!ok)
                    return KYP_ERR_DECODE;
            }
            continue;
        }
        Field field;
        if (!Read(f.kind, value, field))
            return KYP_ERR_DECODE;
        out[f.tag] = std::move(field);
    }
    return KYP_OK;
}

int CopyText(const std::string& text, char* out, uint32_t size, uint32_t* len)
{
    // The length is given even when the copy fails, so a caller can ask with a null buffer first.
    // It leaves out the closing zero: a time of 15 characters needs a size of 16.
    if (len)
        *len = static_cast<uint32_t>(text.size());
    if (!out || text.size() + 1 > size)
        return KYP_ERR_BUFFER_SMALL;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return KYP_OK;
}

int BytesTo(buffer_t* buf, const std::string& bytes)
{
    return buffer_set(buf, bytes.data(), bytes.size());
}

} // namespace dask
