/*
 * Keeps a growable block of bytes and overwrites its contents before the memory is released.
 * Reserve does all the allocating, and buffer_append writes the bytes and the closing NUL;
 * buffer_set is a clear followed by an append. The constructors build on each other, from file to
 * memory to size to an empty buffer.
 */
#include "kyp/buffer.h"

#include "kyp/errors.h"
#include "pki_internal.h"
#include "platform_base/files.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// size stays at or below capacity and does not count the NUL. Until the first Reserve there is no
// block and data is null.
struct buffer_st {
    unsigned char* data = nullptr; // capacity + 1 bytes, NUL after the last byte
    size_t size = 0;
    size_t capacity = 0;
};

namespace {

// Covers the spare room and the NUL too, not just the size bytes in use. OPENSSL_cleanse is used
// since a plain memset before a free may be optimised away.
void Wipe(buffer_t* b)
{
    if (b->data)
        OPENSSL_cleanse(b->data, b->capacity + 1);
}

// Makes room for at least need bytes; wipes the old block when it moves.
bool Reserve(buffer_t* b, size_t need)
{
    // The test of data matters for need 0 on a new buffer: capacity 0 would be enough, yet there
    // is no block.
    if (need <= b->capacity && b->data)
        return true;
    size_t cap = b->capacity < 64 ? 64 : b->capacity;
    // Doubles from at least 64, so a need of 200 gives 64, 128, 256. The test inside stops before
    // the doubling could wrap around.
    while (cap < need) {
        if (cap > (static_cast<size_t>(-1) >> 1))
            return false;
        cap *= 2;
    }
    // The zeroed block supplies the NUL, as the copy below moves just the size bytes. realloc
    // would not do here, for it may free the old block without wiping it.
    auto* fresh = static_cast<unsigned char*>(std::calloc(1, cap + 1));
    if (!fresh)
        return false;
    if (b->data) {
        std::memcpy(fresh, b->data, b->size);
        Wipe(b);
        std::free(b->data);
    }
    b->data = fresh;
    b->capacity = cap;
    return true;
}

} // namespace

extern "C" buffer_t* buffer_new(void)
{
    return new (std::nothrow) buffer_st;
}

extern "C" buffer_t* buffer_new_size(size_t size)
{
    buffer_t* b = buffer_new();
    if (b && !Reserve(b, size)) {
        // A failed Reserve leaves no block behind, so deleting the struct is enough.
        delete b;
        return nullptr;
    }
    return b;
}

extern "C" buffer_t* buffer_new_mem(const void* data, size_t size)
{
    if (!data && size > 0)
        return nullptr;
    buffer_t* b = buffer_new_size(size);
    // buffer_free sets b to null, which makes the return below report the failure.
    if (b && buffer_set(b, data, size) != KYP_OK)
        buffer_free(&b);
    return b;
}

extern "C" buffer_t* buffer_new_file(const char* path)
{
    if (!path)
        return nullptr;
    kyp_pki::SecureBytes bytes;
    if (kyp_pki::ReadFile(path, bytes) != KYP_OK)
        return nullptr;
    return buffer_new_mem(bytes.data(), bytes.size());
}

extern "C" unsigned char* buffer_data(const buffer_t* buf)
{
    return buf ? buf->data : nullptr;
}

extern "C" size_t buffer_size(const buffer_t* buf)
{
    return buf ? buf->size : 0;
}

// Keeps the block and its capacity for reuse.
extern "C" void buffer_clear(buffer_t* buf)
{
    if (!buf)
        return;
    if (buf->data)
        OPENSSL_cleanse(buf->data, buf->size);
    buf->size = 0;
}

// Bytes come back as 0 to 255, so 0xFF is distinct from the -1 for a bad index.
extern "C" int buffer_char_at(const buffer_t* buf, size_t index)
{
    if (!buf || index >= buf->size)
        return -1;
    return buf->data[index];
}

// data must not point into this buffer, because Reserve may free the old block before the copy;
// buffer_set copes with that case.
extern "C" int buffer_append(buffer_t* buf, const void* data, size_t size)
{
    if (!buf || (!data && size > 0))
        return KYP_ERR_INVALID_ARG;
    // Even an empty append makes sure of a block, so data is then non-null and ends in NUL.
    if (size == 0)
        return Reserve(buf, buf->size) ? KYP_OK : KYP_ERR_MEMORY;
    // Leaves room for the NUL without overflow: with 10 bytes held, the largest size that passes
    // is the size_t maximum less 11.
    if (size > static_cast<size_t>(-1) - buf->size - 1 || !Reserve(buf, buf->size + size))
        return KYP_ERR_MEMORY;
    std::memcpy(buf->data + buf->size, data, size);
    buf->size += size;
    buf->data[buf->size] = 0;
    return KYP_OK;
}

extern "C" int buffer_set(buffer_t* buf, const void* data, size_t size)
{
    if (!buf || (!data && size > 0))
        return KYP_ERR_INVALID_ARG;
    // The source may lie inside this buffer; copy it out first.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(data),
                                    static_cast<const unsigned char*>(data) + size);
    buffer_clear(buf);
    int rc = buffer_append(buf, copy.data(), copy.size());
    // The vector would free its bytes unwiped.
    OPENSSL_cleanse(copy.data(), copy.size());
    return rc;
}

extern "C" int buffer_to_file(const buffer_t* buf, const char* path)
{
    if (!buf || !path)
        return KYP_ERR_INVALID_ARG;
    // Buffers carry keys and PKCS#12 data: a new file is the owner's only.
    switch (platform_base::WriteFileAtomic(path, buf->data, buf->size, platform_base::NewFileAccess::OwnerOnly)) {
    case platform_base::FileResult::Ok:
        return KYP_OK;
    case platform_base::FileResult::OpenFailed:
        return KYP_ERR_FILE_OPEN;
    default:
        return KYP_ERR_FILE_WRITE;
    }
}

extern "C" void buffer_free(buffer_t** buf)
{
    if (!buf || !*buf)
        return;
    Wipe(*buf);
    std::free((*buf)->data);
    delete *buf;
    *buf = nullptr;
}
