/*
 * Writes data under a temporary name beside the target and renames it over the target once all
 * bytes are written and the descriptor is closed. Create has to succeed before Commit is called;
 * fd_ and temp_ tell Drop what is left to close and delete. Drop runs when Commit fails and in the
 * destructor, and finds nothing to do after a successful Commit, which empties both.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace tintra {

OutputFile::~OutputFile() { Drop(); }

void OutputFile::Drop()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::Create(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    path_ = path;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint64_t token = 0;
        // Without random bytes the process id and the attempt number still vary the name.
        if (::getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token))
            token ^= static_cast<std::uint64_t>(::getpid()) << 32 | static_cast<unsigned>(attempt);
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(token));
        std::string temp = path_ + suffix;
        // O_EXCL never takes over an existing file; the mode follows the umask.
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = std::move(temp);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool OutputFile::Commit(const std::uint8_t* data, std::size_t size)
{
    if (fd_ < 0)
        return false;
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Drop();
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    // Cleared before the close, so that Drop cannot close the same descriptor number again.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        Drop();
        return false;
    }
    temp_.clear();
    return true;
}

} // namespace tintra
