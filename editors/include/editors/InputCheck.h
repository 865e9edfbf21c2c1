// What the value inputs and prompts add to the editors' refusals: the
// shortest secrets, refusals by string-table text, and the report of a
// check's verdict.
#pragma once

#include "editors/EditorSupport.h"

#include <cstdint>

class CRovDialog;

namespace editors {

// The shortest password that may protect a private key, and the shortest PIN.
inline constexpr int kMinKeyPassword = 8;
inline constexpr int kMinPin = 4;

// A refusal with the string-table text of id.
Refusal Failure(uint32_t id, int focus);

// Refuses the verdict's value in the dialog (the whole text of a line edit
// selected, so that typing replaces it). True when there was nothing to refuse.
bool ReportCheck(CRovDialog& dialog, const Verdict& verdict);

} // namespace editors
