// The command file, written through a temporary file beside it and renamed
// into place, so that a failed call leaves no partial file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tintra {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile(); // drops the temporary file unless committed

    // Creates the temporary file; false when it cannot be created.
    bool Create(const char* path);
    // Writes every byte and renames the file into place; false on any failure.
    bool Commit(const std::uint8_t* data, std::size_t size);

private:
    void Drop();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
};

} // namespace tintra
