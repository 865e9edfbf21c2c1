/*
 * Reads a PKCS#12 container and hands out a certificate or private key found by its friendly name.
 * Reading only parses; the password comes with each lookup, where ForEachNamedBag checks the MAC,
 * opens the safes in turn and offers matching bags to a callback that picks the type it wants.
 * Decryption runs in an OpenSSL library context made once and shared by the lookups. Results do
 * not depend on the container, which may be freed or read anew while they are in use.
 */
#include "pki_internal.h"

#include "kyp/pkcs12.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <cstring>
#include <new>

using namespace kyp_pki;

// Owns the parsed container; it stays null until a read succeeds, and lookups refuse it until
// then.
struct p12pfx_st {
    PKCS12* p12 = nullptr;
};

namespace {

using P12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12_free>>;
using BagsPtr = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), Deleter<[](STACK_OF(PKCS12_SAFEBAG)* s) {
    sk_PKCS12_SAFEBAG_pop_free(s, PKCS12_SAFEBAG_free);
}>>;
using SafesPtr = std::unique_ptr<STACK_OF(PKCS7), Deleter<[](STACK_OF(PKCS7)* s) {
    sk_PKCS7_pop_free(s, PKCS7_free);
}>>;

// Files of the older encryption (RC2, 3DES) need the legacy provider; it is
// loaded beside the default one in a context of its own, so the rest of the
// process (TLS above all) never sees the legacy algorithms.
OSSL_LIB_CTX* DecryptContext()
{
    // Built on first use, which the language makes thread-safe for a static local, and kept until
    // the process ends. If it could not be built it stays null, and OpenSSL then takes its default
    // context.
    static OSSL_LIB_CTX* const ctx = [] {
        OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
        // The default provider must be named: loading the legacy one explicitly turns off the
        // automatic fallback to it.
        if (c && !OSSL_PROVIDER_load(c, "default")) {
            OSSL_LIB_CTX_free(c);
            c = nullptr;
        }
        // Without the legacy module only files of today's encryption read.
        if (c)
            OSSL_PROVIDER_load(c, "legacy");
        // A missing legacy module is not an error for the caller, so its trace is taken off the
        // error queue.
        ERR_clear_error();
        return c;
    }();
    return ctx;
}

STACK_OF(PKCS12_SAFEBAG)* DecryptBags(const PKCS7* p7, const char* password, int pass_len)
{
    const PKCS7_ENCRYPT* encrypted = p7->d.encrypted;
    // These parts are optional in the parsed structure, so a damaged file can lack them; the
    // caller treats null as a safe that did not open.
    if (!encrypted || !encrypted->enc_data || !encrypted->enc_data->enc_data)
        return nullptr;
    // The 1 makes OpenSSL wipe the decrypted buffer once the bags are decoded from it.
    return static_cast<STACK_OF(PKCS12_SAFEBAG)*>(PKCS12_item_decrypt_d2i_ex(
        encrypted->enc_data->algorithm, ASN1_ITEM_rptr(PKCS12_SAFEBAGS), password, pass_len,
        encrypted->enc_data->enc_data, 1, DecryptContext(), nullptr));
}

// The password as PKCS#12 takes it; an empty one may also be stored as none.
int CheckMac(PKCS12* p12, const char* password)
{
    // Without a MAC nothing can be said about the password yet; a wrong one then shows up as a
    // safe that does not open.
    if (!PKCS12_mac_present(p12))
        return KYP_OK;
    if (PKCS12_verify_mac(p12, password, -1))
        return KYP_OK;
    if (!*password && PKCS12_verify_mac(p12, nullptr, 0))
        return KYP_OK;
    ERR_clear_error();
    return KYP_ERR_PASSWORD;
}

// A bag without a friendly name never matches. The name is a copy made by OpenSSL and is freed
// here.
bool NameIs(const PKCS12_SAFEBAG* bag, const char* name)
{
    char* friendly = PKCS12_get_friendlyname(const_cast<PKCS12_SAFEBAG*>(bag));
    bool same = friendly && std::strcmp(friendly, name) == 0;
    OPENSSL_free(friendly);
    return same;
}

// Calls fn with each bag whose friendly name is the name; fn returns
// KYP_ERR_ABSENT to go on. A safe that cannot be opened is passed over: the
// bag may lie in another one. When no bag satisfied fn, KYP_ERR_PASSWORD if a
// safe could not be opened (KYP_ERR_UNSUPPORTED when the MAC proved the password),
// KYP_ERR_ABSENT otherwise.
template <class Fn>
int ForEachNamedBag(const p12pfx_t* p12, const char* name, const char* password, Fn fn)
{
    if (!p12 || !p12->p12 || !name || !password)
        return KYP_ERR_INVALID_ARG;
    if (int rc = CheckMac(p12->p12, password); rc != KYP_OK)
        return rc;
    // Holds the result for the case that no bag satisfies fn; a safe that fails to open replaces
    // it.
    int unopened = KYP_ERR_ABSENT;
    SafesPtr safes(PKCS12_unpack_authsafes(p12->p12));
    if (!safes) {
        ERR_clear_error();
        return KYP_ERR_DECODE;
    }
    const int pass_len = static_cast<int>(std::strlen(password));
    for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
        PKCS7* p7 = sk_PKCS7_value(safes.get(), i);
        BagsPtr bags;
        switch (OBJ_obj2nid(p7->type)) {
        case NID_pkcs7_data: bags.reset(PKCS12_unpack_p7data(p7)); break;
        case NID_pkcs7_encrypted: bags.reset(DecryptBags(p7, password, pass_len)); break;
        // This continues the for loop, so a safe of another type, such as one encrypted to a
        // public key, is skipped and does not count as unopened.
        default: continue;
        }
        if (!bags) {
            ERR_clear_error();
            // With a MAC present, CheckMac has already accepted the password, so the cause must be
            // the encryption or the data. Without one, a wrong password is the likely cause.
            unopened = PKCS12_mac_present(p12->p12) ? KYP_ERR_UNSUPPORTED : KYP_ERR_PASSWORD;
            continue;
        }
        for (int j = 0; j < sk_PKCS12_SAFEBAG_num(bags.get()); ++j) {
            const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags.get(), j);
            if (!NameIs(bag, name))
                continue;
            // A certificate and its key often share one friendly name, so a bag of the wrong type
            // is answered with KYP_ERR_ABSENT and the search goes on. Any other result, an error
            // included, ends it.
            int rc = fn(bag, pass_len);
            if (rc != KYP_ERR_ABSENT)
                return rc;
        }
    }
    ERR_clear_error();
    return unopened;
}

} // namespace

