// Security-officer operations on the token of the selected slot.
#include "pkcs11_internal.h"

#include "kyp/pkcs11.h"

#include <cstring>

using namespace kyp_p11;

namespace {

// The limit is inclusive, and it also bounds the new user PIN that the unlock calls set.
constexpr uint32_t kMaxSoPin = 256;

// Logs in as the security officer (a user login of the context ends first),
// runs op, and logs out again.
template <class Op>
int AsSecurityOfficer(pkcs11_t* ctx, const void* so_pin, uint32_t so_len, Op op)
{
    // Only null and too long are refused here; a PIN of length 0 is left for the token to judge.
    if (!so_pin || so_len > kMaxSoPin)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        if (int rc = OpenSession(c); rc != KYP_OK)
            return rc;
        // PKCS#11 refuses a security officer login while the user is logged in, so that login must
        // end first. Clearing the flag keeps the context from taking the user for logged in
        // afterwards.
        if (c.logged_in) {
            P11(*c.mod, C_Logout, c.session);
            c.logged_in = false;
        }
        SecureBytes so(static_cast<const unsigned char*>(so_pin), static_cast<const unsigned char*>(so_pin) + so_len);
        CK_RV rv = P11(*c.mod, C_Login, c.session, CKU_SO, so.data(), so.size());
        if (rv != CKR_OK)
            return rv == CKR_PIN_INCORRECT ? KYP_ERR_PIN_INCORRECT : TokenError(rv);
        // The logout follows whether op succeeded or not, so op must report failure by its return
        // value and not leave the session in another state. The logout's own result is dropped in
        // favour of op's.
        rv = op(c);
        P11(*c.mod, C_Logout, c.session);
        return rv == CKR_OK ? KYP_OK : TokenError(rv);
    });
}

long TextLength(const char* text)
{
    if (!text)
        return -1;
    // Reads at most 257 bytes: 256 pass, a longer text gives -1.
    const size_t n = strnlen(text, kMaxSoPin + 1);
    return n > kMaxSoPin ? -1 : static_cast<long>(n);
}

} // namespace

// C_SetPIN changes the PIN of whoever is logged in, here the security officer. The lambda may read
// old_pin because AsSecurityOfficer has refused a null one before running it.
extern "C" int pkcs11_change_so_pin_ext(pkcs11_t* ctx, const void* old_pin, uint32_t old_len, const void* new_pin,
                                        uint32_t new_len)
{
    if (!new_pin || new_len > kMaxSoPin)
        return KYP_ERR_INVALID_ARG;
    return AsSecurityOfficer(ctx, old_pin, old_len, [&](Core& c) {
        SecureBytes old_copy(static_cast<const unsigned char*>(old_pin),
                             static_cast<const unsigned char*>(old_pin) + old_len);
        SecureBytes new_copy(static_cast<const unsigned char*>(new_pin),
                             static_cast<const unsigned char*>(new_pin) + new_len);
        return P11(*c.mod, C_SetPIN, c.session, old_copy.data(), old_copy.size(), new_copy.data(), new_copy.size());
    });
}

// Measures terminated texts for the call above, which takes explicit lengths and so also PINs with
// zero bytes inside.
extern "C" int pkcs11_change_so_pin(pkcs11_t* ctx, const char* old_pin, const char* new_pin)
{
    const long old_len = TextLength(old_pin);
    const long new_len = TextLength(new_pin);
    if (old_len < 0 || new_len < 0)
        return KYP_ERR_INVALID_ARG;
    return pkcs11_change_so_pin_ext(ctx, old_pin, static_cast<uint32_t>(old_len), new_pin,
                                    static_cast<uint32_t>(new_len));
}

// C_InitPIN sets the user's PIN without asking for the old one, but works only in a security
// officer's session.
extern "C" int pkcs11_unlock_pin_ext(pkcs11_t* ctx, const void* so_pin, uint32_t so_len, const void* new_pin,
                                     uint32_t new_len)
{
    if (!new_pin || new_len > kMaxSoPin)
        return KYP_ERR_INVALID_ARG;
    return AsSecurityOfficer(ctx, so_pin, so_len, [&](Core& c) {
        SecureBytes pin(static_cast<const unsigned char*>(new_pin), static_cast<const unsigned char*>(new_pin) + new_len);
        const CK_RV rv = P11(*c.mod, C_InitPIN, c.session, pin.data(), pin.size());
        // If C_InitPIN fails, the user's PIN is unchanged and the kept one still holds.
        if (rv == CKR_OK)
            c.kept_pin.Wipe();  // the kept PIN is no longer the user's
        return rv;
    });
}

extern "C" int pkcs11_unlock_pin(pkcs11_t* ctx, const char* so_pin, const char* new_pin)
{
    const long so_len = TextLength(so_pin);
    const long new_len = TextLength(new_pin);
    if (so_len < 0 || new_len < 0)
        return KYP_ERR_INVALID_ARG;
    return pkcs11_unlock_pin_ext(ctx, so_pin, static_cast<uint32_t>(so_len), new_pin, static_cast<uint32_t>(new_len));
}
