// Subject and serial number texts of a certificate.
#include "pki_internal.h"

#include "kyp/chr.h"

#include <openssl/asn1.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using kyp_pki::BioPtr;

// Copies the UTF-8 text into out in the 8-bit code page, terminated.
int PutText(BIO* bio, char* out, uint32_t size, uint32_t* len)
{
    char* utf8 = nullptr;
    const long n = BIO_get_mem_data(bio, &utf8);
    if (n < 0 || n > INT32_MAX)
        return KYP_ERR_INTERNAL;
    // One 8-bit character for each UTF-8 sequence: never longer than the source.
    std::string text(static_cast<size_t>(n), '\0');
    uint32_t length = static_cast<uint32_t>(text.size());
    if (n > 0) {
        if (int rc = kyp_chr_from_utf8(KYP_CHARSET_CP1250, utf8, static_cast<int>(n), text.data(), &length);
            rc != KYP_OK)
            return rc;
    }
    if (len)
        *len = length;
    if (size <= length)
        return KYP_ERR_BUFFER_SMALL;
    std::memcpy(out, text.data(), length);
    out[length] = 0;
    return KYP_OK;
}

BioPtr MemoryBio()
{
    return BioPtr(BIO_new(BIO_s_mem()));
}

} // namespace

extern "C" int x509cert_get_subject_str(const x509cert_t* cert, char* out, uint32_t size, uint32_t* len)
{
    if (!cert || !cert->x || !out)
        return KYP_ERR_INVALID_ARG;
    BioPtr bio = MemoryBio();
    if (!bio)
        return KYP_ERR_MEMORY;
    // The command line's "oneline" form, with letters beyond ASCII as they are.
    constexpr unsigned long kFlags = XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB;
    if (X509_NAME_print_ex(bio.get(), X509_get_subject_name(cert->x), 0, kFlags) < 0) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    return PutText(bio.get(), out, size, len);
}

extern "C" int x509cert_get_serial_str(const x509cert_t* cert, int format, char* out, uint32_t size, uint32_t* len)
{
    if (!cert || !cert->x || !out)
        return KYP_ERR_INVALID_ARG;
    if (format != KYP_SERIAL_HEX)
        return KYP_ERR_UNSUPPORTED;
    BioPtr bio = MemoryBio();
    if (!bio)
        return KYP_ERR_MEMORY;
    if (i2a_ASN1_INTEGER(bio.get(), X509_get0_serialNumber(cert->x)) < 0) {
        ERR_clear_error();
        return KYP_ERR_ENCODE;
    }
    return PutText(bio.get(), out, size, len);
}
