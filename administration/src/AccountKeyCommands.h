// The account commands that make an account's key pair and certificate.
#pragma once

namespace administration {

void RegisterAccountKeyCommands();

} // namespace administration
