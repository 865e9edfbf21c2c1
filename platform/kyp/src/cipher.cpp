#include "pki_internal.h"

#include "kyp/cipher.h"
#include "kyp/errors.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

namespace {

struct Cipher {
    int code;
    const EVP_CIPHER* (*evp)();
};

constexpr Cipher kCiphers[] = {
    {KYP_CIPHER_DES_EDE3_CBC, EVP_des_ede3_cbc},
    {KYP_CIPHER_AES128_CBC, EVP_aes_128_cbc},
    {KYP_CIPHER_AES192_CBC, EVP_aes_192_cbc},
    {KYP_CIPHER_AES256_CBC, EVP_aes_256_cbc},
};

const EVP_CIPHER* FindCipher(int code)
{
    return kyp_pki::CipherOf(code);
}

// The provider's implementation, fetched once: a context set up with the
// built-in table fetches it again each time, under a lock every thread shares.
const EVP_CIPHER* FetchedCipher(int code)
{
    static const std::array<EVP_CIPHER*, std::size(kCiphers)> fetched = [] {
        std::array<EVP_CIPHER*, std::size(kCiphers)> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = EVP_CIPHER_fetch(nullptr, OBJ_nid2sn(EVP_CIPHER_get_nid(kCiphers[i].evp())), nullptr);
        ERR_clear_error();
        return out;
    }();
    for (size_t i = 0; i < fetched.size(); ++i)
        if (kCiphers[i].code == code)
            return fetched[i] ? fetched[i] : kCiphers[i].evp();
    return nullptr;
}

} // namespace

namespace kyp_pki {

const EVP_CIPHER* CipherOf(int code)
{
    for (const Cipher& c : kCiphers)
        if (c.code == code)
            return c.evp();
    return nullptr;
}

} // namespace kyp_pki

namespace {

// The OpenSSL context and the byte counts that bound what the next step can
// write: deciphering never gives out more than was put in.
struct Impl {
    EVP_CIPHER_CTX* ctx = nullptr;
    uint64_t in = 0;
    uint64_t out = 0;
    bool open = false; // started and not finished
    ~Impl() { EVP_CIPHER_CTX_free(ctx); }
};

Impl* ImplOf(cipher_ctx_t* ctx)
{
    return ctx ? static_cast<Impl*>(ctx->impl) : nullptr;
}

// One step into out. OpenSSL assumes room for a whole block more than it
// may really write, so a caller whose room only covers the real bound gets
// the bytes through a wiped scratch area.
template <class Step>
int Run(Impl* impl, uint64_t bound, unsigned char* out, uint32_t* out_len, Step step)
{
    const int block = EVP_CIPHER_CTX_get_block_size(impl->ctx);
    int written = 0;
    int ok;
    if (*out_len >= bound + static_cast<uint64_t>(block)) {
        ok = step(out, &written);
    } else {
        std::vector<unsigned char> scratch(static_cast<size_t>(bound) + static_cast<size_t>(block));
        ok = step(scratch.data(), &written);
        if (ok > 0 && static_cast<uint32_t>(written) > *out_len) {
            OPENSSL_cleanse(scratch.data(), scratch.size());
            return KYP_ERR_BUFFER_SMALL;
        }
        if (ok > 0)
            std::memcpy(out, scratch.data(), static_cast<size_t>(written));
        OPENSSL_cleanse(scratch.data(), scratch.size());
    }
    // Emptying the error queue costs more than looking whether it holds anything.
    if (ok <= 0 || ERR_peek_error() != 0)
        ERR_clear_error();
    if (ok <= 0)
        return KYP_ERR_DECODE;
    impl->out += static_cast<uint64_t>(written);
    *out_len = static_cast<uint32_t>(written);
    return KYP_OK;
}

} // namespace

extern "C" uint32_t cipher_key_size(int cipher)
{
    const EVP_CIPHER* c = FindCipher(cipher);
    return c ? static_cast<uint32_t>(EVP_CIPHER_get_key_length(c)) : 0;
}

extern "C" uint32_t cipher_iv_size(int cipher)
{
    const EVP_CIPHER* c = FindCipher(cipher);
    return c ? static_cast<uint32_t>(EVP_CIPHER_get_iv_length(c)) : 0;
}

extern "C" int decrypt_init(cipher_ctx_t* ctx, int cipher, const unsigned char* key, const unsigned char* iv)
{
    if (!ctx)
        return KYP_ERR_INVALID_ARG;
    Impl* kept = ImplOf(ctx);
    // A context kept for the same cipher takes the new key and vector only:
    // naming the cipher again would set up its implementation anew.
    if (kept && ctx->cipher == cipher && key && iv) {
        kept->in = kept->out = 0;
        kept->open = EVP_DecryptInit_ex2(kept->ctx, nullptr, key, iv, nullptr) > 0;
        if (kept->open)
            return KYP_OK;
        ERR_clear_error();
    }
    cipher_free(ctx);
    if (!key || !iv)
        return KYP_ERR_INVALID_ARG;
    const EVP_CIPHER* evp = FetchedCipher(cipher);
    if (!evp)
        return KYP_ERR_UNSUPPORTED;
    auto* impl = new (std::nothrow) Impl;
    if (!impl || !(impl->ctx = EVP_CIPHER_CTX_new())) {
        delete impl;
        return KYP_ERR_MEMORY;
    }
    if (EVP_DecryptInit_ex2(impl->ctx, evp, key, iv, nullptr) <= 0) {
        ERR_clear_error();
        delete impl;
        return KYP_ERR_INTERNAL;
    }
    impl->open = true;
    ctx->impl = impl;
    ctx->cipher = cipher;
    return KYP_OK;
}

extern "C" int decrypt_update(cipher_ctx_t* ctx, const unsigned char* in, uint32_t in_len, unsigned char* out,
                              uint32_t* out_len)
{
    Impl* impl = ImplOf(ctx);
    if (!impl || !impl->open || (!in && in_len) || !out || !out_len ||
        in_len > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
        cipher_free(ctx);
        return KYP_ERR_INVALID_ARG;
    }
    const uint64_t bound = impl->in + in_len - impl->out;
    int rc = Run(impl, bound, out, out_len, [&](unsigned char* to, int* written) {
        return EVP_DecryptUpdate(impl->ctx, to, written, in, static_cast<int>(in_len));
    });
    if (rc == KYP_OK)
        impl->in += in_len;
    else
        cipher_free(ctx);
    return rc;
}

extern "C" int decrypt_final_keep(cipher_ctx_t* ctx, unsigned char* out, uint32_t* out_len)
{
    Impl* impl = ImplOf(ctx);
    if (!impl || !impl->open || !out || !out_len) {
        cipher_free(ctx);
        return KYP_ERR_INVALID_ARG;
    }
    impl->open = false;
    return Run(impl, impl->in - impl->out, out, out_len,
               [&](unsigned char* to, int* written) { return EVP_DecryptFinal_ex(impl->ctx, to, written); });
}

extern "C" int decrypt_final(cipher_ctx_t* ctx, unsigned char* out, uint32_t* out_len)
{
    const int rc = decrypt_final_keep(ctx, out, out_len);
    cipher_free(ctx);
    return rc;
}

extern "C" void cipher_free(cipher_ctx_t* ctx)
{
    if (!ctx)
        return;
    delete ImplOf(ctx);
    ctx->impl = nullptr;
    ctx->cipher = 0;
}
