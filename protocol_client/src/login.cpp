/*
 * Logs a user in over an open connection by mutual proof of keys, then tracks the sessions opened
 * under that login. Login fetches a challenge from the server, signs a digest of it and of fresh
 * random bytes, and accepts the server only when its own signature over the same digest fits the
 * pinned certificate. The resulting user context is kept in the connection object, and opening or
 * closing a session compares the caller's context with it. Open sessions sit in a singly linked
 * list in the same object, changed under the wire lock after the server has answered. The expected
 * order is login, open, close, logout.
 */
#include "credentials.h"

#include "kyp/errors.h"
#include "kyp/md.h"
#include "kyp/mem.h"
#include "kyp/rand.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string_view>

namespace brix {

namespace {

// Size of the client's random bytes and of the server's challenge alike, so the login digest
// covers 256 bytes.
constexpr uint32_t kChallengeSize = 128;
constexpr uint32_t kFingerprintRoom = 129;

// A buffer of the crypto library's allocator received from an exchange.
class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    // Runs on each early return of Login too, so whatever an exchange had already stored is
    // released.
    ~Buffer() { kyp_rel_free(p_); }
    void** out() { return &p_; }
    int* length() { return &len_; }
    const unsigned char* data() const { return static_cast<const unsigned char*>(p_); }
    const char* text() const { return p_ ? static_cast<const char*>(p_) : ""; }
    // Measured up to the terminator, because a string output is requested without a length address
    // and len_ stays 0 for it.
    size_t text_size() const { return p_ ? std::strlen(text()) : 0; }
    // Gives 0 while there is no block, whatever len_ says, so a size check also covers a null
    // data().
    int size() const { return p_ ? len_ : 0; }

private:
    void* p_ = nullptr;
    int len_ = 0;
};

struct Fingerprint {
    char text[kFingerprintRoom] = {};
    // Borrows text up to its terminator; the view must not outlive the Fingerprint.
    std::string_view view() const { return text; }
};

int MakeFingerprint(const x509cert_t* cert, Fingerprint& fp)
{
    return x509cert_get_fingerprint(cert, KYP_MD_SHA256, fp.text, sizeof fp.text);
}

// SHA-1 of the client's random bytes followed by the server's challenge.
int LoginDigest(const unsigned char* random, const unsigned char* challenge, unsigned char digest[20])
{
    md_ctx_t md = {};
    uint32_t len = 0;
    // Reads exactly 128 bytes from each buffer, so the caller must have checked the challenge's
    // size before. The order, random bytes first, is part of what both sides sign.
    if (md_init(&md, KYP_MD_SHA1) != KYP_OK || md_update(&md, random, kChallengeSize) != KYP_OK ||
        md_update(&md, challenge, kChallengeSize) != KYP_OK || md_final(&md, digest, &len) != KYP_OK || len != 20) {
        md_free(&md);
        return BRIXAPI_ERR_HASH;
    }
    return BRIXAPI_OK;
}

int RandomBytes(brixapi_t* api, unsigned char* out, uint32_t len)
{
    // A login by PKCS#11 draws the random bytes from the account's token, the other methods from
    // the library's generator. Either failure becomes the same code.
    const int rc = Method(api) == BRIXAPI_LOGIN_PKCS11 ? pkcs11_rand_bytes(api->account_p11, out, len)
                                                        : rand_bytes(out, len);
    return rc == KYP_OK ? BRIXAPI_OK : BRIXAPI_ERR_RANDOM;
}

// Runs a login exchange; the exchange's code, else the server's result.
int Run(brixapi_t* api, const char* name, uint32_t user_ctx, uint32_t sess_ctx, std::span<const Input> inputs,
        std::span<const Output> outputs)
{
    int result = 0;
    const int rc = RunBlocking(
        api, {.user_ctx = user_ctx, .sess_ctx = sess_ctx, .name = name, .inputs = inputs, .outputs = outputs},
        &result);
    // Two kinds of code share one return value: a failed send gives 23 whatever result holds,
    // while rc 0 with a server result of 7 gives 7.
    return rc != BRIXAPI_OK ? rc : result;
}

int Login(brixapi_t* api, uint32_t* user_ctx_out)
{
    // The key and certificate are read and checked before the first exchange, so a local problem
    // is reported without sending anything.
    const int method = Method(api);
    const bool p12 = method == BRIXAPI_LOGIN_PKCS12;
    Key key;
    // The null test matters besides the code: a method that has no key leaves the holder empty.
    // PKCS#12 reports both key and certificate failures as a file that could not be opened.
    if (ReadKey(api, Who::kAccount, key.out()) != KYP_OK || !key.get())
        return p12 ? Composite(KYP_ERR_FILE_OPEN) : BRIXAPI_ERR_RSA_KEY;
    rsa_t* rsa = pkey_get_rsa(key.get());
    const int key_size = pkey_size(key.get());
    if (!rsa || key_size <= 0)
        return BRIXAPI_ERR_RSA_KEY;
    Cert cert;
    if (ReadCert(api, Who::kAccount, cert.out()) != KYP_OK || !cert.get())
        return p12 ? Composite(KYP_ERR_FILE_OPEN) : BRIXAPI_ERR_NOT_FOUND;
    if (x509store_verify_cert(api->store, cert.get()) != KYP_OK)
        return BRIXAPI_ERR_CERT_EXPIRED;

    // Declared outside the block because the fingerprint and the challenge are needed after the
    // exchange has ended.
    Buffer server_fp_begin, challenge;
    {
        const Output outs[] = {{BRIX_TYPE_STRING, server_fp_begin.out(), nullptr},
                               {BRIX_TYPE_BINARY, challenge.out(), challenge.length()}};
        if (int rc = Run(api, "LoginUserBegin", 0, 0, {}, outs); rc != BRIXAPI_OK)
            return rc;
    }
    // LoginDigest relies on this length; a challenge of 64 bytes would otherwise be read past its
    // end.
    if (challenge.size() != static_cast<int>(kChallengeSize))
        return BRIXAPI_ERR_CHALLENGE;
    if (int rc = RandomBytes(api, api->login_random, kChallengeSize); rc != BRIXAPI_OK)
        return rc;
    // Used twice: signed here with the user's key, and later checked against the server's
    // signature.
    unsigned char digest[20];
    if (int rc = LoginDigest(api->login_random, challenge.data(), digest); rc != BRIXAPI_OK)
        return rc;
    KypPtr<unsigned char> signature(static_cast<unsigned char*>(kyp_rel_new_mem(static_cast<size_t>(key_size))));
    if (!signature)
        return BRIXAPI_ERR_MEMORY;
    // Goes in as the buffer's size and is used afterwards as the length of the signature to send.
    uint32_t sig_len = static_cast<uint32_t>(key_size);
    if (rsa_sign(rsa, KYP_MD_SHA1, digest, sizeof digest, signature.get(), &sig_len) != KYP_OK)
        return BRIXAPI_ERR_SIGN;
    Fingerprint own;
    if (int rc = MakeFingerprint(cert.get(), own); rc != KYP_OK)
        return rc;

    Buffer server_fp_end, server_sig;
    uint32_t user_ctx = 0;
    {
        Input ins[3];
        Input::String(own.text, ins[0]);
        Input::Binary(api->login_random, kChallengeSize, ins[1]);
        Input::Binary(signature.get(), static_cast<int>(sig_len), ins[2]);
        const Output outs[] = {{BRIX_TYPE_STRING, server_fp_end.out(), nullptr},
                               {BRIX_TYPE_BINARY, server_sig.out(), server_sig.length()},
                               {BRIX_TYPE_USER_CTX, &user_ctx, nullptr}};
        if (int rc = Run(api, "LoginUserEnd", 0, 0, ins, outs); rc != BRIXAPI_OK)
            return rc;
    }

    // The server proves it holds the pinned certificate's key.
    if (x509store_verify_cert(api->store, api->server_cert) != KYP_OK)
        return BRIXAPI_ERR_CERT_EXPIRED;
    const std::string_view fp_begin(server_fp_begin.text(), server_fp_begin.text_size());
    const std::string_view fp_end(server_fp_end.text(), server_fp_end.text_size());
    // Both exchanges must name the same certificate; after this, comparing one of the two with the
    // pinned certificate is enough.
    if (fp_begin != fp_end)
        return BRIXAPI_ERR_AUTH;
    Fingerprint pinned;
    if (MakeFingerprint(api->server_cert, pinned) != KYP_OK || pinned.view() != fp_end)
        return BRIXAPI_ERR_AUTH;
    // The public key is copied into an existing RSA object, so an empty one has to be made first.
    Rsa server_key;
    if (rsa_new(server_key.out()) != KYP_OK)
        return BRIXAPI_ERR_MEMORY;
    // Negative library codes are turned positive for the caller: -5 is returned as 5.
    if (int rc = x509cert_get_rsa_pubkey(api->server_cert, server_key.get()); rc != KYP_OK)
        return rc < 0 ? -rc : rc;
    // The size test comes first, so a missing signature is never passed on. As the digest includes
    // random bytes made for this login, a signature recorded from an earlier one does not verify.
    if (server_sig.size() <= 0 || rsa_verify(server_key.get(), KYP_MD_SHA1, digest, sizeof digest, server_sig.data(),
                                             static_cast<uint32_t>(server_sig.size())) != KYP_OK)
        return BRIXAPI_ERR_AUTH;

    // Only an authenticated server's context reaches the caller.
    api->user_ctx = user_ctx;
    *user_ctx_out = user_ctx;
    return BRIXAPI_OK;
}

int CheckUser(const brixapi_t* api, uint32_t user_ctx)
{
    // Zero means no login on either side. With 7 stored, 0 gives the "no context" code, 9 the
    // "wrong context" code and 7 passes.
    if (!user_ctx || !api->user_ctx)
        return BRIXAPI_ERR_NO_USER_CTX;
    return user_ctx == api->user_ctx ? BRIXAPI_OK : BRIXAPI_ERR_USER_CTX;
}

} // namespace

