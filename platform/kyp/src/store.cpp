/*
 * Keeps a set of certificates in an OpenSSL X509_STORE and judges other certificates against it. A
 * caller creates the store, adds anchors one by one or from a file, asks for a verdict on a
 * certificate, and frees the store last. The detailed check gives a KYP_CERT_ reason; the plain
 * one folds those reasons into a single error.
 */
#include "pki_internal.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <new>

using namespace kyp_pki;

extern "C" int x509store_new(x509store_t** store, int)
{
    return NewObject(store, [](x509store_st& s) -> int {
        s.store = X509_STORE_new();
        if (!s.store)
            return KYP_ERR_MEMORY;
        // Any certificate put into the store is a trust anchor, also a
        // sub-CA whose root is not there.
        X509_STORE_set_flags(s.store, X509_V_FLAG_PARTIAL_CHAIN);
        return KYP_OK;
    });
}

extern "C" void x509store_free(x509store_t** store)
{
    FreeObject(store, [](x509store_st& s) { X509_STORE_free(s.store); });
}

extern "C" int x509store_add_cert(x509store_t* store, const x509cert_t* cert)
{
    if (!store || !cert || !cert->x)
        return KYP_ERR_INVALID_ARG;
    if (!X509_STORE_add_cert(store->store, cert->x)) {
        // The same certificate twice is no failure.
        unsigned long err = ERR_peek_last_error();
        // The reason was read before this call, which would otherwise have erased it.
        ERR_clear_error();
        if (ERR_GET_REASON(err) != X509_R_CERT_ALREADY_IN_HASH_TABLE)
            return KYP_ERR_INTERNAL;
    }
    return KYP_OK;
}

extern "C" int x509store_add_ca_cert_file(x509store_t* store, int, const char* path)
{
    if (!store || !path)
        return KYP_ERR_INVALID_ARG;
    std::vector<X509Ptr> certs;
    if (int rc = CertsFromFile(path, certs); rc != KYP_OK)
        return rc;
    for (auto& c : certs) {
        // The holder only lends the pointer. The OpenSSL store takes its own reference, so the
        // list may free its certificates on return. A failure midway leaves the earlier ones in
        // the store.
        x509cert_st holder{c.get()};
        if (int rc = x509store_add_cert(store, &holder); rc != KYP_OK)
            return rc;
    }
    return KYP_OK;
}

extern "C" int x509store_cert_refusal(x509store_t* store, const x509cert_t* cert)
{
    if (!store || !cert || !cert->x)
        return KYP_ERR_INVALID_ARG;
    std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>> ctx(X509_STORE_CTX_new());
    if (!ctx)
        return KYP_ERR_MEMORY;
    // No extra chain is passed, so an intermediate is found only if it is in the store.
    if (!X509_STORE_CTX_init(ctx.get(), store->store, cert->x, nullptr)) {
        ERR_clear_error();
        return KYP_ERR_INTERNAL;
    }
    const int ok = X509_verify_cert(ctx.get());
    // The verdict lives in the context, so emptying the queue does not lose it.
    ERR_clear_error();
    if (ok == 1)
        return KYP_CERT_VALID;
    switch (X509_STORE_CTX_get_error(ctx.get())) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return KYP_CERT_UNKNOWN_ISSUER;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return KYP_CERT_EXPIRED;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return KYP_CERT_NOT_YET_VALID;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return KYP_CERT_BAD_SIGNATURE;
    default:
        return KYP_CERT_OTHER;
    }
}

extern "C" int x509store_verify_cert(x509store_t* store, const x509cert_t* cert)
{
    const int refusal = x509store_cert_refusal(store, cert);
    // This relies on the KYP_CERT_ values lying below KYP_ERR_INVALID_ARG: codes from there up
    // pass through as call errors.
    return refusal == KYP_CERT_VALID ? KYP_OK : refusal >= KYP_ERR_INVALID_ARG ? refusal : KYP_ERR_CERT_VERIFY;
}
