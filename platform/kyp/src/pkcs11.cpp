// Token keys are OpenSSL RSA keys with an RSA_METHOD whose private
// operations call the token; the method API is deprecated in OpenSSL 3 but
// is the one way to hand libssl a key it cannot see without an engine or a
// provider.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "pkcs11_internal.h"

#include <p11-kit/pkcs11.h>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>

using namespace kyp_pki;
using namespace kyp_p11;

namespace kyp_p11 {

// ---- Failures injected by tests -------------------------------------------

struct Injections {
    std::mutex mu;
    std::map<std::string, CK_RV> by_name;
    // Lets InjectedFor return without taking the lock while nothing is injected, which is the
    // normal case.
    std::atomic<bool> any{false};
};

Injections& Injected()
{
    static auto* table = new Injections; // never destroyed: used until exit
    return *table;
}

CK_RV InjectedFor(const char* name)
{
    Injections& t = Injected();
    if (!t.any.load())
        return CKR_OK;
    std::lock_guard lock(t.mu);
    auto it = t.by_name.find(name);
    return it == t.by_name.end() ? CKR_OK : it->second;
}

// ---- Modules ---------------------------------------------------------------


struct ModuleTable {
    // Guards both containers as well as the users count of each module.
    std::mutex mu;
    std::map<std::string, Module*> loaded;
    std::set<std::string> exit_hooked; // paths loaded once: they stay mapped
};

ModuleTable& Modules()
{
    static auto* table = new ModuleTable; // never destroyed: used until exit
    return *table;
}


void Finalize(Module& m)
{
    // Release and process exit can both get here; the exchange lets only the first caller go on,
    // so C_Finalize and dlclose run once.
    if (m.finalized.exchange(true))
        return;
    // If something else in the process had initialized the module first, finalizing it here would
    // break that user.
    if (m.initialized_here)
        m.f->C_Finalize(nullptr);
    dlclose(m.handle);
}

// May be registered once per module path and so run several times at exit; the finalized flag
// makes the repeats harmless. Modules stay in the table, so a later ReleaseModule still finds
// consistent state.
void FinalizeAllAtExit()
{
    ModuleTable& t = Modules();
    std::lock_guard lock(t.mu);
    for (auto& [path, mod] : t.loaded)
        Finalize(*mod);
}

void ReleaseModule(Module* m)
{
    ModuleTable& t = Modules();
    std::lock_guard lock(t.mu);
    // The count drops under the table lock, so AcquireModule cannot pick up a module that is just
    // being deleted.
    if (--m->users > 0)
        return;
    Finalize(*m);
    t.loaded.erase(m->path);
    delete m;
}

// Loads and initializes a module the first time its path is used, and shares it afterwards. The
// path text is the key: two spellings of one file count as two entries.
int AcquireModule(const char* path, std::shared_ptr<Module>& out)
{
    ModuleTable& t = Modules();
    std::lock_guard lock(t.mu);
    Module* m = nullptr;
    if (auto it = t.loaded.find(path); it != t.loaded.end()) {
        m = it->second;
    } else {
        // OpenSSL registers its exit cleanup when it starts, and the module
        // its static destructors when it is first mapped; the exit hook is
        // added after both so that it runs before them. The module stays
        // mapped for the life of the process, so its destructors are
        // registered only once.
        OPENSSL_init_crypto(0, nullptr);
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle)
            return KYP_ERR_MODULE;
        // This is the one symbol looked up by name; the other functions are reached through the
        // list it returns.
        auto get_list = reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle, "C_GetFunctionList"));
        CK_FUNCTION_LIST_PTR list = nullptr;
        if (!get_list || get_list(&list) != CKR_OK || !list) {
            dlclose(handle);
            return KYP_ERR_MODULE;
        }
        auto fresh = std::make_unique<Module>();
        fresh->path = path;
        fresh->handle = handle;
        fresh->f = list;
        CK_C_INITIALIZE_ARGS args{};
        // Tells the module that several threads may call it and that it may use the system's own
        // locks.
        args.flags = CKF_OS_LOCKING_OK;
        CK_RV rv = P11(*fresh, C_Initialize, &args);
        // Already initialized counts as success, since PKCS#11 state is shared by the process. The
        // next line records which case applied, for Finalize.
        if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
            dlclose(handle);
            return TokenError(rv);
        }
        fresh->initialized_here = rv == CKR_OK;
        // A module that was released and is loaded again stays mapped, so its first exit hook
        // still serves and no second one is added.
        if (!t.exit_hooked.count(fresh->path)) {
            if (std::atexit(FinalizeAllAtExit) != 0) {
                P11(*fresh, C_Finalize, nullptr);
                dlclose(handle);
                return KYP_ERR_INTERNAL;
            }
            t.exit_hooked.insert(fresh->path);
        }
        m = fresh.release();
        t.loaded[m->path] = m;
    }
    ++m->users;
    // Each call makes a separate shared_ptr whose deleter gives back one use. The module itself
    // goes away when users reaches 0, not with the first of these pointers.
    out = std::shared_ptr<Module>(m, ReleaseModule);
    return KYP_OK;
}

} // namespace kyp_p11

