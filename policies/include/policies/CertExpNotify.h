// The e-mail notices of the coming expiry of a certificate policy's
// certificates: whether, when and how often the server sends them, and the
// message with its tags.
#pragma once

#include "gui/RovDialog.h"
#include "core/VersionObj.h"

#include <memory>

namespace Ui {
class DlgCertExpNotify;
}

namespace policies {

class CDlgCertExpNotify : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgCertExpNotify, 1, 0)
    CDlgCertExpNotify(CRovDoc* doc, int policyId, QWidget* parent = nullptr);
    ~CDlgCertExpNotify() override;

    // Checks the fields and stores the configuration; the dialog ends with
    // OK only when the server took it.
    void OnOK();

protected:
    void FillDialog() override;

private:
    void UpdateControls();

    std::unique_ptr<Ui::DlgCertExpNotify> m_ui;
    int m_policyId;
    int m_clientProfileId = -1;
};

} // namespace policies
