/*
 * Keeps bytes in one owned, growable block with a stored size, a write position and a format tag.
 * The write and print functions end in Append, which gets room from Reserve and overwrites from
 * the position on; Adopt swaps blocks and wipes the old one before releasing it. While a block
 * exists, size stays below capacity and a NUL follows the stored bytes. Running out of memory
 * during an append empties the buffer, whereas replace and transform build their result in a
 * separate block and leave the buffer unchanged on failure.
 */
#include "morva/ua_buffer.h"

#include "internal.h"
#include "morva/ua_codec.h"
#include "morva/ua_files.h"
#include "morva/ua_mem.h"
#include "platform_base/files.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr char kBufferSource[] = "ua_buffer";
constexpr long kGrowthStep = 2048;

// Covers the whole capacity, because a buffer that was rewound and rewritten shorter still holds
// old bytes past its size. explicit_bzero is not optimised away even when the block is freed right
// after.
void Wipe(ua_buffer_s* b)
{
    if (b->data)
        explicit_bzero(b->data, static_cast<std::size_t>(b->capacity));
}

// Puts a new block in place of the old one, which is wiped and released.
void Adopt(ua_buffer_s* b, char* block, long capacity, long size)
{
    // The wipe needs the old pointer and capacity, so it comes before the fields change.
    Wipe(b);
    std::free(b->data);
    b->data = block;
    b->capacity = capacity;
    b->size = size;
    b->pos = size;
}

void Empty(ua_buffer_s* b)
{
    Adopt(b, nullptr, 0, 0);
}

// Makes room for n bytes at the write position and the NUL after them. The
// block at least doubles, so appending byte by byte copies each byte a few
// times only.
bool Reserve(ua_buffer_s* b, long n)
{
    // The strict comparison keeps a byte for the NUL: with capacity 11 and position 0, 10 bytes
    // fit but 11 do not.
    if (b->data && b->capacity - b->pos > n)
        return true;
    long base = b->data ? b->size : 0;
    // Tested by subtraction so that the capacity sum below cannot overflow. Failing here or in
    // malloc also drops the content stored so far.
    if (n > LONG_MAX - base - b->step - 1) {
        Empty(b);
        return false;
    }
    // A first append of 10 bytes gets 0 + 2048 + 10 + 1 = 2059. With 2058 bytes stored, one more
    // byte would ask for 4108, which the doubling below raises to 4118.
    long capacity = base + b->step + n + 1;
    if (b->data && b->capacity < LONG_MAX / 2 && capacity < 2 * b->capacity)
        capacity = 2 * b->capacity;
    auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (!block) {
        Empty(b);
        return false;
    }
    // Saved because Adopt moves the position to the end, while a rewound buffer must go on writing
    // where it was after growing.
    long keep = b->size;
    long pos = b->pos;
    if (b->data && keep > 0)
        std::memcpy(block, b->data, static_cast<std::size_t>(keep));
    Adopt(b, block, capacity, keep);
    b->pos = pos;
    return true;
}

// Appends n bytes, which may lie inside the buffer itself.
long Append(ua_buffer_s* b, const char* bytes, long n)
{
    // Reserve may free the block that bytes points into, so the source is remembered as an offset
    // and turned back into a pointer afterwards.
    long inside = -1;
    if (b->data && bytes >= b->data && bytes < b->data + b->capacity)
        inside = bytes - b->data;
    if (!Reserve(b, n))
        return -1;
    if (inside >= 0)
        bytes = b->data + inside;
    // Source and target can overlap when a rewound buffer is given part of its own content, which
    // memcpy does not allow.
    std::memmove(b->data + b->pos, bytes, static_cast<std::size_t>(n));
    // The end follows the write: ten bytes, a rewind and three more bytes leave size 3, not 10.
    b->size = b->pos + n;
    b->data[b->size] = '\0';
    b->pos += n;
    return n;
}

// calloc gives the empty state: no block, size and position 0. The block itself is allocated by
// the first append.
int NewBuffer(ua_buffer_t** out, const char* function, int line_no)
{
    *out = nullptr;
    auto* b = static_cast<ua_buffer_s*>(std::calloc(1, sizeof(ua_buffer_s)));
    if (!b)
        return morva::Report(function, kBufferSource, line_no, UA_ERR_MEMORY);
    b->step = kGrowthStep;
    *out = b;
    return UA_OK;
}

} // namespace

