// The token wizard of the subscriber lists: the token request, the request
// content of its certificates (when the model maps handles to slots), then
// the card's personalization.
#pragma once

#include "session/RequestWizards.h"

class CRovDoc;
class CUlvClient;
class QWidget;

namespace personalization {

struct PersDriverEnv;

// additional: an existing token of the subscriber receives further objects.
void PersonalizeToken(CUlvClient& client, bool additional, CRovDoc& doc, QWidget* view, const PersDriverEnv& env);

// The same pages; with Back shown on the first, its Back is returned.
WizardEnd RunTokenPages(CUlvClient& client, bool additional, CRovDoc& doc, const PersDriverEnv& env, bool hideBack);

void RegisterTokenWizard();
// The token personalization and the token batches of the operator's task forms.
void RegisterTaskDrivers();

} // namespace personalization
