// The CA-level requests: one sender and one reply reader per kind, over the
// signed envelope and reply check of core/CaRequest.h.
//
// A sender builds the request, signs it with the operator's key, sends it
// and leaves what it sent and the server's reply in the exchange; the reply
// reader checks that reply against the request and takes the kind's outputs.
// Both return 0 on success. A non-zero sender result means nothing usable
// came back; a reader's non-zero result with seen set means the server's
// rejection was already shown (its text in error).
//
//   requests::Exchange ex;
//   if (ReqCrl_Send(doc, policyId, 0, ex) != 0) ... not sent
//   bool seen = false; QString error; int32_t crlId = 0;
//   if (ReqCrl_Reply(ex, crlId, seen, error) != 0 && !seen) ... not verified
//
// Optional 8-bit inputs are null when absent. Times are "YYYYMMDDhhmmssZ"
// (UTC). Subject attributes and alternative names pass from the caller's
// arrays into the request one by one; a slot the sender cleared is no longer
// the caller's, who frees what is left.
#pragma once

#include "core/CaRequest.h"
#include "core/DynBuff.h"

#include "kyp/gname.h"
#include "kyp/name.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CRovDoc;
class Cp10req;
class CVCreq;
class Cx509cert;

namespace requests {

// A request sent and the server's reply to it.
struct Exchange {
    CDynBuff reply;
    carequest::Bytes sent;
    const Cx509cert* server = nullptr; // the session's server certificate, which signs replies
};

// A certificate file that is neither PEM nor DER: nothing was sent.
inline constexpr int kUnreadableCertFile = -1;

} // namespace requests

// ---- Certificates, CRLs and publication --------------------------------------

int ReqCrl_Send(CRovDoc& doc, int32_t policyId, int32_t delta, requests::Exchange& ex);
int ReqCrl_Reply(const requests::Exchange& ex, int32_t& crlId, bool& seen, QString& error);

// The hold code goes only with reason 6; an empty authorisation code is none.
int ReqRevocation_Send(CRovDoc& doc, int32_t certId, const char* authCode, const char* certHash,
                       const char* invalidityDate, int32_t reason, const char* justification, int32_t holdCode,
                       requests::Exchange& ex);
int ReqRevocation_Reply(const requests::Exchange& ex, bool& seen, QString& error);

int ReqCancelRevocation_Send(CRovDoc& doc, int32_t certId, const char* authCode, const char* certHash,
                             requests::Exchange& ex);
int ReqCancelRevocation_Reply(const requests::Exchange& ex, bool& seen, QString& error);

int ReqRenewSubscriberCertificate_Send(CRovDoc& doc, int32_t certId, const char* certHash, int32_t publish,
                                       requests::Exchange& ex);
// The new certificate is taken only when its id is not 0.
int ReqRenewSubscriberCertificate_Reply(const requests::Exchange& ex, int32_t& certId, Cx509cert& cert, bool& seen,
                                        QString& error);

int ReqCrlPublish_Send(CRovDoc& doc, int32_t crlId, const char* crlHash, requests::Exchange& ex);
int ReqCrlPublish_Reply(const requests::Exchange& ex, bool& seen, QString& error);

// Silent: a refusal shows no message box.
int ReqCertPublish_Send(CRovDoc& doc, int32_t certId, const char* certHash, requests::Exchange& ex, bool silent);
int ReqCertPublish_Reply(const requests::Exchange& ex, bool& seen, QString& error);

int ReqAllCertPublish_Send(CRovDoc& doc, int32_t policyId, requests::Exchange& ex);
int ReqAllCertPublish_Reply(const requests::Exchange& ex, bool& seen, QString& error);

// One entry per id, with the hash of the same index; fewer hashes than ids
// sends nothing (KYP_ERR_INVALID_ARG).
int ReqAllCertRevocation_Send(CRovDoc& doc, const std::vector<int32_t>& certIds, const QStringList& hashes,
                              const char* invalidityDate, int32_t reason, const char* justification, int32_t holdCode,
                              requests::Exchange& ex);
int ReqAllCertRevocation_Reply(const requests::Exchange& ex, bool& seen, QString& error);

