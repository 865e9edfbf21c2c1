// PKCS#11 internals shared by the token context and the token key parts of
// the library: loaded modules, contexts with their session, and the calls
// that run within a session.
#pragma once

#include "pki_internal.h"

#include "kyp/pkcs11.h"

#include <p11-kit/pkcs11.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace kyp_p11 {

using kyp_pki::SecureBytes;

// Values of boolean attributes, for templates that point at them.
inline constexpr CK_BBOOL kTrue = CK_TRUE;
inline constexpr CK_BBOOL kFalse = CK_FALSE;

// A loaded module, shared by every context on the same path. It is
// finalised when its last user goes, or at exit before the module's own
// static objects and OpenSSL are torn down (finalising it after them
// crashes).
struct Module {
    std::string path;
    void* handle = nullptr;
    CK_FUNCTION_LIST_PTR f = nullptr;
    bool initialized_here = false;
    int users = 0;
    std::atomic<bool> finalized{false};
};

// The failure injected by a test for the module function, CKR_OK when none.
CK_RV InjectedFor(const char* name);

template <class F>
CK_RV Invoke(const Module& m, const char* name, F call)
{
    if (m.finalized.load())
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    CK_RV injected = InjectedFor(name);
    return injected != CKR_OK ? injected : call();
}

#define P11(mod, fn, ...) Invoke((mod), #fn, [&] { return (mod).f->fn(__VA_ARGS__); })

inline int TokenError(CK_RV rv)
{
    return KYP_TOKEN_ERROR(rv);
}

// ---- Contexts --------------------------------------------------------------

struct Core {
    std::shared_ptr<Module> mod;
    int flags = 0;
    int slot = -1;
    CK_SLOT_ID slot_id = 0;
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    bool logged_in = false;
    pkcs11_pin_cb pin_cb = nullptr;
    void* pin_arg = nullptr;
    pkcs11_cache_pin_cb cache_cb = nullptr;
    void* cache_arg = nullptr;
    SecureBytes kept_pin;
    pkcs11_t* handle = nullptr; // handed to the PIN callback; null once freed
    std::recursive_mutex mu;

    ~Core() { Close(); }

    void Close()
    {
        if (session != CK_INVALID_HANDLE) {
            if (logged_in)
                P11(*mod, C_Logout, session);
            P11(*mod, C_CloseSession, session);
        }
        session = CK_INVALID_HANDLE;
        logged_in = false;
        kept_pin.Wipe();
    }
};


using Lock = std::lock_guard<std::recursive_mutex>;

// Opens the context's session (read-write where the token allows it) and
// logs in as the user with the kept PIN or the PIN callback.
int OpenSession(Core& c);
int Login(Core& c);

// Runs op; when the token has dropped the session or the login meanwhile
// (another context logged out, the token was reinserted), sets them up
// again once and runs op a second time.
template <class Op>
int WithSession(Core& c, bool need_login, Op op)
{
    for (int attempt = 0;; ++attempt) {
        int rc = need_login ? Login(c) : OpenSession(c);
        if (rc != KYP_OK)
            return rc;
        CK_RV rv = op();
        if (rv == CKR_OK)
            return KYP_OK;
        if (attempt == 0 && (rv == CKR_SESSION_HANDLE_INVALID || rv == CKR_SESSION_CLOSED)) {
            c.session = CK_INVALID_HANDLE;
            c.logged_in = false;
            continue;
        }
        if (attempt == 0 && rv == CKR_USER_NOT_LOGGED_IN && (c.flags & KYP_P11_LOGIN)) {
            c.logged_in = false;
            need_login = true;
            continue;
        }
        return TokenError(rv);
    }
}

// The object of the class whose label is id, else whose CKA_ID is id, else
// whose CKA_ID is the bytes that id spells in hex; id_len -1 for a text.
int Find(Core& c, bool need_login, CK_OBJECT_CLASS cls, const void* id, int id_len, CK_OBJECT_HANDLE* out);
int GetAttribute(Core& c, CK_OBJECT_HANDLE obj, CK_ATTRIBUTE_TYPE type, SecureBytes& out);
// The identifier of the slot at a position of the module's slot list.
int SlotIdAt(Core& c, int pos, CK_SLOT_ID* id);
// A PKCS#11 text field (fixed width, blank-padded) without its padding.
std::string FieldText(const CK_UTF8CHAR* field, size_t width);
// The text and its terminator into out; KYP_ERR_BUFFER_SMALL when they do not fit.
int CopyText(const std::string& text, char* out, uint32_t size, uint32_t* len);
// The identifier, terminated, in a new block of kyp_rel_new_mem at *out and
// its length at *len; either may be null.
int HandOutId(const SecureBytes& id, char** out, uint32_t* len);
// A new RSA key whose private operations run on the token object.
int MakeTokenRsa(const std::shared_ptr<Core>& core, CK_OBJECT_HANDLE obj, std::string id, const SecureBytes& n,
                 const SecureBytes& e, rsa_t** out);

} // namespace kyp_p11

struct pkcs11_st {
    std::shared_ptr<kyp_p11::Core> core;
};

namespace kyp_p11 {

inline Core* CoreOf(pkcs11_t* ctx)
{
    return ctx && ctx->core ? ctx->core.get() : nullptr;
}

// Runs fn (Core&) under the context's lock; KYP_ERR_INVALID_ARG without a context.
template <class Fn>
int Locked(pkcs11_t* ctx, Fn fn)
{
    Core* c = CoreOf(ctx);
    if (!c)
        return KYP_ERR_INVALID_ARG;
    Lock lock(c->mu);
    return fn(*c);
}

} // namespace kyp_p11
