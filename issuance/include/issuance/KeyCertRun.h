// The certificate for a key pair made for it: the pair is generated (on the
// session's token, in software for a login from files), its public key goes
// to the CA in a signed certificate-issue request, the reply is checked
// (the certificate must carry the key) and the pair and the
// certificate are kept. Saving writes them as one PKCS#12 file (owner-only,
// under a generated, typed or no password) or as separate key and
// certificate files, and prints the password envelope, the identification
// label and the documentation. Widget-free: the run window calls the issue
// on its worker thread and the saving from its save and print.
#pragma once

#include "issuance/DocRecords.h"
#include "issuance/KeyFiles.h"
#include "issuance/RunContext.h"

#include "core/KypCert.h"
#include "core/KypKey.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class CRovDoc;
class CStrReplacer;
class Cdask_req;
class Cdask_res;
typedef struct evp_pkey_st EVP_PKEY;

namespace vocabulary {
class IdReqInterface;
}

typedef struct evp_pkey_st EVP_PKEY;

namespace issuance {

// A document printed from a template: its copies are written to files of
// the output folder (named by the pattern: "%d" date, "%t" time, "%i" the
// copy number, "$(GUID)") and each goes to the print command. Each copy
// gets its number in "$(CopyNum)" and the count in "$(CopyAll)". A kept
// document is stored on the server with its first copy (kind: a DocKind).
struct DocumentPrint {
    bool asked = false;
    QString templatePath;
    int copies = 1;
    bool keep = false;
    int kind = kDocLabel;
    QString outputFolder, filePattern = QStringLiteral("%d%t_%i.txt");
    PrintCommand print;
};

// What a key pair run prints after a save, and its manual report line.
struct KeyRunPrints {
    QString envelopeTemplate;  // the password envelope's template file
    PrintCommand envelopePrint;
    DocumentPrint label, documentation;
    // A line of the manual report ("RaportManualny.txt" in the reports
    // folder) after each save that wrote every file; no folder, no line.
    bool manualReport = false;
    QString reportsFolder, reportFormat;
};

// What the options pages and the options give the run.
struct KeyCertRunOptions : KeyRunPrints {
    QString policyName;
    int32_t policyId = 0;
    QString subscriberText, parentNodeText;
    int keySource = 2;         // 3: the CA makes the key; any other value: the program does
    bool createDir = false;
    QString dirName;           // the subfolder's name pattern
    int p12File = 0;           // 0: one PKCS#12 file; other: separate files
    QString p12Name = QStringLiteral("$(CertID).p12"), friendlyName;
    QString keyName = QStringLiteral("$(CertID).key"), certName = QStringLiteral("$(CertID).crt"),
            pubName = QStringLiteral("$(CertID).pub");
    int passwordMode = 2;      // 0 none, 1 typed by the operator, 2 generated
    int passwordType = 0;      // 1 capital letters, 2 digits and capital letters, other digits
    int passwordLength = 8;
    bool addCerts = false;     // the trusted certificates go into the PKCS#12
    QStringList trustedNames, trustedPaths;
    int certFormat = 2;        // separate certificate file: 1 DER, 2 PEM
    bool writePublicKey = false;
    bool copyTrusted = false;  // separate files: copies of the trusted certificate files
};

// What the issue keeps for saving.
struct KeyCertResult {
    Cpkey key;
    Cx509cert cert;
    // The name patterns, tags replaced ("$(GUID)" stays until a file is written).
    QString dirName, p12Name, friendlyName, keyName, certName, pubName;
};

// The whole key pair as OpenSSL's, the caller's to free; null for a key
// whose private part stays on a token.
EVP_PKEY* NewPrivateKey(const Cpkey& key);

// The request orders the CA to make the key pair: it carries no public key
// but the operator's certificate, for which the CA envelopes the private key.
void AskForCaKey(Cdask_req& request, CRovDoc& doc);

// Writes a failure line of a reply, with or without its time.
using ReplyFailure = std::function<void(const QString& text, bool withTime)>;

// Codes of a reply whose CA-made key cannot be used.
inline constexpr int kCaKeyAbsent = 9474;

// The key pair the CA made, from its response: decrypted with the
// operator's key into key (its kind already set) and checked to be the pair
// of cert. 0, kCaKeyAbsent for a response without a key, the decryption's
// code, or carequest's kWrongReply for a key that is not the certificate's;
// each failure written through failed first.
int TakeCaKey(CRovDoc& doc, Cdask_res& res, const Cx509cert& cert, Cpkey& key, const ReplyFailure& failed);

// The same for a certificate of another kind, by its public key (null when
// it has none: the key cannot be its).
int TakeCaKey(CRovDoc& doc, Cdask_res& res, const EVP_PKEY* certKey, Cpkey& key, const ReplyFailure& failed);

// The issue: 0 when the request was carried out (params.certId above 0:
// issued; 0: waiting for acceptance), kRunAborted, or the code of what
// failed, each failure reported as a line first.
int IssueKeyAndCertificate(const KeyCertRunOptions& options, vocabulary::IdReqInterface& builder,
                           CTokenPersParams& params, CRovDoc& doc, KeyCertResult& result);

// Writes the files into the folder (the base folder for names that leave
// it); true only when every file was written. The PKCS#12 password goes to
// password (generated or asked through typed; empty when none).
bool SaveKeyAndCertificate(const KeyCertRunOptions& options, const CTokenPersParams& params,
                           const KeyCertResult& result, const QString& folder, const QString& baseFolder,
                           const std::function<bool(QString&)>& typed, Secret& password);

// Prints the password envelope: the template with "$(PIN)" and the tags
// filled, from a private temporary file. False when nothing was printed.
bool PrintPasswordEnvelope(const KeyRunPrints& options, const CTokenPersParams& params, const CStrReplacer& tags,
                           const Secret& password);

// The tags of a run's printouts and report line: the session's, the run's
// times and type (by its run kind), the subscriber's and the builder's (may
// be null); "$(PIN)" is always empty, the password being only ever the envelope's.
void AddRunTags(CStrReplacer& tags, const CTokenPersParams& params, const vocabulary::IdReqInterface* builder);

// Appends the manual report line, its tags filled, when one is asked.
void WriteManualReportLine(const KeyRunPrints& options, const CTokenPersParams& params, const CStrReplacer& tags);

// Prints a document's copies; false when a copy was not printed. With a
// record, a kept document is stored once (the record remembers it) and
// every print is counted on it.
bool PrintDocument(const DocumentPrint& document, const CTokenPersParams& params, const CStrReplacer& tags,
                   DocumentRecord* record = nullptr);

// The session's key device, where the key pair runs make their pairs: the
// token of a login with a PKCS#11 token; null for a login from key files or
// a PKCS#12 file.
pkcs11_t* SessionKeyDevice(CRovDoc& doc);

// How the key pair runs make a pair on a device: the algorithm, length and
// curve given, taken out whole for the files, the success line showing the
// key id the device gave it.
KeyGenParams DeviceKeyGen(pkcs11_t* device, int32_t algorithm, int32_t length, const QString& curve,
                          IReportSink* report);

// The key pair made on the device, as OpenSSL's, the caller's to free; null
// when none was made (the generator writes its own failure lines).
EVP_PKEY* NewKeyPairOnDevice(pkcs11_t* device, int32_t algorithm, int32_t length, const QString& curve,
                             IReportSink* report);

} // namespace issuance
