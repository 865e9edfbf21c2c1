// CA-management requests signed by a credential, as the operator program
// sends them.
#pragma once

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/name.h"
#include "kyp/p10.h"
#include "kyp/p7.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"
#include "raw_client.h"
#include "testpki/testkit.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace demotest {

using Req = testpki::Own<dask_req_t, dask_req_free>;
using Buf = testpki::Own<buffer_t, buffer_free>;
using Res = testpki::Own<dask_res_t, dask_res_free>;

// The request's DER as the signed data of the credential.
inline std::string Signed(dask_req_t* req, const std::string& cert_file, const std::string& key_file)
{
    // The request is encoded as it stands at this call, so every field has to be set on it before;
    // a field set later would be in neither the content nor the signature.
    Buf der(buffer_new());
    EXPECT_EQ(dask_req_write_buf(req, der), KYP_OK);
    FILE* cf = fopen(cert_file.c_str(), "r");
    FILE* kf = fopen(key_file.c_str(), "r");
    // A file that does not open, or holds no PEM of the kind asked for, leaves a null pointer
    // here. Nothing stops at that point: the signing is skipped, n stays 0 and bytes stays empty,
    // so the one check at the end reports the failure.
    X509* cert = cf ? PEM_read_X509(cf, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = kf ? PEM_read_PrivateKey(kf, nullptr, nullptr, nullptr) : nullptr;
    if (cf)
        fclose(cf);
    if (kf)
        fclose(kf);
    // This BIO reads the buffer's memory in place without copying it, so der has to outlive it.
    BIO* content = BIO_new_mem_buf(buffer_data(der), static_cast<int>(buffer_size(der)));
    // PKCS7_BINARY keeps OpenSSL from translating line ends as in text, which would alter the DER.
    // As the detached flag is not given, the message carries the request itself beside the
    // signature and the signer's certificate.
    PKCS7* p7 = cert && key ? PKCS7_sign(cert, key, nullptr, content, PKCS7_BINARY) : nullptr;
    unsigned char* out = nullptr;
    // With out null, OpenSSL allocates the output itself, hence the OPENSSL_free below. A failed
    // encoding gives a negative n, which the next line turns into an empty string like 0.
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

// An account certificate request (with a PKCS#10 request's DER, or a
// renewal without one) signed by the credential.
inline std::string AccountRequestOf(int type, int32_t account, const testpki::Bytes& csr, const std::string& cert_file,
                                    const std::string& key_file)
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, type), KYP_OK);
    EXPECT_EQ(dask_req_set_account_id(req, account), KYP_OK);
    // With csr empty the request carries only its type and account, the form of a renewal.
    if (!csr.empty()) {
        p10req_t* p10 = nullptr; // the request takes it over
        EXPECT_EQ(p10req_new_mem(&p10, KYP_FORMAT_DER, csr.data(), static_cast<uint32_t>(csr.size())), KYP_OK);
        EXPECT_EQ(dask_req_set_cert_request(req, p10), KYP_OK);
    }
    return Signed(req, cert_file, key_file);
}

// The same with the PKCS#10 request's file (none: a renewal).
inline std::string AccountRequest(int type, int32_t account, const std::string& csr_file, const std::string& cert_file,
                                  const std::string& key_file)
{
    // An empty path is never opened: it becomes empty bytes, which AccountRequestOf takes as no
    // PKCS#10 request.
    return AccountRequestOf(type, account, csr_file.empty() ? testpki::Bytes() : testpki::ReadBytes(csr_file),
                            cert_file, key_file);
}

