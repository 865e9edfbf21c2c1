#include "log_viewer_core/file_ex.h"

#include "log_viewer_core/messages.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sevrin {

namespace {

// A failed read or status call: the class library raises a file exception.
struct FileError : std::runtime_error {
    FileError() : std::runtime_error("file") {}
};

uint32_t BigEndian(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

} // namespace

uint32_t FileOpenCause(int error)
{
    switch (error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    case EBUSY:
    case ETXTBSY: return 11;
    case EIO: return 10;
    case ENOSPC: return 13;
    default: return 1;
    }
}

CTnFileEx::CTnFileEx(uint32_t buffer_size) : buffer_(buffer_size), value_(1, 0) {}

CTnFileEx::~CTnFileEx()
{
    Close();
}

std::FILE* OpenRegularFile(const QString& path, uint32_t* cause)
{
    uint32_t ignored = 0;
    uint32_t& why = cause ? *cause : ignored;
    // Without O_NONBLOCK, opening a named pipe waits for a writer for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = FileOpenCause(errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? 5 : kCauseNotAFile;
        ::close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "rb");
    if (!file) {
        why = FileOpenCause(errno);
        ::close(fd);
    }
    return file;
}

bool CTnFileEx::Open(const QString& path, uint32_t* cause)
{
    Close();
    file_ = OpenRegularFile(path, cause);
    if (!file_)
        return false;
    if (!RefreshLength()) {
        if (cause)
            *cause = FileOpenCause(errno);
        Close();
        return false;
    }
    offset_ = 0;
    // The C library ignores the size asked for unless it is given the buffer
    // too, and then reads a block at a time: a system call every few items.
    if (stream_buffer_.empty())
        stream_buffer_.resize(kItemBufferSize);
    std::setvbuf(file_, stream_buffer_.data(), _IOFBF, stream_buffer_.size());
    return true;
}

void CTnFileEx::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

bool CTnFileEx::RefreshLength()
{
    struct stat st {};
    if (!file_ || fstat(fileno(file_), &st) != 0)
        return false;
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

bool CTnFileEx::ResetBuffer()
{
    position_ = 0;
    value_length_ = 0;
    value_.assign(1, 0);
    return true;
}

bool CTnFileEx::ReadExact(uint8_t* to, uint32_t count)
{
    // The file is this object's alone: no stream lock is needed.
    const size_t got = fread_unlocked(to, 1, count, file_);
    offset_ += got;
    if (got == count)
        return true;
    if (ferror_unlocked(file_))
        throw FileError();
    return false;
}

int32_t CTnFileEx::ReadItem(uint32_t expected)
{
    try {
        if (!file_)
            throw FileError();
        const uint64_t room = buffer_.size() - position_;
        if (room < 8)
            return -1;
        uint8_t* at = buffer_.data() + position_;
        // Tag and length in one read: a short read fails the item either way.
        if (!ReadExact(at, 8))
            return -1;
        const uint32_t tag = BigEndian(at);
        const int32_t foreign = static_cast<int32_t>(tag);
        const int32_t result = tag == expected ? 0 : foreign > 0 ? foreign : kForeignItem;
        const int32_t length = static_cast<int32_t>(BigEndian(at + 4));
        position_ += 8;
        // The size is asked for again only when the length goes beyond the
        // size last seen: a file that grows is followed, and the status call
        // is not made for every item.
        if (length >= 0 && static_cast<uint64_t>(length) > size_ && !RefreshLength())
            throw FileError();
        if (length < 0 || static_cast<uint64_t>(length) > size_ || static_cast<uint64_t>(length) > room - 8)
            return -1;
        value_.resize(static_cast<size_t>(length) + 1);
        uint8_t* value = buffer_.data() + position_;
        if (!ReadExact(value, static_cast<uint32_t>(length)))
            return -1;
        std::memcpy(value_.data(), value, static_cast<size_t>(length));
        value_[static_cast<size_t>(length)] = 0;
        value_length_ = static_cast<uint32_t>(length);
        position_ += static_cast<uint32_t>(length);
        tag_ = tag;
        return result;
    } catch (const std::exception&) {
        Fail(IDS_LV_ITEM_READ_ERROR);
        return -1;
    }
}

int32_t CTnFileEx::GetValueInt() const
{
    uint8_t bytes[4] = {};
    std::memcpy(bytes, value_.data(), std::min<size_t>(4, value_length_));
    return static_cast<int32_t>(BigEndian(bytes));
}

const uint8_t* CTnFileEx::GetBufferAt(uint32_t offset) const
{
    return offset <= position_ ? buffer_.data() + offset : nullptr;
}

} // namespace sevrin
