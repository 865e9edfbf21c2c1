// The run window of one card's personalization. The driver fills the
// context (Context()) and runs the window; the window's worker carries the
// card through its steps (header, model and policy, profiling, codes,
// certificates, additional objects, PINs, the edition record, the statuses
// and the card's last move) and the frame shows the report, the elapsed time
// and the progress. The codes handed over through AddTag stay with the window
// for the documents and never reach the report.
#pragma once

#include "issuance/DlgPersInfoFrame.h"
#include "personalization/CardFace.h"
#include "personalization/PersReport.h"
#include "personalization/RunDocuments.h"
#include "personalization/TokenPersParams.h"

#include "core/SmartTag.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class QLabel;

namespace personalization {

class CDlgPersInfoToken;

// The control identifiers of the run window.
inline constexpr issuance::RunFrameIds kPersRunIds{25311, 25305, 22840, 25310, 25309, 25308, 25303, 25304, 22628,
                                                   22626, 22625, 22627, 25307, 25302, 25301, 1,     2};
inline constexpr int kCardSerialLabelId = 25306;
inline constexpr int kReversePreviewGroupId = 23287, kReversePreviewId = 23286;
inline constexpr int kObversePreviewGroupId = 23285, kObversePreviewId = 23284;

// Outcome codes of the run.
inline constexpr int32_t kOperatorCardMissing = 9530;

// The personalization context of the window.
struct CPersInfoTokenParams : CTokenPersParams {
    CDlgPersInfoToken* owner = nullptr;
    QString subscriberText;  // header line and the subscriber static
    QString parentNodeText;
    CSmartTag* tags = nullptr; // the request content's placeholders; may be null
    // The last edition's codes (additional-objects runs): records of slot,
    // SO-PIN and PIN as the server keeps them, their count and the unlock password.
    QString storedPins;
    int storedPinCount = 0;
    QString storedUnlock;
    // The model and policy the window read, held for the run.
    std::shared_ptr<const CTokenModel> heldModel;
    std::shared_ptr<const CTokenPolicy> heldPolicy;
    // The card's faces, rendered for the previews and printed from them.
    CardFaces faces;
    ~CPersInfoTokenParams() override;
};

class CDlgPersInfoToken : public issuance::CDlgPersInfoFrame, public IPersPrompts {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPersInfoToken, 1, 0)

    // outcomeCode and outcomeText (may be null) receive the run's outcome.
    CDlgPersInfoToken(CRovDoc* doc, int manual, int32_t* outcomeCode, QString* outcomeText, QWidget* parent);
    ~CDlgPersInfoToken() override;

    CPersInfoTokenParams& Context() { return m_ctx; }
    // The outcome as the worker set it.
    int32_t OutcomeCode() const;
    QString OutcomeText() const;
    // The names of the codes handed over (never their values).
    QStringList SecretTagNames() const;

    // IRunReport: the codes for the documents.
    void AddTag(const QString& tag, const QString& value) override;

    // IPersPrompts, asked from the worker and shown on the window thread.
    int AskTokenPin(pkcs11_t* module, QString& pin) override;
    QString AskNewCode(bool soPin) override;
    int PrinterIntervention(int operation) override;

    // Load a JPEG face into its preview; false when it cannot be shown.
    bool ShowReversePreview(const QByteArray& jpeg);
    bool ShowObversePreview(const QByteArray& jpeg);

protected:
    int Work(issuance::CTokenPersParams& params) override;
    void FillRun() override;
    bool IssuedResult() const override;
    // The documents, from the worker's documents step and the reprint buttons.
    bool WantsLabel() const override;
    bool WantsDocumentation() const override;
    bool WantsEnvelope() const override;
    void PrintLabel() override;
    void PrintDocumentation() override;
    void PrintEnvelope() override;
    uint32_t AbortingText() const override;
    uint32_t AbortedText() const override;

private:
    void SetResult(int32_t code, const QString& text);
    int Run(CPersInfoTokenParams& p);
    void ReportRunHeader(CPersInfoTokenParams& p);
    // Marks a stopped run: the card's records to "with errors".
    int Stopped(CPersInfoTokenParams& p);
    int Personalize(CPersInfoTokenParams& p);
    // The MIFARE part's edition; 0 to go on, else the run's end.
    int MifareEdition(CPersInfoTokenParams& p);
    void MakePreviews(CPersInfoTokenParams& p);
    bool ShowPreview(QLabel* picture, const QByteArray& jpeg);
    void PrintDocument(RunDocument kind);
    // The run's tags without the codes, the card's numbers taken once.
    void FillRunTags(CSmartTag& tags, bool rtf);
    void SendEmail();
    void WriteManualReport();
    void PrintDocuments(CPersInfoTokenParams& p);
    void EnableReprints();

    CPersInfoTokenParams m_ctx;
    int32_t* m_outcomeCode;
    QString* m_outcomeText;
    QLabel* m_cardSerial = nullptr;
    QLabel* m_reversePreview = nullptr;
    QLabel* m_obversePreview = nullptr;

    mutable std::mutex m_mutex;
    int32_t m_code = 0;
    QString m_text;
    QStringList m_secretNames, m_secretValues;
    std::atomic<bool> m_documentsDone{false}; // the run reached its documents
    std::mutex m_numbersMutex;
    std::optional<TagValues> m_numbers; // the card's number-generator values
};

} // namespace personalization
