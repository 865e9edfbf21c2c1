#include "pki_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
// anything waits on it.
int ReadFile(const char* path, SecureBytes& out)
{
    out.Wipe();
    if (!path || !*path)
        return KYP_ERR_INVALID_ARG;
    const Fd file{::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0)
        return KYP_ERR_FILE_OPEN;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return KYP_ERR_FILE_OPEN;
    try {
        // One byte more than the size, so a file that grew meanwhile is seen.
        SecureBytes bytes(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                SecureBytes bigger(bytes.size() * 2);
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
        bytes.resize(got);
        out = std::move(bytes);
    } catch (const std::bad_alloc&) {
        return KYP_ERR_MEMORY;
    }
    return KYP_OK;
}

} // namespace kyp_pki
