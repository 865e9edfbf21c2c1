// The run window of a CV certificate from a CV request (run kind 1) or from
// a public key (run kind 0): the issue on the frame's worker, then the CV
// certificate saved from save and print.
#pragma once

#include "core/KypCert.h"
#include "issuance/KeyRunFrame.h"
#include "issuance/P10Run.h"

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CDlgPersInfoCVReq : public CDlgKeyRunFrame {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPersInfoCVReq, 1, 0)

    struct PARAMS : CTokenPersParams {
        CDlgPersInfoCVReq* dialog = nullptr;
        P10RunOptions options;
        vocabulary::IdReqInterface* builder = nullptr;
        int runKind = 1;      // 1 CV request, 0 public key
        QString dirName;      // the name patterns, tags replaced by the run
        QString certName;
        CVCert cert;          // the issued CV certificate
    };

    // The builder (may be null) gives the subject and extensions of a public
    // key, the validity bounds and the publication consent when the options
    // hold none. The opener sets the subscriber before the window is shown.
    CDlgPersInfoCVReq(int runKind, CRovDoc* doc, const P10RunOptions& options, vocabulary::IdReqInterface* builder,
                      QWidget* parent);
    ~CDlgPersInfoCVReq() override;

    void SetSubscriber(int32_t clientId, const QString& clientName);
    const PARAMS& Block() const { return m_block; }

protected:
    int Work(CTokenPersParams& params) override;
    void FillRun() override;
    RunOutputNames OutputNames() const override;
    bool SaveOutputs(const QString& folder, const QString& name, const QString& baseFolder) override;
    const KeyRunPrints& Prints() const override { return m_block.options; }
    const vocabulary::IdReqInterface* RunBuilder() const override { return m_block.builder; }

private:
    PARAMS m_block;
};

// The options' validity bounds and publication consent, taken from the
// builder where the options hold none.
void TakeBuilderBounds(P10RunOptions& options, const vocabulary::IdReqInterface* builder);
// The name tags of a run's output files (with the builder's, which may be
// null) and the name patterns resolved with them.
void ResolveOutputNames(CTokenPersParams& params, const P10RunOptions& options,
                        const vocabulary::IdReqInterface* builder, QString& dirName, QString& certName);

} // namespace issuance
