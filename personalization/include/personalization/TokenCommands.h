// The token list commands and the subscriber objects of a token request.
#pragma once

namespace personalization {

void RegisterTokenCommands();

} // namespace personalization
