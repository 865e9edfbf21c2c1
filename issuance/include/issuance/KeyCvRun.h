// The key pair and CV certificate run's own steps: the key pair made on the
// session's PKCS#11 device, or by the program when the session has none
// (the builder's algorithm, length and curve), or by the CA, and the files of the
// issue: the private key as encrypted PKCS#8 under a random password, owner
// only; the CV certificate; the public key when asked. Widget-free.
#pragma once

#include "issuance/KeyCertRun.h"
#include "issuance/RunContext.h"

#include <QString>

#include <cstdint>

class Cpkey;
class CVCert;
typedef struct pkcs11_st pkcs11_t;

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

// What the options page gives the run; the password envelope, the label,
// the documentation and the manual report line as the X.509 run's.
struct KeyCvRunOptions : KeyRunPrints {
    QString policyName;
    int32_t policyId = 0;
    int keySource = 2;          // 3: the CA makes the key pair; any other value: the program does
    bool createDir = false;     // the files go to a folder of their own
    QString dirName;            // its name pattern
    QString keyName;            // the private key file name pattern
    QString certName;           // the CV certificate file name pattern
    bool savePublic = false;
    QString publicName;         // the public key file name pattern
    QString subscriberText;     // shown in the header of the window and report
    QString parentNodeText;
    // Validity bounds "YYYYMMDDhhmmssZ" (empty: the builder's, else the policy's) and publication.
    QString keyFrom, keyTo, certFrom, certTo;
    bool publish = false;
};

// The key pair of the builder's algorithm (ECDSA on secp256r1 when the
// builder names none), made on the device (taken out of it whole, for the
// files) or, without one, in software; with byCa only its kind is set, the
// CA making the pair. False after the generator's failure lines.
bool GenerateCvKeyPair(const vocabulary::IdReqInterface* builder, pkcs11_t* device, Cpkey& key,
                       IReportSink* report, bool byCa = false);

// The resolved names of the files, each "$(GUID)" made new when written.
struct KeyCvFileNames {
    QString key, cert, pub;
};

// Writes the files into folder; a name that leaves it goes to the base
// folder as "<certId>_<caseId>_<GUID>" with its own extension. The private
// key is encrypted with password. True only when every file was written.
bool SaveKeyCvFiles(const KeyCvRunOptions& options, const CTokenPersParams& params, const Cpkey& key,
                    const CVCert& cert, const Secret& password, const KeyCvFileNames& names, const QString& folder,
                    const QString& baseFolder);

} // namespace issuance
