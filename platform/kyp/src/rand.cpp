#include "kyp/rand.h"

#include "kyp/errors.h"

#include <openssl/rand.h>

#include <climits>
#include <cstddef>

extern "C" int rand_init(const void* seed, size_t seed_len, int flags)
{
    if ((!seed && seed_len > 0) || flags != 0)
        return KYP_ERR_INVALID_ARG;
    // RAND_add takes an int length; a longer seed is mixed in piece by piece.
    const auto* p = static_cast<const unsigned char*>(seed);
    while (seed_len > 0) {
        int n = seed_len > INT_MAX ? INT_MAX : static_cast<int>(seed_len);
        // The caller's bytes add to the system entropy but are not counted as any.
        RAND_add(p, n, 0.0);
        p += n;
        seed_len -= static_cast<size_t>(n);
    }
    return RAND_status() == 1 ? KYP_OK : KYP_ERR_RANDOM;
}

extern "C" int rand_bytes(void* out, size_t len)
{
    if (!out && len > 0)
        return KYP_ERR_INVALID_ARG;
    auto* p = static_cast<unsigned char*>(out);
    while (len > 0) {
        int n = len > INT_MAX ? INT_MAX : static_cast<int>(len);
        if (RAND_bytes(p, n) != 1)
            return KYP_ERR_RANDOM;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return KYP_OK;
}
