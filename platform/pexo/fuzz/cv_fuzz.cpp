// CV certificate and request readers on arbitrary bytes: any input gives an
// object or an error code, never a crash or a leak; what is read writes
// back to bytes that read again, and its references fit their terminators.
#include "pexo/pexo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The references as text, with the length asked for first.
template <typename Object>
void References(const Object* object, int (*get)(const Object*, char*, uint32_t, uint32_t*))
{
    uint32_t needed = 0;
    char small[1];
    if (get(object, small, sizeof small, &needed) != KYP_OK && needed > 0) {
        char text[256];
        uint32_t len = 0;
        if (needed < sizeof text && get(object, text, sizeof text, &len) == KYP_OK && text[len] != '\0')
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto len = static_cast<uint32_t>(size);
    buffer_t* text = buffer_new();
    buffer_t* encoded = buffer_new();
    cvcert_t* cert = nullptr;
    if (cvcert_new_mem(&cert, data, len) == KYP_OK) {
        cvcert_print_buf(cert, text, 0);
        References(cert, cvcert_get_car);
        References(cert, cvcert_get_chr);
        pkey_t* key = nullptr;
        if (cvcert_get_key(cert, &key) == KYP_OK)
            cvcert_verify(cert, cert);
        pkey_free(&key);
        cvcert_t* again = nullptr;
        if (cvcert_write_buf(cert, encoded) == KYP_OK &&
            cvcert_new_mem(&again, buffer_data(encoded), static_cast<uint32_t>(buffer_size(encoded))) != KYP_OK)
            std::abort();
        cvcert_free(&again);
    }
    cvcert_free(&cert);
    cvreq_t* req = nullptr;
    if (cvreq_new_mem(&req, data, len) == KYP_OK) {
        cvreq_print_buf(req, text, 0);
        References(req, cvreq_get_holder_ref);
        pkey_t* key = nullptr;
        cvreq_get_key(req, &key);
        pkey_free(&key);
        cvreq_verify(req);
        cvreq_t* again = nullptr;
        if (cvreq_write_buf(req, encoded) == KYP_OK &&
            cvreq_new_mem(&again, buffer_data(encoded), static_cast<uint32_t>(buffer_size(encoded))) != KYP_OK)
            std::abort();
        cvreq_free(&again);
    }
    cvreq_free(&req);
    buffer_free(&encoded);
    buffer_free(&text);
    return 0;
}
