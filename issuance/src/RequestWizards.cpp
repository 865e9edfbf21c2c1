/*
 * Leads an operator from a chosen subscriber to a certificate run: an options step, a lookup of
 * the policy's format, a content step, then the run dialog for that format. Two loops do this, one
 * for a request or public key as input and one for a key pair. The entry functions differ in
 * whether a caller's step comes before the wizard, which decides if Back is offered and if the
 * outcome is returned. List commands reach the same entry functions after loading or merging the
 * selected subscriber, which they own until the wizard returns.
 */
#include "issuance/RequestWizards.h"

#include "issuance/BatchP12Wizard.h"
#include "issuance/Commands.h"
#include "issuance/DlgPersInfoKeyCert.h"
#include "issuance/DlgPersInfoCVReq.h"
#include "issuance/DlgPersInfoKeyCV.h"
#include "issuance/DlgPersInfoP10.h"

#include "core/MessageBox.h"
#include "core/RovOption.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/FormListExt.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "requests/DlgReqKeyCert.h"
#include "requests/DlgReqP10Main.h"
#include "requests/DlgReqP10Policy.h"
#include "requests/ReqP10Content.h"
#include "resources/string_ids.h"
#include "session/ClientProfile.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "subscribers/SubscriberCommands.h"

#include <QDir>
#include <QProcess>

#include <memory>

