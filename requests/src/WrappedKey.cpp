/*
 * Checks the reply to a certificate request and takes from it the ids, the certificate and, if
 * present, the wrapped private key. DecryptWrappedKey validates the reply first and only then
 * calls TakeWrappedKey, which opens the key with the operator's certificate and key.
 */
#include "requests/WrappedKey.h"

#include "core/CaRequest.h"
#include "core/Format.h"
#include "core/KypCert.h"
#include "core/KypDask.h"
#include "core/KypP7.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

namespace requests {

int TakeWrappedKey(CRovDoc& doc, const FailureLine& failed, Cdask_res& res, Cpkey& key)
{
    CWrappedKey wrapped;
    wrapped.dask_res_get_wrapped_key(res);
    // Absence is tested before other errors so that callers can tell a reply without a key from a
    // damaged one.
    if (wrapped.GetLastResult() == kWrappedKeyAbsent || !wrapped.GetHandle())
        return kWrappedKeyAbsent;
    if (wrapped.GetLastResult() != 0)
        return wrapped.GetLastResult();
    return OpenWrappedKey(wrapped, doc.GetOperatorCert(), doc.GetOperatorKey(), failed, key);
}

int DecryptWrappedKey(CRovDoc& doc, const FailureLine& failed, const QByteArray& sent, const QByteArray& reply,
                      Cx509cert& cert, Cpkey& key, int& certId, int& requestId)
{
    if (reply.isEmpty())
        return kEmptyReply;
    Cp7cinfo cinfo;
    Cdask_res res;
    bool seen = false;
    QString error;
    const carequest::Bytes envelope(sent.begin(), sent.end());
    const int rc = Request_CheckReply(reply.constData(), uint32_t(reply.size()), cinfo, res, DASK_REQ_CREATE_CERT,
                                      GetResString(IDS_CERT_REQUEST_NAME), seen, error,
                                      {doc.GetSystemCert(), envelope});
    // Cleared before the result is tested, so a refused reply cannot leave an old certificate id
    // behind; requestId is not touched on that path.
    certId = 0;
    if (rc != 0) {
        if (failed) {
            // Line breaks are removed so the reason fits into a single failure line.
            error.remove(u'\n');
            failed(seen ? FormatRes(IDS_CERT_REQUEST_REFUSED, rc, error) : FormatRes(IDS_CERT_REPLY_WRONG, rc));
        }
        return rc;
    }
    // A response may carry no request identifier.
    try {
        requestId = res.dask_res_get_request_id();
    } catch (const RovAPIException&) {
        requestId = 0;
    }
    certId = res.dask_res_get_cert_id();
    // cert is filled only for a positive id; otherwise the caller's object stays unchanged.
    if (certId > 0)
        cert.dask_res_get_cert(res);
    const int taken = TakeWrappedKey(doc, failed, res, key);
    // A missing key counts as success here, while other key errors are passed on.
    return taken == kWrappedKeyAbsent ? 0 : taken;
}

} // namespace requests
