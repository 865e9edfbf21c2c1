// The run window of a key pair and its X.509 certificate: the key pair is
// made and certified on the frame's worker; save and print writes the
// PKCS#12 file (or the separate files) and prints the password envelope,
// the identification label and the documentation.
#pragma once

#include "issuance/KeyCertRun.h"
#include "issuance/KeyRunFrame.h"

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CDlgPersInfoKeyCert : public CDlgKeyRunFrame {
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
    RunOutputNames OutputNames() const override;
    bool SaveOutputs(const QString& folder, const QString& name, const QString& baseFolder) override;
    bool WantsEnvelope() const override;
    uint32_t NotSavedQuestion() const override;
    const KeyRunPrints& Prints() const override { return m_block.options; }
    const vocabulary::IdReqInterface* RunBuilder() const override { return m_block.builder; }
    const Secret& EnvelopePassword() const override { return m_block.password; }

private:
    PARAMS m_block;
};

} // namespace issuance
