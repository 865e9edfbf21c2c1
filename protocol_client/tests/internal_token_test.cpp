// What a connect with the credentials on a token gives when the token's PIN
// is refused, expired or not given.
#include "internal.h"
#include "support.h"


using namespace brixtest;

namespace {

constexpr unsigned long kCkrDeviceError = 0x30;
constexpr unsigned long kCkrPinExpired = 0xA3;

struct Injection {
    Injection(const char* fn, unsigned long ckr)
    {
        // A null function name arms nothing, so the rows that need no module failure can share the
        // same loop body.
        if (fn)
            pkcs11_test_inject(fn, ckr);
    }
    ~Injection() { pkcs11_test_inject(nullptr, 0); }
};

TEST(TokenConnect, PinOutcomes)
{
    const struct {
        const char* name;
        PinAnswer pin;
        const char* fail; // module function made to fail
        unsigned long ckr;
        int rc;
    } cases[] = {
        {"expired PIN", {Pki().user_pin}, "C_Login", kCkrPinExpired, BRIXAPI_ERR_PIN_EXPIRED},
        {"wrong PIN", {"9999"}, nullptr, 0, BRIXAPI_COMPOSITE(KYP_ERR_PIN_INCORRECT, BRIXAPI_ERR_KYP)},
        {"prompt cancelled", {"", KYP_ERR_PIN_CANCELLED}, nullptr, 0, KYP_ERR_PIN_CANCELLED},
        {"another method asked for", {"", KYP_ERR_OTHER_METHOD}, nullptr, 0, KYP_ERR_OTHER_METHOD},
        {"no random bytes on the token", {Pki().user_pin}, "C_GenerateRandom", kCkrDeviceError,
         BRIXAPI_ERR_RANDOM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Token token;
        ASSERT_GE(token.slot, 0);
        // The row is const while AnswerPin counts its calls through the pointer it gets, so each
        // row works on a copy. It is declared before conf and api and therefore outlives both.
        PinAnswer pin = c.pin;
        ConfPtr conf = MakeConf(BRIXAPI_LOGIN_PKCS11, testpki::FreePort(), token.slot, &pin);
        ApiPtr api = NewApi(conf.get());
        ASSERT_TRUE(api);
        // Declared after api and so destroyed before it: the injected failure is cleared by the
        // time ApiFree closes and frees the connection.
        Injection inject(c.fail, c.ckr);
        EXPECT_EQ(brixapi_connect(api.get()), c.rc);
        // A refused token must leave no half-open state behind, neither the connected flag nor a
        // TLS context.
        EXPECT_EQ(api->connected, 0);
        EXPECT_EQ(api->ssl_ctx, nullptr);
    }
}

} // namespace
