// The token in the personalization reader (manufacturer, model, serial
// number), the visual number printed on the card and whether the token is
// emptied first, asked before an account's card is personalized again.
#pragma once

#include "gui/RovDialog.h"

#include <QString>

#include <memory>

namespace Ui {
class DlgAccountToken;
}

namespace administration {

class CDlgAccountToken : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgAccountToken, 1, 0)

    struct DATA {
        DATA();
        QString m_strTokenManufacturer;
        QString m_strTokenInfo;
        QString m_strTokenSerial;
        QString m_strCardNumber;
        // Remembered between runs.
        int m_bBtnClearToken = 0;
    };

    CDlgAccountToken(CRovDoc* doc, QWidget* parent);
    ~CDlgAccountToken() override;

    const DATA& Data() const { return m_data; }

protected:
    void FillDialog() override;
    bool IsBlueLabel(int id) override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgAccountToken> m_ui;
    DATA m_data;
};

} // namespace administration
