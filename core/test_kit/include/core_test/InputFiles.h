// The inputs every bounded reader of regular files refuses: a named pipe
// (which a blocking reader would wait on), a folder, and a file one byte
// over the reader's bound (sparse, so it costs no disk).
#pragma once

#include "core/RegularFile.h"

#include <QString>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace core_test {

struct RefusedInput {
    const char* kind;
    QString path;
    RegularFileResult result;  // what ReadRegularFile says of it
};

class RefusedInputs {
public:
    // Makes them in the folder; Ok() is false when one could not be made.
    RefusedInputs(const std::filesystem::path& dir, qint64 maxBytes);
    // Lets a reader that waits on the pipe go on, with no bytes.
    ~RefusedInputs();
    RefusedInputs(const RefusedInputs&) = delete;
    RefusedInputs& operator=(const RefusedInputs&) = delete;

    bool Ok() const { return ok_; }
    const std::vector<RefusedInput>& Inputs() const { return inputs_; }

private:
    std::vector<RefusedInput> inputs_;
    std::string fifo_;
    std::atomic<bool> done_{false};
    std::thread writer_;
    bool ok_ = false;
};

} // namespace core_test
