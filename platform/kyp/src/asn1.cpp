/*
 * Builds, reads and replaces the ASN.1 primitives of the library: strings, integers, times, object
 * identifiers, booleans and class lists. They all share one object whose single ASN1_TYPE is null
 * while empty, so the typed readers check the stored tag before touching the value. Constructors
 * that take content go through NewHolding, which runs a small builder and wraps its result in a
 * new object. Setters finish their new value first and then swap it in with Hold. The typed free
 * functions all end in asn1_str_free, because the layout is the same.
 */
#include "asn1_internal.h"

#include "kyp/chr.h"
#include "kyp/oid.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <ctime>

using namespace kyp_pki;
using namespace kyp_asn1;

namespace {

using StringPtr = std::unique_ptr<ASN1_STRING, Deleter<ASN1_STRING_free>>;

// Replaces the held value with a fresh one (taken over).
void Hold(asn1_str_t* str, ASN1_TYPE* fresh)
{
    // The old value is gone after this, so callers finish building the fresh one first; a setter
    // that fails earlier leaves the object as it was.
    ASN1_TYPE_free(str->value);
    str->value = fresh;
}

// A new object holding what make() builds: an ASN1_TYPE, or null with the
// code in rc.
template <class Make>
int NewHolding(asn1_str_t** out, Make make)
{
    // The handle is emptied before make() runs, so a failed build leaves null there. A builder
    // that returns null without setting rc is reported as KYP_ERR_MEMORY.
    if (!out)
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    int rc = KYP_OK;
    TypePtr value(make(rc));
    if (!value)
        return Fail(rc != KYP_OK ? rc : KYP_ERR_MEMORY);
    // Ownership moves only inside the fill step; until then TypePtr still frees the value if the
    // object cannot be created.
    return NewObject(out, [&](asn1_str_st& s) {
        s.value = value.release();
        return KYP_OK;
    });
}

// An ASN1_TYPE holding the string (taken over).
ASN1_TYPE* TypeOf(int tag, StringPtr str)
{
    if (!str)
        return nullptr;
    // The string is released only once its holder exists. If ASN1_TYPE_new fails, StringPtr still
    // owns the string and frees it on return.
    ASN1_TYPE* t = ASN1_TYPE_new();
    if (t)
        ASN1_TYPE_set(t, tag, str.release());
    return t;
}

bool IsPrintable(unsigned char c)
{
    return std::isalnum(c) || std::strchr(" '()+,-./:=?", c) != nullptr;
}

// Gives a single bit, so ASN1_mbstring_copy can produce just the requested type instead of
// choosing among several. 0 marks a tag with no text conversion, such as OCTET STRING.
unsigned long MaskOf(int tag)
{
    switch (tag) {
    case V_ASN1_UTF8STRING: return B_ASN1_UTF8STRING;
    case V_ASN1_PRINTABLESTRING: return B_ASN1_PRINTABLESTRING;
    case V_ASN1_IA5STRING: return B_ASN1_IA5STRING;
    case V_ASN1_VISIBLESTRING: return B_ASN1_VISIBLESTRING;
    case V_ASN1_NUMERICSTRING: return B_ASN1_NUMERICSTRING;
    case V_ASN1_BMPSTRING: return B_ASN1_BMPSTRING;
    case V_ASN1_T61STRING: return B_ASN1_T61STRING;
    default: return 0;
    }
}

// A negative len means the bytes run up to the first NUL. BMPString content usually holds zero
// bytes (the letter A is 00 41, which would measure as 0), so it needs an explicit length.
size_t LengthOf(const void* bytes, int len)
{
    return len < 0 ? std::strlen(static_cast<const char*>(bytes)) : static_cast<size_t>(len);
}

// For the three excluded types the ASN1_TYPE union holds an int, an ASN1_OBJECT or nothing, and
// reading it as an ASN1_STRING would be invalid. INTEGER passes: its data is the magnitude without
// the sign, so -5 yields the single byte 05.
bool IsStringLike(int type)
{
    return type != V_ASN1_BOOLEAN && type != V_ASN1_OBJECT && type != V_ASN1_NULL;
}

// The exact DER time forms: 15 characters for GeneralizedTime, 13 for
// UTCTime, digits then "Z".
bool TimeForm(int tag, const char* text)
{
    // The lengths differ by the two extra year digits of GeneralizedTime. Only the shape is tested
    // here; a month of 13 passes and is left to the OpenSSL setters.
    const size_t want = tag == V_ASN1_GENERALIZEDTIME ? 15 : 13;
    if (!text || std::strlen(text) != want || text[want - 1] != 'Z')
        return false;
    for (size_t i = 0; i + 1 < want; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

} // namespace

namespace kyp_asn1 {

int CheckString(int tag, const unsigned char* p, size_t n)
{
    auto all = [&](auto ok) {
        for (size_t i = 0; i < n; ++i)
            if (!ok(p[i]))
                return KYP_ERR_CHARSET;
        return KYP_OK;
    };
    switch (tag) {
    case V_ASN1_UTF8STRING: {
        uint32_t size = 0;
        // The null output asks the converter for the size alone, which is enough to find malformed
        // UTF-8. Empty text is valid and skips the call.
        int rc = n ? kyp_chr_utf8_to_unicode(reinterpret_cast<const char*>(p), static_cast<int>(n), nullptr, &size)
                   : KYP_OK;
        return rc == KYP_ERR_CHARSET ? rc : KYP_OK;
    }
    case V_ASN1_PRINTABLESTRING: return all(IsPrintable);
    case V_ASN1_IA5STRING: return all([](unsigned char c) { return c < 0x80; });
    case V_ASN1_VISIBLESTRING: return all([](unsigned char c) { return c >= 0x20 && c < 0x7F; });
    case V_ASN1_NUMERICSTRING: return all([](unsigned char c) { return std::isdigit(c) || c == ' '; });
    // Only whole two-byte units are required; the character values are not examined.
    case V_ASN1_BMPSTRING: return n % 2 ? KYP_ERR_CHARSET : KYP_OK;
    case V_ASN1_T61STRING:
    case V_ASN1_OCTET_STRING: return KYP_OK;
    default: return KYP_ERR_UNSUPPORTED;
    }
}

} // namespace kyp_asn1

extern "C" int asn1_str_new(asn1_str_t** str)
{
    return NewObject(str);
}

// Stores the bytes unchanged, so they must already be in the encoding of the tag. Tags that
// CheckString does not know, INTEGER among them, are refused with KYP_ERR_UNSUPPORTED.
extern "C" int asn1_str_new_str(asn1_str_t** str, int tag, const void* bytes, int len)
{
    if (!str || !bytes)
        return KYP_ERR_INVALID_ARG;
    *str = nullptr;
    const size_t n = LengthOf(bytes, len);
    if (n > INT_MAX)
        return KYP_ERR_INVALID_ARG;
    if (int rc = CheckString(tag, static_cast<const unsigned char*>(bytes), n); rc != KYP_OK)
        return rc;
    return NewHolding(str, [&](int&) {
        StringPtr s(ASN1_STRING_type_new(tag));
        if (!s || !ASN1_STRING_set(s.get(), bytes, static_cast<int>(n)))
            return static_cast<ASN1_TYPE*>(nullptr);
        return TypeOf(tag, std::move(s));
    });
}

// Unlike asn1_str_new_str, this converts the text to the encoding of the tag: é, given as C3 A9,
// becomes 00 E9 in a BMPString. Characters the type cannot hold give KYP_ERR_CHARSET.
extern "C" int asn1_str_new_utf8_str(asn1_str_t** str, int tag, const char* text, int len)
{
    if (!str || !text)
        return KYP_ERR_INVALID_ARG;
    *str = nullptr;
    const unsigned long mask = MaskOf(tag);
    if (!mask)
        return KYP_ERR_UNSUPPORTED;
    const size_t n = LengthOf(text, len);
    if (n > INT_MAX)
        return KYP_ERR_INVALID_ARG;
    return NewHolding(str, [&](int& rc) {
        ASN1_STRING* s = nullptr;
        if (ASN1_mbstring_copy(&s, reinterpret_cast<const unsigned char*>(text), static_cast<int>(n),
                               MBSTRING_UTF8, mask) <= 0) {
            rc = KYP_ERR_CHARSET;
            return static_cast<ASN1_TYPE*>(nullptr);
        }
        return TypeOf(tag, StringPtr(s));
    });
}

extern "C" void asn1_str_free(asn1_str_t** str)
{
    FreeObject(str, [](asn1_str_st& s) { ASN1_TYPE_free(s.value); });
}

extern "C" int asn1_str_get_type(const asn1_str_t* str)
{
    return str && str->value ? str->value->type : 0;
}

// The pointer leads into the object's own value, so it is valid only until that value is replaced
// or freed. The data may contain zero bytes; take its size from asn1_str_get_length.
extern "C" const unsigned char* asn1_str_get_str(const asn1_str_t* str)
{
    if (!str || !str->value || !IsStringLike(str->value->type))
        return nullptr;
    return ASN1_STRING_get0_data(str->value->value.asn1_string);
}

extern "C" int asn1_str_get_length(const asn1_str_t* str)
{
    if (!str || !str->value || !IsStringLike(str->value->type))
        return 0;
    return ASN1_STRING_length(str->value->value.asn1_string);
}

extern "C" int asn1_str_write_buf(const asn1_str_t* str, buffer_t* buf)
{
    return WriteBuf(str, buf);
}

extern "C" int asn1_int_new(asn1_str_t** num)
{
    return NewObject(num);
}

extern "C" int asn1_int_new_long(asn1_str_t** num, int tag, long value)
{
    if (!num || (tag != V_ASN1_INTEGER && tag != V_ASN1_ENUMERATED))
        return KYP_ERR_INVALID_ARG;
    return NewHolding(num, [&](int&) {
        StringPtr s(ASN1_STRING_type_new(tag));
        const bool ok = s && (tag == V_ASN1_INTEGER ? ASN1_INTEGER_set_int64(s.get(), value)
                                                   : ASN1_ENUMERATED_set_int64(s.get(), value));
        return ok ? TypeOf(tag, std::move(s)) : nullptr;
    });
}

extern "C" int asn1_int_get_long(const asn1_str_t* num, long* value)
{
    if (!num || !value || !num->value)
        return KYP_ERR_INVALID_ARG;
    int64_t v = 0;
    int ok = 0;
    if (num->value->type == V_ASN1_INTEGER)
        ok = ASN1_INTEGER_get_int64(&v, num->value->value.integer);
    else if (num->value->type == V_ASN1_ENUMERATED)
        ok = ASN1_ENUMERATED_get_int64(&v, num->value->value.enumerated);
    // ok is still 0 for a value of another type, so that case also ends as KYP_ERR_UNSUPPORTED,
    // while an empty object was refused above. The range test matters where long has 32 bits:
    // 2147483648 fits v but not the result. *value is untouched on failure.
    if (!ok || v < LONG_MIN || v > LONG_MAX)
        return Fail(KYP_ERR_UNSUPPORTED);
    *value = static_cast<long>(v);
    return KYP_OK;
}

extern "C" void asn1_int_free(asn1_str_t** num)
{
    asn1_str_free(num);
}

extern "C" int asn1_time_new(asn1_str_t** time)
{
    return NewObject(time);
}

extern "C" int asn1_time_new_str(asn1_str_t** time, int tag, const char* text)
{
    if (!time || (tag != V_ASN1_GENERALIZEDTIME && tag != V_ASN1_UTCTIME) || !TimeForm(tag, text)) {
        if (time)
            *time = nullptr;
        return KYP_ERR_INVALID_ARG;
    }
    // The setters check the calendar fields, so digits that form no real date or time are refused
    // as an invalid argument too.
    return NewHolding(time, [&](int& rc) {
        StringPtr s(ASN1_STRING_type_new(tag));
        const bool ok = s && (tag == V_ASN1_GENERALIZEDTIME ? ASN1_GENERALIZEDTIME_set_string(s.get(), text)
                                                           : ASN1_UTCTIME_set_string(s.get(), text));
        if (!ok) {
            rc = KYP_ERR_INVALID_ARG;
            return static_cast<ASN1_TYPE*>(nullptr);
        }
        return TypeOf(tag, std::move(s));
    });
}

extern "C" int asn1_time_get_time(const asn1_str_t* time, int64_t* seconds)
{
    if (!time || !seconds || !time->value ||
        (time->value->type != V_ASN1_GENERALIZEDTIME && time->value->type != V_ASN1_UTCTIME))
        return KYP_ERR_INVALID_ARG;
    // ASN1_TIME_to_tm accepts both time types and yields UTC fields. timegm reads them as UTC,
    // where mktime would shift the result by the local time zone.
    std::tm tm{};
    if (!ASN1_TIME_to_tm(time->value->value.generalizedtime, &tm))
        return Fail(KYP_ERR_DECODE);
    *seconds = static_cast<int64_t>(timegm(&tm));
    return KYP_OK;
}

extern "C" void asn1_time_free(asn1_str_t** time)
{
    asn1_str_free(time);
}

extern "C" int asn1_oid_new(asn1_str_t** oid)
{
    return NewObject(oid);
}

extern "C" int asn1_oid_new_oid(asn1_str_t** oid, const char* dotted)
{
    if (!oid || !dotted)
        return KYP_ERR_INVALID_ARG;
    return NewHolding(oid, [&](int& rc) {
        // The 1 limits input to dotted numbers; a name such as "commonName" is refused.
        ObjPtr obj(OBJ_txt2obj(dotted, 1));
        ASN1_TYPE* t = obj ? ASN1_TYPE_new() : nullptr;
        if (!obj)
            rc = KYP_ERR_INVALID_ARG;
        if (t)
            ASN1_TYPE_set(t, V_ASN1_OBJECT, obj.release());
        return t;
    });
}

extern "C" int asn1_oid_set_id(asn1_str_t* oid, int id)
{
    if (!oid)
        return KYP_ERR_INVALID_ARG;
    ObjPtr obj(OidObject(id));
    if (!obj)
        return KYP_ERR_UNSUPPORTED;
    ASN1_TYPE* t = ASN1_TYPE_new();
    if (!t)
        return Fail(KYP_ERR_MEMORY);
    ASN1_TYPE_set(t, V_ASN1_OBJECT, obj.release());
    Hold(oid, t);
    return KYP_OK;
}

extern "C" int asn1_oid_set_oid(asn1_str_t* oid, const char* dotted)
{
    if (!oid || !dotted)
        return KYP_ERR_INVALID_ARG;
    ObjPtr obj(OBJ_txt2obj(dotted, 1));
    // Refused text leaves entries in OpenSSL's error queue; they are dropped before the early
    // return so that a later call does not find them.
    ERR_clear_error();
    if (!obj)
        return KYP_ERR_INVALID_ARG;
    ASN1_TYPE* t = ASN1_TYPE_new();
    if (!t)
        return Fail(KYP_ERR_MEMORY);
    ASN1_TYPE_set(t, V_ASN1_OBJECT, obj.release());
    Hold(oid, t);
    return KYP_OK;
}

// 0 stands for a missing object, an empty one, a value of another type, and an identifier that has
// no library number.
extern "C" int asn1_oid_get_id(const asn1_str_t* oid)
{
    if (!oid || !oid->value || oid->value->type != V_ASN1_OBJECT)
        return 0;
    return OidId(oid->value->value.object);
}

extern "C" int asn1_oid_get_oid(const asn1_str_t* oid, char* out, uint32_t size)
{
    if (!oid || !out || !oid->value || oid->value->type != V_ASN1_OBJECT || size == 0)
        return KYP_ERR_INVALID_ARG;
    // OBJ_obj2txt returns the full text length without the terminator, even when it had to cut the
    // text. "1.2.840" gives 7: size 8 is enough, while size 7 returns KYP_ERR_BUFFER_SMALL with
    // shortened text in out.
    const int n = OBJ_obj2txt(out, static_cast<int>(size), oid->value->value.object, 1);
    if (n <= 0)
        return Fail(KYP_ERR_ENCODE);
    return static_cast<uint32_t>(n) >= size ? KYP_ERR_BUFFER_SMALL : KYP_OK;
}

extern "C" void asn1_oid_free(asn1_str_t** oid)
{
    asn1_str_free(oid);
}

extern "C" int asn1_bool_set_int(asn1_str_t* value, int flag)
{
    if (!value)
        return KYP_ERR_INVALID_ARG;
    ASN1_TYPE* t = ASN1_TYPE_new();
    if (!t)
        return Fail(KYP_ERR_MEMORY);
    ASN1_TYPE_set(t, V_ASN1_BOOLEAN, flag ? static_cast<void*>(&flag) : nullptr); // only tested for null
    Hold(value, t);
    return KYP_OK;
}

// OpenSSL keeps true as 0xFF, so the result is reduced to 0 or 1. An empty object is an error
// here, not false.
extern "C" int asn1_bool_get_int(const asn1_str_t* value, int* flag)
{
    if (!value || !flag || !value->value || value->value->type != V_ASN1_BOOLEAN)
        return KYP_ERR_INVALID_ARG;
    *flag = value->value->value.boolean ? 1 : 0;
    return KYP_OK;
}

// Bits 0 to 5 of the mask become the bits of the same number in the BIT STRING; an empty mask or a
// higher bit is refused.
extern "C" int classlist_new_class(asn1_bitstr_t** list, int mask)
{
    if (!list || mask <= 0 || mask > 0x3F) {
        if (list)
            *list = nullptr;
        return KYP_ERR_INVALID_ARG;
    }
    return NewHolding(list, [&](int&) {
        StringPtr bits(ASN1_BIT_STRING_new());
        // BIT STRING numbering starts at the top bit of the first byte, so the order is mirrored:
        // mask 5 sets bits 0 and 2, giving the byte A0. If the allocation failed, the loop is
        // skipped and TypeOf passes the null on.
        for (int bit = 0; bits && bit < 6; ++bit)
            if ((mask & (1 << bit)) && !ASN1_BIT_STRING_set_bit(bits.get(), bit, 1))
                return static_cast<ASN1_TYPE*>(nullptr);
        return TypeOf(V_ASN1_BIT_STRING, std::move(bits));
    });
}

extern "C" void classlist_free(asn1_bitstr_t** list)
{
    asn1_str_free(list);
}
