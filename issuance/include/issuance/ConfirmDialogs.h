// Small prompts of the issuance side: the confirmation before a chip
// token's serial number is replaced, and the choice of a PIN envelope
// template before an envelope is printed again.
#pragma once

#include "administration/GroupDialogs.h"
#include "gui/RovDialog.h"

#include <QString>

#include <memory>

namespace Ui {
class DlgRepairToken;
class DlgPinTemplate;
}

namespace issuance {

// Shows the token, proposes the prefix "x" and asks for the retyped code;
// after OK the new serial number is the prefix and the current one.
class CDlgRepairToken : public administration::CDlgCode {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgRepairToken, 1, 0)

    struct DATA {
        QString m_strPrefix = QStringLiteral("x");
        QString m_strCode;      // as typed
        QString m_strSerial;    // the token's current serial number
        QString m_strNewSerial; // set by OK
    };

    CDlgRepairToken(int tokenId, CRovDoc* doc, QWidget* parent);
    ~CDlgRepairToken() override;

    const DATA& GetData() const { return m_data; }

protected:
    void FillDialog() override;
    bool CheckInput() override;
    void Confirmed() override;

private:
    std::unique_ptr<Ui::DlgRepairToken> m_ui;
    int m_tokenId;
    DATA m_data;
};

// The files of the PIN envelope template folder (option Templates\Pin);
// "Drukuj" needs one chosen, whose name is then the answer.
class CDlgPinTemplate : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgPinTemplate, 1, 0)

    explicit CDlgPinTemplate(QWidget* parent);
    ~CDlgPinTemplate() override;

    const QString& GetTemplateName() const { return m_templateName; }
    int GetPosition() const { return m_position; }

protected:
    void FillDialog() override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgPinTemplate> m_ui;
    QString m_templateName;
    int m_position = -1;
};

} // namespace issuance
