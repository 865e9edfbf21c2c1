// The list commands this folder handles.
#pragma once

namespace editors {

// Puts the folder's command handlers into the lists' registry; called once
// at start-up, before the first list opens.
void RegisterCommands();

// Makes the country picker and the text input the ones every element editor opens.
void RegisterValueInputs();

} // namespace editors
