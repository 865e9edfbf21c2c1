// The list commands this folder handles.
#pragma once

namespace policies {

// Puts the folder's command handlers into the lists' registry; called once
// at start-up, before the first list opens.
void RegisterCommands();

// The CRL-policy dialog commands (new, new from the selected, change).
void RegisterCrlPolicyCommands();

} // namespace policies