namespace issuance {

namespace {

// The 12xx commands are registered for the subscriber list and the 17xx ones for the external
// list. Both sets start the same three wizards.
constexpr int kFromRequest = 1260;
constexpr int kFromPublicKey = 1261;
constexpr int kExtFromRequest = 1761;
constexpr int kExtFromPublicKey = 1762;
constexpr int kWithKeyPair = 1262;
constexpr int kExtWithKeyPair = 1763;

// Gathers the run's settings from both steps: the publish choice comes from the content step, the
// label and documentation prints from the options step and the program options, and the rest from
// the options step.
P10RunOptions RunOptions(bool fromRequest, const requests::CDlgReqP10Main::DATA& d,
                         const requests::CDlgReqP10Policy::DATA& content, const CRovOption& opt)
{
    P10RunOptions o;
    SetDocumentPrints(d, opt, o.label, o.documentation);
    o.policyName = d.m_strCbxCertPolicy;
    o.policyId = d.m_iCbxCertPolicy;
    o.inputPath = d.m_strEdFileName;
    // A request wizard has just one kind of input, so the kind chosen in the dialog counts only
    // for the public key wizard.
    o.sourceKind = fromRequest ? requests::kInputP10 : d.m_iInputKind;
    o.createDir = d.m_bBtnCreateDir != 0;
    o.dirName = d.m_strEdDirName;
    o.certName = d.m_strEdCertName;
    o.savePem = d.m_bBtnSavePem != 0;
    o.pemExt = d.m_strEdSavePemExt;
    o.saveDer = d.m_bBtnSaveDer != 0;
    o.derExt = d.m_strEdSaveDerExt;
    o.subscriberText = d.m_strClientDescription;
    o.parentNodeText = d.m_strClientDescription2;
    o.publish = content.publish != 0;
    return o;
}

// Both wizards: the options step, the policy's format, the content step
// (Back returns to the options as they were left), then the run. Back on the
// options step (shown only when the step before is the caller's) ends it.
WizardEnd RunWizard(bool fromRequest, CUlvClient& client, int32_t clientProfileId, CRovDoc& doc, QWidget* view,
                    bool hideBack)
{
    // Built once, outside the loop, so that its entries survive a Back from the content step.
    requests::CDlgReqP10Main options(fromRequest, &client, clientProfileId, &doc, hideBack, false);
    for (;;) {
        // Cancel, or a step that could not be shown, ends the wizard.
        const int step = options.DoModal();
        if (step == requests::CDlgReqP10Main::kBack)
            return WizardEnd::Back;
        if (step != requests::CDlgReqP10Main::kNext && step != IDOK)
            return WizardEnd::Cancel;
        // A reference into the dialog: after Back and a second pass it shows the newly entered
        // values.
        const requests::CDlgReqP10Main::DATA& d = options.m_data;
        int32_t format = 0;
        const BrixHandles h = doc.GetHandles();
        // The format depends on the policy chosen in this pass, so it is asked for again after
        // each Back. Any result but 0 ends the wizard, as the content step cannot be built without
        // a format.
        if (brix_GetCertPolicyFormat(h.connection, h.userContext, h.sessionContext, d.m_iCbxCertPolicy, &format) != 0) {
            AfxMessageBox(IDS_P10_FORMAT_FAILED, MB_OK);
            return WizardEnd::Cancel;
        }
        // Built anew on each pass because format, policy and input file may have changed. Entries
        // made in an earlier content step are therefore gone after Back.
        requests::CDlgReqP10Policy content(format, fromRequest, &client, d.m_iCbxCertPolicy, d.m_strEdFileName,
                                           d.m_strClientDescription, &doc);
        const int result = content.DoModal();
        if (result == requests::CDlgReqP10Policy::kBack)
            continue;
        if (result != IDOK)
            return WizardEnd::Cancel;
        // Taken before the run opens, when both steps have been accepted and their data is final.
        const P10RunOptions runOptions = RunOptions(fromRequest, d, content.m_data, SessionOptions());
        if (format == requests::kFormatX509) {
            CDlgPersInfoP10 run(fromRequest ? 1 : 0, &doc, client.GetId(), QString::fromUtf16(client.GetName()),
                                runOptions, content.GetRequest(), view);
            // Subscriber tags and request record must be in place before DoModal, which returns
            // only when the run dialog has closed.
            run.Params().subscriberTags = SubscriberTags(client);
            // The run is handed addresses inside content. They stay valid because run is declared
            // in the inner block and is destroyed before content.
            if (content.GetRequest())
                run.SetRequestRecord({&content.GetRequest()->m_tags}, &content.m_data.tags);
            run.DoModal();
        } else if (format == requests::kFormatCv) {
            CDlgPersInfoCVReq run(fromRequest ? 1 : 0, &doc, runOptions, content.GetRequest(), view);
            run.SetSubscriber(client.GetId(), QString::fromUtf16(client.GetName()));
            run.Params().subscriberTags = SubscriberTags(client);
            if (content.GetRequest())
                run.SetRequestRecord({&content.GetRequest()->m_tags}, &content.m_data.tags);
            run.DoModal();
        }
        // Continue tells that the wizard got past its steps. The result of the run's own dialog is
        // not looked at, so a caller cannot read success from it.
        return WizardEnd::Continue;
    }
}

KeyCertRunOptions KeyCertOptions(const requests::CDlgReqKeyCert::DATA& d, const CRovOption& opt)
{
    KeyCertRunOptions o;
    o.policyName = d.m_strCbxCertPolicy;
    o.policyId = d.m_iCbxCertPolicy;
    o.subscriberText = d.m_strClientDesc;
    o.parentNodeText = d.m_strClientDesc2;
    // Just two sources are passed on: a setting other than kKeyGenCa counts as kKeyGenHsm.
    o.keySource = opt.GetP12KeyGenType() == kKeyGenCa ? kKeyGenCa : kKeyGenHsm;
    o.createDir = d.m_bBtnCreateDir != 0;
    o.dirName = d.m_strEdDirName;
    o.p12File = d.m_iP12File;
    o.trustedNames = opt.GetCertificateNames();
    o.trustedPaths = opt.GetCertificatePaths();
    // The PKCS#12 and key file settings come through pointers that may be null. The matching
    // fields then keep the defaults of KeyCertRunOptions.
    if (const editors::CDlgP12::DATA* p = d.m_pP12) {
        o.p12Name = p->m_strEdFileName;
        o.friendlyName = p->m_strEdFriendlyName;
        o.passwordMode = p->m_iNUSPass;
        o.passwordType = p->m_iCbxPassType;
        o.passwordLength = p->m_iEdPassCount;
        o.addCerts = p->m_bBtnAddCerts != 0;
        // filePath puts the template folder before a relative name and leaves an absolute one as
        // it is.
        o.envelopeTemplate = QDir(opt.GetPassTemplateDir()).filePath(p->m_strCbxPassTemplate);
    }
    if (const editors::CDlgKeyCert::DATA* k = d.m_pKeyCert) {
        o.keyName = k->m_strEdPkName;
        o.certName = k->m_strEdCertName;
        o.pubName = k->m_strEdPubName;
        o.certFormat = k->m_iCbxCertFormat;
        o.writePublicKey = k->m_bBtnPub != 0;
        o.copyTrusted = k->m_bBtnExt != 0;
    }
    o.manualReport = opt.GetBatchManualRep() != 0;
    o.reportsFolder = opt.GetBatchReports();
    o.reportFormat = opt.GetBatchRepFormat();
    o.envelopePrint = PrintCommandOf(opt.GetPinPrintProg(), opt.GetPinPrinterName(), opt.GetPinPrinterTmpDir());
    SetDocumentPrints(d, opt, o.label, o.documentation);
    return o;
}

// The key pair wizard: the options step, the policy's format, the content
// step (Back returns to the options), then the key pair run.
WizardEnd RunKeyPairWizard(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc, QWidget* view,
                           bool hideBack)
{
    // Lives across the loop like the options of the other wizard, and is also passed to the CV
    // run, which needs it alive until that run returns.
    requests::CDlgReqKeyCert options(&client, clientProfileId, &doc, hideBack, nullptr);
    for (;;) {
        const int step = options.DoModal();
        if (step == requests::CDlgReqKeyCert::kBack)
            return WizardEnd::Back;
        if (step != requests::CDlgReqKeyCert::kNext && step != IDOK)
            return WizardEnd::Cancel;
        const requests::CDlgReqKeyCert::DATA& d = options.Data();
        int32_t format = 0;
        const BrixHandles h = doc.GetHandles();
        if (brix_GetCertPolicyFormat(h.connection, h.userContext, h.sessionContext, d.m_iCbxCertPolicy, &format) != 0) {
            AfxMessageBox(IDS_P10_FORMAT_FAILED, MB_OK);
            return WizardEnd::Cancel;
        }
        // There is no input here: false and the empty file name stand where the other wizard
        // passes its request flag and path.
        requests::CDlgReqP10Policy content(format, false, &client, d.m_iCbxCertPolicy, QString(), d.m_strClientDesc,
                                           &doc);
        const int result = content.DoModal();
        if (result == requests::CDlgReqP10Policy::kBack)
            continue;
        if (result != IDOK)
            return WizardEnd::Cancel;
        // Both key pair runs take the request built by the content step, so neither starts without
        // one.
        if (format == requests::kFormatX509 && content.GetRequest()) {
            CDlgPersInfoKeyCert run(&doc, client.GetId(), QString::fromUtf16(client.GetName()),
                                    KeyCertOptions(d, SessionOptions()), content.GetRequest(), view);
            run.Params().subscriberTags = SubscriberTags(client);
            run.SetRequestRecord({&content.GetRequest()->m_tags}, &content.m_data.tags);
            run.DoModal();
        } else if (format == requests::kFormatCv && content.GetRequest()) {
            RunKeyPairCv(doc, client, options, KeyCertOptions(d, SessionOptions()), content.GetRequest(), view);
        }
        return WizardEnd::Continue;
    }
}

using Wizard = void (*)(CUlvClient&, int32_t, CRovDoc&, QWidget*);

// Ties a list command to a wizard. The wizard pointer is captured by value, since the handler
// outlives this call.
void OnSubscriberList(int command, Wizard wizard)
{
    lists::RegisterListCommandHandler(command, [wizard](lists::ListCommandContext& c) {
        // The record lives until the end of the if statement. This is long enough because the
        // wizard works through modal dialogs and returns when they are done.
        if (const std::unique_ptr<CUlvClient> client = LoadSelected(c))
            wizard(*client, c.view.Data().ClientProfileID, c.doc, &c.view);
    });
}

void OnExternalList(int command, Wizard wizard)
{
    lists::RegisterExtListCommandHandler(command, [wizard](lists::ExtListCommandContext& c) {
        const std::unique_ptr<CUlvClient> record = subscribers::MergeSelectedExternal(c, false);
        if (!record)
            return;
        // Without a profile in the view, -1 is passed as the profile id.
        wizard(*record, c.view.Profile() ? c.view.Profile()->GetId() : -1, c.doc, &c.view);
    });
}

} // namespace

// Reads the selected subscriber afresh from its id. The caller owns the record and gets null when
// nothing is selected or loading fails.
std::unique_ptr<CUlvClient> LoadSelected(lists::ListCommandContext& c)
{
    if (!c.commands.GetSelectedId())
        return nullptr;
    auto client = std::make_unique<CUlvClient>(c.doc, 0, 0, 1);
    client->Load(c.commands.State().m_nSelId);
    // Checked before Reload, so that a record that failed to load is not worked on further.
    if (client->GetResult() != 0)
        return nullptr;
    client->Reload();
    return client;
}

// Started straight from a list there is no earlier step, so Back is hidden on the options step and
// the outcome is dropped.
void IssueFromRequest(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc, QWidget* view)
{
    RunWizard(true, client, clientProfileId, doc, view, true);
}

void IssueFromPublicKey(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc, QWidget* view)
{
    RunWizard(false, client, clientProfileId, doc, view, true);
}

void IssueWithKeyPair(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc, QWidget* view)
{
    RunKeyPairWizard(client, clientProfileId, doc, view, true);
}

// For a caller with a step of its own in front: Back is shown, and WizardEnd::Back tells the
// caller to return to that step. No parent view is given to the run.
WizardEnd IssueFromSubscriber(bool fromRequest, CUlvClient& client, int32_t clientProfileId, CRovDoc& doc)
{
    return RunWizard(fromRequest, client, clientProfileId, doc, nullptr, false);
}

// The key pair counterpart, with the same meaning of the returned outcome.
WizardEnd IssueKeyPairFromSubscriber(CUlvClient& client, int32_t clientProfileId, CRovDoc& doc)
{
    return RunKeyPairWizard(client, clientProfileId, doc, nullptr, false);
}

// The handlers exist only after this call, so it has to come before the list commands are used.
void RegisterRequestWizards()
{
    OnSubscriberList(kFromRequest, IssueFromRequest);
    OnSubscriberList(kFromPublicKey, IssueFromPublicKey);
    OnExternalList(kExtFromRequest, IssueFromRequest);
    OnExternalList(kExtFromPublicKey, IssueFromPublicKey);
    OnSubscriberList(kWithKeyPair, IssueWithKeyPair);
    OnExternalList(kExtWithKeyPair, IssueWithKeyPair);
}

} // namespace issuance
