// The placeholders that describe a certificate request, for the printouts
// of the batch run: policy, publication consent, the four validity bounds in
// three forms each and the request content as RTF table rows.
#pragma once

class CSmartTag;

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

// Sets the request's tags in the store; a tag the store holds already keeps
// its value.
void AddCertRequestTags(const vocabulary::IdReqInterface& builder, CSmartTag& tags);

} // namespace issuance
