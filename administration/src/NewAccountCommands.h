// The account commands that make accounts and their certificates: the new
// account, a certificate from a PKCS#10 file, the certificate onto the card,
// a key and certificate in a PKCS#12 file, and the renewal.
#pragma once

namespace administration {

void RegisterNewAccountCommands();

} // namespace administration
