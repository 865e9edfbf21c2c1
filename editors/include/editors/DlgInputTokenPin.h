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
    static constexpr int kMinLength = 4;

    CDlgInputTokenPin(int slot, QWidget* parent, const QString& caption = {}, const QString& group = {});
    ~CDlgInputTokenPin() override;

    static InputCheck Check(const QString& pin);

    QString m_strPin;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputTokenPin> m_ui;
    int m_slot;
    QString m_caption, m_group;
};

} // namespace editors
