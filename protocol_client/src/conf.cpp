/*
 * Manages the life of the configuration record and the connection object, and reads the keys and
 * certificates of the two credentials. Creating an object with a configuration, or binding another
 * one, can open a pair of PKCS#11 contexts, which ReadKey and ReadCert later use when the login
 * method is the token one. Those two return plain library codes; the public getters reach them
 * through Get, which turns a failure into a composite code. Teardown runs through ReleaseObject,
 * which leaves the configuration alone, so brixapi_free_conf has to free an owned one first.
 */
#include "credentials.h"

#include "kyp/errors.h"
#include "kyp/mem.h"
#include "kyp/pkcs12.h"

#include "morva/ua_errors.h"
#include "ulv/ulv.h"

#include <atomic>

namespace brix {

namespace {

// Takes the pointer by reference so that the field itself is cleared and no stale address stays in
// the record.
void FreeText(char*& text)
{
    kyp_rel_free(text);
    text = nullptr;
}

// pin_cb_arg is not freed; it stays the caller's.
void FreeTokenConf(brixapi_token_conf_t& t)
{
    for (char** text : {&t.pkcs11_lib, &t.reader, &t.key_id, &t.cert_id})
        FreeText(*text);
}

void FreeTokens(brixapi_t* api)
{
    pkcs11_free(&api->account_p11);
    pkcs11_free(&api->terminal_p11);
}

int OpenToken(const brixapi_token_conf_t& t, pkcs11_t** ctx)
{
    // no_pin_cache is a negative switch: 0 adds the caching flag, any other value leaves only the
    // login flag.
    const int flags = KYP_P11_LOGIN | (t.no_pin_cache ? 0 : KYP_P11_CACHE_PIN);
    int rc = pkcs11_new(ctx, flags, t.pkcs11_lib, t.slot_num);
    // If the callback cannot be installed, the context already exists and stays in *ctx;
    // OpenTokens releases it.
    if (rc == KYP_OK)
        rc = pkcs11_set_pin_cb(*ctx, t.pin_cb, t.pin_cb_arg);
    return rc;
}

// Opens the account and the terminal token contexts; on failure neither stays.
int OpenTokens(brixapi_t* api)
{
    // Old contexts go first, so a rebind does not leak them. It also means that a failed reopening
    // does not bring the former ones back.
    FreeTokens(api);
    int rc = OpenToken(api->conf->account, &api->account_p11);
    if (rc == KYP_OK)
        rc = OpenToken(api->conf->terminal, &api->terminal_p11);
    if (rc != KYP_OK) {
        FreeTokens(api);
        return Composite(rc);
    }
    return BRIXAPI_OK;
}

// What brixapi_free releases (the socket too: nothing could close it later).
void ReleaseObject(brixapi_t** api)
{
    // The configuration is not touched here, and its pointer is lost with the object.
    brixapi_t* a = *api;
    a->connected = 0;
    ClearSessions(a);
    ssl_free(&a->ssl);
    ssl_ctx_free(&a->ssl_ctx);
    tcp_close(&a->sock);
    x509cert_free(&a->server_cert);
    x509store_free(&a->store);
    FreeTokens(a);
    kyp_rel_free(a);
    *api = nullptr;
}

// One language for the whole process, atomic because it can be set while other threads read it.
std::atomic<int> g_lang{1};

// Getter results: a failing token or certificate file read gives the
// library's error, a failing key file or PKCS#12 entry 9475 whatever it was.
int GetterResult(int method, int rc, bool key)
{
    if (method == BRIXAPI_LOGIN_PKCS12 || (key && method == BRIXAPI_LOGIN_FILES))
        return Composite(KYP_ERR_FILE_OPEN);
    return Composite(rc);
}

template <class T, class Read>
int Get(brixapi_t* api, T** out, Read read, bool key)
{
    // The output is cleared before the read, so after a failed read the caller finds null and not
    // an old pointer.
    if (!api || !api->conf || !out)
        return BRIXAPI_ERR_PARAM;
    *out = nullptr;
    int rc = read(api, out);
    return rc == KYP_OK ? BRIXAPI_OK : GetterResult(Method(api), rc, key);
}

} // namespace

int ReadKey(const brixapi_t* api, Who who, pkey_t** out)
{
    *out = nullptr;
    const brixapi_token_conf_t& t = TokenConf(api, who);
    Key key;
    int rc = KYP_OK;
    switch (Method(api)) {
    case BRIXAPI_LOGIN_PKCS11: {
        if ((rc = pkey_new(key.out())) != KYP_OK)
            return rc;
        Rsa rsa;
        // The token yields a bare RSA key, which is then wrapped in the pkey object created above.
        if ((rc = pkcs11_get_rsa_key(TokenContext(api, who), t.key_id, -1, rsa.out())) != KYP_OK)
            return rc;
        if ((rc = pkey_set_key(key.get(), rsa.get(), KYP_KEY_RSA)) != KYP_OK)
            return rc;
        // After a successful pkey_set_key the pkey object owns the RSA key, so the holder must let
        // go or the key would be freed twice. On the failure paths above the holder still owns and
        // frees it.
        rsa.release();
        break;
    }
    case BRIXAPI_LOGIN_FILES:
        rc = pkey_read_file(key.out(), KYP_KEY_RSA, KYP_FORMAT_DER, t.key_id);
        break;
    case BRIXAPI_LOGIN_PKCS12:
        rc = p12pfx_get_key(api->conf->p12, EntryName(who), api->conf->p12_password, key.out());
        break;
    // An unknown method is not an error: the result is KYP_OK and *out stays null, so a caller has
    // to test the pointer as well as the code.
    default:
        return KYP_OK;
    }
    if (rc == KYP_OK)
        *out = key.release();
    return rc;
}

int ReadCert(const brixapi_t* api, Who who, x509cert_t** out)
{
    *out = nullptr;
    const brixapi_token_conf_t& t = TokenConf(api, who);
    Cert cert;
    int rc = KYP_OK;
    switch (Method(api)) {
    case BRIXAPI_LOGIN_PKCS11:
        // pkcs11_get_cert fills an existing object, so an empty one is made first; the file and
        // PKCS#12 branches create theirs in the call.
        if ((rc = x509cert_new(cert.out())) == KYP_OK)
            rc = pkcs11_get_cert(TokenContext(api, who), t.cert_id, -1, cert.get());
        break;
    case BRIXAPI_LOGIN_FILES:
        rc = x509cert_new_file(cert.out(), KYP_FORMAT_PEM, t.cert_id);
        break;
    case BRIXAPI_LOGIN_PKCS12:
        rc = p12pfx_get_cert(api->conf->p12, EntryName(who), api->conf->p12_password, cert.out());
        break;
    default:
        return KYP_OK;
    }
    if (rc == KYP_OK)
        *out = cert.release();
    return rc;
}

int Language()
{
    return g_lang.load();
}

} // namespace brix

