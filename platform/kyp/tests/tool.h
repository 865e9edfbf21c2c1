// Runs a command-line tool on bytes for the tests that compare with real tools.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kyp_test {

struct ToolResult {
    int status = -1; // the tool's exit status, -1 when it could not run
    std::string out; // what it wrote to standard output
};

// Runs the shell command with the bytes on standard input.
inline ToolResult RunTool(const std::string& command, const std::string& input = {})
{
    namespace fs = std::filesystem;
    fs::path in = fs::temp_directory_path() / ("kyp_tool_" + std::to_string(getpid()) + ".in");
    {
        std::ofstream f(in, std::ios::binary);
        f.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    ToolResult r;
    std::string full = command + " < '" + in.string() + "' 2>/dev/null";
    if (FILE* p = popen(full.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
            r.out.append(chunk, n);
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    fs::remove(in);
    return r;
}

} // namespace kyp_test
