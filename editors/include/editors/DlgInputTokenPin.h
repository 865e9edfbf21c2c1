// One PIN or password, with a caption and a group text the caller may replace.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgInputTokenPin;
}

namespace editors {

class CDlgInputTokenPin : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputTokenPin, 1, 0)

    CDlgInputTokenPin(int slot, QWidget* parent, const QString& caption = {}, const QString& group = {});
    ~CDlgInputTokenPin() override;

    // A PKCS#12 password asked here needs the length of a key password.
    void SetMinLength(int length) { m_minLength = length; }

    static Verdict Check(const QString& pin, int minLength = kMinPin);

    QString m_strPin;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputTokenPin> m_ui;
    int m_slot;
    QString m_caption, m_group;
    int m_minLength = kMinPin;
};

} // namespace editors