using namespace brix;

extern "C" int brixapi_conf_new(brixapi_conf_t** conf)
{
    if (!conf)
        return BRIXAPI_ERR_PARAM;
    *conf = static_cast<brixapi_conf_t*>(kyp_rel_new_mem(sizeof(brixapi_conf_t)));
    return *conf ? BRIXAPI_OK : BRIXAPI_ERR_MEMORY;
}

// Frees what the record points to before the record itself. The texts must come from the crypto
// library's allocator, so a string literal must not be stored in a field.
extern "C" int brixapi_conf_free(brixapi_conf_t** conf)
{
    if (!conf || !*conf)
        return BRIXAPI_ERR_PARAM;
    brixapi_conf_t* c = *conf;
    for (char** text : {&c->host, &c->ca_file, &c->server_cert_file, &c->cipher_list, &c->digest, &c->p12_file,
                        &c->p12_password})
        FreeText(*text);
    // The array may be null whatever ext_ca_count says, so the pointer is tested along with the
    // index.
    for (int i = 0; c->ext_ca_files && i < c->ext_ca_count; ++i)
        FreeText(c->ext_ca_files[i]);
    kyp_rel_free(c->ext_ca_files);
    FreeTokenConf(c->account);
    FreeTokenConf(c->terminal);
    p12pfx_free(&c->p12);
    kyp_rel_free(c);
    *conf = nullptr;
    return BRIXAPI_OK;
}

