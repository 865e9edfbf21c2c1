/*
 * Ties menu commands to the actions that mend a chip token: correcting its serial number on the
 * server, reprinting its PIN envelope and opening the unlock dialog. The list commands act on the
 * selected row and do nothing without one; the session commands need no selection.
 */
#include "personalization/TokenRepairCommands.h"

#include "personalization/DlgUnlockPin.h"
#include "personalization/EnvelopeReprint.h"

#include "issuance/ConfirmDialogs.h"

#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "shell/SessionCommands.h"

namespace personalization {

namespace {

using lists::ListCommandContext;

// The chip's serial number becomes the typed prefix followed by the present one.
void RepairSerial(ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return;
    const int token = c.commands.State().m_nSelId;
    issuance::CDlgRepairToken dlg(token, &c.doc, &c.view);
    if (dlg.DoModal() == QDialog::Rejected)
        return;
    // A reference into the dialog: the UTF-16 pointers passed below stay valid because dlg lives
    // until this function returns.
    const auto& data = dlg.GetData();
    const BrixHandles h = c.doc.GetHandles();
    // The old and the new serial go along with the token id. Zero means the change was made, and
    // only then is the list refreshed.
    if (brix_TokenSerialChange(h.connection, h.userContext, h.sessionContext, token,
                               reinterpret_cast<const char16_t*>(data.m_strSerial.utf16()),
                               reinterpret_cast<const char16_t*>(data.m_strNewSerial.utf16())) != 0) {
        AfxMessageBox(IDS_TOKEN_NOT_REPAIRED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(IDS_TOKEN_REPAIRED, MB_OK | MB_ICONINFORMATION);
    c.view.RefreshAfterChange();
}

void ReprintEnvelope(ListCommandContext& c)
{
    if (c.commands.GetSelectedId())
        ReprintPinEnvelope(c.doc, c.commands.State().m_nSelId, &c.view);
}

} // namespace

void RegisterTokenRepairCommands()
{
    lists::RegisterListCommandHandler(1360, RepairSerial);
    lists::RegisterListCommandHandler(1359, ReprintEnvelope);
    // The session window's card commands: restore form, default codes.
    for (const int command : {1390, 1391})
        shell::RegisterSessionCommand(command, [command](CRovDoc& doc, QWidget*) {
            // Command 1390 opens the dialog with 1, and 1391 with 0.
            CDlgUnlockPin dlg(command == 1390 ? 1 : 0, &doc, nullptr);
            dlg.DoModal();
        });
}

} // namespace personalization
