/*
 * Runs the pages that gather a token request and then starts the card run, from the subscriber
 * list or the external one. A list command loads its client, the workstation's readers and
 * printers are collected, and the request page and an optional content page follow each other
 * until the user finishes or cancels. The four commands differ in the list they serve and in the
 * additional flag.
 */
#include "personalization/TokenWizard.h"

#include "personalization/PersDriver.h"

#include "issuance/RequestWizards.h"

#include "card_devices/PcSc.h"
#include "card_devices/SystemPrinters.h"
#include "core/MessageBox.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/FormListExt.h"
#include "remote/UlvClient.h"
#include "requests/DlgReqToken.h"
#include "requests/DlgReqTokenPolicy.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/TokenModel.h"
#include "subscribers/SubscriberCommands.h"

#include <memory>

namespace personalization {

namespace {

constexpr int kToken = 1263;
constexpr int kObjects = 1767;
constexpr int kExtToken = 1764;
constexpr int kExtObjects = 1768;

void UnknownResult()
{
    AfxMessageBox(IDS_UNKNOWN_DIALOG_RESULT, MB_OK | MB_ICONERROR);
}

// The workstation's readers and the printer drivers the program gave.
void RunWithWorkstation(CUlvClient& client, bool additional, CRovDoc& doc, QWidget* view)
{
    // The environment only borrows this object through a pointer, so it must stay alive until
    // PersonalizeToken returns.
    card_devices::CPcSc readers(std::shared_ptr<card_devices::IPcScApi>(card_devices::NewPcScLite()));
    PersDriverEnv env;
    env.readers = &readers;
    const card_devices::PrinterDrivers drivers = card_devices::GetPrinterDrivers();
    env.fargo = drivers.fargo;
    env.printers = drivers.printers;
    PersonalizeToken(client, additional, doc, view, env);
}

void OnSubscriberList(int command, bool additional)
{
    // A null client ends the command without a card run. Otherwise the handler owns the client and
    // lends it by reference for the length of the run.
    lists::RegisterListCommandHandler(command, [additional](lists::ListCommandContext& c) {
        if (const std::unique_ptr<CUlvClient> client = issuance::LoadSelected(c))
            RunWithWorkstation(*client, additional, c.doc, &c.view);
    });
}

void OnExternalList(int command, bool additional)
{
    lists::RegisterExtListCommandHandler(command, [additional](lists::ExtListCommandContext& c) {
        if (const std::unique_ptr<CUlvClient> record = subscribers::MergeSelectedExternal(c, false))
            RunWithWorkstation(*record, additional, c.doc, &c.view);
    });
}

} // namespace

void PersonalizeToken(CUlvClient& client, bool additional, CRovDoc& doc, QWidget* /*view*/, const PersDriverEnv& env)
{
    // The request page comes first here, with nothing to go back to, so its Back is hidden. How
    // the pages ended is not passed on.
    RunTokenPages(client, additional, doc, env, true);
}

WizardEnd RunTokenPages(CUlvClient& client, bool additional, CRovDoc& doc, const PersDriverEnv& env, bool hideBack)
{
    requests::CDlgReqToken request(additional, &client, &doc, hideBack, nullptr);
    // Made on the first Next and kept, so that its entries survive a Back.
    std::unique_ptr<requests::CDlgReqTokenPolicy> content;
    for (;;) {
        request.SetInitialized(false);
        const int step = request.DoModal();
        if (step == requests::kPageBack)
            return WizardEnd::Back;
        if (step == IDCANCEL)
            return WizardEnd::Cancel;
        if (step != requests::kPageNext) {
            UnknownResult();
            return WizardEnd::Cancel;
        }
        // A reference into the request dialog, which is declared outside the loop, so it holds
        // through the card run.
        const requests::CDlgReqToken::DATA& d = request.Data();
        // Made even when its page is not shown, since the card run below reads its data in either
        // case.
        if (!content)
            content = std::make_unique<requests::CDlgReqTokenPolicy>(
                &client, d.m_iCbxTokenPolicy, d.m_offsetSeconds, d.m_offsetSpan, d.m_strClientText, &doc, nullptr);
        else
            content->SetTokenRequest(d.m_iCbxTokenPolicy, d.m_offsetSeconds, d.m_offsetSpan, d.m_strClientText);
        // Without a model, or with one that has no map block, the content page is skipped.
        if (d.m_model && d.m_model->HasMapBlock()) {
            const int result = content->DoModal();
            // Back from the content page shows the request page again instead of ending the
            // wizard.
            if (result == requests::kPageBack)
                continue;
            if (result == IDCANCEL)
                return WizardEnd::Cancel;
            if (result != IDOK) {
                UnknownResult();
                return WizardEnd::Cancel;
            }
        }
        PersonalizeTokens(additional, doc, client, d, content->Data(), env);
        // Continue tells that the pages were completed; it carries no result of the card run.
        return WizardEnd::Continue;
    }
}

void RegisterTokenWizard()
{
    OnSubscriberList(kToken, false);
    OnSubscriberList(kObjects, true);
    OnExternalList(kExtToken, false);
    OnExternalList(kExtObjects, true);
}

} // namespace personalization
