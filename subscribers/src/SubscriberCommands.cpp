#include "subscribers/SubscriberCommands.h"

#include "subscribers/DlgClientHist.h"
#include "subscribers/DlgClientProfile.h"
#include "subscribers/DlgNewClient.h"
#include "subscribers/DlgNewClientPin.h"
#include "subscribers/EventHist.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"

namespace subscribers {
namespace {

using lists::ListCommandContext;

constexpr int kClientActive = 101, kClientBlocked = 102;
constexpr int kProfileActive = 182, kProfileBlocked = 183;

bool IsAuditor(const CRovDoc& doc)
{
    const int type = doc.GetAccountType();
    return type == 2 || type == 4 || type == 6;
}

// The selected object's identifier; false without a selected row.
bool Selected(ListCommandContext& c, int& id)
{
    if (!c.commands.GetSelectedId())
        return false;
    id = c.commands.State().m_nSelId;
    return true;
}

// The column of the status text: the kind's, or the one the server's header
// calls "Status" when its list has no such column.
int StatusColumnOf(lists::CFormListBase& view)
{
    const QStringList& columns = view.Model().Columns();
    if (view.StatusColumn() >= 0 && view.StatusColumn() < columns.size())
        return view.StatusColumn();
    return static_cast<int>(columns.indexOf(QStringLiteral("Status")));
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
    if (call(h.connection, h.userContext, h.sessionContext, id, status) != 0) {
        AfxMessageBox(FormatRes(failed, id), MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(done, id), MB_OK | MB_ICONINFORMATION);
    const int row = c.view.SelectedItem();
    c.view.Model().SetCellText(row, StatusColumnOf(c.view), c.doc.Dictionaries().status.GetName(status));
    emit c.view.SelectionChanged(row);
}

void OpenClient(ListCommandContext& c, bool modify)
{
    int id = 0;
    if (!Selected(c, id))
        return;
    CDlgNewClient dlg(!modify && IsAuditor(c.doc), modify, id, 0, modify ? c.view.Data().ClientProfileID : 0, 0,
                      &c.doc, &c.view, false, -1);
    dlg.DoModal();
}

} // namespace

void RegisterSubscriberCommands()
{
    using lists::RegisterListCommandHandler;
    RegisterListCommandHandler(1264, [](ListCommandContext& c) {
        CDlgNewClient dlg(false, false, 0, c.doc.GetOperID(), c.view.Data().ClientProfileID, 3, &c.doc, &c.view, false,
                          -1);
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

    RegisterListCommandHandler(1342, [](ListCommandContext& c) {
        int id = 0;
        if (!Selected(c, id))
            return;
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
            AfxMessageBox(IDS_CLIENT_LOAD_FAILED, MB_OK | MB_ICONERROR);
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
        ChangeStatus(c, brix_ChangeClientProfileStatus, kProfileBlocked, IDS_CLIENT_PROFILE_NOT_BLOCKED,
                     IDS_CLIENT_PROFILE_BLOCKED);
    });
}

} // namespace subscribers
