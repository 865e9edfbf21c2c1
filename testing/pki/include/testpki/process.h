// Child processes for tests: outside tools run with an argument list.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testpki {

// Runs the program (looked up in PATH) and waits. Returns its exit code
// (-1 when it could not run or died by a signal); stdout goes into *out
// when given, stderr into *err when given. env entries "NAME=value" are
// added to the environment.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr, std::string* err = nullptr,
        const std::vector<std::string>& env = {});

// A program left running, such as a test server. Its stdout and stderr are
// read through a pipe; the process is killed and reaped when the object goes.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads the child's output until it holds the text or the child ends;
    // true when the text came.
    bool WaitFor(const std::string& text, int seconds = 30);
    const std::string& output() const { return output_; }
    // Sends SIGTERM and waits up to seconds for the child to end: its exit
    // code (-1 when a signal ended it), none when it is still running then.
    std::optional<int> Stop(int seconds);

private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::string output_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();

} // namespace testpki
