/*
 * Tells the user why an input was refused and selects the text to retype.
 */
#include "editors/InputCheck.h"

#include "core/ResString.h"
#include "gui/RovDialog.h"

#include <QLineEdit>

namespace editors {

bool ReportCheck(CRovDialog& dialog, const Verdict& verdict)
{
    if (!verdict)
        return true;
    Refuse(dialog, *verdict);
    // A focus control that yields no QLineEdit is left without a selection.
    if (auto* edit = gui::ctrl<QLineEdit>(&dialog, verdict->focus))
        edit->selectAll();
    return false;
}

Refusal Failure(uint32_t id, int focus)
{
    return {GetResString(id), focus};
}

} // namespace editors
