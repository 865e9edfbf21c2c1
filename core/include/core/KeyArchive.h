// Key archiving: a private key generated for a policy that asks for it is
// enveloped for the key-archive (KA) certificate of the virtual space and
// put into the CA-management request, so that only the CA can open it.
//
// Keys in CryptoAPI containers of smart-card providers: this system has no
// CryptoAPI, so those operations keep their interface and always fail (the
// key generation then reports "Klucze RSA dla CSP nie wygenerowane").
#pragma once

#include "kyp/pkey.h"
#include "kyp/x509.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class Cdask_req;
class Cpkey;
class Cx509cert;
class IReportSink;

// What key archiving asks of the session document.
class IKeyArchiveSession {
public:
    virtual ~IKeyArchiveSession() = default;
    // The identifiers of the certificate entries of the token policy (the
    // token-policy cache).
    virtual std::vector<uint32_t> LoadTokenPolicyCertIds(int32_t tokenPolicyId) = 0;
    // The certificate policy of a cached certificate entry; nothing when the
    // entry's record is not known.
    virtual std::optional<int32_t> FindCertPolicyOfEntry(uint32_t entryId) = 0;
    // The remote "GetCertPolicyPublishAndArch": 0 or a code; the archive flag.
    virtual int GetCertPolicyPublishAndArch(int32_t certPolicyId, int32_t& value, uint8_t& archive) = 0;
    // The remote "GetKaCertByVspaceID" for the session's virtual space: 0
    // and the certificate in DER, or a code.
    virtual int GetKaCertByVspaceID(QByteArray& der) = 0;
    // The CA certificate files that the session trusts (its connection
    // profile's CA file and further CA files).
    virtual QStringList GetTrustedCaFiles() = 0;
};

// true when a certificate policy of the token policy archives keys.
bool TokenPolicyNeedsKeyArchive(IKeyArchiveSession& doc, int32_t tokenPolicyId);
// Reads the virtual space's KA certificate into the wrapper.
bool GetKaCertificate(IKeyArchiveSession& doc, Cx509cert& certificate);
// Envelopes the private key (algorithm 1 RSA, 2 DSA, 3 ECDSA) for the KA
// certificate and puts the envelope into the request. The certificate must
// chain to the session's trusted CA certificates, be valid now and allow key
// encipherment. 0, or the failing code after a line in the report.
int EnvelopePrivateKey(IKeyArchiveSession& doc, IReportSink* report, Cdask_req& request, int32_t algorithm,
                       Cpkey& key);

// CryptoAPI key specifications.
enum CspKeySpec : int32_t { kAtKeyExchange = 1, kAtSignature = 2 };
// "AT_KEYEXCHANGE" or "AT_SIGNATURE".
QString CspKeySpecName(int32_t keySpec);
// "\\.\reader\container", or "\\.\reader\" without a container name.
QString CspContainerName(const QString& reader, const QString& container);

// The record of a key in a CryptoAPI container (kyp memory).
struct CspKeyRecord {
    uintptr_t provider;
    uintptr_t key;
    int32_t keySpec;
};

// Always false here: there is no CryptoAPI provider.
bool GenerateCspKeyPair(const QString& reader, const QString& provider, const QString& container, int32_t keySpec,
                        int32_t keyBits, rsa_t** rsa, const char* pin);
// Always false here, after the certificate's DER (whole, however long) was made.
bool SetCspKeyCertificate(const QString& reader, const QString& provider, const QString& container,
                          int32_t keySpec, const x509cert_t* certificate);
// Frees the record; -9473 when there is none.
int ReleaseCspKey(CspKeyRecord* record);
// Checks the arguments (-9473, -9478 for a digest kind it does not sign,
// -9473 for a digest of another length); then -9499, the provider call
// failing.
int SignWithCspKey(rsa_t* rsa, int md, const unsigned char* digest, uint32_t digestLength, unsigned char* signature,
                   uint32_t* signatureLength);

// The DER of the certificate in a buffer sized from the certificate.
int CertificateDer(const x509cert_t* certificate, std::vector<unsigned char>& der);
