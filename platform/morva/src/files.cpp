#include "morva/ua_files.h"

#include "internal.h"
#include "platform_base/files.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

constexpr char kFilesSource[] = "ua_files";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

extern "C" int ua_file_read(const char* path, char** data, long* len)
{
    if (data)
        *data = nullptr;
    if (len)
        *len = 0;
    if (!path || !data || !len)
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_PARAM);
    // Only a regular file: a named pipe would block the caller for good.
    int fd = platform_base::OpenRegularFile(path);
    std::unique_ptr<std::FILE, FileCloser> f(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (!f) {
        if (fd >= 0)
            ::close(fd);
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_FILE_READ);
    }
    if (std::fseek(f.get(), 0, SEEK_END) != 0)
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_FILE_READ);
    long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_FILE_READ);
    auto* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + 1));
    if (!block)
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_MEMORY);
    std::size_t got = std::fread(block, 1, static_cast<std::size_t>(size), f.get());
    block[got] = '\0';
    *data = block;
    *len = static_cast<long>(got);
    if (got < static_cast<std::size_t>(size))
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_FILE_READ);
    return UA_OK;
}
