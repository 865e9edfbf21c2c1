// The task forms' token wizards: a token for a new subscriber, and the two
// batch personalizations, whose run this program does not have.
#include "personalization/TokenWizard.h"

#include "personalization/PersDriver.h"

#include "issuance/RequestWizards.h"

#include "card_devices/PcSc.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "remote/UlvClient.h"
#include "requests/DlgReqBatchConfig.h"
#include "requests/DlgReqIDBatchConfig.h"
#include "requests/DlgReqToken.h"
#include "requests/DlgReqTokenPolicy.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "session/TokenModel.h"
#include "session/TokenPolicy.h"
#include "subscribers/DlgClientExtBatchSel.h"

#include <QDialog>

#include <memory>

namespace personalization {

namespace {

constexpr int kTitleToken = 0;

// Never a batch that ends as if it had run.
void NotSupported()
{
    // Both batch drivers end here once their dialogs have been completed, so the operator is told
    // that nothing was run. A cancelled dialog skips this message.
    AfxMessageBox(IDS_BATCH_PERS_NOT_SUPPORTED, MB_OK | MB_ICONINFORMATION);
}

// The reader object and the environment live on this stack frame, and env holds a plain pointer to
// readers. The callback captures env by reference, so it must have finished before this function
// returns.
void RunTokenRequest(CRovDoc& doc)
{
    card_devices::CPcSc readers(std::shared_ptr<card_devices::IPcScApi>(card_devices::NewPcScLite()));
    PersDriverEnv env;
    env.readers = &readers;
    issuance::RunWithNewSubscriber(doc, kTitleToken, [&](CUlvClient& client, int32_t) {
        return RunTokenPages(client, false, doc, env, false);
    });
}

// The pages of the API batch: the external profile, the token request, the
// certificate page when the model maps handles to slots, the configuration.
bool RunApiBatchPages(CRovDoc& doc)
{
    // One profile dialog serves the whole loop, so going back to it shows the same object again.
    // The request page depends on the chosen profile and is therefore built later.
    CDlgClientExtBatchSel profiles(&doc, nullptr);
    std::unique_ptr<requests::CDlgReqTokenBatchMain> request;
    std::unique_ptr<requests::CDlgReqTokenPolicyBatch> content;
    std::unique_ptr<requests::CDlgReqBatchConfig> config;
    // The loop is a small state machine: a case sets the next page and its break leaves the
    // switch, not the loop. Only a return ends it, with true meaning that the last page was
    // confirmed.
    enum { kProfile, kRequest, kContent, kConfig } page = kProfile;
    for (;;) {
        switch (page) {
        case kProfile:
            if (profiles.DoModal() != QDialog::Accepted)
                return false;
            // The profile is a constructor argument of the request page, so passing the profile
            // page again replaces that page, and what was entered on it is gone.
            request = std::make_unique<requests::CDlgReqTokenBatchMain>(profiles.GetData().m_iCbxProfile, &doc, false,
                                                                        nullptr);
            page = kRequest;
            break;
        case kRequest: {
            // Coming back from a later page shows this same object again, hence the flag is
            // cleared before each showing and not just the first.
            request->SetInitialized(false);
            const int step = request->DoModal();
            if (step == requests::kPageBack) {
                page = kProfile;
                break;
            }
            // Two codes count as cancel. Any other code except Back moves forward.
            if (step == IDCANCEL || step == QDialog::Rejected)
                return false;
            const requests::CDlgReqToken::DATA& d = request->Data();
            // Once made, the content page is kept. On later passes it is brought up to date with
            // the policy and offsets now chosen on the request page.
            if (!content)
                content = std::make_unique<requests::CDlgReqTokenPolicyBatch>(
                    d.m_iCbxTokenPolicy, d.m_offsetSeconds, d.m_offsetSpan,
                    GetResString(IDS_BATCH_PERS_PROCESS), &doc, nullptr);
            else
                content->SetTokenRequest(d.m_iCbxTokenPolicy, d.m_offsetSeconds, d.m_offsetSpan, d.m_strClientText);
            // Without a model, or with one that has no map block, the content page is skipped.
            page = d.m_model && d.m_model->HasMapBlock() ? kContent : kConfig;
            break;
        }
        case kContent: {
            const int step = content->DoModal();
            if (step == requests::kPageBack)
                page = kRequest;
            else if (step == IDCANCEL || step == QDialog::Rejected)
                return false;
            else
                page = kConfig;
            break;
        }
        case kConfig: {
            const requests::CDlgReqToken::DATA& d = request->Data();
            // The policy is fetched on each arrival here, since the operator may have gone back
            // and picked another. A null policy ends the wizard before the configuration page is
            // shown.
            const std::shared_ptr<const CTokenPolicy> policy = ObjectCaches(doc).tokenPolicy.Get(doc, d.m_iCbxTokenPolicy);
            if (!policy) {
                AfxMessageBox(IDS_BATCH_TOKEN_POLICY_INFO_FAILED, MB_OK | MB_ICONERROR);
                return false;
            }
            if (!config)
                config = std::make_unique<requests::CDlgReqBatchConfig>(true, policy->GetClientProfileId(),
                                                                        std::vector<vocabulary::IdReqInterface*>{},
                                                                        &doc, nullptr);
            const int step = config->DoModal();
            // Back mirrors the choice made after the request page. If the content page was skipped
            // on the way here, it must be skipped on the way back too.
            if (step == requests::CDlgReqBatchConfig::kBack)
                page = d.m_model && d.m_model->HasMapBlock() ? kContent : kRequest;
            else if (step == IDCANCEL || step == QDialog::Rejected)
                return false;
            else
                return true;
            break;
        }
        }
    }
}

void RunApiBatchPersonalization(CRovDoc& doc)
{
    if (RunApiBatchPages(doc))
        NotSupported();
}

void RunTokenRequestBatch(CRovDoc& doc)
{
    requests::CDlgReqIDBatchConfig config(&doc, nullptr);
    const int step = config.DoModal();
    if (step != IDCANCEL && step != QDialog::Rejected)
        NotSupported();
}

} // namespace

// The three functions above have internal linkage, so other files can reach them only through this
// registration.
void RegisterTaskDrivers()
{
    RegisterRequestDriver(kTokenRequest, RunTokenRequest);
    RegisterRequestDriver(kApiBatchPersonalization, RunApiBatchPersonalization);
    RegisterRequestDriver(kTokenRequestBatch, RunTokenRequestBatch);
}

} // namespace personalization
