// One digest with its algorithm, and the means to compute one or to take it
// from a signature block of a register.
#pragma once

#include "kyp/md.h"
#include "kyp/pkey.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace sevrin {

// Largest opened signature block.
constexpr uint32_t kSignatureAreaSize = 16384;

class TnDigest {
public:
    TnDigest() = default;
    TnDigest(const TnDigest& other);
    TnDigest& operator=(const TnDigest& other);
    ~TnDigest();

    // Each returns 0, or -1 after showing its message.
    int Compute(const void* data, size_t length, int alg);
    int Init(int alg);
    int Update(const void* data, size_t length);
    int Final();
    // Opens a signature block with the RSA public key and keeps the
    // DigestInfo's algorithm and digest.
    int FromSignature(const uint8_t* block, uint32_t length, rsa_t* key);
    // The same without a message: 0, or the string-table entry that says
    // what failed. Safe on several threads with one key.
    uint32_t Open(const uint8_t* block, uint32_t length, rsa_t* key);

    // Whether the data's digest by this one's algorithm is this digest,
    // computed with the caller's context, kept for the next call; false
    // after the message when no digest could be computed.
    bool Matches(const void* data, size_t length, md_ctx_t* kept) const;

    // Same length and bytes; the algorithm is not compared.
    bool operator==(const TnDigest& other) const;

    const uint8_t* data() const { return digest_.data(); }
    int32_t length() const { return length_; }
    int algorithm() const { return alg_; }
    // Forgets the digest: length 0, no algorithm.
    void Clear();

private:
    md_ctx_t ctx_{};
    std::array<uint8_t, KYP_MD_MAX_SIZE> digest_{};
    int32_t length_ = 0;
    int alg_ = 0;
};

} // namespace sevrin
