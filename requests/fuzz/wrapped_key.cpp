// The CA's enveloped key on arbitrary bytes (the reply comes from the
// network): read as a content-info and opened for a fixed recipient into a
// key of each kind, and read as the plain key text the envelope carries.
// Any input gives a key or a code, never a crash or a leak.
#include "requests/WrappedKey.h"

#include "core/KypCert.h"
#include "core/KypKey.h"
#include "core/KypP7.h"
#include "core/RovException.h"
#include "kyp/formats.h"
#include "kyp/pkey.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A throwaway recipient, made for this target only; the seeds in its corpus
// are enveloped for it (openssl cms -encrypt -binary -aes256).
const char kRecipientKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvgIBADANBgkqhkiG9w0BAQEFAASCBKgwggSkAgEAAoIBAQCm753hunN7Vz23\n"
    "f8n5LurQVIEjTt5VmQ+dueFRY7E82rkn2udQe/MLHquoUeuEVokMD5axhlfNPy8F\n"
    "LHxQCKHotessztMjv8CsDx7K2sKO3ufsaktZDTkwFqapcFq9EO0141DxfbxWqmgH\n"
    "mjbvOSKUZ5H7o19DrgguyckHDcpfHYgEp/CYDJYojbfo4sWzvFMhouxvsvHRl7ni\n"
    "TxtIUX6EiixQJDbgUGLix7x+XuN/TaMnGfgrSjcQCSvs/IuBfahQFV2ptibv4UHM\n"
    "waUmX/+ClY/PLilcnwSxd/Cjg1Q+jMsK1BTNAxFrASBjr39nSqGOTau7+Nqs1VJ2\n"
    "NzkF1c0JAgMBAAECggEAD2dQVu4UrlaiOf6nZSAUaDVH9jlWkCjvtTLb7N3pUo9v\n"
    "ItOS4Q0S492IYt9uPzeZ7Tw6ADcAfo6cONq+PMdTI003/lo2RtfwgB/kDD1L0xGT\n"
    "7m9vdO/grUSFy+Azazs23DBVvXbH7GpMb5kmBQRtYaq94G2WgoD6PdD+RPGbkROa\n"
    "+Q8pICSxBdSTtyCFa9V4pAcfcpZDmVzzdKwtSZRA/pJtwGU+FYSJ3m8eGzbTsfDC\n"
    "pd9rz3fi1xCWIVyk+FhYU3S5TK6qDIYCLULO2iwQiRt/0hvFBSwq7IxjGMnL2i64\n"
    "egNezRjdy3+LTvllE3Qu+vZfMksF8+x06xBviMr7gQKBgQDhQtw8gnRzFFGRo/rf\n"
    "Fw71afaRB/lHm9aMVNwsSpYmEUR+yfz8eaz8Ai+H7zCYEZK6ncYYcnZgjdLquTU6\n"
    "2WhaPOwkqx+ZEhzz0LJGjtfTeRb6Di9PWlOIgrFg82654TF7awdNlOi4qoBxKz6G\n"
    "Z9XYlzxn0UBxnbXzqXA32eqqwQKBgQC9t0J45m6h/kqgI1jCZDWK81zVwruda4FT\n"
    "ahhU2EPeBOmcQm5JEajbaVTnfPLXZHCZXheCbJD7CKT4Gv3LZwOiWQJD44HE8cxx\n"
    "/7OLNkkIoOtPfJTCSJo9+bKbBpUe9BTPDFE0YH4L0SLJbIuDdI9tEF4q5sjeHOUw\n"
    "nQgWfL4cSQKBgDqzJ50FCb9rTg47wwYbhiRhpoUIpOcKLxCGlJFeJl5pJYY8sJZC\n"
    "Rtes4iH0LJ+UBL5omtSID1z92DaeaMabHNxW/9pWVXeYBr9qZOqKEqfi6B/lTmLJ\n"
    "UPdDx2FSTkpV6oUU0ORgp3xnwey7riFsMYetcWpEVxzEUkPapYmIWeSBAoGBAI9W\n"
    "oxaNpBEo/GE505or9Hhjn0SyuOYbj77ibjfMnppkw8yYNJNokFgWoVu1gBVVge2e\n"
    "tcyJEpFY2qvKWO8RiiFjdt6sSiPvPTT0qUcJYOzwCFoqGosgJ8mjm1qeApU8fWxi\n"
    "NgiIzzNGdC4ToOVVb/hLYZqwfBu1YUT1oGK9JTZhAoGBAMqXInzycK7quu990XFl\n"
    "WLA1dqW26G3MT48ApAYcN5oqggTyGj/yv/NJKSOP1p1OQP4hZj+BoRctACigEiP9\n"
    "MoOZwYm3WILMM3ViLzfplYpebVFn7bUhf07/v2mEzKkk2TvLAJLIfgIQ6s4HNysF\n"
    "lwpRZRkzr2aMlgnvkyfPEhHv\n"
    "-----END PRIVATE KEY-----\n";
