// The list commands this folder handles.
#pragma once

namespace issuance {

// Puts the folder's command handlers into the lists' registry; called once
// at start-up, before the first list opens.
void RegisterCommands();
// Show and export of documents and CRLs, and the publication of a CRL.
void RegisterDocumentCommands();
// The certificate wizards of the subscriber lists.
void RegisterRequestWizards();
// The certificate wizards and batch issues of the operator's task forms.
void RegisterTaskDrivers();

} // namespace issuance
