#include "morva/ua_files.h"

#include "internal.h"
#include "platform_base/files.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kFilesSource[] = "ua_files";

} // namespace

extern "C" int ua_file_read(const char* path, char** data, long* len)
{
    if (data)
        *data = nullptr;
    if (len)
        *len = 0;
    if (!path || !data || !len)
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_PARAM);
    // Only a regular file within the input bound: a named pipe would block
    // the caller for good, and a file over the bound is not read at all.
    std::vector<unsigned char> bytes;
    const platform_base::FileResult read = platform_base::ReadWholeFile(path, bytes);
    if (read != platform_base::FileResult::Ok && read != platform_base::FileResult::ReadFailed)
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_FILE_READ);
    // An empty file's bytes have no block at all: nothing is copied or wiped.
    auto* block = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (block) {
        if (!bytes.empty())
            std::memcpy(block, bytes.data(), bytes.size());
        block[bytes.size()] = '\0';
        *data = block;
        *len = static_cast<long>(bytes.size());
    }
    if (!bytes.empty())
        explicit_bzero(bytes.data(), bytes.size());
    if (!block)
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_MEMORY);
    // A short read still hands out what was read.
    if (read != platform_base::FileResult::Ok)
        return UA_REPORT("ua_file_read", kFilesSource, UA_ERR_FILE_READ);
    return UA_OK;
}
