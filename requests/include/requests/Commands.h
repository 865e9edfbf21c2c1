// The list commands this folder handles.
#pragma once

namespace requests {

// Puts the folder's command handlers into the lists' registry; called once
// at start-up, before the first list opens.
void RegisterCommands();

// Publication of all certificates of a certificate policy.
void RegisterCaRequestCommands();
// Revocation, renewal and CRL generation through their dialogs.
void RegisterCertRequestCommands();
// Renewal of an account's certificate.
void RegisterAccountRenewalCommand();
// The CA key ceremonies of the CA and CA certificate lists.
void RegisterCaCeremonyCommands();
// Show, export, activation and disabling of CA and KA certificates and CAs.
void RegisterCaObjectCommands();

// The central card-issue request of a subscriber.
void RegisterCentralIssueCommands();

} // namespace requests
