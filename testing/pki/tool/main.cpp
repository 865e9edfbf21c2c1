// tarnel-testpki [--once] <dir>: writes the test PKI (CA, server, terminal,
// operator, files, PKCS#12 and SoftHSM2 token) into dir, anew; with --once
// only when dir holds no finished material (test runs share it so). A dir,
// or the folder it is in, that another user owns or may write is refused.
#include "testpki/testpki.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    const bool once = argc == 3 && std::string(argv[1]) == "--once";
    if (argc != 2 && !once) {
        std::fprintf(stderr, "usage: %s [--once] <dir>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[argc - 1];
    try {
        if (once) {
            testpki::MakeOnce(dir, "the test PKI", [](const std::string& d, std::string* error) {
                return testpki::Make(d, error);
            });
        } else {
            testpki::CheckOwnFolders(dir);
            std::filesystem::remove_all(dir);
            std::string error;
            if (!testpki::Make(dir, &error))
                throw std::runtime_error(error);
            std::ofstream(dir + "/ready") << "ok\n";
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnel-testpki: %s\n", e.what());
        return 1;
    }
    // What a person needs to log in with this material (test values only).
    const testpki::Pki p = testpki::Describe(dir);
    std::printf("%s\n"
                "  CA certificate        %s\n"
                "  server certificate    %s\n"
                "  operator key/cert     %s %s\n"
                "  terminal key/cert     %s %s\n"
                "  PKCS#12               %s (password %s)\n"
                "  SoftHSM2 token        label %s, user PIN %s, module %s, SOFTHSM2_CONF=%s\n",
                dir.c_str(), p.ca_cert.c_str(), p.server_cert.c_str(), p.operator_key.c_str(),
                p.operator_cert.c_str(), p.terminal_key.c_str(), p.terminal_cert.c_str(), p.p12.c_str(),
                p.p12_password.c_str(), p.token_label.c_str(), p.user_pin.c_str(), p.module.c_str(),
                p.softhsm_conf.c_str());
    return 0;
}
