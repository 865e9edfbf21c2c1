// Field values of requests and responses, their conversion to and from the
// ASN.1 structures, and the objects that requests and responses link.
#pragma once

#include "dask/dask.h"

#include "dask_asn1.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace dask {

// The version that requests and responses carry.
inline constexpr int kVersion = 1;

// One field's value: numbers (integers, the hash algorithm's digest
// number) in number, texts, times and DER in text, a validity's end in text2.
struct Field {
    int32_t number = 0;
    std::string text, text2;
};
using Fields = std::map<int, Field>;

struct CertId {
    int32_t id = 0;
    std::string sha256;
};

// Fills the structure's fields of the table from the values (cert ids
// from their list); KYP_ERR_ENCODE for a value that cannot be encoded.
int Put(const DASK_FIELD* table, size_t count, const Fields& in, const std::vector<CertId>& ids, void* asn1);
// Reads the fields present in the structure; KYP_ERR_DECODE for a value
// out of range.
int Take(const DASK_FIELD* table, size_t count, const void* asn1, Fields& out, std::vector<CertId>& ids);
int32_t IntOf(const ASN1_INTEGER* v, bool& ok);
ASN1_INTEGER* NewInt(int32_t v);

// Whether the text is "YYYYMMDDhhmmssZ" and a valid time.
// open: the start of a validity, which may be "00000000000000Z" (no time).
bool IsTime(const char* text, bool open = false);
bool IsUtf8(const char* text, size_t len);

// The objects a request or response links, by field: how each is written,
// read and freed.
struct LinkKind {
    int field;
    int (*write)(const void* obj, buffer_t* buf);
    int (*read)(void** obj, const unsigned char* data, uint32_t len);
    void (*release)(void* obj);
};
const LinkKind* LinkOf(const LinkKind* table, size_t count, int field);

class Links {
public:
    Links(const LinkKind* table, size_t count) : table_(table), count_(count) {}
    ~Links();
    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;
    // Links the object (taken over); one linked before is freed.
    int Set(int field, void* obj);
    void* Get(int field) const;
    void Unlink(int field) { held_.erase(field); }
    // The DER of every linked object into the fields.
    int EncodeInto(Fields& fields) const;
    // The objects of the fields read (DER in their text).
    int DecodeFrom(const Fields& fields);

private:
    const LinkKind* table_;
    size_t count_;
    std::map<int, void*> held_;
};

extern const LinkKind kRequestLinks[];
extern const size_t kRequestLinkCount;
extern const LinkKind kResponseLinks[];
extern const size_t kResponseLinkCount;

int CopyText(const std::string& text, char* out, uint32_t size, uint32_t* len);

// x_new of a request or response of the type, and x_free.
template <class T>
int NewOfType(T** out, int type)
{
    if (!out)
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    if (type <= 0)
        return KYP_ERR_INVALID_ARG;
    *out = new (std::nothrow) T;
    if (!*out)
        return KYP_ERR_MEMORY;
    (*out)->type = type;
    return KYP_OK;
}

// A 32-bit member of an object into *out.
template <class T>
int GetMember(const T* obj, int32_t T::*member, int32_t* out)
{
    if (!obj || !out)
        return KYP_ERR_INVALID_ARG;
    *out = obj->*member;
    return KYP_OK;
}

// The DER of an ASN.1 structure into a buffer.
template <class A>
int DerToBuffer(int (*i2d)(const A*, unsigned char**), const A* asn1, buffer_t* buf)
{
    unsigned char* der = nullptr;
    const int n = i2d(asn1, &der);
    ERR_clear_error();
    // Freed also when the buffer cannot take it.
    const std::unique_ptr<unsigned char, decltype([](unsigned char* p) { OPENSSL_free(p); })> owned(der);
    if (n <= 0)
        return KYP_ERR_ENCODE;
    return buffer_set(buf, der, static_cast<size_t>(n));
}

template <class T>
void Free(T** obj)
{
    if (!obj || !*obj)
        return;
    delete *obj;
    *obj = nullptr;
}
int BytesTo(buffer_t* buf, const std::string& bytes);

} // namespace dask
