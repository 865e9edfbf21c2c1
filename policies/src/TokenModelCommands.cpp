// The token model list's commands: the new model wizard, the change of a
// model's slots and codes, its status, its showing in the portal and its
// description.
#include "policies/TokenModelCommands.h"
#include "policies/TokenModelWizard.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "lists/CommandHandlers.h"
#include "lists/CommandState.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "shell/DocViewers.h"

namespace policies {

namespace {

using lists::ListCommandContext;

constexpr int kNewModel = 1230, kModifyModel = 1233, kShowModel = 1237;

// Gives the id of the selected model, or nothing when no row is selected. The command state is
// read only after GetSelectedId has succeeded.
std::optional<int> SelectedModel(ListCommandContext& ctx)
{
    if (!ctx.commands.GetSelectedId())
        return std::nullopt;
    return ctx.commands.State().m_nSelId;
}

// One simple change of a model, described as data so that Change can serve four commands. The
// portal member picks the remote call and with it the meaning of value: a flag of 1 or 0 for the
// portal, otherwise the new status.
struct ModelChange {
    int command;
    bool portal;
    int value;
    uint32_t success, failure;
};

// The handlers keep references to these rows, so the table must have static storage. A further row
// is registered without more code.
const ModelChange kChanges[] = {
    {1234, false, 69, IDS_TM_ACTIVATED, IDS_TM_NOT_ACTIVATED},
    {1235, false, 70, IDS_TM_DISABLED, IDS_TM_NOT_DISABLED},
    {1238, true, 1, IDS_TM_SHOWN_IN_PORTAL, IDS_TM_NOT_SHOWN_IN_PORTAL},
    {1239, true, 0, IDS_TM_HIDDEN_IN_PORTAL, IDS_TM_NOT_HIDDEN_IN_PORTAL},
};

// Command 1235, for example, has portal false and value 70, so it calls
// brix_ChangeTokenModelStatus with 70 and then shows 70 as the new status. Command 1238 has portal
// true and value 1, so it sends the flag 1 and passes on the status the row already had, because 1
// is not a status.
void Change(ListCommandContext& ctx, const ModelChange& c)
{
    const auto id = SelectedModel(ctx);
    if (!id)
        return;
    const BrixHandles h = ctx.doc.GetHandles();
    const int result = c.portal ? brix_ChangeTokenModelShowInPortal(h.connection, h.userContext, h.sessionContext, *id,
                                                                     uint8_t(c.value))
                                : brix_ChangeTokenModelStatus(h.connection, h.userContext, h.sessionContext, *id,
                                                              c.value);
    if (result != 0) {
        AfxMessageBox(FormatRes(c.failure, *id), MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(c.success, *id), MB_OK | MB_ICONINFORMATION);
    // The portal flag comes with the selection's properties, read again.
    ctx.commands.ShowNewStatus(c.portal ? ctx.commands.State().m_nStatus : c.value);
}

void ShowModel(ListCommandContext& ctx)
{
    const auto id = SelectedModel(ctx);
    if (!id)
        return;
    const auto model = ObjectCaches(ctx.doc).tokenModel.Get(ctx.doc, *id, true);
    // A model that cannot be had still opens the window, with a text about its configuration in
    // place of the description.
    const QString text = model ? model->GetDescription() : GetResString(IDS_TM_BAD_CONFIGURATION);
    shell::CEditInfo dlg(GetResString(IDS_TM_INFO_TITLE), FormatRes(IDS_TM_INFO_HEADING, *id), text, &ctx.view);
    dlg.DoModal();
}

void ModifyModel(ListCommandContext& ctx)
{
    const auto id = SelectedModel(ctx);
    if (!id)
        return;
    const auto model = ObjectCaches(ctx.doc).tokenModel.Get(ctx.doc, *id, true);
    if (!model)
        return;
    // Both pages work on the same model. They are declared before the sheet so that the sheet,
    // which is given their addresses, is destroyed first.
    CDlgNewTokenVendorSlots slotSet(&ctx.doc, model);
    CDlgNewTokenVendorSecurity security(&ctx.doc, model);
    CTokenModelSheet sheet(FormatRes(IDS_TM_MODIFY_TITLE, model->GetName()), &ctx.view);
    sheet.AddPage(&slotSet);
    sheet.AddPage(&security);
    sheet.DoModal();
}

} // namespace

// Runs the wizard as a small state machine: each pass shows the window of the current step, and
// StepAfter picks the next one from its result. The three dialogs live outside the loop, so their
// data is still there when the user goes back. Returns true only when a model was created, which
// tells the caller to refresh the list.
bool RunNewTokenModelWizard(CRovDoc& doc, QWidget* parent)
{
    CDlgNewTokenVendorSelect select(&doc, parent);
    CDlgNewTokenVendorPlastic plastic(QStringLiteral("info plastic"), &doc, parent);
    CDlgNewTokenVendorMifare mifare(QStringLiteral("info plastic"), &doc, parent);
    WizardStep step = WizardStep::Select;
    for (;;) {
        // This is a reference, so the graphic and mifare flags read at the end of the pass are
        // those the dialog has just left there, not those from before it was shown.
        const VendorSelectData& d = select.Data();
        int result = 0;
        switch (step) {
        case WizardStep::Select:
            result = select.DoModal();
            // The description depends on the choices of the first step, so both later dialogs get
            // it again each time the user moves on, even if one of them will be skipped.
            if (result == kResultNext) {
                plastic.SetStatusText(select.GetDescription());
                mifare.SetStatusText(select.GetDescription());
            }
            break;
        case WizardStep::Plastic: result = plastic.DoModal(); break;
        case WizardStep::Mifare: result = mifare.DoModal(); break;
        case WizardStep::Sheet: {
            // The sheet and its pages are made anew each time.
            const ModelKind kind = d.Kind();
            // The pages are owned here and declared ahead of the sheet, so they outlive it. Those
            // the kind does not need stay null.
            std::unique_ptr<CTokenModelPage> first;
            std::unique_ptr<CDlgNewTokenVendorSlots> slotSet;
            std::unique_ptr<CDlgNewTokenVendorSecurity> security;
            std::unique_ptr<CDlgNewTokenVendorSummary> summary;
            const uint32_t caption = kind == ModelKind::Pkcs11 ? IDS_TM_WIZARD_PKCS11
                                     : kind == ModelKind::Csp  ? IDS_TM_WIZARD_CSP
                                                               : IDS_TM_WIZARD_GRAPHIC;
            if (kind == ModelKind::Pkcs11) {
                first = std::make_unique<CDlgNewTokenVendor>(&doc);
                slotSet = std::make_unique<CDlgNewTokenVendorSlots>(&doc);
                security = std::make_unique<CDlgNewTokenVendorSecurity>(&doc);
                // The last page of the sheet gets the data of the earlier steps: the security page
                // for PKCS#11, the summary for the other kinds. It receives pointers into the
                // dialogs, which outlive the page.
                security->SetSteps(&select.Data(), &plastic.Data(), &mifare.Data());
            } else {
                if (kind == ModelKind::Csp)
                    first = std::make_unique<CDlgNewTokenVendorCsp>(&doc);
                summary = std::make_unique<CDlgNewTokenVendorSummary>(&doc);
                summary->SetSteps(&select.Data(), &plastic.Data(), &mifare.Data());
            }
            CTokenModelSheet sheet(GetResString(caption), parent);
            // The order in this list is the order of the pages. PKCS#11 shows three pages, CSP two
            // and a graphic model only the summary; null entries are skipped. The casts give the
            // entries one common type, which the list needs.
            for (CTokenModelPage* page : {first.get(), static_cast<CTokenModelPage*>(slotSet.get()),
                                          static_cast<CTokenModelPage*>(security.get()),
                                          static_cast<CTokenModelPage*>(summary.get())})
                if (page)
                    sheet.AddPage(page);
            result = sheet.DoModal();
            break;
        }
        // The end states show no window. StepAfter sets them at the end of one pass, and the next
        // pass turns them into the return value.
        case WizardStep::Done: return false;
        case WizardStep::Created: return true;
        }
        step = StepAfter(step, result, d.graphic, d.mifare);
    }
}

void RegisterTokenModelCommands()
{
    lists::RegisterListCommandHandler(kNewModel, [](ListCommandContext& ctx) {
        if (RunNewTokenModelWizard(ctx.doc, &ctx.view))
            ctx.view.RefreshAfterChange();
    });
    lists::RegisterListCommandHandler(kModifyModel, ModifyModel);
    lists::RegisterListCommandHandler(kShowModel, ShowModel);
    // Capturing c by reference is sound because it refers to the table row, not to a copy local to
    // the loop.
    for (const ModelChange& c : kChanges)
        lists::RegisterListCommandHandler(c.command, [&c](ListCommandContext& ctx) { Change(ctx, c); });
}

} // namespace policies
