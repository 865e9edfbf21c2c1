// The certificates of a token policy on the card: the key pair made on the
// card (or by the CA), the signed issue request sent to the server, the
// reply read, and the certificate stored beside its key, both labelled.
#pragma once

#include "personalization/PersReport.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <cstdint>

typedef struct pkcs11_st pkcs11_t;
class CRovDoc;
class CRovOption;
class CStrReplacer;
class CTokenCert;
class Cpkey;
class Cx509cert;
namespace vocabulary {
class IdReqInterface;
}

namespace personalization {


inline constexpr int kAbortedByOperator = 9535;
inline constexpr int kKeyIdNotDerivable = 9500;
inline constexpr int kWrongReply = 9479;
inline constexpr int kKeyUnreadable = 9539;
// The certificate is not of the key it is to be stored beside.
inline constexpr int kCertNotOfKey = 9479;

// What the run takes of the token policy's certificate entry.
struct TokenCertEntry {
    int number = 0;
    int handle = 0;          // key handle number H
    uint32_t keyUsage = 0;   // X.509 key usage bits
    int keySource = 1;       // 3: the CA makes the key pair; 1, 2: the card
    bool pkcs10 = false;     // the request carries a PKCS#10 signed with the new key
    QString labelTemplate, idTemplate;
    int cspType = 0;
    QString cspContainer;
};
TokenCertEntry TokenCertEntryOf(const CTokenCert& cert);

// A key identifier or label after substitution.
struct KeyValue {
    enum Kind { kHash, kEmpty, kBinary, kText };
    Kind kind = kText;
    QByteArray bytes;  // binary bytes or UTF-8 text
    QString shown;     // for the report: the text or the hexadecimal digits
    bool failed = false;
};
// "$(hash)", "$(empty)", "BIN:" with hexadecimal digits of the template
// itself, or text.
KeyValue KeyValueOf(const QString& value, const QString& templ);

// The certificate to store beside the key of the identifier on the card.
struct CardCertificate {
    pkcs11_t* module = nullptr;
    int keyAlgorithm = 1;  // 1 RSA, 2 DSA, 3 EC
    QByteArray keyId;
    KeyValue label;
    bool isDefault = false;
    int handle = 0, relativeSlot = 0;
    bool step = false;
    const CRovOption* options = nullptr;
    IPersReport* report = nullptr;
};
// Stores the certificate and labels the private key and the certificate;
// the first failure is the result. A certificate whose public key is not the
// key's (RSA) is refused before anything is stored (kCertNotOfKey).
int StoreCertificateOnCard(const CardCertificate& in, const Cx509cert& cert);

// One certificate entry bound to the card.
struct TokenCertJob {
    std::atomic<uint8_t>* abort = nullptr;
    // When set, asked instead of the flag: true stops the call (the run's
    // own abort test takes the request afterwards).
    std::function<bool()> stop;
    IPersReport* report = nullptr;
    CRovDoc* document = nullptr;
    pkcs11_t* module = nullptr;
    int subscriberId = 0;
    QString subscriberName;
    // The subscriber's own placeholders; may be null.
    const CStrReplacer* subscriberTags = nullptr;
    // m_iCertIndex the key handle number H, m_iSlot the relative slot,
    // m_iReader the base slot.
    vocabulary::IdReqInterface* builder = nullptr;
    TokenCertEntry entry;
    bool stepProgress = false;
    bool modelIsPkcs11 = false, modelIsCsp = false;
    bool defaultCertificate = false;
    const CRovOption* options = nullptr;
};
struct TokenCertResult {
    int requestId = -1, certId = -1, entryNumber = 0;
};
// 0, or the first failure: 9473 input or key missing, 9535 stopped by the
// operator, 9500 key identifier of a CA key not derivable, the server's or
// library's code.
int PersonalizeTokenCertificates(const TokenCertJob& job, TokenCertResult& out);

// The reply to an issue request: checked as the server's signed answer to
// the bytes sent, its certificate taken and a key the CA made decrypted with
// the operator's key into key.
int DecryptWrappedKey(CRovDoc& doc, IPersReport* report, const QByteArray& sent, const QByteArray& reply,
                      Cx509cert& cert, Cpkey& key, int& certId, int& requestId);

// True (and the flag cleared, a line written) when the operator stopped the run.
bool TakeAbortRequest(std::atomic<uint8_t>& flag, IPersReport* report);

} // namespace personalization
