// File helpers shared by the platform libraries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform_base {

enum class FileResult { Ok, OpenFailed, ReadFailed, WriteFailed };

// Writes the bytes to a temporary file beside the target, flushes it and
// renames it over the target: a reader never sees a half-written file and a
// failure leaves the old file (or none) in place.
FileResult WriteFileAtomic(const std::string& path, const void* data, std::size_t size);

// Reads a whole regular file. On ReadFailed the bytes read so far are kept.
FileResult ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);

} // namespace platform_base
