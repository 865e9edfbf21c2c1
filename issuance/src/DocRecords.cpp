/*
 * Wraps two server calls, creating a document record and raising a document's counter; each
 * fetches the connection and contexts from the document object just before its call.
 */
#include "issuance/DocRecords.h"

#include "issuance/RunContext.h"

#include "core/Format.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"

namespace issuance {

int CreateDocRecord(IBrixDocument& server, int32_t vspace, int32_t ra, int32_t clientId, int kind, int format,
                    int32_t cardId, const QByteArray& text, int& id)
{
    id = 0;
    const BrixHandles h = server.GetHandles();
    const int rc = brix_CreateDoc(h.connection, h.userContext, h.sessionContext, vspace, ra, clientId, kind, format,
                                  cardId, 0, 0, u"", text.constData(), int(text.size()), &id);
    // Any failure gives id 0, so a caller can take 0 as no record.
    if (rc != 0)
        id = 0;
    return rc;
}

void IncrementDocCounter(IBrixDocument& server, int docId, IRunReport* report)
{
    // CreateDocRecord leaves 0 after a failure; nothing is sent or reported for it.
    if (docId == 0)
        return;
    const BrixHandles h = server.GetHandles();
    const int rc = brix_IncDocCounter(h.connection, h.userContext, h.sessionContext, docId);
    if (!report)
        return;
    if (rc != 0)
        report->AddLine(IReportSink::kFailure, FormatRes(IDS_DOC_COUNTER_NOT_INCREASED, rc), false, true);
    else
        report->AddLine(IReportSink::kSuccess, FormatRes(IDS_DOC_COUNTER_INCREASED, docId), false, true);
}

} // namespace issuance
