/*
 * Holds the objects linked to a request or response and turns them into DER when it is encoded.
 * Each table row ties a field to functions that write, read and free its object, and the small
 * templates adapt the typed library functions to the untyped pointers of LinkKind. Links owns what
 * it holds: Set takes an object over, Unlink gives it up without freeing, and the destructor frees
 * the rest. Request objects are only written; response objects can also be rebuilt from DER.
 */
#include "dask_internal.h"

#include "kyp/formats.h"

#include <memory>
#include <new>

namespace dask {

namespace {

// The library function is a template argument, so each use yields a plain function pointer for the
// table. The cast is unchecked: a row's write, read and release must all name the type that is
// linked under its field.
template <class T, int (*Fn)(const T*, buffer_t*)>
int Write(const void* obj, buffer_t* buf)
{
    return Fn(static_cast<const T*>(obj), buf);
}

template <class T, int (*Fn)(const T*, int, buffer_t*)>
int WriteDer(const void* obj, buffer_t* buf)
{
    // Fixed to DER, since the bytes are parsed again as a value inside the ASN.1 structure.
    return Fn(static_cast<const T*>(obj), KYP_FORMAT_DER, buf);
}

template <class T, int (*Fn)(T**, const void*, uint32_t)>
int Read(void** obj, const unsigned char* data, uint32_t len)
{
    // A typed local is needed because a void** cannot be passed as a T**.
    T* made = nullptr;
    const int rc = Fn(&made, data, len);
    *obj = made;
    return rc;
}

template <class T, int (*Fn)(T**, int, const void*, uint32_t)>
int ReadDer(void** obj, const unsigned char* data, uint32_t len)
{
    T* made = nullptr;
    const int rc = Fn(&made, KYP_FORMAT_DER, data, len);
    *obj = made;
    return rc;
}

template <class T, void (*Fn)(T**)>
void Release(void* obj)
{
    // The free function sees just this local pointer, so the map's own entry still has to be
    // overwritten or dropped by the caller.
    T* p = static_cast<T*>(obj);
    Fn(&p);
}

// Extension lists without extensions are left out of a request.
int WriteExtensions(const void* obj, buffer_t* buf)
{
    const auto* list = static_cast<const extensions_t*>(obj);
    if (extensions_get_length(list) == 0) {
        // EncodeInto uses one buffer for all objects. Without the clearing, the bytes of the
        // object before would be taken for the extensions.
        buffer_clear(buf);
        return KYP_OK;
    }
    return extensions_write_buf(list, buf);
}

// Fills the read column for requests, whose parsed objects stay as DER in the fields.
int ReadNothing(void**, const unsigned char*, uint32_t)
{
    return KYP_ERR_UNSUPPORTED;
}

} // namespace

// The field numbers must be the tags of the request's field table, because EncodeInto stores the
// DER under them for Put to find.
const LinkKind kRequestLinks[] = {
    {DASK_F_SUBJECT, Write<distname_t, distname_write_buf>, ReadNothing, Release<distname_t, distname_free>},
    {DASK_F_EXTENSIONS, WriteExtensions, ReadNothing, Release<extensions_t, extensions_free>},
    {DASK_F_PUBLIC_KEY, Write<pkey_t, pkey_write_pubkey_buf>, ReadNothing, Release<pkey_t, pkey_free>},
    {DASK_F_CERT_REQUEST, WriteDer<p10req_t, p10req_write_buf>, ReadNothing, Release<p10req_t, p10req_free>},
    {DASK_F_CVC_REQUEST, Write<cvreq_t, cvreq_write_buf>, ReadNothing, Release<cvreq_t, cvreq_free>},
    {DASK_F_CERT, WriteDer<x509cert_t, x509cert_write_buf>, ReadNothing, Release<x509cert_t, x509cert_free>},
    {DASK_F_CVC_CERT, Write<cvcert_t, cvcert_write_buf>, ReadNothing, Release<cvcert_t, cvcert_free>},
    {DASK_F_CONTENT_INFO, WriteDer<p7cinfo_t, p7cinfo_write_buf>, ReadNothing, Release<p7cinfo_t, p7cinfo_free>},
};
const size_t kRequestLinkCount = std::size(kRequestLinks);

const LinkKind kResponseLinks[] = {
    {4, WriteDer<x509cert_t, x509cert_write_buf>, ReadDer<x509cert_t, x509cert_new_mem>,
     Release<x509cert_t, x509cert_free>},
    {5, Write<cvcert_t, cvcert_write_buf>, Read<cvcert_t, cvcert_new_mem>, Release<cvcert_t, cvcert_free>},
    {6, WriteDer<p10req_t, p10req_write_buf>, ReadDer<p10req_t, p10req_new_mem>, Release<p10req_t, p10req_free>},
    {7, Write<cvreq_t, cvreq_write_buf>, Read<cvreq_t, cvreq_new_mem>, Release<cvreq_t, cvreq_free>},
    {8, WriteDer<p7cinfo_t, p7cinfo_write_buf>, ReadDer<p7cinfo_t, p7cinfo_new_mem>, Release<p7cinfo_t, p7cinfo_free>},
};
const size_t kResponseLinkCount = std::size(kResponseLinks);

// Gives null for a field that cannot be linked. Set checks for this; the destructor and EncodeInto
// need not, since held_ only gets fields from the table.
const LinkKind* LinkOf(const LinkKind* table, size_t count, int field)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].field == field)
            return &table[i];
    return nullptr;
}