extern "C" int brixapi_new(brixapi_t** api)
{
    // The wire lock is created before the first object exists, so no connection can reach an
    // exchange without that step.
    WireMutex();
    if (!api)
        return BRIXAPI_ERR_PARAM;
    *api = static_cast<brixapi_t*>(kyp_rel_new_mem(sizeof(brixapi_t)));
    if (!*api)
        return BRIXAPI_ERR_MEMORY;
    (*api)->sock = -1;
    return BRIXAPI_OK;
}

// *api stays null until everything has succeeded. On failure the configuration is not freed, even
// with owns_conf set, and remains the caller's.
extern "C" int brixapi_new_conf(brixapi_t** api, brixapi_conf_t* conf, int owns_conf)
{
    if (!api || !conf)
        return BRIXAPI_ERR_PARAM;
    *api = nullptr;
    brixapi_t* a = nullptr;
    if (int rc = brixapi_new(&a); rc != BRIXAPI_OK)
        return rc;
    a->owns_conf = owns_conf;
    a->conf = conf;
    if (conf->hsm_enabled) {
        if (int rc = OpenTokens(a); rc != BRIXAPI_OK) {
            ReleaseObject(&a);
            return rc;
        }
    }
    // These flags record the mode at creation; RunUtf8 chooses between blocking and polling from
    // conf->mode.
    a->mode_flags |= conf->mode == BRIXAPI_MODE_POLLING ? BRIXAPI_FLAG_POLLING : BRIXAPI_FLAG_BLOCKING;
    *api = a;
    return BRIXAPI_OK;
}

extern "C" int brixapi_set_conf(brixapi_t* api, brixapi_conf_t* conf, int owns_conf)
{
    if (!api || !conf)
        return BRIXAPI_ERR_PARAM;
    api->owns_conf = owns_conf;
    api->conf = conf;
    // The login method decides here, whereas brixapi_new_conf goes by hsm_enabled. If opening
    // fails, the new configuration stays bound without token contexts.
    return conf->login_method_used == BRIXAPI_LOGIN_PKCS11 ? OpenTokens(api) : BRIXAPI_OK;
}

extern "C" int brixapi_free(brixapi_t** api)
{
    if (!api || !*api)
        return BRIXAPI_ERR_PARAM;
    ReleaseObject(api);
    return BRIXAPI_OK;
}

extern "C" int brixapi_free_conf(brixapi_t** api)
{
    if (!api || !*api)
        return BRIXAPI_ERR_PARAM;
    if (int rc = brixapi_close(*api); rc != BRIXAPI_OK)
        return rc;
    // The owned record must go while the object still exists, because its only pointer here is a
    // field of the object.
    if ((*api)->owns_conf && (*api)->conf)
        brixapi_conf_free(&(*api)->conf);
    ReleaseObject(api);
    return BRIXAPI_OK;
}

// The four getters differ in the credential and in the last argument, which tells GetterResult
// whether a key or a certificate was read.
extern "C" int brixapi_get_user_key(brixapi_t* api, pkey_t** key)
{
    return Get(api, key, [](brixapi_t* a, pkey_t** out) { return ReadKey(a, Who::kAccount, out); }, true);
}

extern "C" int brixapi_get_user_cert(brixapi_t* api, x509cert_t** cert)
{
    return Get(api, cert, [](brixapi_t* a, x509cert_t** out) { return ReadCert(a, Who::kAccount, out); }, false);
}

extern "C" int brixapi_get_terminal_key(brixapi_t* api, pkey_t** key)
{
    return Get(api, key, [](brixapi_t* a, pkey_t** out) { return ReadKey(a, Who::kTerminal, out); }, true);
}

extern "C" int brixapi_get_terminal_cert(brixapi_t* api, x509cert_t** cert)
{
    return Get(api, cert, [](brixapi_t* a, x509cert_t** out) { return ReadCert(a, Who::kTerminal, out); }, false);
}

extern "C" int brixapi_set_lang(int lang)
{
    if (lang != 1 && lang != 2)
        return BRIXAPI_OK;
    g_lang.store(lang);
    // The language is passed on to the three libraries too, so that their messages match the one
    // chosen here.
    kyp_set_lang(lang);
    ua_set_lang(lang);
    ulv_set_lang(lang);
    return BRIXAPI_OK;
}
