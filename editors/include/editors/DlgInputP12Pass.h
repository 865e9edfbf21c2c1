// The password of a PKCS#12 file, typed twice, and optionally its friendly name.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgInputP12Pass;
}

namespace editors {

class CDlgInputP12Pass : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputP12Pass, 1, 0)
    static constexpr int kMinLength = kMinKeyPassword;

    CDlgInputP12Pass(bool friendlyName, QWidget* parent);
    ~CDlgInputP12Pass() override;

    // The checks of OK, in order; the first failure or nothing.
    static Verdict Check(const QString& password, const QString& repeat, const QString& friendlyName,
                            bool friendlyNameRequired);

    QString m_strPassword;
    QString m_strRepeat;
    QString m_strFriendlyName;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputP12Pass> m_ui;
    bool m_friendlyName;
};

} // namespace editors
