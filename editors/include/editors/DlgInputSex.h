// A gender chosen from the gender table.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgInputSex;
}

namespace editors {

class CDlgInputSex : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputSex, 1, 0)

    CDlgInputSex(const QString& sex, int sexId, QWidget* parent);
    ~CDlgInputSex() override;

    QString m_strSex;
    int m_iSex = -1;  // 70 female, 77 male

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputSex> m_ui;
    QString m_initial;
};

} // namespace editors
