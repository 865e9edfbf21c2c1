// The choice of the login method: token ("Karta") or PKCS#12 file.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgLoginMethod;
}

class CDlgLoginMethod : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgLoginMethod, 1, 0)
    // Results besides the class library's cancel (0).
    static constexpr int kToken = 1;
    static constexpr int kP12 = 3;
    static constexpr int kCancel = 11;

    CDlgLoginMethod(QWidget* parent, bool tokenAllowed, bool p12Allowed);
    ~CDlgLoginMethod() override;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgLoginMethod> m_ui;
    bool m_tokenAllowed;
    bool m_p12Allowed;
};
