// tarnel-testregister [--once] <dir> [<testpki dir>]: writes the register
// fixtures (a repository of two registers, the broken variants, the log
// server's certificates and the fuzz inputs) into dir, from the test PKI;
// anew, or with --once only when dir holds no finished material. A dir, or
// the folder it is in, that another user owns or may write is refused.
#include "testpki/testpki.h"
#include "testregister/testregister.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    const bool once = argc > 1 && std::string(argv[1]) == "--once";
    const int first = once ? 2 : 1;
    if (argc != first + 1 && argc != first + 2) {
        std::fprintf(stderr, "usage: %s [--once] <dir> [<testpki dir>]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[first];
    const std::string pki = argc == first + 2 ? argv[first + 1] : testpki::Shared().dir;
    const auto make = [&](const std::string& d, std::string* error) { return testregister::Make(d, pki, error); };
    try {
        if (once) {
            testpki::MakeOnce(dir, "tarnel-testregister", make);
        } else {
            testpki::CheckOwnFolders(dir);
            std::filesystem::remove_all(dir);
            std::string error;
            if (!make(dir, &error))
                throw std::runtime_error(error);
            std::ofstream(dir + "/ready") << "ok\n";
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnel-testregister: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", dir.c_str());
    return 0;
}