namespace morva {

// Reports nothing to the error hook; false is the only sign of failure. Larger counts are refused
// because the cast to long could turn them negative.
bool BufferAppend(ua_buffer_s* buffer, const char* bytes, std::size_t n)
{
    if (n > static_cast<std::size_t>(LONG_MAX))
        return false;
    return Append(buffer, bytes, static_cast<long>(n)) >= 0;
}

} // namespace morva

extern "C" int ua_buffer_new_fl(ua_buffer_t** out, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line))
        return UA_REPORT("ua_buffer_new_fl", kBufferSource, UA_ERR_PARAM);
    return NewBuffer(out, "ua_buffer_new_fl", __LINE__);
}

extern "C" int ua_buffer_new_mem_fl(ua_buffer_t** out, const void* data, long len, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line) || len < 0 || (!data && len > 0))
        return UA_REPORT("ua_buffer_new_mem_fl", kBufferSource, UA_ERR_PARAM);
    // Built in a local handle, so the caller's handle stays null unless the copy succeeds as well.
    ua_buffer_t* b = nullptr;
    if (int rc = NewBuffer(&b, "ua_buffer_new_mem_fl", __LINE__))
        return rc;
    if (len > 0 && Append(b, static_cast<const char*>(data), len) < 0) {
        ua_buffer_free(&b);
        return UA_REPORT("ua_buffer_new_mem_fl", kBufferSource, UA_ERR_MEMORY);
    }
    *out = b;
    return UA_OK;
}

extern "C" int ua_buffer_new_str_fl(ua_buffer_t** out, const char* text, const char* file, int line)
{
    if (out)
        *out = nullptr;
    // Checked here because strlen needs a text; the other arguments are checked by
    // ua_buffer_new_mem_fl, which reports under its own name.
    if (!text)
        return UA_REPORT("ua_buffer_new_str_fl", kBufferSource, UA_ERR_PARAM);
    return ua_buffer_new_mem_fl(out, text, static_cast<long>(std::strlen(text)), file, line);
}

extern "C" int ua_buffer_new_file_fl(ua_buffer_t** out, const char* path, const char* file, int line)
{
    if (out)
        *out = nullptr;
    if (morva::BadNewArgs(out, file, line) || !path)
        return UA_REPORT("ua_buffer_new_file_fl", kBufferSource, UA_ERR_PARAM);
    char* bytes = nullptr;
    long len = 0;
    // A short read still hands out the bytes it got, so the block is released on failure too.
    if (int rc = ua_file_read(path, &bytes, &len)) {
        ua_rel_free(bytes);
        return rc;
    }
    ua_buffer_t* b = nullptr;
    if (int rc = NewBuffer(&b, "ua_buffer_new_file_fl", __LINE__)) {
        ua_rel_free(bytes);
        return rc;
    }
    // The buffer takes over the block instead of copying it. Its capacity is len + 1 because
    // ua_file_read ends the data with a NUL. An empty file leaves the buffer without a block.
    if (len > 0)
        Adopt(b, bytes, len + 1, len);
    else
        ua_rel_free(bytes);
    *out = b;
    return UA_OK;
}

extern "C" void ua_buffer_free(ua_buffer_t** buffer)
{
    if (!buffer || !*buffer)
        return;
    Empty(*buffer);
    std::free(*buffer);
    *buffer = nullptr;
}

// Keeps the block for reuse and leaves the format tag alone. The wipe also puts a NUL at the
// start, so the data reads as an empty text.
extern "C" void ua_buffer_clear(ua_buffer_t* buffer)
{
    if (!buffer)
        return;
    Wipe(buffer);
    buffer->size = 0;
    buffer->pos = 0;
}

// Size and bytes stay as they are until the next append, which overwrites from the start and cuts
// the size to its own end.
extern "C" void ua_buffer_rewind(ua_buffer_t* buffer)
{
    if (buffer)
        buffer->pos = 0;
}

extern "C" long ua_buffer_size(const ua_buffer_t* buffer)
{
    if (!buffer)
        return UA_REPORT("ua_buffer_size", kBufferSource, -1);
    return buffer->size;
}

