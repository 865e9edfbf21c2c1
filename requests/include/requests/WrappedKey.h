#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class CRovDoc;
class Cdask_res;
class Cp7cinfo;
class Cpkey;
class Cx509cert;

namespace requests {

// Codes of the reply to an issue request.
inline constexpr int kEmptyReply = 9473;
inline constexpr int kWrappedKeyAbsent = 9481;
inline constexpr int kWrappedKeyUnreadable = 9539;

// Writes one failure line of the reply's reading.
using FailureLine = std::function<void(const QString&)>;

// The key the CA made, enveloped for the recipient (a certificate and its
// private key), decrypted into key (whose kind is already set): 0, the
// decryption's code, 9479 for content that is no enveloped data,
// kWrappedKeyUnreadable when the plain text holds no such key. Only the
// bytes and the keys given: no session.
int OpenWrappedKey(Cp7cinfo& wrapped, const Cx509cert& recipient, Cpkey& recipientKey, const FailureLine& failed,
                   Cpkey& key);

// The key the CA made, carried in the response, decrypted with the
// operator's key into key (whose kind is already set): 0, kWrappedKeyAbsent
// when the response carries none, the decryption's code, 9479 for another
// content, kWrappedKeyUnreadable when the plain text holds no such key.
int TakeWrappedKey(CRovDoc& doc, const FailureLine& failed, Cdask_res& res, Cpkey& key);

// The reply to an issue request: checked as the server's signed answer to
// the bytes sent, its certificate taken and a key the CA made decrypted
// into key. 0 also when the reply carries no key; kEmptyReply for no reply.
int DecryptWrappedKey(CRovDoc& doc, const FailureLine& failed, const QByteArray& sent, const QByteArray& reply,
                      Cx509cert& cert, Cpkey& key, int& certId, int& requestId);

} // namespace requests
