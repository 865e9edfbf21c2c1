/*
 * Signs an operator's decision on a case and sends it, and tells whether a case's content really
 * describes the case on screen. SendSignCase signs with the operator's certificate and key from
 * the document, then passes the signature and comment to the server. CaseContentMatches unwraps
 * the content, parses the request inside and compares its type and id with the shown ones. The two
 * don't call each other.
 */
#include "subscribers/CaseDecision.h"

#include "CaseWaitCursor.h"

#include "core/CaRequest.h"
#include "core/StatusText.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "session/RovDoc.h"

#include "dask/dask.h"
#include "kyp/formats.h"
#include "kyp/oid.h"
#include "kyp/p7.h"

#include <memory>

namespace {

// The library's free functions take the address of a pointer, so the deleters pass that of their
// own copy.
struct CinfoFree {
    void operator()(p7cinfo_t* c) const { p7cinfo_free(&c); }
};
struct ReqFree {
    void operator()(dask_req_t* r) const { dask_req_free(&r); }
};

} // namespace

// Returns the signing error, the server's code, or kException when there is no document or
// something throws. Nothing is sent unless signing returned 0.
int SendSignCase(CRovDoc* doc, int caseId, std::span<const uint8_t> content, bool accept, const QString& comment)
{
    if (!doc)
        return carequest::kException;
    subscribers::CaseWaitCursor wait;
    try {
        carequest::Bytes signature;
        if (const int rc = carequest::SignCaseDecision(content, accept, doc->GetOperatorCert(), doc->GetOperatorKey(),
                                                       signature);
            rc != 0)
            return rc;
        const BrixHandles h = doc->GetHandles();
        const int result = brix_SignCase(h.connection, h.userContext, h.sessionContext, caseId,
                                         reinterpret_cast<const char16_t*>(comment.utf16()), signature.data(),
                                         static_cast<int>(signature.size()));
        SetStatusText(QStringLiteral(" "));
        return result;
    } catch (...) {
        return carequest::kException;
    }
}

bool CaseContentMatches(std::span<const uint8_t> content, int caseType, int shownId)
{
    p7cinfo_t* raw = nullptr;
    if (content.empty() ||
        p7cinfo_new_mem(&raw, KYP_FORMAT_DER, content.data(), static_cast<uint32_t>(content.size())) != KYP_OK)
        return false;
    std::unique_ptr<p7cinfo_t, CinfoFree> cinfo(raw);
    int type = 0;
    // The container must hold plain data; signed or other content is not looked into.
    if (p7cinfo_get_type_id(raw, &type) != KYP_OK || type != KYP_OID_DATA)
        return false;
    dask_req_t* req = nullptr;
    if (dask_req_new_mem(&req, p7cinfo_get_data_str(raw), p7cinfo_get_data_length(raw)) != KYP_OK)
        return false;
    std::unique_ptr<dask_req_t, ReqFree> held(req);
    struct Expected {
        int caseType, requestType, field;
    };
    static constexpr Expected kExpected[] = {{5, DASK_REQ_CREATE_CERT, DASK_F_POLICY_ID},
                                             {3, DASK_REQ_REVOKE_CERT, DASK_F_CERT_ID},
                                             {4, DASK_REQ_CANCEL_REVOCATION_CERT, DASK_F_CERT_ID},
                                             {199, DASK_REQ_REVOKE_CA_CERT, DASK_F_CERT_ID}};
    int32_t requestType = 0, id = 0;
    if (dask_req_get_type(req, &requestType) != KYP_OK)
        return false;
    // For case type 3 and shown id 42, the content must be a revocation request whose certificate
    // id is 42. Type 5 compares the policy id instead. A case type outside the table never
    // matches.
    for (const Expected& e : kExpected)
        if (e.caseType == caseType)
            return requestType == e.requestType && dask_req_get_int(req, e.field, &id) == KYP_OK && id == shownId;
    return false;
}
