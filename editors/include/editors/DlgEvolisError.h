// Stops a personalization run after a card movement of the printer failed.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgEvolisError;
}

namespace editors {

// kRepeat: repeat the movement; IDOK: go on; Rejected: stop the personalization.
class CDlgEvolisError : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgEvolisError, 1, 0)
    static constexpr int kRepeat = 4;
    // The failed movements.
    enum Operation { kEjectGood = 0, kEjectRejected = 1, kFeed = 2 };

    CDlgEvolisError(int operation, QWidget* parent);
    ~CDlgEvolisError() override;

    // The text shown for the operation code.
    static QString OperationText(int operation);

protected:
    void FillDialog() override;
    bool IsBlueLabel(int id) override { return id == 29051 || id == 29052; }
    bool IsGreenLabel(int id) override { return id == 29053 || id == 29054; }
    bool IsRedLabel(int id) override { return id == 29055; }

private:
    std::unique_ptr<Ui::DlgEvolisError> m_ui;
    int m_operation;
};

} // namespace editors
