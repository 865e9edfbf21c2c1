// The run window of a key pair and its X.509 certificate: the key pair is
// made and certified on the frame's worker; save and print writes the
// PKCS#12 file (or the separate files) and prints the password envelope,
// the identification label and the documentation.
#pragma once

#include "issuance/DlgPersInfoFrame.h"
#include "issuance/KeyCertRun.h"

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CDlgPersInfoKeyCert : public CDlgPersInfoFrame {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPersInfoKeyCert, 1, 0)

    struct PARAMS : CTokenPersParams {
        CDlgPersInfoKeyCert* dialog = nullptr;
        KeyCertRunOptions options;
        vocabulary::IdReqInterface* builder = nullptr;
        KeyCertResult result;
        Secret password; // the PKCS#12 password of the last save
    };

    // The subscriber, the options and the request-content builder are the
    // wizard's; the builder must outlive the window.
    CDlgPersInfoKeyCert(CRovDoc* doc, int32_t clientId, const QString& clientName, const KeyCertRunOptions& options,
                        vocabulary::IdReqInterface* builder, QWidget* parent);
    ~CDlgPersInfoKeyCert() override;

    const PARAMS& Block() const { return m_block; }

protected:
    int Work(CTokenPersParams& params) override;
    void FillRun() override;
    void AfterFill() override;
    RunOutputNames OutputNames() const override;
    bool SaveOutputs(const QString& stem, const QString& baseFolder) override;
    void PrintDocuments() override;
    bool WantsLabel() const override { return m_block.options.label.asked; }
    bool WantsDocumentation() const override { return m_block.options.documentation.asked; }
    bool WantsEnvelope() const override;
    void PrintLabel() override;
    void PrintDocumentation() override;
    void PrintEnvelope() override;
    uint32_t NotSavedQuestion() const override;

private:
    // The tags of the printed documents (never the password).
    void RunTags(CStrReplacer& tags) const;

    PARAMS m_block;
    bool m_lastSaveWritten = false;
    QString m_saveText; // the save command's caption when something is printed
};

} // namespace issuance