int ReqRenewAccountCert_Send(CRovDoc& doc, int32_t accountId, requests::Exchange& ex);
int ReqRenewAccountCert_Reply(const requests::Exchange& ex, int32_t& certId, Cx509cert& cert, bool& seen,
                              QString& error);

// ---- CA certificates ----------------------------------------------------------

int ReqRootCa_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
                   const QString& keyTo, const QString& certFrom, const QString& certTo,
                   std::vector<typeval_t*>& subject, requests::Exchange& ex);
int ReqRootCa_Reply(const requests::Exchange& ex, int32_t& certId, bool& seen, QString& error);

// Profile kind "tr03110": country, mnemonic and sequence run together;
// "cwa14890": the holder value; any other: an empty common name.
int ReqCVCRootCa_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
                      const QString& keyTo, const QString& certFrom, const QString& certTo, const QString& country,
                      const QString& mnemonic, const QString& sequence, const QString& holder,
                      const QString& profileKind, requests::Exchange& ex);
int ReqCVCRootCa_Reply(const requests::Exchange& ex, int32_t& certId, bool& seen, QString& error);

int ReqSubCaBegin_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, int32_t hashAlgorithm,
                       std::vector<typeval_t*>& subject, std::vector<gname_t*>& altNames, requests::Exchange& ex);
int ReqSubCaBegin_Reply(const requests::Exchange& ex, Cp10req& request, bool& seen, QString& error);

int ReqCVCSubCaBegin_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, int32_t hashAlgorithm,
                          const QString& first, const QString& second, const QString& third, requests::Exchange& ex);
int ReqCVCSubCaBegin_Reply(const requests::Exchange& ex, CVCreq& request, bool& seen, QString& error);

int ReqSubCaEnd_Send(CRovDoc& doc, int32_t caId, const QString& keyTo, const char* certPath, requests::Exchange& ex);
int ReqSubCaEnd_Reply(const requests::Exchange& ex, int32_t& certId, bool& seen, QString& error);

int ReqCVCSubCaEnd_Send(CRovDoc& doc, int32_t caId, const QString& keyTo, const char* certPath,
                        requests::Exchange& ex);
int ReqCVCSubCaEnd_Reply(const requests::Exchange& ex, int32_t& certId, bool& seen, QString& error);

int ReqCaImport_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
                     const QString& keyTo, const char* certPath, requests::Exchange& ex);
int ReqCaImport_Reply(const requests::Exchange& ex, int32_t& certId, bool& seen, QString& error);

int ReqCVCaImport_Send(CRovDoc& doc, int32_t caId, int32_t hsmId, const char* keyId, const QString& keyFrom,
                       const QString& keyTo, const char* certPath, requests::Exchange& ex);
int ReqCVCaImport_Reply(const requests::Exchange& ex, int32_t& certId, bool& seen, QString& error);

int ReqCrossCertifyCa_Send(CRovDoc& doc, int32_t certId, const char* certHash, int32_t profileId,
                           int32_t hashAlgorithm, std::vector<typeval_t*>& subject, requests::Exchange& ex);
int ReqCrossCertifyCa_Reply(const requests::Exchange& ex, Cp10req& request, bool& seen, QString& error);

int ReqRecertifyRootCa_Send(CRovDoc& doc, int32_t certId, const char* certHash, const QString& keyFrom,
                            const QString& keyTo, const QString& certFrom, const QString& certTo,
                            requests::Exchange& ex);
int ReqRecertifyRootCa_Reply(const requests::Exchange& ex, int32_t& certId, bool& seen, QString& error);

int ReqRecertifySubCa_Send(CRovDoc& doc, int32_t certId, const char* certHash, int32_t hashAlgorithm,
                           requests::Exchange& ex);
int ReqRecertifySubCa_Reply(const requests::Exchange& ex, Cp10req& request, bool& seen, QString& error);

int ReqCaRevocation_Send(CRovDoc& doc, int32_t certId, const char* certHash, const char* invalidityDate,
                         int32_t reason, const char* justification, int32_t holdCode, requests::Exchange& ex);
int ReqCaRevocation_Reply(const requests::Exchange& ex, bool& seen, QString& error);

int ReqCancelCaRevocation_Send(CRovDoc& doc, int32_t certId, const char* certHash, requests::Exchange& ex);
int ReqCancelCaRevocation_Reply(const requests::Exchange& ex, bool& seen, QString& error);
