// The public key of a request run's input, as the runs read it.
#pragma once

#include "kyp/buffer.h"
#include "kyp/pkey.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>

namespace issuance {

// No key could be read from the input.
inline constexpr int32_t kNoKey = -1;

// The key as OpenSSL's, from its SubjectPublicKeyInfo; null when it has none.
inline std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> AsEvp(const pkey_t* key)
{
    std::unique_ptr<buffer_t, void (*)(buffer_t*)> buf(buffer_new(), [](buffer_t* b) { buffer_free(&b); });
    if (!key || !buf || pkey_write_pubkey_buf(key, buf.get()) != 0)
        return {nullptr, EVP_PKEY_free};
    const auto* p = static_cast<const unsigned char*>(buffer_data(buf.get()));
    return {d2i_PUBKEY(nullptr, &p, static_cast<long>(buffer_size(buf.get()))), EVP_PKEY_free};
}

} // namespace issuance
