// Owning pointers of the OpenSSL and kyp objects the handlers use, and the
// small OpenSSL helpers they share.
#pragma once

#include "crypto.h"

#include "dask/dask.h"
#include "kyp/buffer.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace gateway_demo {

using gateway::crypto::CertPtr;
using gateway::crypto::Deleter;
using gateway::crypto::KeyPtr;
using NamePtr = std::unique_ptr<X509_NAME, Deleter<X509_NAME_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo_free>>;

struct BufFree {
    void operator()(buffer_t* b) const { buffer_free(&b); }
};
using BufPtr = std::unique_ptr<buffer_t, BufFree>;
struct ReqFree {
    void operator()(dask_req_t* r) const { dask_req_free(&r); }
};
using ReqPtr = std::unique_ptr<dask_req_t, ReqFree>;

// Adds the extension, written as in a configuration, to the certificate.
inline bool AddExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    const bool ok = ext && X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace gateway_demo
