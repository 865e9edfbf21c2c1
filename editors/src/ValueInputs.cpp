/*
 * Hooks the country, string and QC statement dialogs into the editors; call it before an editor
 * needs them.
 */
#include "editors/Commands.h"
#include "editors/DlgCountryCode.h"
#include "editors/DlgInputString.h"
#include "editors/DlgQcS.h"
#include "editors/ItemEditors.h"
#include "editors/EditorSupport.h"

namespace editors {

void RegisterValueInputs()
{
    SetCountryPicker(&CDlgCountryCode::Pick);
    SetStringInput(&CDlgInputString::Ask);
    ItemEditors().qcStatement = &CDlgQcS::Edit;
}

} // namespace editors
