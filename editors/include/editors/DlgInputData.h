// A date.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"
#include <QDateTime>

#include <memory>

namespace Ui {
class DlgInputData;
}

namespace editors {

class CDlgInputData : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputData, 1, 0)

    explicit CDlgInputData(QWidget* parent);
    ~CDlgInputData() override;

    // The current local time at first; the caller sets it before DoModal.
    QDateTime m_date;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputData> m_ui;
};

} // namespace editors
