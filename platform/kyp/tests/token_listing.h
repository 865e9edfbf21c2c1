// The token's objects as pkcs11-tool lists them, and identifiers in hex.
#pragma once

#include "pki_support.h"

#include <string>

namespace pkitest {

// pkcs11-tool's listing of the token's objects, logged in.
inline std::string ListObjects()
{
    const auto& p = Pki();
    std::string out;
    EXPECT_EQ(testpki::Run({"pkcs11-tool", "--module", p.module, "--token-label", p.token_label, "--login", "--pin",
                            p.user_pin, "--list-objects"},
                           &out),
              0);
    return out;
}

inline std::string Hex(const unsigned char* p, size_t n)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += {kDigits[p[i] >> 4], kDigits[p[i] & 15]};
    return s;
}

} // namespace pkitest
