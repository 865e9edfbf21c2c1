// The operator's and the terminal's keys and certificates, read by the
// configured login method.
#pragma once

#include "internal.h"

namespace brix {

enum class Who { kAccount, kTerminal };

// New key or certificate of the credential; the crypto library's result.
// *out stays null on failure and for a method that has none.
int ReadKey(const brixapi_t* api, Who who, pkey_t** out);
int ReadCert(const brixapi_t* api, Who who, x509cert_t** out);

inline int Method(const brixapi_t* api)
{
    return api->conf->login_method_used;
}

inline const brixapi_token_conf_t& TokenConf(const brixapi_t* api, Who who)
{
    return who == Who::kAccount ? api->conf->account : api->conf->terminal;
}

inline pkcs11_t* TokenContext(const brixapi_t* api, Who who)
{
    return who == Who::kAccount ? api->account_p11 : api->terminal_p11;
}

inline const char* EntryName(Who who)
{
    return who == Who::kAccount ? BRIXAPI_ACCOUNT_NAME : BRIXAPI_TERMINAL_NAME;
}

// Owning holders of the crypto library's objects.
template <class T, void (*Free)(T**)>
struct KypObject {
    T* p = nullptr;
    KypObject() = default;
    KypObject(const KypObject&) = delete;
    KypObject& operator=(const KypObject&) = delete;
    ~KypObject() { Free(&p); }
    T** out() { return &p; }
    T* get() const { return p; }
    T* release()
    {
        T* out = p;
        p = nullptr;
        return out;
    }
};
using Cert = KypObject<x509cert_t, x509cert_free>;
using Key = KypObject<pkey_t, pkey_free>;
using Rsa = KypObject<rsa_t, rsa_free>;

} // namespace brix
