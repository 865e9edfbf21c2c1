/*
 * Ties command numbers to the handlers for cases, token requests and emails. RegisterCaseCommands
 * enters them in the list and session command tables; a handler then runs with a context that
 * gives it the document, the view and the command state. Handlers that work on a row first call
 * GetSelectedId and return if it fails, and only then read m_nSelId. Status changes go to the
 * server first and reach the row through ShowNewStatus only after success.
 */
#include "subscribers/CaseCommands.h"

#include "subscribers/CaseDialogs.h"
#include "subscribers/DlgIDRequestShow.h"
#include "subscribers/DlgWniosek.h"

#include "CaseWaitCursor.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "remote/UlvRequest.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "shell/SessionCommands.h"

namespace subscribers {

namespace {

using lists::ListCommandContext;

// The auditor types see the token requests without their status buttons.
bool AuditorType(const CRovDoc& doc)
{
    const int type = doc.GetAccountType();
    return type == 2 || type == 4 || type == 6;
}

void ShowCase(ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return;
    CDlgCaseItems dialog(&c.doc, c.commands.State().m_nSelId, &c.view);
    dialog.DoModal();
}

// The row shows the status the request has when the view closes.
void ShowRequest(ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return;
    CaseWaitCursor wait;
    CDlgIDRequestShow dialog(AuditorType(c.doc), c.commands.State().m_nSelId, &c.doc, &c.view);
    dialog.DoModal();
    // The request is reached through the dialog, so it has to be read while the dialog still
    // exists.
    const CUlvRequest* request = dialog.Request();
    // The row is touched only if the request's result is 0 and its status differs from the one in
    // the command state.
    if (request && request->GetResult() == 0 && request->GetStatus() != c.commands.State().m_nStatus)
        c.commands.ShowNewStatus(request->GetStatus());
    c.view.RefreshAfterChange();
}

// The target of each ID-request step in the command state.
int RequestTarget(const lists::CommandState& s, int command)
{
    switch (command) {
    case 1490: return s.m_nAcceptTo;
    case 1491: return s.m_nRejectTo;
    case 1492: return s.m_nPauseTo;
    case 1493: return s.m_nResumeTo;
    case 1494: return s.m_nCancelTo;
    case 1495: return s.m_nReceiveTo;
    case 1496: return s.m_nReleaseTo;
    // Not reached through the registered numbers, as 1490 to 1496 all have a case above.
    default: return 0;
    }
}

// One handler serves all seven steps and tells them apart by c.command: 1492, for example, sends
// the status held in m_nPauseTo.
void ChangeRequestStatus(ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return;
    const int target = RequestTarget(c.commands.State(), c.command);
    CUlvRequest request(c.doc, 0, c.commands.State().m_nSelId, 0);
    // The target has to be set before ChangeStatus, which takes no argument of its own.
    request.SetNewStatus(target);
    if (request.ChangeStatus() != 0) {
        AfxMessageBox(IDS_TOKEN_REQUEST_STATUS_FAILED, MB_OK);
        return;
    }
    AfxMessageBox(IDS_TOKEN_REQUEST_STATUS_CHANGED, MB_OK);
    c.commands.ShowNewStatus(target);
}

// One email command: the status it sends and the texts for failure and success, both formatted
// with the message id.
struct EmailStep {
    int command, status;
    uint32_t failed, done;
};
// 1482 and 1765 do the same thing, so their rows must be kept alike.
constexpr EmailStep kEmailSteps[] = {{1482, 193, IDS_EMAIL_NOT_ACCEPTED, IDS_EMAIL_ACCEPTED},
                                     {1483, 192, IDS_EMAIL_NOT_REJECTED, IDS_EMAIL_REJECTED},
                                     {1765, 193, IDS_EMAIL_NOT_ACCEPTED, IDS_EMAIL_ACCEPTED}};

void ChangeEmailStatus(ListCommandContext& c, const EmailStep& step)
{
    if (!c.commands.GetSelectedId())
        return;
    const int id = c.commands.State().m_nSelId;
    const BrixHandles h = c.doc.GetHandles();
    // Zero means success. On failure the row keeps its old status.
    if (brix_ChangeEmailStatus(h.connection, h.userContext, h.sessionContext, id, step.status) != 0) {
        AfxMessageBox(FormatRes(step.failed, id), MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(step.done, id), MB_OK | MB_ICONINFORMATION);
    c.commands.ShowNewStatus(step.status);
}

// Needs no selected row, since the dialog asks for node and day itself.
void GroupProduction(ListCommandContext& c, int mode)
{
    CDlgGroupPreprod dialog(mode, &c.doc, &c.view);
    dialog.DoModal();
}

void ShowEmail(ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return;
    CDlgEmailShow dialog(c.commands.State().m_nSelId, &c.doc, &c.view);
    dialog.DoModal();
}

} // namespace

void RegisterCaseCommands()
{
    using lists::RegisterListCommandHandler;
    RegisterListCommandHandler(1380, ShowCase);
    RegisterListCommandHandler(1326, ShowRequest);
    for (int command = 1490; command <= 1496; ++command)
        RegisterListCommandHandler(command, ChangeRequestStatus);
    RegisterListCommandHandler(1497, [](ListCommandContext& c) { GroupProduction(c, CDlgGroupPreprod::Receive); });
    RegisterListCommandHandler(1498, [](ListCommandContext& c) { GroupProduction(c, CDlgGroupPreprod::Release); });
    RegisterListCommandHandler(1779, ShowEmail);
    // The lambda keeps a reference to the table row. That works because kEmailSteps has static
    // storage; a table local to this function would be gone when the command runs.
    for (const EmailStep& step : kEmailSteps)
        RegisterListCommandHandler(step.command, [&step](ListCommandContext& c) { ChangeEmailStatus(c, step); });
    RegisterListCommandHandler(1766, [](ListCommandContext& c) { GroupProduction(c, CDlgGroupPreprod::Emails); });

    // Both numbers open the same window.
    for (int command : {1060, 1080})
        shell::RegisterSessionCommand(command, [](CRovDoc& doc, QWidget* frame) {
            CDlgWniosek console(&doc, frame);
            console.DoModal();
        });
    InstallRequestStatusText();
}

} // namespace subscribers
