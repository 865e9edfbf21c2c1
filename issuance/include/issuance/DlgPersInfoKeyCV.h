// The run window of a key pair and CV certificate: the key pair is made on
// the session's device (by the program without one) or by the CA, which
// certifies its public key as a CV certificate; save and print writes the private key
// (encrypted under a random password), the CV certificate and, when asked,
// the public key, then prints the password envelope, the label and the
// documentation.
#pragma once

#include "core/KypCert.h"
#include "core/KypKey.h"
#include "issuance/KeyCvRun.h"
#include "issuance/KeyRunFrame.h"

#include <cstdint>

class CUlvClient;

namespace requests {
class CDlgReqKeyCert;
}


namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CDlgPersInfoKeyCV : public CDlgKeyRunFrame {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPersInfoKeyCV, 1, 0)

    struct PARAMS : CTokenPersParams {
        CDlgPersInfoKeyCV* dialog = nullptr;
        KeyCvRunOptions options;
        vocabulary::IdReqInterface* builder = nullptr;
        QString dirName;      // the name patterns, tags replaced by the run
        KeyCvFileNames names;
        Cpkey key;            // the key pair
        CVCert cert;          // the issued CV certificate
        Secret password;      // of the private key file; only the envelope shows it
    };

    // The builder (may be null) gives the key's algorithm, the subject and
    // extensions, the validity bounds and the publication consent.
    CDlgPersInfoKeyCV(CRovDoc* doc, int32_t clientId, const QString& clientName, const KeyCvRunOptions& options,
                      vocabulary::IdReqInterface* builder, QWidget* parent);
    ~CDlgPersInfoKeyCV() override;

    const PARAMS& Block() const { return m_block; }
    // The password of the private key file, which the envelope carries;
    // empty before an issue.
    QString KeyPassword() const { return QString::fromUtf8(m_block.password.bytes); }

protected:
    int Work(CTokenPersParams& params) override;
    void FillRun() override;
    RunOutputNames OutputNames() const override;
    bool SaveOutputs(const QString& folder, const QString& name, const QString& baseFolder) override;
    uint32_t NotSavedQuestion() const override;
    // The key cannot be opened without its password: the envelope always follows a save.
    bool WantsEnvelope() const override { return true; }
    const KeyRunPrints& Prints() const override { return m_block.options; }
    const vocabulary::IdReqInterface* RunBuilder() const override { return m_block.builder; }
    const Secret& EnvelopePassword() const override { return m_block.password; }

private:
    PARAMS m_block;
};

// The run's options from the key pair wizard's options step, and the key
// source and printouts the X.509 run would have.
KeyCvRunOptions KeyCvOptions(const requests::CDlgReqKeyCert& options, const KeyCertRunOptions& x509);

// The key pair wizard's run for a policy of a CV profile: the window run
// modally for the subscriber, with the options step's choices, the key
// source and printouts and the content step's builder; its result.
int RunKeyPairCv(CRovDoc& doc, CUlvClient& client, const requests::CDlgReqKeyCert& options,
                 const KeyCertRunOptions& x509, vocabulary::IdReqInterface* builder, QWidget* parent);

} // namespace issuance
