// The PIN, password and text prompt that the prompt seam shows.
#pragma once

#include "gui/RovDialog.h"
#include "gui/Seams.h"

#include <memory>

namespace Ui {
class DlgPrompt;
}

class CDlgPrompt : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPrompt, 1, 0)

    CDlgPrompt(QWidget* parent, gui::PromptKind kind, const QString& title, const QString& label);
    ~CDlgPrompt() override;
    QString GetAnswer() const;

protected:
    void FillDialog() override;

private:
    std::unique_ptr<Ui::DlgPrompt> m_ui;
    gui::PromptKind m_kind;
    QString m_title, m_label;
};
