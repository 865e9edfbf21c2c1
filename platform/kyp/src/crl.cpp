/*
 * Wraps an OpenSSL X509_CRL in a C handle: kCrlCodec and a pointer to the handle's member tell the
 * shared templates how to read, write and free it.
 */
#include "pki_internal.h"

#include "kyp/crl.h"

using namespace kyp_pki;

struct x509crl_st {
    X509_CRL* crl = nullptr;
};

namespace {

const Codec<X509_CRL> kCrlCodec = {d2i_X509_CRL, i2d_X509_CRL, PEM_read_bio_X509_CRL, PEM_write_bio_X509_CRL,
                                   X509_CRL_free};

// Null stands for a null handle as well as for one that holds no CRL.
const X509_CRL* Held(const x509crl_t* crl)
{
    return crl ? crl->crl : nullptr;
}

} // namespace

extern "C" int x509crl_new(x509crl_t** crl)
{
    return NewObject(crl);
}

// The unnamed format argument is ignored when reading; kCrlCodec offers both DER and PEM readers.
extern "C" int x509crl_new_mem(x509crl_t** crl, int, const void* data, uint32_t len)
{
    return NewFromBytes(crl, &x509crl_st::crl, kCrlCodec, data, len);
}

extern "C" int x509crl_new_file(x509crl_t** crl, int, const char* path)
{
    return NewFromFile(crl, &x509crl_st::crl, kCrlCodec, path);
}

extern "C" void x509crl_free(x509crl_t** crl)
{
    FreeObject(crl, [](x509crl_st& c) { X509_CRL_free(c.crl); });
}

extern "C" int x509crl_write_buf(const x509crl_t* crl, int format, buffer_t* buf)
{
    // WriteEncoded takes a buffer or a path with null for the other, so the target is checked
    // here.
    return buf ? WriteEncoded(kCrlCodec, Held(crl), format, buf, nullptr) : KYP_ERR_INVALID_ARG;
}

extern "C" int x509crl_write_file(const x509crl_t* crl, int format, const char* path)
{
    return path ? WriteEncoded(kCrlCodec, Held(crl), format, nullptr, path) : KYP_ERR_INVALID_ARG;
}
