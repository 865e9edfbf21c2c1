// The environment of every test process: a fresh owner-only folder of its own
// (in $TMPDIR, removed at its end) holds its HOME, its XDG folders and its
// registry roots, so that no test writes the user's home, settings, caches or
// registry, and two runs at once share none of them. A process started by a
// test process (a death test's child running the program again) finds the
// folder named in TARNEL_TEST_HOME and keeps its parent's: it makes none,
// since it may end through _exit() and leave it behind.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

namespace tarnel_test {

class Environment {
public:
    // values: the test program's own variables; a value given from outside wins.
    explicit Environment(std::initializer_list<std::pair<const char*, const char*>> values = {})
    {
        for (const auto& [name, value] : values)
            ::setenv(name, value, 0);
        if (std::getenv("TARNEL_TEST_HOME"))
            return;
        std::error_code error;
        std::string folder = (std::filesystem::temp_directory_path(error) / "tarnel_test_XXXXXX").string();
        if (error || !::mkdtemp(folder.data())) {
            std::perror("test environment: no folder of its own");
            std::_Exit(1);
        }
        folder_ = folder;
        ::setenv("TARNEL_TEST_HOME", folder.c_str(), 1);
        ::setenv("HOME", folder.c_str(), 1);
        const std::pair<const char*, const char*> xdg[] = {
            {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_STATE_HOME", "/.local/state"},
            {"XDG_CACHE_HOME", "/.cache"},   {"XDG_RUNTIME_DIR", "/runtime"},
        };
        for (const auto& [name, path] : xdg)
            ::setenv(name, (folder + path).c_str(), 1);
        // The runtime folder must exist, the owner's alone; the others are
        // made by whoever writes there.
        ::mkdir((folder + "/runtime").c_str(), 0700);
        ::setenv("TARNEL_REGISTRY_USER", (folder + "/user.db").c_str(), 0);
        ::setenv("TARNEL_REGISTRY_MACHINE", (folder + "/machine.db").c_str(), 0);
    }
    ~Environment()
    {
        // Not in a forked child that ends through exit().
        std::error_code ignored;
        if (!folder_.empty() && ::getpid() == owner_)
            std::filesystem::remove_all(folder_, ignored);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::string folder_;
    pid_t owner_ = ::getpid();
};

} // namespace tarnel_test
