// The revocation code of a certificate: shown, set anew, or asked for a
// revocation that may skip the multiple acceptance with it.
#pragma once

#include "gui/RovDialog.h"
#include "remote/RevocationCode.h"

#include <QString>

#include <memory>

class CRovDoc;

namespace Ui {
class DlgCode;
}

class CDlgCode : public CRovDialog {
    Q_OBJECT
public:
    TARNEL_VERSION(CDlgCode, 1, 0)
    enum Mode { Show = 1, Set = 2, Ask = 3 };
    // The shortest code the set mode accepts.
    static constexpr int kMinRevocationCodeLength = remote::kMinRevocationCodeLength;
    struct DATA {
        QString code;
    };

    // certId is -1 in the ask mode.
    CDlgCode(int mode, int certId, CRovDoc* doc, QWidget* parent);
    ~CDlgCode() override;

    const DATA& GetData() const { return m_data; }

protected:
    void FillDialog() override;
    bool IsBlueLabel(int id) override;

private:
    void OnOK();

    std::unique_ptr<Ui::DlgCode> m_ui;
    int m_mode;
    int m_certId;
    DATA m_data;
};

// Results of AskRevocationCode besides 0 (a code was given).
inline constexpr int kRevocationCodeNotAsked = 9482;
inline constexpr int kRevocationCodeCancelled = 9535;

// Asks the server how the certificate's revocation is approved. When its
// revocation code is in use the operator gives it (asked first whether to
// skip the multiple acceptance with it when more than one approval is
// needed): 0 with the code; kRevocationCodeCancelled when the code dialog
// was cancelled; kRevocationCodeNotAsked when no code is to be sent,
// including when the server cannot tell (reported).
int AskRevocationCode(CRovDoc* doc, QString& code, int certId);
