// The commands of the case, token request and e-mail lists, and the case
// consoles of the session.
#pragma once

namespace subscribers {

void RegisterCaseCommands();

} // namespace subscribers
