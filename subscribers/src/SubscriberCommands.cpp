/*
 * Binds the subscriber, profile and history commands of the lists to the dialogs and remote calls
 * that carry them out. RegisterSubscriberCommands fills the handler tables with lambdas keyed by
 * command number; a handler that needs a selected row returns silently without one. The status
 * commands share ChangeStatus, which rewrites the row in place, while an accepted profile or new
 * subscriber dialog refreshes the list. Commands of the external list find their row by position,
 * since such a row may have no local identifier, and MergeSelectedExternal makes a local
 * subscriber of it for its caller.
 */
#include "subscribers/SubscriberCommands.h"

#include "subscribers/DlgClientHist.h"
#include "subscribers/DlgClientProfile.h"
#include "subscribers/DlgNewClientExternal.h"
#include "subscribers/DlgNewClient.h"
#include "subscribers/DlgNewClientPin.h"
#include "subscribers/DlgNewNodeClient.h"
#include "subscribers/EventHist.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/FormListExt.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "shell/FormAdmStructure.h"

namespace subscribers {
namespace {

using lists::ListCommandContext;

// Clients and client profiles have separate status numbers. ChangeStatus takes a plain int and
// sends what it is given, so a handler has to pair the constant with the remote call of the same
// kind.
constexpr int kClientActive = 101, kClientBlocked = 102;
constexpr int kProfileActive = 182, kProfileBlocked = 183;

// Account types 2, 4 and 6 count as auditors; the answer becomes the first argument of
// CDlgNewClient where a subscriber is opened without modifying.
bool IsAuditor(const CRovDoc& doc)
{
    const int type = doc.GetAccountType();
    return type == 2 || type == 4 || type == 6;
}

// The selected object's identifier; false without a selected row.
bool Selected(ListCommandContext& c, int& id)
{
    // The identifier is read from the command state after GetSelectedId has succeeded; on false
    // the caller's id keeps its value.
    if (!c.commands.GetSelectedId())
        return false;
    id = c.commands.State().m_nSelId;
    return true;
}

using StatusCall = int (*)(brixapi_t*, uint32_t, uint32_t, int, int);

// A status change: the result told, and on success the row's status cell
// shows the new status at once.
void ChangeStatus(ListCommandContext& c, StatusCall call, int status, uint32_t failed, uint32_t done)
{
    int id = 0;
    if (!Selected(c, id))
        return;
    const BrixHandles h = c.doc.GetHandles();
    // Zero is success. On any other code the row is left as it was, because the server has not
    // taken the new status.
    if (call(h.connection, h.userContext, h.sessionContext, id, status) != 0) {
        AfxMessageBox(FormatRes(failed, id), MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(done, id), MB_OK | MB_ICONINFORMATION);
    // The cell is rewritten from the status dictionary, so no new search is needed. The selection
    // has not moved, so SelectionChanged is emitted by hand to let its listeners see the new
    // status.
    const int row = c.view.SelectedItem();
    c.view.Model().SetCellText(row, c.view.StatusColumn(), c.doc.Dictionaries().status.GetName(status));
    emit c.view.SelectionChanged(row);
}

// Serves both opening and modifying. With modify the list's current profile is passed and the
// auditor flag is false whatever the account; without it the profile is 0 and the flag follows the
// account type, so type 4 gives true.
void OpenClient(ListCommandContext& c, bool modify)
{
    int id = 0;
    if (!Selected(c, id))
        return;
    CDlgNewClient dlg(!modify && IsAuditor(c.doc), modify, id, 0, modify ? c.view.Data().ClientProfileID : 0, 0,
                      &c.doc, &c.view, false, -1);
    dlg.DoModal();
}

// The selected row of the external list; null without one.
const lists::ExtClient* SelectedExternal(lists::ExtListCommandContext& c)
{
    // The view's row number is used as an index into Clients(), so both must keep the same order.
    // A row of -1 or one past the end gives null. The pointer refers to an entry of that list and
    // must not be kept once the list changes.
    const int row = c.view.SelectedItem();
    const auto& clients = c.view.Clients();
    return row >= 0 && row < static_cast<int>(clients.size()) ? &clients[static_cast<size_t>(row)] : nullptr;
}

// An external row as a subscriber record: the local subscriber's when there
// is one, with the values the external system gave over it.
std::unique_ptr<CUlvClient> ExternalRecord(CRovDoc& doc, const lists::ExtClient& client, int profileId)
{
    auto record = std::make_unique<CUlvClient>(doc, doc.GetVSpaceID(), doc.GetRaID(), 1);
    // An id of 0 marks a row without a local subscriber, so there is nothing to load.
    if (client.id != 0)
        record->Load(client.id);
    const std::shared_ptr<const CClientProfile> profile = ObjectCaches(doc).clientProfile.Get(doc, profileId);
    record->SetProfileId(profileId);
    record->SetLinkedId(client.parentId);
    // Without the profile there is no way to tell which column a value belongs to, so the record
    // goes back without the external values.
    if (!profile)
        return record;
    record->SetProfile(profile);
    record->Reload();
    const auto& attrs = profile->Attributes();
    // Written last, so that the external values end up over whatever Load and Reload put into the
    // record.
    for (const lists::ExtAttributeValue& v : client.values) {
        // v.attribute is a position in the profile's attribute list, not a column: 2 picks the
        // third attribute, and the value goes to that attribute's column. Positions outside the
        // list and empty slots are skipped.
        if (v.attribute < 0 || v.attribute >= static_cast<int>(attrs.size()) || !attrs[static_cast<size_t>(v.attribute)])
            continue;
        const CClientProfileAttr& a = *attrs[static_cast<size_t>(v.attribute)];
        if (remote::IsBinaryType(a.dataType))
            record->SetBinaryValue(a.column, v.data);
        else
            record->SetValue(a.column, v.text);
    }
    return record;
}

// Commands 1488 and 1781 work on a local subscriber and so need a nonzero id. Command 1489 also
// takes a row known only to the external system, but needs the view's profile to build the record.
void RegisterExternalCommands()
{
    using lists::ExtListCommandContext;
    lists::RegisterExtListCommandHandler(1488, [](ExtListCommandContext& c) {
        const lists::ExtClient* client = SelectedExternal(c);
        if (!client || client->id == 0)
            return;
        CDlgNewClient dlg(IsAuditor(c.doc), false, client->id, 0, 0, 0, &c.doc, &c.view, false, -1);
        dlg.DoModal();
    });
    lists::RegisterExtListCommandHandler(1781, [](ExtListCommandContext& c) {
        const lists::ExtClient* client = SelectedExternal(c);
        if (!client || client->id == 0)
            return;
        CDlgNewClientPin dlg(&c.doc, client->id, &c.view);
        dlg.DoModal();
    });
    lists::RegisterExtListCommandHandler(1489, [](ExtListCommandContext& c) {
        const lists::ExtClient* client = SelectedExternal(c);
        if (!client || !c.view.Profile())
            return;
        // Declared before the dialog, which is given the record by reference, so the record
        // outlives it.
        const std::unique_ptr<CUlvClient> record = ExternalRecord(c.doc, *client, c.view.Profile()->GetId());
        CDlgNewClientExternal dlg(*record, &c.doc, &c.view);
        dlg.DoModal();
    });
}

} // namespace

// Stores the selected external row as a local subscriber and gives its record to the caller. Null
// means no row, no profile or a failed merge; the user is told only of the last.
std::unique_ptr<CUlvClient> MergeSelectedExternal(lists::ExtListCommandContext& c, bool centralIssue)
{
    const lists::ExtClient* client = SelectedExternal(c);
    if (!client || !c.view.Profile())
        return nullptr;
    std::unique_ptr<CUlvClient> record = ExternalRecord(c.doc, *client, c.view.Profile()->GetId());
    const int rc = record->Merge(nullptr);
    if (rc != 0) {
        // Code 118 has a text of its own for a central issue; with centralIssue false the same 118
        // gives the general message.
        AfxMessageBox(centralIssue && rc == 118 ? IDS_MERGE_RANGE_FAILED : IDS_MERGE_FAILED, MB_OK);
        return nullptr;
    }
    // Gives the row its local identifier, so that commands refusing an id of 0 can work on it
    // without a new query.
    c.view.SetLocalCopy(c.view.SelectedItem(), record->GetId());
    return record;
}

void RegisterSubscriberCommands()
{
    using lists::RegisterListCommandHandler;
    RegisterListCommandHandler(1264, [](ListCommandContext& c) {
        CDlgNewClient dlg(false, false, 0, c.doc.GetOperID(), c.view.Data().ClientProfileID, 3, &c.doc, &c.view, false,
                          -1);
        // A cancelled dialog leaves the list as it is, without a refresh.
        if (dlg.DoModal() == QDialog::Accepted)
            c.view.RefreshAfterChange();
    });
    RegisterListCommandHandler(1265, [](ListCommandContext& c) { OpenClient(c, true); });
    RegisterListCommandHandler(1268, [](ListCommandContext& c) { OpenClient(c, false); });
    RegisterListCommandHandler(1266, [](ListCommandContext& c) {
        ChangeStatus(c, brix_ChangeClientStatus, kClientActive, IDS_CLIENT_NOT_ACTIVATED, IDS_CLIENT_ACTIVATED);
    });
    RegisterListCommandHandler(1267, [](ListCommandContext& c) {
        ChangeStatus(c, brix_ChangeClientStatus, kClientBlocked, IDS_CLIENT_NOT_BLOCKED, IDS_CLIENT_BLOCKED);
    });
    RegisterListCommandHandler(1782, [](ListCommandContext& c) {
        int id = 0;
        if (!Selected(c, id))
            return;
        CDlgNewClientPin dlg(&c.doc, id, &c.view);
        dlg.DoModal();
    });
    RegisterListCommandHandler(1273, [](ListCommandContext& c) {
        int id = 0;
        if (!Selected(c, id))
            return;
        CDlgClientHist dlg(id, &c.doc, &c.view);
        dlg.DoModal();
    });

    RegisterExternalCommands();
    // The structure form's new root, new node and change.
    shell::SetNodeDialogRunner([](CRovDoc& doc, const shell::NodeDialogArgs& a, QWidget* parent) {
        CDlgNewNodeClient dlg(a.operatorId, a.parentId, a.nodeValue, a.kind, &doc, parent, a.modify);
        dlg.DoModal();
    });
    RegisterListCommandHandler(1342, [](ListCommandContext& c) {
        int id = 0;
        if (!Selected(c, id))
            return;
        // Kind 0 is the one for which CEventHist loads events.
        CEventHist dlg(0, id, &c.doc, &c.view);
        dlg.DoModal();
    });

    RegisterListCommandHandler(1393, [](ListCommandContext& c) {
        CDlgNewClientProfile dlg(&c.doc, &c.view);
        if (dlg.DoModal() == QDialog::Accepted)
            c.view.RefreshAfterChange();
    });
    RegisterListCommandHandler(1394, [](ListCommandContext& c) {
        int id = 0;
        if (!Selected(c, id))
            return;
        const std::shared_ptr<const CClientProfile> profile = ObjectCaches(c.doc).clientProfile.Get(c.doc, id);
        if (!profile) {
            AfxMessageBox(IDS_CLIENT_LOAD_FAILED_DOT, MB_OK | MB_ICONERROR);
            return;
        }
        CDlgModClientProfile dlg(&c.doc, profile, &c.view);
        if (dlg.DoModal() == QDialog::Accepted)
            c.view.RefreshAfterChange();
    });
    RegisterListCommandHandler(1776, [](ListCommandContext& c) {
        ChangeStatus(c, brix_ChangeClientProfileStatus, kProfileActive, IDS_CLIENT_PROFILE_NOT_ACTIVATED,
                     IDS_CLIENT_PROFILE_ACTIVATED);
    });
    RegisterListCommandHandler(1777, [](ListCommandContext& c) {
        ChangeStatus(c, brix_ChangeClientProfileStatus, kProfileBlocked, IDS_CLIENT_PROFILE_NOT_DISABLED,
                     IDS_CLIENT_PROFILE_DISABLED);
    });
}

} // namespace subscribers