const char kRecipientCert[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDFTCCAf2gAwIBAgIUEl+XeymgwSzwvIgLhwjdoGsykLcwDQYJKoZIhvcNAQEL\n"
    "BQAwGTEXMBUGA1UEAwwORnV6eiByZWNpcGllbnQwIBcNMjYxMjE1MTczMzQ2WhgP\n"
    "MjEyNjExMjExNzMzNDZaMBkxFzAVBgNVBAMMDkZ1enogcmVjaXBpZW50MIIBIjAN\n"
    "BgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEApu+d4bpze1c9t3/J+S7q0FSBI07e\n"
    "VZkPnbnhUWOxPNq5J9rnUHvzCx6rqFHrhFaJDA+WsYZXzT8vBSx8UAih6LXrLM7T\n"
    "I7/ArA8eytrCjt7n7GpLWQ05MBamqXBavRDtNeNQ8X28VqpoB5o27zkilGeR+6Nf\n"
    "Q64ILsnJBw3KXx2IBKfwmAyWKI236OLFs7xTIaLsb7Lx0Ze54k8bSFF+hIosUCQ2\n"
    "4FBi4se8fl7jf02jJxn4K0o3EAkr7PyLgX2oUBVdqbYm7+FBzMGlJl//gpWPzy4p\n"
    "XJ8EsXfwo4NUPozLCtQUzQMRawEgY69/Z0qhjk2ru/jarNVSdjc5BdXNCQIDAQAB\n"
    "o1MwUTAdBgNVHQ4EFgQUtq0cSDjYngokEZMRz87yiExdcGMwHwYDVR0jBBgwFoAU\n"
    "tq0cSDjYngokEZMRz87yiExdcGMwDwYDVR0TAQH/BAUwAwEB/zANBgkqhkiG9w0B\n"
    "AQsFAAOCAQEAQ1yMIi/pxtlDMiWLpnGOchsJfWb54aBgspFWBf3oKUlRHGeIp+Lp\n"
    "T7/rPubcFnECwy8F+RUkal2lU92xBc92D9y99+dDHKCz434H6SUzxU+CRXF8Jh1/\n"
    "tkbdgW0Db/dqASP/P2ln1jWLBnfbtZ4qMaykLCZDIGZat9R6xVb4O4EXO/zNMtVv\n"
    "Po8HDL9jbpRtP5K8ybVvNqBhpbzGPz1Yopp8H9JLp2qiw/st3h20pJPJW9QHe1mw\n"
    "oPa217qzkfYb31KIlKh5+9wGTGw4zNIrGkdGHEh+rdPrHoFe0trOWBFDGc9htd4t\n"
    "aNgqSe43bp+bjrk73hfYGCE1ilqpQPFoEw==\n"
    "-----END CERTIFICATE-----\n";

// A key holding the kind alone, as the run gives one to read into.
void OfKind(Cpkey& key, int kind)
{
    key.Create();
    pkey_set_key(key.GetHandle(), nullptr, kind);
}

struct Recipient {
    Recipient()
    {
        OfKind(key, KYP_KEY_RSA);
        if (!cert.NewMem(kRecipientCert, uint32_t(std::strlen(kRecipientCert)), KYP_FORMAT_PEM) ||
            !key.ReadPrivate(kRecipientKey, uint32_t(std::strlen(kRecipientKey))))
            std::abort();
    }
    Cx509cert cert;
    Cpkey key;
};

bool HoldsPart(const Cpkey& key)
{
    const pkey_t* k = key.GetHandle();
    return k && (pkey_get_rsa(k) || pkey_get_dsa(k) || pkey_get_ecc(k));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Recipient recipient;
    const auto length = uint32_t(size);
    for (const int kind : {KYP_KEY_RSA, KYP_KEY_EC, KYP_KEY_DSA}) {
        Cpkey key;
        OfKind(key, kind);
        key.ReadPrivate(data, length);
        Cp7cinfo wrapped;
        try {
            wrapped.p7cinfo_new_mem(KYP_FORMAT_DER, data, length);
        } catch (const RovAPIException&) {
            continue;
        }
        Cpkey opened;
        OfKind(opened, kind);
        const int rc = requests::OpenWrappedKey(wrapped, recipient.cert, recipient.key, nullptr, opened);
        // A key is read only when the opening says so.
        if ((rc == 0) != HoldsPart(opened))
            __builtin_trap();
    }
    return 0;
}
