// The item reader of register files: a file read as a sequence of items
// (4-byte tag, 4-byte length, value; big-endian), whose bytes since the last
// reset are kept in an accumulation buffer so that signatures can be
// computed over them as stored.
#pragma once

#include <QString>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace sevrin {

// Item tags: the kind's number in each of the four bytes.
constexpr uint32_t ItemTag(uint8_t kind)
{
    return 0x01010101u * kind;
}

enum : uint32_t {
    kTagChain = 0x10101010u,
    kTagRecordNumber = 0x0C0C0C0Cu,
    kTagRecordLink = 0x0D0D0D0Du,
    kTagRecordPayload = 0x0E0E0E0Eu,
    kTagRecordSignature = 0x0F0F0F0Fu,
};

// The accumulation buffer's size in every use.
constexpr uint32_t kItemBufferSize = 65536;

// The cause code of a failed open, as the file exceptions of the class
// library number them (2 not found, 3 bad path, 5 access denied...).
uint32_t FileOpenCause(int error);
// Cause code of a path that names no regular file (a pipe, a device...).
constexpr uint32_t kCauseNotAFile = 6;

// Opens a regular file for reading without blocking on a pipe or a device;
// null with *cause set (5 for a folder, kCauseNotAFile for anything else
// that is no regular file).
std::FILE* OpenRegularFile(const QString& path, uint32_t* cause);

// ReadItem's result for a foreign tag that reads as 0 or as a negative
// number (its own value would pass for success or failure); GetTag() holds it.
constexpr int32_t kForeignItem = INT32_MIN;

class CTnFileEx {
public:
    explicit CTnFileEx(uint32_t buffer_size = kItemBufferSize);
    ~CTnFileEx();
    CTnFileEx(const CTnFileEx&) = delete;
    CTnFileEx& operator=(const CTnFileEx&) = delete;

    // Opens the file for reading; on failure *cause holds the cause code.
    bool Open(const QString& path, uint32_t* cause);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // Size of the file as last refreshed, and the offset of the next byte.
    uint64_t GetLength() const { return size_; }
    uint64_t GetPosition() const { return offset_; }
    // Refreshes the size from the file's status; false when that fails.
    bool RefreshLength();
    // True while bytes follow the position, the size refreshed at the end.
    bool HasMore() { return offset_ < size_ || (RefreshLength() && offset_ < size_); }

    // Empties the accumulation buffer and the value copy.
    bool ResetBuffer();
    // 0 when the item read has the expected tag, the tag read when it has
    // another one (kForeignItem for a tag that is not positive as a signed
    // number; the item is consumed either way), -1 when no whole item could
    // be read or it does not fit in the accumulation buffer.
    int32_t ReadItem(uint32_t expected);
    // The tag of the last item read whole.
    uint32_t GetTag() const { return tag_; }

    // The last value, followed by one zero byte.
    const uint8_t* GetValue() const { return value_.data(); }
    uint32_t GetValueLength() const { return value_length_; }
    // The first four bytes of the value as a big-endian integer; missing
    // bytes of a shorter value count as zero.
    int32_t GetValueInt() const;

    uint32_t GetBufferedLength() const { return position_; }
    // The accumulation buffer at the offset; null beyond the accumulated bytes.
    const uint8_t* GetBufferAt(uint32_t offset) const;

private:
    bool ReadExact(uint8_t* to, uint32_t count);

    std::vector<char> stream_buffer_; // the stream's own, alive as long as it
    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> value_;
    uint32_t position_ = 0;
    uint32_t value_length_ = 0;
    uint32_t tag_ = 0;
    uint64_t size_ = 0;
    uint64_t offset_ = 0;
};

} // namespace sevrin
