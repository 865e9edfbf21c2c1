// Certificate and PKCS#12 readers on arbitrary bytes: any input gives a
// certificate or an error code, never a crash or a leak.
#include "kyp/buffer.h"
#include "kyp/errors.h"
#include "kyp/pkcs12.h"
#include "kyp/x509.h"

#include <cstddef>
#include <cstdint>

// Puts the same input through two readers in turn: first as a certificate, which on success is
// fingerprinted, written as PEM, read back and compared, then as DER PKCS#12.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    x509cert_t* cert = nullptr;
    if (x509cert_new_mem(&cert, KYP_FORMAT_ANY, data, static_cast<uint32_t>(size)) == KYP_OK) {
        char fingerprint[129];
        x509cert_get_fingerprint(cert, KYP_MD_SHA256, fingerprint, sizeof fingerprint);
        buffer_t* pem = buffer_new();
        x509cert_t* again = nullptr;
        // The order of the tests matters: the copy is compared only after the re-read has
        // succeeded, so a failed write or re-read passes quietly and just a differing copy traps.
        if (x509cert_write_buf(cert, KYP_FORMAT_PEM, pem) == KYP_OK &&
            x509cert_new_mem(&again, KYP_FORMAT_PEM, buffer_data(pem), static_cast<uint32_t>(buffer_size(pem))) == KYP_OK &&
            x509cert_cmp(cert, again) != KYP_OK)
            __builtin_trap();
        x509cert_free(&again);
        buffer_free(&pem);
        pkey_t* key = nullptr;
        x509cert_get_pubkey(cert, &key);
        pkey_free(&key);
    }
    x509cert_free(&cert);
    p12pfx_t* p12 = nullptr;
    p12pfx_new(&p12);
    // Rejected input is an ordinary outcome here, so the result is dropped.
    p12pfx_read_mem(p12, KYP_FORMAT_DER, data, static_cast<uint32_t>(size));
    p12pfx_free(&p12);
    return 0;
}
