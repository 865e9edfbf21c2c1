#include "pki_internal.h"

#include "platform_base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kyp_pki {

namespace {

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Key files pass through here: the bytes go straight into a block that is
// wiped when released (no chunk on the stack, no block left behind when it
// grows). Only a regular file is read; a FIFO or device is refused before
// anything waits on it. A file over the bound is refused whole.
int ReadFile(const char* path, SecureBytes& out)
{
    out.Wipe();
    if (!path || !*path)
        return KYP_ERR_INVALID_ARG;
    const Fd file{platform_base::OpenRegularFile(path)};
    if (file.fd < 0)
        return KYP_ERR_FILE_OPEN;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return KYP_ERR_FILE_READ;
    constexpr auto kBound = static_cast<size_t>(platform_base::kMaxInputFileBytes);
    if (st.st_size > static_cast<off_t>(kBound))
        return KYP_ERR_FILE_SIZE;
    try {
        // One byte more than the size, so a file that grew meanwhile is seen;
        // it is followed no further than one byte past the bound.
        SecureBytes bytes(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (got > kBound)
                    return KYP_ERR_FILE_SIZE;
                SecureBytes bigger(std::min(bytes.size() * 2, kBound + 1));
                std::memcpy(bigger.data(), bytes.data(), got);
                bytes = std::move(bigger);
            }
            const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return KYP_ERR_FILE_READ;
            }
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got > kBound)
            return KYP_ERR_FILE_SIZE;
        bytes.resize(got);
        out = std::move(bytes);
    } catch (const std::bad_alloc&) {
        return KYP_ERR_MEMORY;
    }
    return KYP_OK;
}

} // namespace kyp_pki
