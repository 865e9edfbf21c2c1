// Stops a personalization run while the card feeder is empty.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgEmptyFeeder;
}

namespace editors {

// IDOK: the feeder was refilled, go on; Rejected: stop the personalization.
class CDlgEmptyFeeder : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgEmptyFeeder, 1, 0)

    explicit CDlgEmptyFeeder(QWidget* parent);
    ~CDlgEmptyFeeder() override;

protected:
    void FillDialog() override {}

private:
    std::unique_ptr<Ui::DlgEmptyFeeder> m_ui;
};

} // namespace editors
