// The card-verifiable certificate from a CV request, or from a public key
// (of a CV request, a key file or a CV certificate, or a key the run made)
// with the builder's subject and extensions: it goes to the CA in a signed
// certificate-issue request, the reply is checked (the server's signature,
// that it answers this request, that the certificate carries the key) and
// the CV certificate kept; afterwards it is written to its files.
// Widget-free: the run windows call it on their worker thread, a test with
// a recording report.
#pragma once

#include "issuance/P10Run.h"

#include <QString>

#include <cstdint>

class CRovDoc;
class Cpkey;
class CVCert;
typedef struct pkey_st pkey_t;

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

// What the CV request run gives the issue: the CV request (fromRequest) or
// the public key of options.inputPath read by options.sourceKind (1 a CV
// request, 2 a key file, 3 a CV certificate).
// Returns 0 when the request was carried out (params.certId above 0: issued,
// into cert; 0: waiting for acceptance), kRunAborted, -1 when no key could be
// read, or the code of what failed (each failure reported as a line first).
int IssueCVCertificate(bool fromRequest, const P10RunOptions& options, vocabulary::IdReqInterface* builder,
                       CTokenPersParams& params, CRovDoc& doc, CVCert& cert);

// The same for a public key the caller holds (the key pair run's).
int IssueCVCertificateForKey(const pkey_t* publicKey, const P10RunOptions& options,
                             vocabulary::IdReqInterface* builder, CTokenPersParams& params, CRovDoc& doc,
                             CVCert& cert);

// The same with the key pair the CA makes: the request orders it for the
// operator's certificate; the CA's pair, decrypted, goes into key (its kind
// already set) and must be the certificate's.
int IssueCVCertificateWithCaKey(Cpkey& key, const P10RunOptions& options, vocabulary::IdReqInterface* builder,
                                CTokenPersParams& params, CRovDoc& doc, CVCert& cert);

// Writes the CV certificate as folder/name with each asked extension
// (PEM, DER: both hold the same bytes), each "$(GUID)" of a name made new.
// An invalid name (one that leaves the folder too) goes to the base folder
// under "<certId>_<caseId>_<GUID>"; any other failed write leaves the file
// unwritten. False when a default name failed too.
bool SaveCVCertificate(const P10RunOptions& options, const CTokenPersParams& params, const CVCert& cert,
                       const QString& folder, const QString& name, const QString& baseFolder);

} // namespace issuance
