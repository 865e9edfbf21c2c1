// Session commands that feature folders handle (the case consoles): each
// registers its handler once at start-up; a command without one says "not
// available".
#pragma once

#include <QWidget>

#include <functional>

class CRovDoc;

namespace shell {

using SessionCommandHandler = std::function<void(CRovDoc& doc, QWidget* frame)>;

// A later registration of the same command replaces the earlier one.
void RegisterSessionCommand(int command, SessionCommandHandler handler);
// Null when none is registered.
const SessionCommandHandler* FindSessionCommand(int command);

} // namespace shell
