// Picks one ISO 4217 currency by its alphabetic or numeric code.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

class QButtonGroup;

namespace Ui {
class DlgCurrencyCode;
}

namespace editors {

class CDlgCurrencyCode : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgCurrencyCode, 1, 0)

    explicit CDlgCurrencyCode(QWidget* parent);
    ~CDlgCurrencyCode() override;

    // The chosen code; set before DoModal to preselect it.
    QString m_strCode;

protected:
    void FillDialog() override;

private:
    void FillList();
    void OnOK();

    std::unique_ptr<Ui::DlgCurrencyCode> m_ui;
    QButtonGroup* m_kinds;
    int m_kind = 0;  // 0 alphabetic, 1 numeric
};

} // namespace editors
