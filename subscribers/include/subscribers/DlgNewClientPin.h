// A new authentication PIN for an existing subscriber, set on the server.
#pragma once

#include "gui/RovDialog.h"

#include <memory>

class CRovDoc;
class QLineEdit;

namespace subscribers {

// "Generuj PIN": one random digit string of the option ClientPinLength in
// both edits, or both emptied when that length is 3 or less.
void FillGeneratedPin(QLineEdit* pin, QLineEdit* repeat);

} // namespace subscribers

namespace Ui {
class DlgNewClientPin;
}

class CDlgNewClientPin : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgNewClientPin, 1, 0)

    CDlgNewClientPin(CRovDoc* doc, int clientId, QWidget* parent);
    ~CDlgNewClientPin() override;

protected:
    void FillDialog() override;

private:
    void OnGenerate();
    void OnOK();

    std::unique_ptr<Ui::DlgNewClientPin> m_ui;
    int m_clientId;
};
