// The certificate from a PKCS#10 request: the request file goes to the CA in
// a signed certificate-issue request, the reply is checked (the server's
// signature, that it answers this request, and that the certificate carries
// the request's key) and the certificate kept; afterwards it is written as
// PEM and DER. Widget-free: the run window calls it on its worker thread,
// a test with a recording report.
#pragma once

#include "issuance/KeyCertRun.h"
#include "issuance/RunContext.h"
#include "vocabulary/KypPtr.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CRovDoc;
class Cdask_req;
class Cdask_res;
class Cx509cert;
struct evp_pkey_st;

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

// What the options and content pages give the run, with the label and the
// documentation it prints after a save.
struct P10RunOptions : KeyRunPrints {
    QString policyName;
    int32_t policyId = 0;
    QString inputPath;          // the PKCS#10 request file, or the public key's file (PEM or DER)
    // Where a public key comes from: 1 a PKCS#10 request, 2 a key file, 3 a certificate.
    int sourceKind = 0;
    bool createDir = false;     // the files go to a folder of their own
    QString dirName;            // its name pattern
    QString certName;           // the certificate file name pattern
    bool savePem = true;
    QString pemExt = QStringLiteral("pem");
    bool saveDer = false;
    QString derExt = QStringLiteral("der");
    QString subscriberText;     // shown in the header of the window and report
    QString parentNodeText;
    // Validity bounds "YYYYMMDDhhmmssZ" (empty: the policy's) and publication.
    QString keyFrom, keyTo, certFrom, certTo;
    bool publish = false;
};

// The issue proper, from the PKCS#10 request (fromRequest) or from the public
// key of the input with the builder's subject and extensions (builder may be
// null: no subject, no extensions): 0 when the request was carried out (params.certId above
// 0: issued, into cert; 0: waiting for acceptance), kRunAborted, or the code
// of what failed (each failure reported as a line first).
int IssueP10Certificate(bool fromRequest, const P10RunOptions& options, vocabulary::IdReqInterface* builder,
                        CTokenPersParams& params, CRovDoc& doc, Cx509cert& cert);

// Gives the certificate-issue request the subscriber, the policy, the
// validity bounds and the publication consent of the options and signs it
// into sent: 0, or the signer's code after its line.
int SignCreateCert(Cdask_req& request, const P10RunOptions& options, CTokenPersParams& params, CRovDoc& doc,
                   std::vector<unsigned char>& sent);

// The texts that name a run's request in its report.
struct CreateCertTexts {
    uint32_t requestName, caseRejected, casePending, certIssued;
    uint32_t refused = 0; // the refusal's own text ("0x%X", "%s"); 0: the common one with requestName
    // The run's own copies of the sending and closing lines (0: the common ones).
    uint32_t sending = 0, requestFailed = 0, requestDone = 0, noCertPending = 0;
    // Status-bar texts: reading the reply and a reply of the wrong type (0:
    // the common ones), taking the certificate (0: none).
    uint32_t reading = 0, wrongType = 0, taking = 0;
    // The line of a reply whose content is of the wrong type ("0x%X"; 0: the common failure line).
    uint32_t wrongTypeLine = 0;
};

// Sends the signed certificate-issue request and checks the reply: 0 when
// it was carried out (params.certId above 0: issued, and take, given the
// response, kept its certificate; 0: waiting for acceptance), or the code
// of what failed, each failure reported first. take returns false, after
// its own line, for a certificate that is not the one asked for.
int SendCreateCertRequest(CTokenPersParams& params, CRovDoc& doc, const std::vector<unsigned char>& sent,
                          const CreateCertTexts& texts, const std::function<bool(Cdask_res&)>& take);

// The request's extensions from the builder's objects: subjectAltName, the
// subject directory attributes (an item that cannot be added reported with
// subdirNotAdded), qcStatements and, when asked, the further extensions.
// The library's result, 0 when built.
int BuildRunExtensions(vocabulary::IdReqInterface& builder, vocabulary::ExtensionsPtr& list, IReportSink* report,
                       uint32_t subdirNotAdded, bool derExtensions = true);

// Sends the signed certificate-issue request and reads the reply: 0 when
// it was carried out (params.certId above 0: issued, into cert, which must
// carry the key; 0: waiting for acceptance), or the code of what failed,
// each failure reported first. keySource names the key in the mismatch
// line; refused is the refusal's own text (0: the common one).
int SendCreateCert(CTokenPersParams& params, CRovDoc& doc, const std::vector<unsigned char>& sent,
                   const evp_pkey_st* key, const QString& keySource, Cx509cert& cert, uint32_t refused = 0);

// The closing lines of a run window's report: errors, success, or nothing
// for a request that waits for acceptance.
void ReportRunOutcome(CTokenPersParams& params, int result);

// The tags of the output names: policy, case, certificate and subscriber,
// the builder's template tags (builder may be null) and the subscriber's tags.
void AddNameTags(CTokenPersParams& params, const vocabulary::IdReqInterface* builder);

// Which failed writes of a run's file try the default name: an invalid
// name (a name that leaves the folder is one), and for some runs a missing
// folder too. Any other failure leaves the file unwritten.
enum class DefaultNameFor { InvalidName, InvalidNameOrMissingFolder };

// Writes one certificate file of a run, folder/name.ext (each "$(GUID)"
// made new); write gives the library's code (0 written). A failure that
// retry names goes to the base folder under "<certId>_<caseId>_<GUID>.<ext>".
// A file there is replaced only when the operator says so (RunFilePath);
// one he keeps is a failure with the system's error EEXIST and no default
// name. Each failure is a line with the library's code and the system error,
// then the system's text. False when the operator kept the file there or the
// default name failed too.
bool WriteRunCertificate(const CTokenPersParams& params, const QString& folder, const QString& name, const QString& ext,
                         const QString& baseFolder, DefaultNameFor retry,
                         const std::function<int(const QString& path)>& write);

// Writes the certificate as folder/name: PEM then DER, as the options
// ask, each "$(GUID)" of a name made new. An invalid name (one that leaves
// the target folder) or a missing folder gives the base folder and
// "<certId>_<caseId>_<GUID>". False when the operator kept a file there or
// a default name failed too.
bool SaveP10Certificate(const P10RunOptions& options, const CTokenPersParams& params, const Cx509cert& cert,
                        const QString& folder, const QString& name, const QString& baseFolder);

} // namespace issuance
