// tarnel-testpki <dir>: writes the test PKI (CA, server, terminal, operator,
// files, PKCS#12 and SoftHSM2 token) into dir.
#include "testpki/testpki.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <dir>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::remove_all(dir);
    std::string error;
    if (!testpki::Make(dir, &error)) {
        std::fprintf(stderr, "tarnel-testpki: %s\n", error.c_str());
        return 1;
    }
    std::ofstream(dir + "/ready") << "ok\n";
    std::printf("%s\n", dir.c_str());
    return 0;
}