// The pointer stays owned by the buffer and goes stale once a later call replaces the block. It is
// null as long as there is no block.
extern "C" char* ua_buffer_data(const ua_buffer_t* buffer)
{
    return buffer ? buffer->data : nullptr;
}

extern "C" long ua_buffer_write(ua_buffer_t* buffer, const void* data, long size, long count)
{
    if (!buffer || !data)
        return UA_REPORT("ua_buffer_write", kBufferSource, -1);
    // Returns before Append, which would allocate a block or cut a rewound buffer even for zero
    // bytes.
    if (size <= 0 || count <= 0)
        return 0;
    // Dividing avoids overflow in size * count. The result counts bytes, not items: size 4 and
    // count 3 return 12.
    if (size > LONG_MAX / count)
        return UA_REPORT("ua_buffer_write", kBufferSource, -1);
    long n = Append(buffer, static_cast<const char*>(data), size * count);
    return n < 0 ? UA_REPORT("ua_buffer_write", kBufferSource, -1) : n;
}

extern "C" long ua_buffer_write_char(ua_buffer_t* buffer, int byte)
{
    char c = static_cast<char>(byte);
    return ua_buffer_write(buffer, &c, 1, 1);
}

extern "C" long ua_buffer_write_string(ua_buffer_t* buffer, const char* text)
{
    if (!text)
        return UA_REPORT("ua_buffer_write_string", kBufferSource, -1);
    return ua_buffer_write(buffer, text, 1, static_cast<long>(std::strlen(text)));
}

// A text containing "%" is read as a printf format, so the arguments must match it; other text is
// copied as it is. Null arguments return 0 here, not -1 as in the other write functions.
extern "C" long ua_buffer_write_str(ua_buffer_t* buffer, const char* text, ...)
{
    if (!buffer || !text)
        return 0;
    if (!std::strchr(text, '%'))
        return ua_buffer_write_string(buffer, text);
    va_list args;
    va_start(args, text);
    long n = ua_buffer_vprintf(buffer, text, args);
    va_end(args);
    return n;
}

extern "C" long ua_buffer_vprintf(ua_buffer_t* buffer, const char* format, va_list args)
{
    if (!buffer || !format)
        return UA_REPORT("ua_buffer_vprintf", kBufferSource, -1);
    char area[1024];
    va_list again;
    // The first vsnprintf uses up args, so a second pass for long output needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(area, sizeof area, format, args);
    long written;
    if (n < 0) {
        // An encoding error does not go away by retrying.
        written = -1;
    } else if (static_cast<std::size_t>(n) < sizeof area) {
        // Up to 1023 characters fit beside the NUL. Formatting is finished before Append runs, so
        // arguments may point into the buffer itself.
        written = Append(buffer, area, n);
    } else {
        auto* big = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
        written = big ? std::vsnprintf(big, static_cast<std::size_t>(n) + 1, format, again) : -1;
        if (written >= 0)
            written = Append(buffer, big, n);
        // n + 1 is the full size of the block, so the formatted text is cleared before its
        // release.
        if (big)
            explicit_bzero(big, static_cast<std::size_t>(n) + 1);
        std::free(big);
    }
    va_end(again);
    return written < 0 ? UA_REPORT("ua_buffer_vprintf", kBufferSource, -1) : written;
}

