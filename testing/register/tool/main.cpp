// tarnel-testregister <dir> [<testpki dir>]: writes the register fixtures
// (a repository of two registers, the broken variants, the log server's
// certificates and the fuzz inputs) into dir, from the test PKI.
#include "testpki/testpki.h"
#include "testregister/testregister.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <dir> [<testpki dir>]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string pki = argc == 3 ? argv[2] : testpki::Shared().dir;
    std::filesystem::remove_all(dir);
    std::string error;
    if (!testregister::Make(dir, pki, &error)) {
        std::fprintf(stderr, "tarnel-testregister: %s\n", error.c_str());
        return 1;
    }
    std::ofstream(dir + "/ready") << "ok\n";
    std::printf("%s\n", dir.c_str());
    return 0;
}