// A PKCS#10 request (DER) for the key of a PEM file, of the common name.
inline testpki::Bytes CsrOf(const std::string& key_file, const std::string& common_name)
{
    FILE* kf = fopen(key_file.c_str(), "r");
    EVP_PKEY* key = kf ? PEM_read_PrivateKey(kf, nullptr, nullptr, nullptr) : nullptr;
    if (kf)
        fclose(kf);
    X509_REQ* req = X509_REQ_new();
    unsigned char* der = nullptr;
    int n = 0;
    // The key and the subject go in before the signing because the signature covers both. The
    // first step that fails ends the chain and leaves n at 0. X509_REQ_sign returns the
    // signature's length, not 1, so it is compared with > 0.
    if (key && req && X509_REQ_set_pubkey(req, key) == 1 &&
        X509_NAME_add_entry_by_txt(X509_REQ_get_subject_name(req), "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0) == 1 &&
        X509_REQ_sign(req, key, EVP_sha256()) > 0)
        n = i2d_X509_REQ(req, &der);
    // A negative n from a failed encoding counts as 0 here, which makes an empty range and fails
    // the check below.
    testpki::Bytes bytes(der, der + std::max(n, 0));
    OPENSSL_free(der);
    X509_REQ_free(req);
    EVP_PKEY_free(key);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

// A request for the terminal's key; archived: the content-info that archives a
// private key with it (the request takes it over).
inline std::string CreateCertRequest(const std::string& common_name, p7cinfo_t* archived = nullptr)
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, DASK_REQ_CREATE_CERT), KYP_OK);
    EXPECT_EQ(dask_req_set_client_id(req, 1), KYP_OK);
    X509_NAME* name = X509_NAME_new();
    // Each entry is appended (position -1) as a part of its own (set 0), so the encoded name is
    // C=PL, then CN. The length -1 makes OpenSSL measure the string.
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("PL"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name.c_str()),
                               -1, -1, 0);
    unsigned char* der = nullptr;
    // The name passes from OpenSSL's type to the request's own distname_t by way of its DER.
    const int n = i2d_X509_NAME(name, &der);
    X509_NAME_free(name);
    Buf name_der(buffer_new_mem(der, static_cast<size_t>(n)));
    OPENSSL_free(der);
    distname_t* dn = nullptr;
    EXPECT_EQ(distname_new_buf(&dn, name_der), KYP_OK);
    EXPECT_EQ(dask_req_set_subject(req, dn), KYP_OK);
    pkey_t* key = nullptr;
    EXPECT_EQ(pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_PEM, testpki::Shared().terminal_key.c_str()), KYP_OK);
    EXPECT_EQ(dask_req_set_pubkey(req, key), KYP_OK);
    if (archived) {
        EXPECT_EQ(dask_req_set_content_info(req, archived), KYP_OK);
    }
    // Two keys are involved: the request names the terminal's public key as the one to certify,
    // while the operator's key signs the message.
    const auto& pki = testpki::Shared();
    return Signed(req, pki.operator_cert, pki.operator_key);
}

// The response inside the reply, which the server signed.
inline void ReadReply(const raw::Block& reply, Res& res)
{
    // A failed ASSERT returns from this function only, so res may still be empty when the caller
    // goes on. These macros need a function returning void, which is why the response comes back
    // through a parameter.
    testpki::Own<p7cinfo_t, p7cinfo_free> ci;
    ASSERT_EQ(p7cinfo_new_mem(&ci, KYP_FORMAT_DER, reply.value.data(), static_cast<uint32_t>(reply.value.size())),
              KYP_OK);
    void* content = nullptr;
    ASSERT_EQ(p7cinfo_get_content(ci, &content), KYP_OK);
    const auto* sd = static_cast<const p7signed_t*>(content);
    testpki::Own<x509store_t, x509store_free> store;
    testpki::Own<x509cert_t, x509cert_free> server;
    // The server's certificate is the only one added to the store that the signature is checked
    // against.
    ASSERT_EQ(x509store_new(&store, 1), KYP_OK);
    ASSERT_EQ(x509cert_new_file(&server, KYP_FORMAT_PEM, testpki::Shared().server_cert.c_str()), KYP_OK);
    ASSERT_EQ(x509store_add_cert(store, server), KYP_OK);
    // The signature is checked before the content is taken out, so a reply that fails it is never
    // parsed as a response.
    ASSERT_EQ(p7signed_verify(sd, store), KYP_OK);
    p7cinfo_t* data = nullptr;
    ASSERT_EQ(p7signed_get_content(sd, &data), KYP_OK);
    ASSERT_EQ(dask_res_new_mem(&res, p7cinfo_get_data_str(data), p7cinfo_get_data_length(data)), KYP_OK);
    // Starting at -1 keeps an unset result from passing as 0, the value expected below.
    int32_t result = -1;
    ASSERT_EQ(dask_res_get_result(res, &result), KYP_OK);
    EXPECT_EQ(result, 0);
}

} // namespace demotest
