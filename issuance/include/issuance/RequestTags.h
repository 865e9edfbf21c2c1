// The placeholders that describe a certificate request, for the printouts
// of the batch run: policy, publication consent, the four validity bounds in
// three forms each and the request content as RTF table rows.
#pragma once

#include <vector>

class CSmartTag;
class CStrReplacer;

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

// Sets the request's tags in the store; a tag the store holds already keeps
// its value.
void AddCertRequestTags(const vocabulary::IdReqInterface& builder, CSmartTag& tags);

// The tags of a request's certificate entries: one entry's as they are,
// several with "$(Cert[i])" (i from 0) in front of each name.
void AddCertificateTags(const std::vector<const CSmartTag*>& entries, CStrReplacer& tags);

} // namespace issuance
