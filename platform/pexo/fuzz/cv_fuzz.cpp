// CV certificate and request readers on arbitrary bytes: any input gives an
// object or an error code, never a crash or a leak.
#include "pexo/pexo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto len = static_cast<uint32_t>(size);
    buffer_t* text = buffer_new();
    cvcert_t* cert = nullptr;
    if (cvcert_new_mem(&cert, data, len) == KYP_OK) {
        cvcert_print_buf(cert, text, 0);
        pkey_t* key = nullptr;
        if (cvcert_get_key(cert, &key) == KYP_OK)
            cvcert_verify(cert, cert);
        pkey_free(&key);
    }
    cvcert_free(&cert);
    cvreq_t* req = nullptr;
    if (cvreq_new_mem(&req, data, len) == KYP_OK) {
        cvreq_print_buf(req, text, 0);
        cvreq_verify(req);
    }
    cvreq_free(&req);
    buffer_free(&text);
    return 0;
}
