// Helpers shared by the library's tests.
#pragma once

#include "brixlink/brixapi.h"
#include "testpki/testkit.h"

#include "kyp/errors.h"
#include "kyp/mem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brixtest {

using Bytes = testpki::Bytes;

// Bytes of hex text; blanks are ignored.
inline Bytes Hex(const std::string& text)
{
    Bytes out;
    std::string digits;
    for (char c : text) {
        if (c != ' ' && c != '\n')
            digits += c;
    }
    // Digits are paired after the blanks are gone, so "0a ff" and "0aff" give the same two bytes.
    // A digit left over at the end is dropped.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string ToHex(const Bytes& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

using testpki::ReadBytes;
using testpki::Scratch;

// A buffer of the crypto library freed at the end of the scope.
template <class T>
struct Owned {
    // Pass the address of p to a function that allocates. The buffer is released here, so it must
    // not be freed elsewhere; copying is disabled because two owners would free it twice.
    T* p = nullptr;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { kyp_rel_free(p); }
};

} // namespace brixtest

#include "testpki/process.h"
#include "testpki/testpki.h"

#include <cstring>
#include <memory>

namespace brixtest {

inline const testpki::Pki& Pki()
{
    return testpki::Shared();
}

// The PIN a token callback answers with, or the code it refuses with.
struct PinAnswer {
    std::string pin;
    // Any value but 0 is returned in place of the PIN, and the call is counted all the same.
    int refuse = 0;
    int calls = 0;
};

inline int AnswerPin(pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* len, void* arg)
{
    // The configuration keeps the bare pointer, so the PinAnswer has to outlive the connection
    // that may ask for the PIN.
    auto* a = static_cast<PinAnswer*>(arg);
    ++a->calls;
    if (a->refuse)
        return a->refuse;
    // A PIN that fills the buffer exactly is accepted, because no terminator is written: four
    // digits fit a size of 4 and the length is reported as 4.
    if (a->pin.size() > size)
        return 1;
    std::memcpy(pin, a->pin.data(), a->pin.size());
    *len = static_cast<uint32_t>(a->pin.size());
    return 0;
}

struct ConfFree {
    void operator()(brixapi_conf_t* c) const { brixapi_conf_free(&c); }
};
using ConfPtr = std::unique_ptr<brixapi_conf_t, ConfFree>;

struct ApiFree {
    void operator()(brixapi_t* a) const
    {
        // Closed before it is freed, so a test may drop an open connection at any point.
        brixapi_close(a);
        brixapi_free(&a);
    }
};
using ApiPtr = std::unique_ptr<brixapi_t, ApiFree>;

inline char* Dup(const std::string& s)
{
    return kyp_rel_strdup(s.c_str());
}

// A configuration for the test PKI's server on a port, with the login
// method's credentials: token slot (method 1), files (2) or the PKCS#12 file
// (3, read here).
inline ConfPtr MakeConf(int method, int port = 4502, int slot = -1, PinAnswer* pin = nullptr)
{
    const testpki::Pki& p = Pki();
    brixapi_conf_t* raw = nullptr;
    EXPECT_EQ(brixapi_conf_new(&raw), BRIXAPI_OK);
    // Owned from here on, so the configuration is freed however the caller ends.
    ConfPtr c(raw);
    c->host = Dup("127.0.0.1");
    c->port = port;
    c->timeout = 10;
    c->ca_file = Dup(p.ca_cert);
    c->server_cert_file = Dup(p.server_cert);
    c->server_verify = 1;
    c->login_method = c->login_method_used = method;
    c->hsm_enabled = method == BRIXAPI_LOGIN_PKCS11;
    c->p12_enabled = 1;
    // Account and terminal share slot, callback and PinAnswer, so its calls field counts both
    // together. Without a pin no callback is set.
    for (brixapi_token_conf_t* t : {&c->account, &c->terminal}) {
        t->slot_num = slot;
        t->no_pin_cache = 0;
        if (pin) {
            t->pin_cb = AnswerPin;
            t->pin_cb_arg = pin;
        }
        if (method == BRIXAPI_LOGIN_PKCS11)
            t->pkcs11_lib = Dup(p.module);
    }
    const bool files = method == BRIXAPI_LOGIN_FILES;
    // With files these are paths; with the other methods they are the labels of the account and
    // the terminal.
    c->account.key_id = Dup(files ? p.operator_key : p.account_label);
    c->account.cert_id = Dup(files ? p.operator_cert : p.account_label);
    c->terminal.key_id = Dup(files ? p.terminal_key : p.terminal_label);
    c->terminal.cert_id = Dup(files ? p.terminal_cert : p.terminal_label);
    if (method == BRIXAPI_LOGIN_PKCS12) {
        c->p12_file = Dup(p.p12);
        EXPECT_EQ(p12pfx_new(&c->p12), KYP_OK);
        EXPECT_EQ(p12pfx_read_file(c->p12, KYP_FORMAT_DER, p.p12.c_str()), KYP_OK);
    }
    return c;
}

inline ApiPtr NewApi(brixapi_conf_t* conf, int* rc = nullptr)
{
    brixapi_t* raw = nullptr;
    // With rc given, a failure is left to the caller to judge; without it, it fails the test. The
    // pointer returned may be null, and unique_ptr does not run the deleter then.
    const int r = brixapi_new_conf(&raw, conf, 0);
    if (rc)
        *rc = r;
    else
        EXPECT_EQ(r, BRIXAPI_OK);
    return ApiPtr(raw);
}

// The test PKI's token copied for one test, and its slot.
struct Token {
    // Must stay ahead of slot: members are initialised in this order, and the slot is looked up
    // once the copy exists. Tests check that slot is not negative before using it.
    testpki::TokenCopy copy{Pki()};
    int slot = testpki::FindSlot(Pki().module, Pki().token_label);
};

} // namespace brixtest
