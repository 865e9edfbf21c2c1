// The token list commands and the subscriber objects of a token request.
#pragma once

namespace personalization {

void RegisterTokenCommands();

// Whether the token dialogs open read-only for the account type: the
// auditors (2, 4 and 6) only look.
bool TokenDialogsReadOnly(int accountType);

} // namespace personalization
