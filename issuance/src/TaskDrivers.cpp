// The task forms' certificate wizards: a new subscriber, then the wizards of
// the subscriber lists; and the batch issues driven by a batch file.
#include "issuance/RequestWizards.h"

#include "issuance/BatchP12Wizard.h"
#include "issuance/Commands.h"
#include "issuance/DlgPersInfoP12Batch.h"
#include "issuance/TxtDbase.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "remote/UlvClient.h"
#include "requests/BatchConfig.h"
#include "requests/DlgReqBatchConfig.h"
#include "requests/DlgReqKeyCert.h"
#include "requests/DlgReqP10Main.h"
#include "requests/DlgReqP10PolicyBatch.h"
#include "resources/string_ids.h"
#include "session/Caches.h"
#include "session/ClientProfile.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "subscribers/DlgNewClient.h"

#include <QDialog>

#include <memory>

namespace issuance {

namespace {

// The subscriber dialog's captions of the three requests.
constexpr int kTitleToken = 0, kTitleP10 = 1, kTitlePublicKey = 2;

// Only the caption differs between the two batches: the PKCS#12 batch passes true, the public-key
// batch false.
QString BatchTitle(bool personalization)
{
    return GetResString(personalization ? IDS_BATCH_PERS_PROCESS : IDS_BATCH_RECERT_PROCESS);
}

// The import file as the batch configuration reads and checks it.
class BatchFileReader : public requests::IBatchFileReader {
public:
    // Keeps a reference to the document, which must outlive the reader. The profile id is the one
    // the certificate policy names, and Load checks the file's subscriber columns against that
    // profile.
    BatchFileReader(CRovDoc& doc, int clientProfileId) : m_doc(doc), m_profileId(clientProfileId) {}