// ---- Session list (guarded by the wire lock) --------------------------------

bool HasSession(const brixapi_t* api, uint32_t sess_ctx)
{
    for (const brixapi_session_t* s = api->sessions.head; s; s = s->next) {
        if (s->ctx == sess_ctx)
            return true;
    }
    return false;
}

// Appends at the tail, so the head stays the oldest session, which brixapi_get_first_id reports.
// Duplicates are not looked for.
int AddSession(brixapi_t* api, uint32_t sess_ctx)
{
    auto* node = static_cast<brixapi_session_t*>(kyp_rel_new_mem(sizeof(brixapi_session_t)));
    if (!node)
        return BRIXAPI_ERR_MEMORY;
    node->ctx = sess_ctx;
    if (api->sessions.tail)
        api->sessions.tail->next = node;
    else
        api->sessions.head = node;
    api->sessions.tail = node;
    ++api->sessions.count;
    return BRIXAPI_OK;
}

void RemoveSession(brixapi_t* api, uint32_t sess_ctx)
{
    // The list has no back links, so the node before s is carried along for unlinking.
    brixapi_session_t* prev = nullptr;
    for (brixapi_session_t* s = api->sessions.head; s; prev = s, s = s->next) {
        if (s->ctx != sess_ctx)
            continue;
        (prev ? prev->next : api->sessions.head) = s->next;
        // Removing B from A, B moves the tail back to A; removing the sole node makes it null,
        // which AddSession takes as an empty list.
        if (api->sessions.tail == s)
            api->sessions.tail = prev;
        --api->sessions.count;
        kyp_rel_free(s);
        // Leaving at once keeps the loop's step from reading the freed node.
        return;
    }
}