extern "C" int p12pfx_new(p12pfx_t** p12)
{
    return NewObject(p12);
}

extern "C" void p12pfx_free(p12pfx_t** p12)
{
    FreeObject(p12, [](p12pfx_st& p) { PKCS12_free(p.p12); });
}

// Parses the container without a password, ignoring the format argument. It may be called again on
// the same object to replace its contents.
extern "C" int p12pfx_read_mem(p12pfx_t* p12, int, const void* data, uint32_t len)
{
    if (!p12 || !data)
        return KYP_ERR_INVALID_ARG;
    BioPtr bio(BIO_new_mem_buf(data, static_cast<int>(len)));
    if (!bio)
        return KYP_ERR_MEMORY;
    PKCS12* parsed = d2i_PKCS12_bio(bio.get(), nullptr);
    ERR_clear_error();
    if (!parsed)
        return KYP_ERR_DECODE;
    // The old container is freed only after the new one has parsed, so a failed read leaves the
    // object as it was.
    PKCS12_free(p12->p12);
    p12->p12 = parsed;
    return KYP_OK;
}

// Loads the whole file and parses it from memory; the bytes can go afterwards because the parsed
// structure holds its own copies.
extern "C" int p12pfx_read_file(p12pfx_t* p12, int format, const char* path)
{
    if (!p12 || !path)
        return KYP_ERR_INVALID_ARG;
    SecureBytes bytes;
    if (int rc = ReadFile(path, bytes); rc != KYP_OK)
        return rc;
    return p12pfx_read_mem(p12, format, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

extern "C" int p12pfx_get_cert(const p12pfx_t* p12, const char* name, const char* password,
                               x509cert_t** cert)
{
    if (!cert)
        return KYP_ERR_INVALID_ARG;
    *cert = nullptr;
    // Declared outside the lambda, because the bags are freed when the search returns; the
    // certificate taken from one is a separate object.
    X509Ptr found;
    int rc = ForEachNamedBag(p12, name, password, [&](const PKCS12_SAFEBAG* bag, int) {
        if (PKCS12_SAFEBAG_get_nid(bag) != NID_certBag)
            return KYP_ERR_ABSENT;
        found.reset(PKCS12_SAFEBAG_get1_cert(bag));
        return found ? KYP_OK : KYP_ERR_DECODE;
    });
    if (rc != KYP_OK)
        return rc;
    // If this fails, found still owns the certificate and frees it; ownership moves only with the
    // release below.
    if (int r = x509cert_new(cert); r != KYP_OK)
        return r;
    (*cert)->x = found.release();
    return KYP_OK;
}

extern "C" int p12pfx_get_key(const p12pfx_t* p12, const char* name, const char* password,
                              pkey_t** key)
{
    if (!key)
        return KYP_ERR_INVALID_ARG;
    *key = nullptr;
    PkeyPtr found;
    int rc = ForEachNamedBag(p12, name, password, [&](const PKCS12_SAFEBAG* bag, int pass_len) {
        // Owns the decrypted key information, and must live until EVP_PKCS82PKEY has read it.
        std::unique_ptr<PKCS8_PRIV_KEY_INFO, Deleter<PKCS8_PRIV_KEY_INFO_free>> decrypted;
        const PKCS8_PRIV_KEY_INFO* info = nullptr;
        switch (PKCS12_SAFEBAG_get_nid(bag)) {
        // An unencrypted key is borrowed from the bag, so decrypted stays empty and nothing is
        // freed twice.
        case NID_keyBag:
            info = PKCS12_SAFEBAG_get0_p8inf(bag);
            break;
        case NID_pkcs8ShroudedKeyBag:
            decrypted.reset(PKCS8_decrypt_ex(PKCS12_SAFEBAG_get0_pkcs8(bag), password, pass_len,
                                             DecryptContext(), nullptr));
            // This ends the search, so a second key bag of the same name is not tried.
            if (!decrypted)
                return KYP_ERR_PASSWORD;
            info = decrypted.get();
            break;
        default:
            return KYP_ERR_ABSENT;
        }
        found.reset(EVP_PKCS82PKEY(info));
        return found ? KYP_OK : KYP_ERR_DECODE;
    });
    if (rc != KYP_OK)
        return rc;
    // The key is moved into the new object; a type that KindOf does not know gives
    // KYP_ERR_UNSUPPORTED.
    return NewPkey(std::move(found), key);
}
