// A PKCS#11 module that passes every call to the module named by
// TARNEL_TIMED_PKCS11_MODULE and adds up the time spent in it, for the
// benchmark to take the token's share out of a run's time.
#include <p11-kit/pkcs11.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

// Nanoseconds, atomic because calls may come from several threads at once. g_keys is a part of
// g_all, not an addition to it: a 3 ms C_Sign and a 40 ms C_GenerateKeyPair leave 43 ms in g_all
// and 40 ms in g_keys.
std::atomic<int64_t> g_all{0}, g_keys{0};
CK_FUNCTION_LIST* g_real = nullptr;
// The table handed to callers; it must outlive them, since they keep a pointer to it.
CK_FUNCTION_LIST g_timed;

template <class F>
struct Timed;

// Takes the argument list apart from the type of a table entry, so one template fits every PKCS#11
// signature.
template <class... A>
struct Timed<CK_RV (*)(A...)> {
    // PKCS#11 functions carry no context pointer, so the entry to forward to is a template
    // argument: each entry gets its own plain function with the exact signature the table needs.
    template <CK_RV (*CK_FUNCTION_LIST::*M)(A...), bool Key>
    static CK_RV Call(A... a)
    {
        // Wall time, so waiting inside the module counts too, and calls running in parallel each
        // add their full length.
        const auto start = std::chrono::steady_clock::now();
        const CK_RV rv = (g_real->*M)(a...);
        const int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        g_all += ns;
        if (Key)
            g_keys += ns;
        return rv;
    }
};

// X(C_Login) stores Call<&CK_FUNCTION_LIST::C_Login, false> in g_timed.C_Login; the field's own
// type picks the signature.
#define TIMED(name, key) g_timed.name = &Timed<decltype(g_timed.name)>::Call<&CK_FUNCTION_LIST::name, key>;
#define X(name) TIMED(name, false)

} // namespace

extern "C" {

__attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST** list)
{
    if (!list)
        return CKR_ARGUMENTS_BAD;
    // g_real doubles as the mark that the table is built; once it is set, the environment variable
    // is not read again.
    if (!g_real) {
        const char* path = std::getenv("TARNEL_TIMED_PKCS11_MODULE");
        // RTLD_LOCAL keeps the real module's C_GetFunctionList apart from the one of the same name
        // here. The library stays open because g_real points into it.
        void* library = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
        auto get = library ? reinterpret_cast<CK_C_GetFunctionList>(dlsym(library, "C_GetFunctionList")) : nullptr;
        if (!get || get(&g_real) != CKR_OK || !g_real)
            return CKR_GENERAL_ERROR;
        // Copied whole first, so the version and any entry not replaced below stay those of the
        // real module.
        g_timed = *g_real;
        X(C_Initialize)
        X(C_Finalize)
        X(C_GetInfo)
        X(C_GetSlotList)
        X(C_GetSlotInfo)
        X(C_GetTokenInfo)
        X(C_GetMechanismList)
        X(C_GetMechanismInfo)
        X(C_InitToken)
        X(C_InitPIN)
        X(C_SetPIN)
        X(C_OpenSession)
        X(C_CloseSession)
        X(C_CloseAllSessions)
        X(C_GetSessionInfo)
        X(C_GetOperationState)
        X(C_SetOperationState)
        X(C_Login)
        X(C_Logout)
        X(C_CreateObject)
        X(C_CopyObject)
        X(C_DestroyObject)
        X(C_GetObjectSize)
        X(C_GetAttributeValue)
        X(C_SetAttributeValue)
        X(C_FindObjectsInit)
        X(C_FindObjects)
        X(C_FindObjectsFinal)
        X(C_EncryptInit)
        X(C_Encrypt)
        X(C_EncryptUpdate)
        X(C_EncryptFinal)
        X(C_DecryptInit)
        X(C_Decrypt)
        X(C_DecryptUpdate)
        X(C_DecryptFinal)
        X(C_DigestInit)
        X(C_Digest)
        X(C_DigestUpdate)
        X(C_DigestKey)
        X(C_DigestFinal)
        X(C_SignInit)
        X(C_Sign)
        X(C_SignUpdate)
        X(C_SignFinal)
        X(C_SignRecoverInit)
        X(C_SignRecover)
        X(C_VerifyInit)
        X(C_Verify)
        X(C_VerifyUpdate)
        X(C_VerifyFinal)
        X(C_VerifyRecoverInit)
        X(C_VerifyRecover)
        X(C_DigestEncryptUpdate)
        X(C_DecryptDigestUpdate)
        X(C_SignEncryptUpdate)
        X(C_DecryptVerifyUpdate)
        X(C_WrapKey)
        X(C_UnwrapKey)
        X(C_DeriveKey)
        X(C_SeedRandom)
        X(C_GenerateRandom)
        X(C_GetFunctionStatus)
        X(C_CancelFunction)
        X(C_WaitForSlotEvent)
        TIMED(C_GenerateKeyPair, true)
        TIMED(C_GenerateKey, true)
        g_timed.C_GetFunctionList = &C_GetFunctionList;
    }
    *list = &g_timed;
    return CKR_OK;
}

// Nanoseconds spent in the module so far: all calls, and key generation.
__attribute__((visibility("default"))) int64_t TimedPkcs11Nanoseconds()
{
    return g_all;
}
__attribute__((visibility("default"))) int64_t TimedPkcs11KeyNanoseconds()
{
    return g_keys;
}
}