Links::~Links()
{
    for (auto& [field, obj] : held_)
        LinkOf(table_, count_, field)->release(obj);
}

// Ownership passes only with KYP_OK; after an error the object is still the caller's.
int Links::Set(int field, void* obj)
{
    const LinkKind* kind = LinkOf(table_, count_, field);
    if (!kind || !obj)
        return KYP_ERR_INVALID_ARG;
    auto it = held_.find(field);
    if (it == held_.end()) {
        // The map's node is the only allocation: refused, the object stays
        // the caller's, and nothing unwinds out of this C interface.
        try {
            it = held_.emplace(field, nullptr).first;
        } catch (const std::bad_alloc&) {
            return KYP_ERR_MEMORY;
        }
    } else if (it->second != obj) {
        // Linking the same object again skips this, as it would otherwise be freed while still
        // held.
        kind->release(it->second);
    }
    it->second = obj;
    return KYP_OK;
}

void* Links::Get(int field) const
{
    const auto it = held_.find(field);
    return it == held_.end() ? nullptr : it->second;
}

int Links::EncodeInto(Fields& fields) const
{
    std::unique_ptr<buffer_t, decltype([](buffer_t* b) { buffer_free(&b); })> buf(buffer_new());
    if (!buf)
        return KYP_ERR_MEMORY;
    for (const auto& [field, obj] : held_) {
        if (int rc = LinkOf(table_, count_, field)->write(obj, buf.get()); rc != KYP_OK)
            return rc;
        // Nothing written means the field is left out. An entry that is already in fields stays as
        // it is.
        if (buffer_size(buf.get()) == 0)
            continue;
        // Replaces DER that was there before, so a linked object wins over the value read from a
        // message.
        fields[field].text.assign(reinterpret_cast<const char*>(buffer_data(buf.get())), buffer_size(buf.get()));
    }
    return KYP_OK;
}

// Meant for a Links that holds nothing for these fields yet, as an entry is overwritten without
// freeing its object. After an error the objects read so far stay held and go with the destructor.
int Links::DecodeFrom(const Fields& fields)
{
    for (size_t i = 0; i < count_; ++i) {
        const auto it = fields.find(table_[i].field);
        if (it == fields.end())
            continue;
        void* obj = nullptr;
        const std::string& der = it->second.text;
        if (table_[i].read(&obj, reinterpret_cast<const unsigned char*>(der.data()),
                           static_cast<uint32_t>(der.size())) != KYP_OK)
            return KYP_ERR_DECODE;
        held_[table_[i].field] = obj;
    }
    return KYP_OK;
}

} // namespace dask
