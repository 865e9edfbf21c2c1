// The base of the extension editors that sit on a form.
#pragma once

#include "editors/ExtDlgBase.h"

#include <QPushButton>

#include <memory>

namespace editors {

// An editor on a form: the form set up, Cancel wired, OK to OnOK, tooltips by id.
template <class Record, class Form>
class CExtDlgForm : public CExtDlgRecord<Record> {
public:
    CExtDlgForm(QWidget* parent, const char* className)
        : CExtDlgRecord<Record>(parent, QLatin1String(className)), m_ui(std::make_unique<Form>())
    {
        m_ui->setupUi(this);
        this->setObjectName(QLatin1String(className));
        QObject::connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
        QObject::connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    }

protected:
    void AfterFill() override { this->GetToolTip().AddToolsById(); }
    virtual void OnOK() = 0;
    std::unique_ptr<Form> m_ui;
};

}  // namespace editors