namespace kyp_pki {
struct TokenKey {
    // Keeps the session and the module alive for as long as the key exists, even after
    // pkcs11_free.
    std::shared_ptr<kyp_p11::Core> core;
    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
    std::string id; // label or CKA_ID it was found by: handles of private
                    // objects may go stale when the token logs out
};
} // namespace kyp_pki

namespace kyp_p11 {

// Turns a position in the module's slot list into the slot ID that PKCS#11 calls expect. CK_FALSE
// lists empty slots too, so removing a token does not by itself shift the positions.
int SlotIdAt(Core& c, int pos, CK_SLOT_ID* id)
{
    if (pos < 0)
        return KYP_ERR_INVALID_ARG;
    CK_ULONG count = 0;
    CK_RV rv = P11(*c.mod, C_GetSlotList, CK_FALSE, nullptr, &count);
    if (rv != CKR_OK)
        return TokenError(rv);
    std::vector<CK_SLOT_ID> slots(count);
    rv = P11(*c.mod, C_GetSlotList, CK_FALSE, slots.data(), &count);
    if (rv != CKR_OK)
        return TokenError(rv);
    // The second call may report fewer slots than the first, so the position is checked against
    // the updated count. With 2 slots, positions 0 and 1 are valid and 2 gives KYP_ERR_SLOT.
    if (static_cast<CK_ULONG>(pos) >= count)
        return KYP_ERR_SLOT;
    *id = slots[static_cast<size_t>(pos)];
    return KYP_OK;
}

int SelectSlot(Core& c, int slot)
{
    CK_SLOT_ID id = 0;
    if (const int rc = SlotIdAt(c, slot, &id); rc != KYP_OK)
        return rc;
    // The old session is closed only after the new slot was found, so a bad position leaves the
    // current slot and session in place.
    c.Close();
    c.slot = slot;
    c.slot_id = id;
    return KYP_OK;
}

int OpenSession(Core& c)
{
    // An open session is reused, which makes this cheap to call before each operation.
    if (c.session != CK_INVALID_HANDLE)
        return KYP_OK;
    // Read-write where the token allows it: keys are generated and stored
    // in the same session.
    CK_RV rv = P11(*c.mod, C_OpenSession, c.slot_id, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr,
                   &c.session);
    // A write-protected token refuses read-write sessions, but reading and signing still work in a
    // read-only one.
    if (rv == CKR_TOKEN_WRITE_PROTECTED)
        rv = P11(*c.mod, C_OpenSession, c.slot_id, CKF_SERIAL_SESSION, nullptr, nullptr, &c.session);
    if (rv != CKR_OK) {
        c.session = CK_INVALID_HANDLE;
        return rv == CKR_TOKEN_NOT_PRESENT ? KYP_ERR_TOKEN_ABSENT : TokenError(rv);
    }
    // Another context on the same token may have logged in already.
    CK_SESSION_INFO info{};
    // PKCS#11 shares the login state among an application's sessions on a token, so a fresh
    // session can be logged in from the start. If the query fails, the session counts as logged
    // out and Login tries again.
    c.logged_in = P11(*c.mod, C_GetSessionInfo, c.session, &info) == CKR_OK &&
                  (info.state == CKS_RO_USER_FUNCTIONS || info.state == CKS_RW_USER_FUNCTIONS);
    return KYP_OK;
}

// A PKCS#11 text field: fixed width, blank-padded.
std::string FieldText(const CK_UTF8CHAR* field, size_t width)
{
    std::string s(reinterpret_cast<const char*>(field), width);
    // For a field of blanks only, find_last_not_of returns npos; adding 1 wraps to 0 and the whole
    // string is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Opens a session if needed and logs the user in once. The PIN comes from the device's own input,
// from the kept copy or from the callback, in that order.
int Login(Core& c)
{
    if (int rc = OpenSession(c); rc != KYP_OK)
        return rc;
    if (c.logged_in)
        return KYP_OK;
    CK_TOKEN_INFO info{};
    CK_RV rv = P11(*c.mod, C_GetTokenInfo, c.slot_id, &info);
    if (rv != CKR_OK)
        return rv == CKR_TOKEN_NOT_PRESENT ? KYP_ERR_TOKEN_ABSENT : TokenError(rv);
    // The PIN is entered on the reader or token itself, so a null PIN is passed and no callback is
    // asked.
    if (info.flags & CKF_PROTECTED_AUTHENTICATION_PATH) {
        rv = P11(*c.mod, C_Login, c.session, CKU_USER, nullptr, 0);
    } else {
        SecureBytes pin(256);
        uint32_t pin_len = 0;
        const bool kept = !c.kept_pin.empty();
        // A kept PIN always fits, since it was copied from a buffer of this same size.
        if (kept) {
            std::copy(c.kept_pin.begin(), c.kept_pin.end(), pin.begin());
            pin_len = static_cast<uint32_t>(c.kept_pin.size());
        } else {
            if (!c.pin_cb)
                return KYP_ERR_PIN_CANCELLED;
            std::string label = FieldText(info.label, sizeof info.label);
            int cb = c.pin_cb(c.handle, c.slot, label.c_str(), KYP_P11_PIN_USER,
                              reinterpret_cast<char*>(pin.data()), static_cast<uint32_t>(pin.size()),
                              &pin_len, c.pin_arg);
            // A nonzero callback result ends the login and is returned to the caller unchanged.
            if (cb != 0)
                return cb;
            // The callback reports the length itself; a value above 256 would make the calls below
            // read past the buffer.
            if (pin_len > pin.size())
                return KYP_ERR_INVALID_ARG;
        }
        rv = P11(*c.mod, C_Login, c.session, CKU_USER, pin.data(), pin_len);
        if (rv == CKR_OK) {
            // Runs after each login that succeeds with a PIN, including one that used the kept
            // PIN.
            if (c.cache_cb)
                c.cache_cb(reinterpret_cast<const char*>(pin.data()), pin_len, c.cache_arg);
            if ((c.flags & KYP_P11_CACHE_PIN) && !kept) {
                c.kept_pin.reserve(pin_len); // one block, wiped when it goes
                c.kept_pin.assign(pin.begin(), pin.begin() + pin_len);
            }
        } else if (kept) {
            // A kept PIN that did not work is dropped at once. Repeating it could use up the
            // token's remaining tries and lock it; the next login asks the callback instead.
            c.kept_pin.Wipe();
        }
    }
    if (rv == CKR_PIN_INCORRECT)
        return KYP_ERR_PIN_INCORRECT;
    // Another session may have logged in since the state was read, which serves just as well.
    if (rv != CKR_OK && rv != CKR_USER_ALREADY_LOGGED_IN)
        return TokenError(rv);
    c.logged_in = true;
    return KYP_OK;
}


// Looks for one object by class and one further attribute. CKR_OK with *out left at
// CK_INVALID_HANDLE means that the search worked but found nothing; if several objects match, the
// first one reported is taken.
CK_RV FindOne(Core& c, CK_OBJECT_CLASS cls, CK_ATTRIBUTE_TYPE by, const void* id, size_t len,
              CK_OBJECT_HANDLE* out)
{
    CK_ATTRIBUTE tmpl[] = {
        {CKA_CLASS, &cls, sizeof cls},
        {by, const_cast<void*>(id), len},
    };
    *out = CK_INVALID_HANDLE;
    CK_RV rv = P11(*c.mod, C_FindObjectsInit, c.session, tmpl, 2);
    if (rv != CKR_OK)
        return rv;
    CK_ULONG found = 0;
    rv = P11(*c.mod, C_FindObjects, c.session, out, 1, &found);
    // A session allows one active search at a time, so the search is ended even when C_FindObjects
    // failed; otherwise the next C_FindObjectsInit would be refused.
    P11(*c.mod, C_FindObjectsFinal, c.session);
    if (rv == CKR_OK && found == 0)
        *out = CK_INVALID_HANDLE;
    return rv;
}

// The bytes that hex text stands for; empty when it is not hex.
std::string FromHex(const char* text, size_t len)
{
    std::string out;
    // Bytes need two digits each, so an odd length cannot be hex. "0a1b" gives the two bytes 0x0A
    // and 0x1B.
    if (len == 0 || len % 2)
        return out;
    for (size_t i = 0; i < len; i += 2) {
        const char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        const long v = std::strtol(pair, &end, 16);
        // strtol also accepts a sign or a leading blank: "-5" would be consumed in full and pass
        // the end check, so these are ruled out separately.
        if (end != pair + 2 || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ')
            return {};
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// The object of the class whose label is id, else whose CKA_ID is id, else
// whose CKA_ID is the bytes that id spells in hex.
int Find(Core& c, bool need_login, CK_OBJECT_CLASS cls, const void* id, int id_len,
         CK_OBJECT_HANDLE* out)
{
    if (!id)
        return KYP_ERR_INVALID_ARG;
    // A negative id_len marks zero-terminated text; otherwise id may hold any bytes.
    const size_t len = id_len < 0 ? std::strlen(static_cast<const char*>(id)) : static_cast<size_t>(id_len);
    const std::string hex = FromHex(static_cast<const char*>(id), len);
    int rc = WithSession(c, need_login, [&] {
        // Each further search runs only if the one before found nothing and had no error. For the
        // id "01" these are the label "01", then the CKA_ID bytes 0x30 0x31, then the single byte
        // 0x01.
        CK_RV rv = FindOne(c, cls, CKA_LABEL, id, len, out);
        if (rv == CKR_OK && *out == CK_INVALID_HANDLE)
            rv = FindOne(c, cls, CKA_ID, id, len, out);
        if (rv == CKR_OK && *out == CK_INVALID_HANDLE && !hex.empty())
            rv = FindOne(c, cls, CKA_ID, hex.data(), hex.size(), out);
        return rv;
    });
    // Nothing found is success for the PKCS#11 calls, so it becomes an error only here.
    if (rc == KYP_OK && *out == CK_INVALID_HANDLE)
        return KYP_ERR_ABSENT;
    return rc;
}

int GetAttribute(Core& c, CK_OBJECT_HANDLE obj, CK_ATTRIBUTE_TYPE type, SecureBytes& out)
{
    return WithSession(c, false, [&] {
        CK_ATTRIBUTE attr{type, nullptr, 0};
        // The first call has no buffer and only asks for the length; the second, below, fills a
        // buffer of that size.
        CK_RV rv = P11(*c.mod, C_GetAttributeValue, c.session, obj, &attr, 1);
        if (rv != CKR_OK)
            return rv;
        // A token reports this length for a value it will not reveal or does not have. Used as a
        // size it would ask for an enormous allocation.
        if (attr.ulValueLen == CK_UNAVAILABLE_INFORMATION)
            return CKR_ATTRIBUTE_TYPE_INVALID;
        out.assign(attr.ulValueLen, 0);
        attr.pValue = out.data();
        return P11(*c.mod, C_GetAttributeValue, c.session, obj, &attr, 1);
    });
}

// ---- RSA keys on a token ---------------------------------------------------

int ExIndex()
{
    // Registered once per process on first use; storing and reading the TokenKey must use the same
    // index.
    static const int index = RSA_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

TokenKey* KeyOf(const RSA* rsa);

int TokenRsaCall(bool decrypt, int flen, const unsigned char* from, unsigned char* to, RSA* rsa,
                 int padding)
{
    TokenKey* key = KeyOf(rsa);
    // Other paddings are refused because TokenPrivate can only ask for these two mechanisms. RSA
    // methods report failure as -1.
    if (!key || flen < 0 || (padding != RSA_PKCS1_PADDING && padding != RSA_NO_PADDING))
        return -1;
    // Gives the room in to, which OpenSSL sizes to the modulus: 256 bytes for a 2048-bit key.
    size_t out_len = static_cast<size_t>(RSA_size(rsa));
    int rc = TokenPrivate(key, decrypt, padding == RSA_NO_PADDING, from, static_cast<size_t>(flen), to,
                          &out_len);
    return rc == KYP_OK ? static_cast<int>(out_len) : -1;
}

const RSA_METHOD* TokenMethod()
{
    static const RSA_METHOD* method = [] {
        // Starting from a copy of the default method keeps public key operations in software; only
        // the private ones are sent to the token.
        RSA_METHOD* m = RSA_meth_dup(RSA_PKCS1_OpenSSL());
        RSA_meth_set1_name(m, "kyp token key");
        RSA_meth_set_priv_enc(m, [](int flen, const unsigned char* from, unsigned char* to, RSA* rsa,
                                    int padding) { return TokenRsaCall(false, flen, from, to, rsa, padding); });
        RSA_meth_set_priv_dec(m, [](int flen, const unsigned char* from, unsigned char* to, RSA* rsa,
                                    int padding) { return TokenRsaCall(true, flen, from, to, rsa, padding); });
        // OpenSSL calls this when the RSA object is freed, which makes the object the owner of its
        // TokenKey. Deleting that also drops its share of the core. The default finish still has
        // to run for OpenSSL's own cached data.
        RSA_meth_set_finish(m, [](RSA* rsa) {
            delete static_cast<TokenKey*>(RSA_get_ex_data(rsa, ExIndex()));
            RSA_set_ex_data(rsa, ExIndex(), nullptr);
            return RSA_meth_get_finish(RSA_PKCS1_OpenSSL())(rsa);
        });
        return m;
    }();
    return method;
}

TokenKey* KeyOf(const RSA* rsa)
{
    // The method pointer serves as the mark of a token key, so TokenMethod must return the same
    // object each time. Ordinary software keys give null.
    if (!rsa || RSA_get_method(rsa) != TokenMethod())
        return nullptr;
    return static_cast<TokenKey*>(RSA_get_ex_data(rsa, ExIndex()));
}

BIGNUM* ToBignum(const SecureBytes& bytes)
{
    return BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
}

int MakeTokenRsa(const std::shared_ptr<Core>& core, CK_OBJECT_HANDLE obj, std::string id, const SecureBytes& n,
                 const SecureBytes& e, rsa_t** out)
{
    std::unique_ptr<RSA, Deleter<RSA_free>> rsa(RSA_new());
    if (!rsa || !RSA_set_method(rsa.get(), TokenMethod()))
        return KYP_ERR_MEMORY;
    BIGNUM* bn = ToBignum(n);
    BIGNUM* be = ToBignum(e);
    // On success the RSA object owns both numbers. On failure it takes neither, so they are freed
    // here; BN_free accepts null.
    if (!bn || !be || !RSA_set0_key(rsa.get(), bn, be, nullptr)) {
        BN_free(bn);
        BN_free(be);
        return KYP_ERR_MEMORY;
    }
    auto* key = new (std::nothrow) TokenKey{core, obj, std::move(id)};
    // Until it is attached, key belongs to this function. Afterwards freeing the RSA object
    // deletes it through the finish hook, so the later error paths must not.
    if (!key || !RSA_set_ex_data(rsa.get(), ExIndex(), key)) {
        delete key;
        return KYP_ERR_MEMORY;
    }
    PkeyPtr pkey(EVP_PKEY_new());
    if (!pkey || !EVP_PKEY_assign_RSA(pkey.get(), rsa.get()))
        return KYP_ERR_MEMORY;
    // The EVP_PKEY owns the RSA object after the assignment; without the release it would be freed
    // twice.
    rsa.release();
    return NewRsa(std::move(pkey), out);
}


int CopyText(const std::string& text, char* out, uint32_t size, uint32_t* len)
{
    // The terminating zero needs room too: "abc" fits from size 4 on, and *len is then 3. When the
    // text does not fit, neither out nor *len is written.
    if (text.size() + 1 > size)
        return KYP_ERR_BUFFER_SMALL;
    std::memcpy(out, text.c_str(), text.size() + 1);
    if (len)
        *len = static_cast<uint32_t>(text.size());
    return KYP_OK;
}

enum class Text { Label, Serial, SlotDescription };

int GetText(pkcs11_t* ctx, Text which, char* out, uint32_t size, uint32_t* len)
{
    Core* c = CoreOf(ctx);
    if (!c || !out)
        return KYP_ERR_INVALID_ARG;
    // Slot and token information is read without a session, so neither login nor PIN is needed.
    Lock lock(c->mu);
    CK_RV rv;
    std::string text;
    if (which == Text::SlotDescription) {
        CK_SLOT_INFO info{};
        rv = P11(*c->mod, C_GetSlotInfo, c->slot_id, &info);
        text = FieldText(info.slotDescription, sizeof info.slotDescription);
    } else {
        CK_TOKEN_INFO info{};
        rv = P11(*c->mod, C_GetTokenInfo, c->slot_id, &info);
        text = which == Text::Label ? FieldText(info.label, sizeof info.label)
                                    : FieldText(info.serialNumber, sizeof info.serialNumber);
    }
    if (rv == CKR_TOKEN_NOT_PRESENT)
        return KYP_ERR_TOKEN_ABSENT;
    if (rv != CKR_OK)
        return TokenError(rv);
    return CopyText(text, out, size, len);
}

} // namespace kyp_p11

namespace kyp_pki {

TokenKey* TokenKeyOf(const EVP_PKEY* key)
{
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return nullptr;
    return KeyOf(EVP_PKEY_get0_RSA(key));
}

// Runs one private key operation on the token, either decrypting or signing. *out_len holds the
// room in out on entry and the result's length on success; on failure it is left alone.
int TokenPrivate(TokenKey* key, bool decrypt, bool raw, const unsigned char* in, size_t in_len,
                 unsigned char* out, size_t* out_len)
{
    Core& c = *key->core;
    Lock lock(c.mu);
    // CKM_RSA_PKCS leaves the PKCS#1 v1.5 padding to the token, while CKM_RSA_X_509 works on the
    // raw block that the caller has padded already.
    CK_MECHANISM mech{raw ? CKM_RSA_X_509 : CKM_RSA_PKCS, nullptr, 0};
    const bool login = (c.flags & KYP_P11_LOGIN) != 0;
    CK_ULONG len = 0;
    auto run = [&] {
        // Set anew on each run, because an earlier attempt may have overwritten len while the room
        // in out is still *out_len.
        len = *out_len;
        auto data = const_cast<unsigned char*>(in);
        if (decrypt) {
            CK_RV rv = P11(*c.mod, C_DecryptInit, c.session, &mech, key->object);
            return rv != CKR_OK ? rv : P11(*c.mod, C_Decrypt, c.session, data, in_len, out, &len);
        }
        CK_RV rv = P11(*c.mod, C_SignInit, c.session, &mech, key->object);
        return rv != CKR_OK ? rv : P11(*c.mod, C_Sign, c.session, data, in_len, out, &len);
    };
    int rc = WithSession(c, login, run);
    // A stale handle is not final: the key is looked up again by the id it was found with, its
    // handle is updated, and the operation is tried once more. A second failure goes back to the
    // caller.
    if (rc == TokenError(CKR_KEY_HANDLE_INVALID) || rc == TokenError(CKR_OBJECT_HANDLE_INVALID)) {
        rc = Find(c, login, CKO_PRIVATE_KEY, key->id.data(), static_cast<int>(key->id.size()), &key->object);
        if (rc == KYP_OK)
            rc = WithSession(c, login, run);
    }
    if (rc == KYP_OK)
        *out_len = len;
    return rc;
}

} // namespace kyp_pki

extern "C" int pkcs11_new(pkcs11_t** ctx, int flags, const char* module_path, int slot)
{
    if (!ctx)
        return KYP_ERR_INVALID_ARG;
    *ctx = nullptr;
    if (!module_path || !*module_path || slot < 0)
        return KYP_ERR_INVALID_ARG;
    auto core = std::make_shared<Core>();
    if (int rc = AcquireModule(module_path, core->mod); rc != KYP_OK)
        return rc;
    core->flags = flags;
    // No lock is needed yet, as nothing else can reach the core. On failure the local shared_ptr
    // goes away and gives the module back.
    if (int rc = SelectSlot(*core, slot); rc != KYP_OK)
        return rc;
    auto* handle = new (std::nothrow) pkcs11_st{core};
    if (!handle)
        return KYP_ERR_MEMORY;
    // The pointer back to the handle is what Login passes to the PIN callback.
    core->handle = handle;
    *ctx = handle;
    return KYP_OK;
}

extern "C" void pkcs11_free(pkcs11_t** ctx)
{
    if (!ctx || !*ctx)
        return;
    if (Core* c = CoreOf(*ctx)) {
        Lock lock(c->mu);
        // The handle is about to be deleted while keys may keep the core alive. A PIN callback run
        // later for such a key therefore gets null in place of a dangling pointer.
        c->handle = nullptr;
        // Keys handed out keep the session open until they are freed.
        if (c->mod && (*ctx)->core.use_count() == 1)
            c->Close();
    }
    // The lock ended with the block above; it has to, because this delete may destroy the core and
    // the mutex in it.
    delete *ctx;
    *ctx = nullptr;
}

extern "C" int pkcs11_cleanup(pkcs11_t* ctx)
{
    if (Core* c = CoreOf(ctx)) {
        Lock lock(c->mu);
        c->Close();
    }
    return KYP_OK;
}

extern "C" int pkcs11_set_pin_cb(pkcs11_t* ctx, pkcs11_pin_cb cb, void* arg)
{
    return Locked(ctx, [&](Core& c) -> int {
        c.pin_cb = cb;
        c.pin_arg = arg;
        return KYP_OK;
    });
}

extern "C" int pkcs11_set_cache_pin_cb(pkcs11_t* ctx, pkcs11_cache_pin_cb cb, void* arg)
{
    return Locked(ctx, [&](Core& c) -> int {
        c.cache_cb = cb;
        c.cache_arg = arg;
        return KYP_OK;
    });
}

extern "C" int pkcs11_get_slot_count(pkcs11_t* ctx, int* count)
{
    if (!count)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        CK_ULONG n = 0;
        CK_RV rv = P11(*c.mod, C_GetSlotList, CK_FALSE, nullptr, &n);
        *count = static_cast<int>(n);
        return rv == CKR_OK ? KYP_OK : TokenError(rv);
    });
}

extern "C" int pkcs11_set_slot(pkcs11_t* ctx, int slot)
{
    // Changing the slot closes the current session, so object handles from the old slot are no
    // longer meaningful.
    return Locked(ctx, [&](Core& c) -> int { return SelectSlot(c, slot); });
}

extern "C" int pkcs11_get_slot(pkcs11_t* ctx, int* slot)
{
    if (!slot)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        *slot = c.slot;
        return KYP_OK;
    });
}

extern "C" int pkcs11_get_token_info(pkcs11_t* ctx, char* out, uint32_t size, uint32_t* len)
{
    return GetText(ctx, Text::Label, out, size, len);
}

extern "C" int pkcs11_get_token_serial(pkcs11_t* ctx, char* out, uint32_t size, uint32_t* len)
{
    return GetText(ctx, Text::Serial, out, size, len);
}

extern "C" int pkcs11_get_token_flags(pkcs11_t* ctx, unsigned long* flags)
{
    if (!flags)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        CK_TOKEN_INFO info{};
        const CK_RV rv = P11(*c.mod, C_GetTokenInfo, c.slot_id, &info);
        if (rv != CKR_OK)
            return rv == CKR_TOKEN_NOT_PRESENT ? KYP_ERR_TOKEN_ABSENT : TokenError(rv);
        *flags = info.flags;
        return KYP_OK;
    });
}

