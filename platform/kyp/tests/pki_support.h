// Helpers of the certificate, key, token and TLS tests: the shared test PKI,
// credentials from each source, and files in a scratch folder.
#pragma once

#include "kyp/errors.h"
#include "kyp/pkcs11.h"
#include "kyp/pkcs12.h"
#include "kyp/pkey.h"
#include "kyp/x509.h"
#include "testpki/process.h"
#include "testpki/testkit.h"
#include "testpki/testpki.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace pkitest {

// A failure injected into the token layer, removed whatever the test's outcome.
struct Injection {
    Injection(const char* fn, unsigned long ckr) { pkcs11_test_inject(fn, ckr); }
    ~Injection() { pkcs11_test_inject(nullptr, 0); }
};

using testpki::Bytes;
using testpki::Openssl;
using testpki::ReadBytes;
using testpki::Scratch;
using testpki::WriteBytes;

inline const testpki::Pki& Pki()
{
    return testpki::Shared();
}

inline std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The PIN callback of the tests: answers with the PIN given as its argument
// and counts the calls.
struct PinAnswer {
    std::string pin;
    int result = 0; // non-zero: refuse with this code
    int calls = 0;
};

inline int AnswerPin(pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* len, void* arg)
{
    auto* a = static_cast<PinAnswer*>(arg);
    ++a->calls;
    if (a->result)
        return a->result;
    if (a->pin.size() > size)
        return KYP_ERR_BUFFER_SMALL;
    std::copy(a->pin.begin(), a->pin.end(), pin);
    *len = static_cast<uint32_t>(a->pin.size());
    return 0;
}

// A token context on a private copy of the test token.
class Token {
public:
    explicit Token(int flags = KYP_P11_LOGIN | KYP_P11_CACHE_PIN) : copy_(Pki())
    {
        pin.pin = Pki().user_pin;
        slot_ = testpki::FindSlot(Pki().module, Pki().token_label);
        rc_ = pkcs11_new(&ctx_, flags, Pki().module.c_str(), slot_);
        if (rc_ == 0)
            pkcs11_set_pin_cb(ctx_, AnswerPin, &pin);
    }
    ~Token() { pkcs11_free(&ctx_); }
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    pkcs11_t* ctx() const { return ctx_; }
    int open_result() const { return rc_; }
    int slot() const { return slot_; }
    PinAnswer pin;

private:
    testpki::TokenCopy copy_;
    pkcs11_t* ctx_ = nullptr;
    int rc_ = -1;
    int slot_ = -1;
};

enum class Source { File, Pkcs12, Token };

inline const char* Name(Source s)
{
    switch (s) {
    case Source::File: return "File";
    case Source::Pkcs12: return "Pkcs12";
    default: return "Token";
    }
}

// The operator's or the terminal's key and certificate, taken the way the
// login methods take them: key and certificate files, PKCS#12 entries or
// token objects.
class Credential {
public:
    Credential(Source source, bool terminal)
    {
        const auto& p = Pki();
        const std::string& label = terminal ? p.terminal_label : p.account_label;
        switch (source) {
        case Source::File:
            rc_ = pkey_read_file(&key_, KYP_KEY_RSA, KYP_FORMAT_DER, (terminal ? p.terminal_key : p.operator_key).c_str());
            if (rc_ == 0)
                rc_ = x509cert_new_file(&cert_, KYP_FORMAT_PEM, (terminal ? p.terminal_cert : p.operator_cert).c_str());
            break;
        case Source::Pkcs12: {
            p12pfx_t* p12 = nullptr;
            p12pfx_new(&p12);
            rc_ = p12pfx_read_file(p12, KYP_FORMAT_DER, p.p12.c_str());
            if (rc_ == 0)
                rc_ = p12pfx_get_key(p12, label.c_str(), p.p12_password.c_str(), &key_);
            if (rc_ == 0)
                rc_ = p12pfx_get_cert(p12, label.c_str(), p.p12_password.c_str(), &cert_);
            p12pfx_free(&p12);
            break;
        }
        case Source::Token: {
            token_ = std::make_unique<Token>();
            rc_ = token_->open_result();
            rsa_t* rsa = nullptr;
            if (rc_ == 0)
                rc_ = pkcs11_get_rsa_key(token_->ctx(), label.c_str(), -1, &rsa);
            if (rc_ == 0) {
                pkey_new(&key_);
                pkey_set_key(key_, rsa, KYP_KEY_RSA);
                x509cert_new(&cert_);
                rc_ = pkcs11_get_cert(token_->ctx(), label.c_str(), -1, cert_);
            }
            break;
        }
        }
    }
    ~Credential()
    {
        pkey_free(&key_);
        x509cert_free(&cert_);
    }
    Credential(const Credential&) = delete;
    Credential& operator=(const Credential&) = delete;

    int result() const { return rc_; }
    pkey_t* key() const { return key_; }
    rsa_t* rsa() const { return pkey_get_rsa(key_); }
    x509cert_t* cert() const { return cert_; }
    Token* token() const { return token_.get(); }

private:
    std::unique_ptr<Token> token_; // first in, last out: the key uses it
    pkey_t* key_ = nullptr;
    x509cert_t* cert_ = nullptr;
    int rc_ = -1;
};

} // namespace pkitest
