// The run window of a certificate from a PKCS#10 request: the issue on the
// frame's worker, then the certificate saved as PEM and DER from save and print.
#pragma once

#include "core/KypCert.h"
#include "issuance/KeyRunFrame.h"
#include "issuance/P10Run.h"

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CDlgPersInfoP10 : public CDlgKeyRunFrame {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPersInfoP10, 1, 0)

    struct PARAMS : CTokenPersParams {
        CDlgPersInfoP10* dialog = nullptr;
        P10RunOptions options;
        vocabulary::IdReqInterface* builder = nullptr;
        int runKind = 1;      // 1 PKCS#10 request
        QString dirName;      // the name patterns, tags replaced by the run
        QString certName;
        Cx509cert cert;       // the issued certificate
    };

    // The subscriber and the options are the wizard's; the builder (may be
    // null) gives the validity bounds and the publication consent when the
    // options hold none.
    CDlgPersInfoP10(int runKind, CRovDoc* doc, int32_t clientId, const QString& clientName,
                    const P10RunOptions& options, vocabulary::IdReqInterface* builder, QWidget* parent);
    ~CDlgPersInfoP10() override;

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

} // namespace issuance
