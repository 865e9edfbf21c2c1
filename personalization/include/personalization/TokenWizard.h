// The token wizard of the subscriber lists: the token request, the request
// content of its certificates (when the model maps handles to slots), then
// the card's personalization.
#pragma once

class CRovDoc;
class CUlvClient;
class QWidget;

namespace personalization {

struct PersDriverEnv;

// additional: an existing token of the subscriber receives further objects.
void PersonalizeToken(CUlvClient& client, bool additional, CRovDoc& doc, QWidget* view, const PersDriverEnv& env);

void RegisterTokenWizard();

} // namespace personalization
