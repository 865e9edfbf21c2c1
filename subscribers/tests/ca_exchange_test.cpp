// A CA-management request signed through the session's operator key goes to
// the demo server, and its reply passes the reply check against the
// session's pinned server certificate.
#include "CaseTestKit.h"

#include "core/CaRequest.h"
#include "core/DynBuff.h"
#include "core/KypDask.h"
#include "core/KypP7.h"
#include "remote/BrixFunctions.h"

#include "dask/dask.h"

using namespace casetest;

TEST_F(CaseTest, AServerReplyPassesTheCheckOnlyForItsOwnRequest)
{
    Cdask_req request;
    request.dask_req_new(DASK_REQ_CREATE_CRL);
    request.dask_req_set_ca_id(1);
    carequest::Bytes sent;
    ASSERT_EQ(carequest::SignRequest(request, doc->GetOperatorCert(), doc->GetOperatorKey(), sent), 0);
    const BrixHandles h = doc->GetHandles();
    CDynBuff reply;
    int length = 0;
    ASSERT_EQ(brix_CreateCrl(h.connection, h.userContext, h.sessionContext, sent.data(), static_cast<int>(sent.size()),
                             reply.GetDataRef(), &length),
              0);
    reply.SetSizeIfUnset(length);

    Cp7cinfo cinfo;
    Cdask_res res;
    bool seen = true;
    QString error;
    EXPECT_EQ(Request_CheckReply(reply.GetBytes(), static_cast<uint32_t>(reply.GetSize()), cinfo, res,
                                 DASK_REQ_CREATE_CRL, QStringLiteral("generacji listy CRL"), seen, error,
                                 {doc->GetSystemCert(), sent}),
              0);
    EXPECT_FALSE(seen);
    EXPECT_GT(res.dask_res_get_crl_id(), 0);

    // The same reply given for another request is not used.
    carequest::Bytes other = sent;
    other.back() ^= 1;
    Cp7cinfo cinfo2;
    Cdask_res res2;
    EXPECT_EQ(Request_CheckReply(reply.GetBytes(), static_cast<uint32_t>(reply.GetSize()), cinfo2, res2,
                                 DASK_REQ_CREATE_CRL, QStringLiteral("generacji listy CRL"), seen, error,
                                 {doc->GetSystemCert(), other}),
              carequest::kWrongReply);
}
