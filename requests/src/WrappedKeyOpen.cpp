/*
 * Opens a wrapped private key by taking the enveloped content, decrypting it with the recipient's
 * key and loading the plain bytes into key.
 */
#include "requests/WrappedKey.h"

#include "core/CaRequest.h"
#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypKey.h"
#include "core/KypP7.h"
#include "core/RovException.h"
#include "kyp/mem.h"
#include "kyp/p7.h"
#include "resources/string_ids.h"

#include <openssl/crypto.h>

namespace requests {

int OpenWrappedKey(Cp7cinfo& wrapped, const Cx509cert& recipient, Cpkey& recipientKey, const FailureLine& failed,
                   Cpkey& key)
{
    Cp7env env;
    try {
        env.TakeContent(wrapped);
    } catch (const RovAPIException&) {
        // The callback is optional, and this is the only failure reported through it; later ones
        // are told by the return code alone.
        if (failed)
            failed(FormatRes(IDS_WRAPPED_KEY_WRONG, 0));
        return carequest::kWrongReply;
    }
    unsigned char* plain = nullptr;
    uint32_t length = 0;
    const int dec = p7env_decrypt_data(env.GetHandle(), recipient.GetHandle(), recipientKey.GetHandle(), &plain,
                                       &length);
    if (dec != 0)
        return dec;
    const bool read = key.ReadPrivate(plain, length);
    // The plain key is wiped after ReadPrivate has used it and before the buffer is freed, whether
    // or not reading succeeded.
    OPENSSL_cleanse(plain, length);
    kyp_rel_free(plain);
    return read ? 0 : kWrappedKeyUnreadable;
}

} // namespace requests
