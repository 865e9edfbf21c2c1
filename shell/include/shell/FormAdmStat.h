// The administrators' statistics form: three report buttons.
#pragma once

#include "shell/RovFormRight.h"

#include <memory>

class CRovDoc;

namespace Ui {
class FormAdmStat;
}

namespace shell {

class CFormAdmStat : public CRovFormRight {
    Q_OBJECT
public:
    TARNEL_VERSION(CFormAdmStat, 1, 0)

    explicit CFormAdmStat(CRovDoc* doc, QWidget* parent = nullptr);
    ~CFormAdmStat() override;

    ViewClass GetViewClass() const override { return ViewClass::FormAdmStat; }
    // The three buttons: the session is required, nothing else happens.
    void OnReport();

protected:
    bool HasDocument() const override { return m_doc != nullptr; }
    void FillForm() override;

private:
    std::unique_ptr<Ui::FormAdmStat> m_ui;
    CRovDoc* m_doc;
};

}  // namespace shell
