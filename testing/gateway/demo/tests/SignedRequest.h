// CA-management requests signed by a credential, as the operator program
// sends them.
#pragma once

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/p10.h"
#include "testpki/testkit.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace demotest {

using Req = testpki::Own<dask_req_t, dask_req_free>;
using Buf = testpki::Own<buffer_t, buffer_free>;

// The request's DER as the signed data of the credential.
inline std::string Signed(dask_req_t* req, const std::string& cert_file, const std::string& key_file)
{
    Buf der(buffer_new());
    EXPECT_EQ(dask_req_write_buf(req, der), KYP_OK);
    FILE* cf = fopen(cert_file.c_str(), "r");
    FILE* kf = fopen(key_file.c_str(), "r");
    X509* cert = cf ? PEM_read_X509(cf, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = kf ? PEM_read_PrivateKey(kf, nullptr, nullptr, nullptr) : nullptr;
    if (cf)
        fclose(cf);
    if (kf)
        fclose(kf);
    BIO* content = BIO_new_mem_buf(buffer_data(der), static_cast<int>(buffer_size(der)));
    PKCS7* p7 = cert && key ? PKCS7_sign(cert, key, nullptr, content, PKCS7_BINARY) : nullptr;
    unsigned char* out = nullptr;
    const int n = p7 ? i2d_PKCS7(p7, &out) : 0;
    std::string bytes = n > 0 ? std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)) : std::string();
    OPENSSL_free(out);
    PKCS7_free(p7);
    BIO_free(content);
    EVP_PKEY_free(key);
    X509_free(cert);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

// A request for a CRL of the demo CA signed by the credential.
inline std::string CrlRequestOf(const std::string& cert_file, const std::string& key_file)
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, DASK_REQ_CREATE_CRL), KYP_OK);
    EXPECT_EQ(dask_req_set_ca_id(req, 1), KYP_OK);
    return Signed(req, cert_file, key_file);
}

// An account certificate request (with the PKCS#10 file, or a renewal
// without one) signed by the credential.
inline std::string AccountRequest(int type, int32_t account, const std::string& csr_file, const std::string& cert_file,
                                  const std::string& key_file)
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, type), KYP_OK);
    EXPECT_EQ(dask_req_set_account_id(req, account), KYP_OK);
    if (!csr_file.empty()) {
        p10req_t* p10 = nullptr; // the request takes it over
        EXPECT_EQ(p10req_new_file(&p10, KYP_FORMAT_DER, csr_file.c_str()), KYP_OK);
        EXPECT_EQ(dask_req_set_cert_request(req, p10), KYP_OK);
    }
    return Signed(req, cert_file, key_file);
}

} // namespace demotest
