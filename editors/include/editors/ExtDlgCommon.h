// What the extension editors share beside their frame.
#pragma once

#include "editors/ExtensionChecks.h"

#include <QStringList>

#include <optional>

class CRovDialog;

namespace editors {

// A refused value: its message in an error box (while the dialog shows
// validation messages) and the focus on its control. True when refused.
bool Refused(CRovDialog& dialog, const Verdict& refusal);

// The refusal of a message without arguments.
Refusal RefusalOf(uint32_t message, int control);

// The registry key of a list editor's column layout.
QString ListKey(const char* name);

// The string-table texts of column titles.
QStringList Titles(std::initializer_list<uint32_t> ids);

}  // namespace editors
