// The operator's decision on a case: the case content signed with the
// decision, sent with the comment.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

class CRovDoc;

// 0 when the server took the signed decision; otherwise the signing's or the
// remote call's result (9566 for an exception).
int SendSignCase(CRovDoc* doc, int caseId, std::span<const uint8_t> content, bool accept, const QString& comment);

// Whether the case content (PKCS#7 data of a CA-management request) asks
// for what the console shows for the case type: the certificate request of
// the policy (type 5), the revocation, suspension or its cancellation of the
// certificate (3, 4) or of the CA certificate (199).
bool CaseContentMatches(std::span<const uint8_t> content, int caseType, int shownId);