extern "C" int pkcs11_get_slot_info(pkcs11_t* ctx, char* out, uint32_t size, uint32_t* len)
{
    return GetText(ctx, Text::SlotDescription, out, size, len);
}

extern "C" int pkcs11_login(pkcs11_t* ctx)
{
    // Logs in on request, whether or not KYP_P11_LOGIN is set.
    return Locked(ctx, [](Core& c) -> int { return Login(c); });
}

extern "C" int pkcs11_logout(pkcs11_t* ctx)
{
    return Locked(ctx, [](Core& c) -> int {
        if (c.session == CK_INVALID_HANDLE || !c.logged_in)
            return KYP_OK;
        CK_RV rv = P11(*c.mod, C_Logout, c.session);
        // Cleared whatever the token answers, so the next operation that needs it logs in again. A
        // kept PIN survives the logout, and that login then asks no callback.
        c.logged_in = false;
        return rv == CKR_OK || rv == CKR_USER_NOT_LOGGED_IN ? KYP_OK : TokenError(rv);
    });
}

extern "C" int pkcs11_get_cert(pkcs11_t* ctx, const void* id, int id_len, x509cert_t* cert)
{
    Core* c = CoreOf(ctx);
    if (!c || !id || !cert)
        return KYP_ERR_INVALID_ARG;
    Lock lock(c->mu);
    CK_OBJECT_HANDLE obj;
    // The first search goes without a login, so that reading a public certificate does not ask for
    // a PIN.
    int rc = Find(*c, false, CKO_CERTIFICATE, id, id_len, &obj);
    // Some tokens keep their certificates private.
    if (rc == KYP_ERR_ABSENT && !c->logged_in && (c->flags & KYP_P11_LOGIN))
        rc = Find(*c, true, CKO_CERTIFICATE, id, id_len, &obj);
    if (rc != KYP_OK)
        return rc;
    SecureBytes der;
    if (rc = GetAttribute(*c, obj, CKA_VALUE, der); rc != KYP_OK)
        return rc;
    X509Ptr x;
    if (rc = CertFromBytes(der.data(), der.size(), x); rc != KYP_OK)
        return rc;
    // The certificate held before is freed only once the new one is parsed, so an error leaves
    // cert as it was.
    X509_free(cert->x);
    cert->x = x.release();
    return KYP_OK;
}