void ClearSessions(brixapi_t* api)
{
    while (brixapi_session_t* s = api->sessions.head) {
        api->sessions.head = s->next;
        kyp_rel_free(s);
    }
    // Without this reset the next AddSession would write through a pointer to a freed node.
    api->sessions.tail = nullptr;
    api->sessions.count = 0;
}

} // namespace brix

using namespace brix;

extern "C" int brixapi_login_user(brixapi_t* api, uint32_t* user_ctx)
{
    if (!api || !user_ctx)
        return BRIXAPI_ERR_PARAM;
    if (!api->connected || !api->ssl)
        return BRIXAPI_ERR_NOT_CONNECTED;
    *user_ctx = 0;
    // The caller's context has been zeroed by now, so a login that fails from here on leaves 0
    // there.
    if (!api->conf)
        return BRIXAPI_ERR_PARAM;
    return Login(api, user_ctx);
}

extern "C" int brixapi_open_session(brixapi_t* api, uint32_t user_ctx, int flag, uint32_t* sess_ctx)
{
    if (!api || !sess_ctx)
        return BRIXAPI_ERR_PARAM;
    if (int rc = CheckUser(api, user_ctx); rc != BRIXAPI_OK)
        return rc;
    Input in;
    // One byte is sent: a flag of 257 goes out as 1.
    Input::Number(BRIX_TYPE_UINT8, static_cast<uint8_t>(flag), in);
    uint32_t opened = 0;
    const Output out{BRIX_TYPE_SESS_CTX, &opened, nullptr};
    if (int rc = Run(api, "OpenSession", user_ctx, 0, {&in, 1}, {&out, 1}); rc != BRIXAPI_OK)
        return rc;
    // Taken only after Run, since the blocking exchange holds this lock itself.
    WireLock lock;
    if (int rc = AddSession(api, opened); rc != BRIXAPI_OK)
        return rc;
    *sess_ctx = opened;
    return BRIXAPI_OK;
}

