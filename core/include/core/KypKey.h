// Wrappers of keys, PKCS#12 files and PKCS#11 token contexts, and the key
// pair generation of the issuance and personalization runs: on the
// operator's card or an HSM through PKCS#11 (with retries, and software
// generation for keys that the CA archives), in software, or in a CryptoAPI
// container (which this system has not: it always fails).
#pragma once

#include "core/KypDynCreate.h"
#include "core/Seam.h"

#include "kyp/pkcs11.h"
#include "kyp/pkcs12.h"
#include "kyp/pkey.h"

#include <QString>

#include <cstdint>
#include <string>

class CKypChar;
class IReportSink;

// Key algorithms of the key-generation parameters and the policies.
enum KeyAlgorithm : int32_t { kKeyAlgRsa = 1, kKeyAlgDsa = 2, kKeyAlgEcdsa = 3 };
// Places of generation (the token-generation-type dictionary).
enum KeyGenPlace : int32_t { kKeyGenOperatorCard = 1, kKeyGenHsm = 2, kKeyGenCa = 3 };

struct KeyGenParams {
    // 1: the first report line names the place of generation; otherwise its
    // kind and whether the key is archived.
    uint8_t reportMode = 0;
    // Bit n: bit n of the X.509 key usage (digitalSignature ... decipherOnly).
    uint32_t keyUsage = 0;
    int32_t place = 0;
    int32_t algorithm = 0;
    pkcs11_t* pkcs11 = nullptr;
    // The given key identifier; may be absent.
    const unsigned char* keyId = nullptr;
    int32_t keyIdLength = 0;
    // 1: the CA archives the private key.
    uint8_t archived = 0;
    // Bits, for RSA and DSA.
    int32_t keyLength = 0;
    // For ECDSA.
    QString curveName;
    // "$(hash)": the key identifier is the hash of the public key.
    QString idRule;
    // Out: the key identifier and its length.
    CKypChar* idOut = nullptr;
    uint32_t* idOutLength = nullptr;
    // May be absent.
    IReportSink* report = nullptr;
};

class Crsa;
class Cdsa;
class Cecc;

class Cpkey : public KypDynCreateTemplate<kKypPkey, pkey_t> {
public:
    // The target gets this key's kind and a copy of each of its parts;
    // false when a copy cannot be made.
    bool CopyTo(Cpkey& target) const;
    // The key (created when none is held) takes the part over; an empty
    // part leaves the key with the kind alone, the held part freed.
    Cpkey& SetRsa(Crsa& rsa);
    Cpkey& SetDsa(Cdsa& dsa);
    Cpkey& SetEcc(Cecc& ecc);
    // Reads the private part of the key's kind (DER or PEM) in place of the
    // held part; false for another kind or bytes that are no such key.
    bool ReadPrivate(const void* data, uint32_t length);
    bool GenerateForCsp(int32_t algorithm, const QString& reader, const QString& provider,
                        const QString& container, int32_t keySpec, int32_t keyBits, const char* pin,
                        IReportSink* report);
    bool GenerateOnToken(KeyGenParams params);
    bool GenerateInSoftware(int32_t algorithm, int32_t keyLength, unsigned long exponent, const QString& curveName,
                            IReportSink* report);
    // Stores the software key pair on the token; reports its outcome.
    bool PutOnToken(uint32_t keyUsage, pkcs11_t* pkcs11, const void* keyId, int32_t keyIdLength,
                    IReportSink* report);
    // The public-key hash of the RSA part (RsaPublicKeyHash); false for other kinds.
    bool PublicKeyHash(CKypChar& out, uint32_t& length);
    rsa_t* GetRsa() const;

private:
    // The key holds no part, only the kind; a part held before is freed.
    void SetEmptyPart(int kind);
    template <class Part>
    Cpkey& SetPart(Part& part, int kind);
};

class Crsa : public KypDynCreateTemplate<kKypRsa, rsa_t> {
public:
    bool PublicKeyHash(CKypChar& out, uint32_t& length);
    // A new key pair in place of the held key; raises on failure.
    int Generate(int32_t bits, unsigned long exponent);
};

class Cdsa : public KypDynCreateTemplate<kKypDsa, dsa_t> {};
class Cecc : public KypDynCreateTemplate<kKypEcc, ecc_t> {};
class Cp12pfx : public KypDynCreateTemplate<kKypP12pfx, p12pfx_t> {};

// An open PKCS#11 module and slot. Create opens it with the flags, module
// path and slot set beforehand (flags 1 or 3).
class Cpkcs11 : public KypDynCreateTemplate<kKypPkcs11, pkcs11_t> {
public:
    void Create() override;
    // Ends the token session and frees the context.
    void Close();
    // Close, then Create with the same settings.
    void Reopen();
    void SetFlags(int32_t flags) { m_flags = flags; }
    void SetLibraryPath(const char* path) { m_path = path ? path : ""; }
    void SetSlot(int32_t slot) { m_slot = slot; }

private:
    int32_t m_flags = -1;
    std::string m_path;
    int32_t m_slot = -1;
};

// The SHA-1 hash of the RSA public key: a new block of kyp memory in out
// (kyp_rel_free) and its length. The library results are kept in
// lastResult when given.
bool RsaPublicKeyHash(const rsa_t* rsa, CKypChar& out, uint32_t& length, int32_t* lastResult = nullptr);

// Start-up: ends whatever PKCS#11 state a context may have left; a failure
// is shown in a message box and start-up goes on.
void Pkcs11StartupCleanup();

// The names of the key-generation places (the server's dictionary, filled
// after login). The default knows none.
class ITokenGenTypeNames {
public:
    virtual ~ITokenGenTypeNames() = default;
    virtual QString GetName(int32_t place) = 0;
};
template <>
ITokenGenTypeNames& Seam<ITokenGenTypeNames>::Default();

// The pause between two attempts of a token key generation; a test answers
// it without waiting.
class IKeyGenPause {
public:
    virtual ~IKeyGenPause() = default;
    virtual void Pause(int milliseconds) = 0;
};
template <>
IKeyGenPause& Seam<IKeyGenPause>::Default();