extern "C" int ua_buffer_replace_str(ua_buffer_t* buffer, const char* old_text, const char* new_text)
{
    if (!buffer || !old_text || !*old_text || !new_text)
        return UA_REPORT("ua_buffer_replace_str", kBufferSource, UA_ERR_PARAM);
    if (!buffer->data)
        return UA_OK;
    // The view takes its length from size, so content with NUL bytes inside is searched to its
    // end.
    std::string_view all(buffer->data, static_cast<std::size_t>(buffer->size));
    std::string_view from(old_text), to(new_text);
    std::size_t hits = 0;
    // Matches are counted from left to right without overlap, so "aa" occurs once in "aaa". The
    // copying loop below must step the same way, or the computed size would be wrong.
    for (std::size_t at = all.find(from); at != std::string_view::npos; at = all.find(from, at + from.size()))
        ++hits;
    if (hits == 0)
        return UA_OK;
    std::size_t size = all.size() - hits * from.size();
    // Room left for the replacements; dividing it by their length keeps hits * to.size() from
    // overflowing.
    std::size_t room = static_cast<std::size_t>(LONG_MAX - buffer->step - 1) - size;
    if (to.size() > 0 && hits > room / to.size())
        return UA_REPORT("ua_buffer_replace_str", kBufferSource, UA_ERR_MEMORY);
    // Replacing "-" by "--" in "a-b-c" gives 5 - 2 * 1 = 3, then 3 + 2 * 2 = 7.
    size += hits * to.size();
    long capacity = static_cast<long>(size) + buffer->step + 1;
    auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (!block)
        return UA_REPORT("ua_buffer_replace_str", kBufferSource, UA_ERR_MEMORY);
    char* w = block;
    std::size_t start = 0;
    for (std::size_t at = all.find(from); at != std::string_view::npos; at = all.find(from, start)) {
        std::memcpy(w, all.data() + start, at - start);
        w += at - start;
        std::memcpy(w, to.data(), to.size());
        w += to.size();
        start = at + from.size();
    }
    std::memcpy(w, all.data() + start, all.size() - start);
    block[size] = '\0';
    // Comes last because the views, and possibly the caller's texts, still point into the old
    // block. The write position ends up at the end of the new content.
    Adopt(buffer, block, capacity, static_cast<long>(size));
    return UA_OK;
}

// Changes only the tag, not the bytes. It declares what the content already is, for example Base64
// before a transform to raw.
extern "C" int ua_buffer_setformat(ua_buffer_t* buffer, int format)
{
    if (!buffer || (format != UA_BUFFER_FORMAT_RAW && format != UA_BUFFER_FORMAT_BASE64))
        return UA_REPORT("ua_buffer_setformat", kBufferSource, UA_ERR_PARAM);
    buffer->format = format;
    return UA_OK;
}

extern "C" int ua_buffer_transform(ua_buffer_t* buffer, int format)
{
    if (!buffer || (format != UA_BUFFER_FORMAT_RAW && format != UA_BUFFER_FORMAT_BASE64))
        return UA_REPORT("ua_buffer_transform", kBufferSource, UA_ERR_PARAM);
    if (format == buffer->format)
        return UA_OK;
    long size = buffer->size;
    // Encoding 5 bytes needs 7 / 3 * 4 + 1 = 9, and decoding 8 characters at most 8 / 4 * 3 + 1 =
    // 7. The extra byte holds the NUL written below.
    long capacity = format == UA_BUFFER_FORMAT_RAW ? size / 4 * 3 + 1 : (size + 2) / 3 * 4 + 1;
    auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (!block)
        return UA_REPORT("ua_buffer_transform", kBufferSource, UA_ERR_MEMORY);
    long len = 0;
    // ua_base64_decode refuses a null text, so a buffer without a block passes an empty one.
    const char* src = buffer->data ? buffer->data : "";
    int rc = format == UA_BUFFER_FORMAT_RAW
                 ? ua_base64_decode(src, size, reinterpret_cast<unsigned char*>(block), capacity, &len)
                 : ua_base64_encode(src, size, block, &len);
    if (rc != UA_OK) {
        explicit_bzero(block, static_cast<std::size_t>(capacity));
        std::free(block);
        return UA_REPORT("ua_buffer_transform", kBufferSource, rc);
    }
    block[len] = '\0';
    Adopt(buffer, block, capacity, len);
    buffer->format = format;
    return UA_OK;
}

// Writes the stored bytes without the NUL and without converting them, whatever the format tag
// says.
extern "C" int ua_buffer_to_file(const ua_buffer_t* buffer, const char* path)
{
    if (!buffer || !path)
        return UA_REPORT("ua_buffer_to_file", kBufferSource, UA_ERR_PARAM);
    const char* bytes = buffer->data ? buffer->data : "";
    switch (platform_base::WriteFileAtomic(path, bytes, static_cast<std::size_t>(buffer->size))) {
    case platform_base::FileResult::Ok:
        return UA_OK;
    case platform_base::FileResult::OpenFailed:
        return UA_REPORT("ua_buffer_to_file", kBufferSource, UA_ERR_FILE_OPEN);
    default:
        return UA_REPORT("ua_buffer_to_file", kBufferSource, UA_ERR_FILE_WRITE);
    }
}
