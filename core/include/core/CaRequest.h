// The signed envelope of a CA-management request and the check of the
// server's reply.
//
// A request goes out as PKCS#7 signed data (SHA-256) over a data
// content-info holding the request's encoding, signed by the operator with
// one signed attribute: the INTEGER decision (1 for every request, 1 accept
// or 0 reject for a case decision). The operator's certificate is carried.
//
// A reply is accepted only when it is signed data whose signer is the
// server's certificate (the connection's pinned one), whose content is a
// response of the request's type and which names the SHA-256 of the
// envelope it answers; only then is its result or error text used.
//
//   carequest::Bytes sent;
//   if (carequest::SignRequest(request, doc.GetOperatorCert(), doc.GetOperatorKey(), sent) != 0) ...
//   brix_CreateCrl(h.connection, h.userContext, h.sessionContext, sent.data(), sent.size(), reply.GetDataRef(), &n);
//   Request_CheckReply(reply.GetBytes(), n, cinfo, res, DASK_REQ_CREATE_CRL, name, seen, error,
//                      {doc.GetSystemCert(), sent});
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class Cdask_req;
class Cdask_res;
class Cp7cinfo;
class Cpkey;
class Cx509cert;

namespace carequest {

// The reply is no signed data, holds no data, or a response of another type
// or for another request.
inline constexpr int32_t kWrongReply = 9479;
// An exception while building, sending or reading.
inline constexpr int32_t kException = 9566;
// The decision attribute of a request.
inline constexpr int32_t kDecisionAccept = 1;
inline constexpr int32_t kDecisionReject = 0;

using Bytes = std::vector<uint8_t>;

// The bytes to send for the request signed with the operator's key; 0, or
// kException when a wrapper failed (the status bar keeps its text).
int32_t SignRequest(Cdask_req& request, const Cx509cert& cert, Cpkey& key, Bytes& out);
// The bytes of a case decision: the case content (a DER content-info) signed
// with the decision as its attribute.
int32_t SignCaseDecision(std::span<const uint8_t> content, bool accept, const Cx509cert& cert, Cpkey& key,
                         Bytes& out);

// What a reply must answer: the server that signs replies and the bytes sent.
struct SentRequest {
    const Cx509cert& server;
    std::span<const uint8_t> envelope;
};

// The status texts of reading the reply and of a reply of the wrong type;
// a request whose stages have texts of their own names them. refused: the
// caller's own refusal text (a pattern of the result "0x%X" and the server's
// reason "%s"), 0 for the general one that names the request. wrongTypeLine:
// the caller's line ("0x%X", the content type found) for a reply whose
// PKCS#7 content is of the wrong type, given back in error; 0 for none.
struct ReplyTexts {
    uint32_t reading;
    uint32_t wrongType;
    uint32_t refused = 0;
    uint32_t wrongTypeLine = 0;
};
extern const ReplyTexts kGenericReplyTexts;

} // namespace carequest

// 0 when the reply is the server's signed answer to the request with a
// response of the type and result 0; cinfo then holds the reply and res its
// response. A rejection by the server shows the formatted text (completed by
// name, a phrase in the genitive; or the caller's own refusal text) in a
// message box and in error, sets seen and returns the server's result; every
// other failure returns non-zero with seen false (error holds the caller's
// line for a content of the wrong type).
int32_t Request_CheckReply(const void* reply, uint32_t size, Cp7cinfo& cinfo, Cdask_res& res, int32_t type,
                           const QString& name, bool& seen, QString& error, const carequest::SentRequest& sent,
                           const carequest::ReplyTexts& texts = carequest::kGenericReplyTexts);