extern "C" int pkcs11_get_rsa_key(pkcs11_t* ctx, const void* id, int id_len, rsa_t** rsa)
{
    Core* c = CoreOf(ctx);
    if (!c || !id || !rsa)
        return KYP_ERR_INVALID_ARG;
    *rsa = nullptr;
    Lock lock(c->mu);
    CK_OBJECT_HANDLE obj;
    int rc = Find(*c, (c->flags & KYP_P11_LOGIN) != 0, CKO_PRIVATE_KEY, id, id_len, &obj);
    if (rc != KYP_OK)
        return rc;
    SecureBytes type, n, e;
    if (rc = GetAttribute(*c, obj, CKA_KEY_TYPE, type); rc != KYP_OK)
        return rc;
    // The starting value is not CKK_RSA, so an attribute of unexpected size ends as
    // KYP_ERR_UNSUPPORTED and is not misread.
    CK_KEY_TYPE key_type = CKK_VENDOR_DEFINED;
    if (type.size() == sizeof key_type)
        std::memcpy(&key_type, type.data(), sizeof key_type);
    if (key_type != CKK_RSA)
        return KYP_ERR_UNSUPPORTED;
    // The private key object usually carries the public parts; else the
    // public key object of the same name does.
    if (GetAttribute(*c, obj, CKA_MODULUS, n) != KYP_OK ||
        GetAttribute(*c, obj, CKA_PUBLIC_EXPONENT, e) != KYP_OK) {
        CK_OBJECT_HANDLE pub;
        // Both parts are read again from the public key object, even if only one was missing, so
        // that they come from the same key.
        if ((rc = Find(*c, false, CKO_PUBLIC_KEY, id, id_len, &pub)) != KYP_OK ||
            (rc = GetAttribute(*c, pub, CKA_MODULUS, n)) != KYP_OK ||
            (rc = GetAttribute(*c, pub, CKA_PUBLIC_EXPONENT, e)) != KYP_OK)
            return rc;
    }
    const size_t len = id_len < 0 ? std::strlen(static_cast<const char*>(id)) : static_cast<size_t>(id_len);
    // The id is copied into the key, since TokenPrivate may need it long after the caller's buffer
    // is gone.
    return MakeTokenRsa(ctx->core, obj, std::string(static_cast<const char*>(id), len), n, e, rsa);
}

extern "C" int pkcs11_rand_bytes(pkcs11_t* ctx, unsigned char* out, uint32_t len)
{
    if (!out && len)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        return WithSession(c, false, [&] { return P11(*c.mod, C_GenerateRandom, c.session, out, len); });
    });
}

extern "C" void pkcs11_test_inject(const char* function, unsigned long ckr)
{
    // A null function clears all entries, CKR_OK removes the one named, and any other code sets or
    // replaces it.
    Injections& t = Injected();
    std::lock_guard lock(t.mu);
    if (!function)
        t.by_name.clear();
    else if (ckr == CKR_OK)
        t.by_name.erase(function);
    else
        t.by_name[function] = ckr;
    // Updated under the lock after the map has changed, so the flag matches what the map holds.
    t.any = !t.by_name.empty();
}
