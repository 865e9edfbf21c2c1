// Manufacturer, card type and serial number of a token used through a CSP.
#pragma once

#include "editors/InputCheck.h"
#include "gui/RovDialog.h"

#include <memory>

namespace Ui {
class DlgInputCspToken;
}

namespace editors {

class CDlgInputCspToken : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgInputCspToken, 1, 0)

    explicit CDlgInputCspToken(QWidget* parent);
    ~CDlgInputCspToken() override;

    static Verdict Check(const QString& manufacturer, const QString& cardType, const QString& serial);

    QString m_strManufacturer;
    QString m_strCardType;
    QString m_strSerial;

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgInputCspToken> m_ui;
};

} // namespace editors
