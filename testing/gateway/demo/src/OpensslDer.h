// The DER of an OpenSSL object as bytes in a string; empty when it cannot
// be written. OpenSSL's buffer is freed even when the string's allocation
// is refused (a call's memory runs out).
#pragma once

#include <openssl/crypto.h>

#include <memory>
#include <string>

namespace gateway_demo {

template <class T, int (*I2d)(const T*, unsigned char**)>
std::string ToDer(const T* value)
{
    unsigned char* p = nullptr;
    const int n = value ? I2d(value, &p) : 0;
    const std::unique_ptr<unsigned char, decltype([](unsigned char* q) { OPENSSL_free(q); })> owned(p);
    return n > 0 ? std::string(reinterpret_cast<char*>(p), static_cast<size_t>(n)) : std::string();
}

} // namespace gateway_demo