extern "C" int brixapi_close_session(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx)
{
    if (!api)
        return BRIXAPI_ERR_PARAM;
    if (int rc = CheckUser(api, user_ctx); rc != BRIXAPI_OK)
        return rc;
    {
        // The block ends this hold before the exchange below takes the lock again.
        WireLock lock;
        if (!sess_ctx || api->sessions.count == 0)
            return BRIXAPI_ERR_NO_SESSION_CTX;
        if (!HasSession(api, sess_ctx))
            return BRIXAPI_ERR_SESSION_CTX;
    }
    if (int rc = Run(api, "CloseSession", user_ctx, sess_ctx, {}, {}); rc != BRIXAPI_OK)
        return rc;
    // The entry goes only once the server has agreed, so a refused close can be tried again.
    // RemoveSession does nothing if another thread has removed it meanwhile.
    WireLock lock;
    RemoveSession(api, sess_ctx);
    return BRIXAPI_OK;
}

extern "C" int brixapi_logout_user(brixapi_t* api, uint32_t user_ctx)
{
    if (!api)
        return BRIXAPI_ERR_PARAM;
    if (int rc = Run(api, "LogoutUser", user_ctx, 0, {}, {}); rc != BRIXAPI_OK)
        return rc;
    // Reached only on success; a failed logout leaves the stored context usable.
    api->user_ctx = 0;
    return BRIXAPI_OK;
}

extern "C" int brixapi_get_first_id(brixapi_t* api, uint32_t* user_ctx, uint32_t* sess_ctx)
{
    if (!api || !user_ctx || !sess_ctx)
        return BRIXAPI_ERR_PARAM;
    if (!api->user_ctx)
        return BRIXAPI_ERR_NO_USER_CTX;
    // Held while the head is read, so a concurrent close cannot free that node. Both outputs are
    // written together or not at all.
    WireLock lock;
    if (!api->sessions.head)
        return BRIXAPI_ERR_NO_SESSION_CTX;
    *user_ctx = api->user_ctx;
    *sess_ctx = api->sessions.head->ctx;
    return BRIXAPI_OK;
}
