// The certificate wizards of the subscriber lists: the options step, the
// request content the chosen policy prescribes, then the run that issues the
// certificate.
#pragma once

#include "session/RequestWizards.h"

#include <cstdint>
#include <functional>
#include <memory>

class CRovDoc;
class CUlvClient;
class QWidget;
namespace lists {
struct ListCommandContext;
}

namespace issuance {

// The selected subscriber of the list, loaded; null when none is selected or
// the load failed (the remote layer has said what it says).
std::unique_ptr<CUlvClient> LoadSelected(lists::ListCommandContext& c);

// A certificate from the PKCS#10 request the operator picks.
void IssueFromRequest(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc, QWidget* view);
// A certificate for a public key from a request, key or certificate file.
void IssueFromPublicKey(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc, QWidget* view);
// A certificate for a key pair made for it, saved as a PKCS#12 or as files.
void IssueWithKeyPair(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc, QWidget* view);

// The task forms' steps: the request pages for a subscriber the subscriber
// dialog gave, with Back to that dialog (Back is returned from the first page).
WizardEnd IssueFromSubscriber(bool fromRequest, CUlvClient& client, int32_t clientProfileId, CRovDoc& doc);
WizardEnd IssueKeyPairFromSubscriber(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc);

// A new subscriber in the subscriber dialog (titleKind names the request),
// loaded, then the pages; their Back shows the subscriber dialog again. A
// subscriber that cannot be loaded ends it silently.
void RunWithNewSubscriber(CRovDoc& doc, int titleKind,
                          const std::function<WizardEnd(CUlvClient&, int32_t clientProfileId)>& pages);

} // namespace issuance
