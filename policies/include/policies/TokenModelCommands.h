// The token model list's commands.
#pragma once

class CRovDoc;
class QWidget;

namespace policies {

// The token model commands (new, modify, activate, disable, portal, show).
void RegisterTokenModelCommands();
// The new token model wizard; true when a model was created.
bool RunNewTokenModelWizard(CRovDoc& doc, QWidget* parent);

} // namespace policies