    // Builds the new file aside and takes it over only when every step has succeeded, so a failed
    // load leaves the file loaded before in place. The headerless flag is not used: the file is
    // opened outside list mode, where its first line is read as the header.
    bool Load(const QString& path, bool /*headerless*/) override
    {
        auto file = std::make_unique<CTxtDbase>(&m_doc, path, false);
        // Conversion and profile must be set before the file's Load: it decodes lines with the one
        // and compares the header with the other.
        file->SetConversion(SessionOptions().GetBatchConversion());
        auto profile = std::make_shared<CClientProfile>(m_doc);
        if (!profile->Load(m_profileId))
            return false;
        file->SetSubscriberProfile(profile);
        if (!file->Load())
            return false;
        m_file = std::move(file);
        return true;
    }
    int GetRecordCount() const override { return m_file ? m_file->GetRecordCount() : 0; }
    // With no file loaded the answer is -1, not 0.
    int GetCertSetCount() const override { return m_file ? m_file->GetHighestCertificate() : -1; }
    QString GetCertColumnName(int set, int column) const override
    {
        // Sets count from 0 here, while the file numbers them from 1 as its column names do: set 0
        // asks for the "Cert_1_" columns. A column past the end gives an empty string.
        return m_file ? m_file->GetCertificateColumns(set + 1).value(column) : QString();
    }
    // Runs the import in check-only mode, which returns before it looks for, changes or creates
    // the subscriber. The clients and the two flags are therefore needed just for the call and are
    // dropped afterwards.
    bool CheckRecordClient(int record, QString& reason) override
    {
        if (!m_file)
            return false;
        CUlvClient client(m_doc, m_doc.GetVSpaceID(), m_doc.GetRaID(), 0);
        CUlvClient node(m_doc, 0, 0, 1);
        bool created = false, updated = false;
        return m_file->ImportSubscriber(true, record, client, node, CTxtDbase::kFindOrCreate, false, created, updated,
                                        reason);
    }
    bool FillRequest(vocabulary::IdReqInterface& builder, int set, int record) override
    {
        // The set goes on unchanged, since the file also counts it from 0 in this call; the record
        // counts from 1.
        return m_file && m_file->FillCertificateRequest(builder, set, record);
    }
    // The reader keeps ownership; the pointer is null until a load succeeds and ends with the next
    // successful load.
    CTxtDbase* File() const { return m_file.get(); }

private:
    CRovDoc& m_doc;
    int m_profileId;
    std::unique_ptr<CTxtDbase> m_file;
};

// The batch wizards after their first page: the request content of the
// policy, the batch configuration, then (for the PKCS#12 batch) the run.
// Back on the content page returns Back.
WizardEnd RunBatchPages(CRovDoc& doc, int32_t policyId, const QString& policyName, bool personalization,
                        std::unique_ptr<requests::CDlgReqP10PolicyBatch>& content,
                        const requests::CDlgReqKeyCert::DATA* request)
{
    // Made once and kept, so that its entries survive a Back.
    if (!content || !content->Builder() || content->Builder()->m_iPolicyId != policyId)
        content = std::make_unique<requests::CDlgReqP10PolicyBatch>(policyId, policyName, BatchTitle(personalization),
                                                                    &doc, nullptr);
    // Lives for this call: going back from the configuration to the content page keeps its
    // entries, going back to the options page drops them. The content page survives both, as the
    // caller owns it.
    std::unique_ptr<requests::CDlgReqBatchConfig> config;
    for (;;) {
        const int step = content->DoModal();
        if (step == requests::CDlgReqP10PolicyBatch::kBack)
            return WizardEnd::Back;
        if (step != QDialog::Accepted && step != IDOK)
            return WizardEnd::Cancel;
        // The policy names the subscriber profile that the import file is checked against, so
        // without it no file reader can be made.
        const std::shared_ptr<const CCertPolicy> policy = doc.Caches().certPolicy.Get(doc, policyId);
        if (!policy || content->Data().m_builders.empty()) {
            AfxMessageBox(IDS_BATCH_POLICY_INFO_FAILED, MB_OK | MB_ICONERROR);
            return WizardEnd::Cancel;
        }
        if (!config)
            config = std::make_unique<requests::CDlgReqBatchConfig>(
                false, policy->GetClientProfileId(), content->Data().m_builders, &doc, nullptr,
                std::make_unique<BatchFileReader>(doc, policy->GetClientProfileId()));
        // Back here shows the content page again by another turn of the loop, without leaving the
        // function.
        const int configured = config->DoModal();
        if (configured == requests::CDlgReqBatchConfig::kBack)
            continue;
        if (configured != requests::CDlgReqBatchConfig::kStart && configured != IDOK)
            return WizardEnd::Cancel;
        // The public-key batch has no run.
        if (!request)
            return WizardEnd::Continue;
        // The cast relies on the reader being the BatchFileReader handed to the configuration
        // above. Its file is null when no import file was loaded successfully.
        auto* reader = static_cast<BatchFileReader*>(config->Data().m_reader.get());
        if (!reader || !reader->File() || !content->Builder())
            return WizardEnd::Cancel;
        // The run works on the file owned by the configuration and the builder owned by the
        // content page; both outlive this modal dialog.
        CDlgPersInfoP12Batch run(&doc, *reader->File(), *content->Builder(),
                                 BatchP12SettingsFrom(*request, config->Data(), SessionOptions()));
        // The result is not looked at: once the run window closes, the wizard is over and does not
        // go back.
        run.DoModal();
        return WizardEnd::Continue;
    }
}

// Shows the options page until the user leaves it or the later pages end with anything but Back.
// Options and content are declared outside the loop, so a Back finds the earlier entries.
void RunP12Batch(CRovDoc& doc)
{
    requests::CDlgReqKeyCert options(nullptr, 0, &doc, true, nullptr);
    std::unique_ptr<requests::CDlgReqP10PolicyBatch> content;
    for (;;) {
        const int step = options.DoModal();
        if (step != requests::CDlgReqKeyCert::kNext && step != IDOK)
            return;
        // Read anew in each round, because the user may have picked another policy after a Back;
        // RunBatchPages then replaces the content page.
        const requests::CDlgReqKeyCert::DATA& d = options.Data();
        if (RunBatchPages(doc, d.m_iCbxCertPolicy, d.m_strCbxCertPolicy, true, content, &d) != WizardEnd::Back)
            return;
    }
}

// Works like the PKCS#12 batch, but passes no key request, which makes RunBatchPages stop after
// the configuration.
void RunPublicKeyBatch(CRovDoc& doc)
{
    requests::CDlgReqP10Main options(false, nullptr, 0, &doc, true, true);
    std::unique_ptr<requests::CDlgReqP10PolicyBatch> content;
    for (;;) {
        const int step = options.DoModal();
        if (step != requests::CDlgReqP10Main::kNext && step != IDOK)
            return;
        const requests::CDlgReqP10Main::DATA& d = options.m_data;
        if (RunBatchPages(doc, d.m_iCbxCertPolicy, d.m_strCbxCertPolicy, false, content, nullptr) != WizardEnd::Back)
            return;
    }
}

} // namespace

// The dialog object stays the same over all rounds, so a Back from the later pages shows it with
// its data. Any other end of those pages ends the wizard.
void RunWithNewSubscriber(CRovDoc& doc, int titleKind,
                          const std::function<WizardEnd(CUlvClient&, int32_t clientProfileId)>& pages)
{
    CDlgNewClient subscriber(false, false, 0, 0, 0, 0, &doc, nullptr, true, titleKind);
    for (;;) {
        if (subscriber.DoModal() != QDialog::Accepted)
            return;
        // A new client is loaded in each round from the id the dialog holds, so nothing set by the
        // later pages is carried into the next round.
        CUlvClient client(doc, 0, 0, 1);
        client.Load(subscriber.GetData().m_iNewClientId);
        if (client.GetResult() != 0)
            return;
        client.Reload();
        if (pages(client, subscriber.GetData().m_iCbxProfile) != WizardEnd::Back)
            return;
    }
}

void RegisterTaskDrivers()
{
    // Makes the driver for one kind of request: issue(true) gives the PKCS#10 title and
    // IssueFromSubscriber with true. The returned lambda copies fromRequest because it outlives
    // this call; the inner one may capture by reference, as it runs while the driver is still on
    // the stack.
    const auto issue = [](bool fromRequest) {
        return [fromRequest](CRovDoc& doc) {
            RunWithNewSubscriber(doc, fromRequest ? kTitleP10 : kTitlePublicKey, [&](CUlvClient& c, int32_t profile) {
                return IssueFromSubscriber(fromRequest, c, profile, doc);
            });
        };
    };
    RegisterRequestDriver(kP10Request, issue(true));
    RegisterRequestDriver(kPublicKeyRequest, issue(false));
    // Needs its own driver because the key pair pages take no fromRequest flag.
    RegisterRequestDriver(kKeyCertRequest, [](CRovDoc& doc) {
        RunWithNewSubscriber(doc, kTitleToken,
                             [&](CUlvClient& c, int32_t profile) { return IssueKeyPairFromSubscriber(c, profile, doc); });
    });
    RegisterRequestDriver(kP12Batch, RunP12Batch);
    RegisterRequestDriver(kPublicKeyBatch, RunPublicKeyBatch);
}

} // namespace issuance
