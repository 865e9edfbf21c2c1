/*
 * Sets a new PIN for the client whose id the constructor received. The user types the PIN twice or
 * has FillGeneratedPin() put the same digits in both fields; OnOK() then compares the entries,
 * checks the length and passes the PIN to brix_ChangeClientPinCode(). The dialog closes as
 * accepted only after that call succeeds, and any failure leaves it open for another try.
 */
#include "subscribers/DlgNewClientPin.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/RandomString.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"

#include "ui_DlgNewClientPin.h"

CDlgNewClientPin::CDlgNewClientPin(CRovDoc* doc, int clientId, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewClientPin")),
      m_ui(std::make_unique<Ui::DlgNewClientPin>()),
      m_clientId(clientId)
{
    m_ui->setupUi(this);
    SetIconId(736);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewClientPin::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgNewClientPin::reject);
    connect(m_ui->generatePinButton, &QPushButton::clicked, this, &CDlgNewClientPin::OnGenerate);
}

CDlgNewClientPin::~CDlgNewClientPin()
{
    m_ui->pinEdit->clear();
    m_ui->pinRepeatEdit->clear();
}

void CDlgNewClientPin::FillDialog()
{
    GetToolTip().AddToolsById();
}

// Takes any pair of line edits, so it does not depend on this dialog. Both get the same string,
// which lets a generated PIN pass the comparison of the two entries.
void subscribers::FillGeneratedPin(QLineEdit* pinEdit, QLineEdit* repeatEdit)
{
    const int length = SessionOptions().GetClientPinLength();
    // A configured length of 3 or less generates nothing and empties both fields; from 4 up, that
    // many digits are requested.
    QString pin = length > 3 ? RandomDigitString(length) : QString();
    pinEdit->setText(pin);
    repeatEdit->setText(pin);
    pin.fill(QChar(u'\0'));
}

void CDlgNewClientPin::OnGenerate()
{
    subscribers::FillGeneratedPin(m_ui->pinEdit, m_ui->pinRepeatEdit);
}

void CDlgNewClientPin::OnOK()
{
    QString pin = m_ui->pinEdit->text();
    QString repeat = m_ui->pinRepeatEdit->text();
    const auto wipe = [&] {
        pin.fill(QChar(u'\0'));
        repeat.fill(QChar(u'\0'));
    };
    // Equality is tested before length, so 1234 against 1235 is reported as a mismatch and not as
    // too short.
    if (pin != repeat) {
        wipe();
        AfxMessageBox(IDS_CLIENT_PIN_MISMATCH, MB_OK | MB_ICONERROR);
        m_ui->pinRepeatEdit->setFocus();
        return;
    }
    // Two empty fields pass the comparison and are stopped here. Seven characters are refused,
    // eight are accepted.
    if (pin.size() < 8) {
        wipe();
        AfxMessageBox(IDS_CLIENT_PIN_TOO_SHORT, MB_OK | MB_ICONERROR);
        m_ui->pinEdit->setFocus();
        return;
    }
    const BrixHandles h = GetDoc()->GetHandles();
    const int rc = brix_ChangeClientPinCode(h.connection, h.userContext, h.sessionContext, m_clientId,
                                            reinterpret_cast<const char16_t*>(pin.utf16()));
    // This has to follow the remote call, because utf16() handed it a pointer into pin.
    wipe();
    if (rc != 0) {
        AfxMessageBox(FormatRes(IDS_CLIENT_PIN_SET_FAILED, m_clientId), MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(IDS_CLIENT_PIN_SET, m_clientId), MB_OK | MB_ICONINFORMATION);
    m_ui->pinEdit->clear();
    m_ui->pinRepeatEdit->clear();
    done(QDialog::Accepted);
}
