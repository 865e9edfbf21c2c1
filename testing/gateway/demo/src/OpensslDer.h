// The DER of an OpenSSL object as bytes in a string; empty when it cannot
// be written.
#pragma once

#include <openssl/crypto.h>

#include <string>

namespace gateway_demo {

template <class T, int (*I2d)(const T*, unsigned char**)>
std::string ToDer(const T* value)
{
    unsigned char* p = nullptr;
    const int n = value ? I2d(value, &p) : 0;
    std::string der = n > 0 ? std::string(reinterpret_cast<char*>(p), static_cast<size_t>(n)) : std::string();
    OPENSSL_free(p);
    return der;
}

} // namespace gateway_demo
