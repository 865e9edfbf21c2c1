// The confirmation of a uniqueness-binding repair: the operator retypes a
// random code; and the repair itself once confirmed.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <memory>

class CRovDoc;

namespace Ui {
class DlgFixCertAcc;
}

class CDlgFixCertAcc : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgFixCertAcc, 1, 0)

    CDlgFixCertAcc(int certId, CRovDoc* doc, QWidget* parent);
    ~CDlgFixCertAcc() override;

    const QString& GetExpectedCode() const { return m_code; }

protected:
    void FillDialog() override;
    bool IsRedLabel(int id) override { return id == 29114; }
    bool IsGreenLabel(int id) override { return id == 29116; }
    bool IsBlueLabel(int id) override { return id == 29113; }

private:
    void OnOK();

    std::unique_ptr<Ui::DlgFixCertAcc> m_ui;
    int m_certId;
    QString m_code;
};

namespace subscribers {

// Asks for the confirmation and repairs the certificate's uniqueness
// binding, telling the outcome; false when nothing was repaired.
bool FixCertUniqueness(CRovDoc& doc, int certId, QWidget* parent);

} // namespace subscribers
