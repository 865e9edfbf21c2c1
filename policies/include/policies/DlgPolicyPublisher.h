// The publication channels of one certificate or CRL policy: the channels
// that may be assigned and those assigned, moved one at a time; each move
// takes effect on the server at once.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

class QListWidget;

namespace Ui {
class DlgPolicyPublisher;
}

namespace policies {

class CDlgPolicyPublisher : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPolicyPublisher, 1, 0)
    enum Kind { kCrlPolicy = 0, kCertPolicy = 1 };
    CDlgPolicyPublisher(CRovDoc* doc, int policyId, int kind, QWidget* parent = nullptr);
    ~CDlgPolicyPublisher() override;

protected:
    void FillDialog() override;
    void AfterFill() override;

private:
    void Move(bool assign);
    void UpdateButtons();

    std::unique_ptr<Ui::DlgPolicyPublisher> m_ui;
    int m_policyId;
    int m_kind;
};

} // namespace policies
