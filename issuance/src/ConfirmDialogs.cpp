/*
 * Two dialogs that take the operator's input before a token repair and before a PIN print. The
 * repair dialog looks the token up while filling, checks the typed prefix, and on confirmation
 * joins it to the serial number read earlier. The template dialog lists the files of the
 * configured folder and closes as accepted once one is chosen.
 */
#include "issuance/ConfirmDialogs.h"

#include "ui_DlgPinTemplate.h"
#include "ui_DlgRepairToken.h"

#include "core/DynBuff.h"
#include "core/MessageBox.h"
#include "core/RovException.h"
#include "core/RovOption.h"
#include "gui/FileHelpers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"

#include <QPushButton>

namespace issuance {

namespace {

// Lets a library call store its string pointer directly in the buffer, which Text then reads back.
char16_t** Out(CDynBuff& buffer)
{
    return reinterpret_cast<char16_t**>(buffer.GetDataRef());
}

// A buffer that was not filled gives an empty string instead of a conversion from null.
QString Text(const CDynBuff& buffer)
{
    return buffer.GetString() ? QString::fromUtf16(buffer.GetString()) : QString();
}

// A field the operator must fill: the message (when messages are shown) and the focus.
void Refuse(bool show, uint32_t message, QWidget* field)
{
    if (show)
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    field->setFocus();
}

} // namespace

CDlgRepairToken::CDlgRepairToken(int tokenId, CRovDoc* doc, QWidget* parent)
    : CDlgCode(doc, parent, QStringLiteral("CDlgRepairToken")), m_ui(std::make_unique<Ui::DlgRepairToken>()),
      m_tokenId(tokenId)
{
    m_ui->setupUi(this);
    Setup(m_ui->codeText, m_ui->codeEdit, 29427, 29430, {29424, 29429, 29426});
    SetMessages(IDS_REPAIR_CODE_MISSING, IDS_REPAIR_CODE_WRONG);
    m_ui->prefixEdit->setText(m_data.m_strPrefix);
}

CDlgRepairToken::~CDlgRepairToken() = default;

void CDlgRepairToken::FillDialog()
{
    MakeCode();
    CRovDoc& doc = *GetDoc();
    const BrixHandles h = doc.GetHandles();
    CDynBuff manufacturer, model, serial;
    int status = 0;
    const int rc = brix_TokenByID(h.connection, h.userContext, h.sessionContext, m_tokenId, Out(manufacturer),
                                  Out(model), Out(serial), &status);
    const QString first = Text(manufacturer), second = Text(model);
    m_data.m_strSerial = Text(serial);
    // The texts are copied before the result is tested, but the controls are filled after it: a
    // failed lookup shows the message and leaves by exception.
    if (rc != 0) {
        AfxMessageBox(IDS_REPAIR_NO_TOKEN_INFO, MB_OK);
        ThrowGUIException();
    }
    m_ui->idText->setText(QStringLiteral("%1 / %2").arg(m_tokenId).arg(doc.Dictionaries().status.GetName(status)));
    m_ui->numberText->setText(m_data.m_strSerial);
    m_ui->infoText->setText(QStringLiteral("%1 / %2").arg(first, second));
}

bool CDlgRepairToken::CheckInput()
{
    m_data.m_strPrefix = m_ui->prefixEdit->text();
    m_data.m_strCode = m_ui->codeEdit->text();
    if (m_data.m_strPrefix.isEmpty()) {
        Refuse(GetShowValidationMessages(), IDS_REPAIR_NO_PREFIX, m_ui->prefixEdit);
        return false;
    }
    return true;
}

void CDlgRepairToken::Confirmed()
{
    // Relies on FillDialog for the serial and on CheckInput for the prefix: "AB" and "0042" give
    // "AB0042".
    m_data.m_strNewSerial = m_data.m_strPrefix + m_data.m_strSerial;
}

CDlgPinTemplate::CDlgPinTemplate(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgPinTemplate")), m_ui(std::make_unique<Ui::DlgPinTemplate>())
{
    m_ui->setupUi(this);
    connect(m_ui->printButton, &QPushButton::clicked, this, &CDlgPinTemplate::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgPinTemplate::~CDlgPinTemplate() = default;

void CDlgPinTemplate::FillDialog()
{
    m_ui->templateCombo->clear();
    const QString folder = SessionOptions().GetTemplatesPin();
    // Without a configured folder the list stays empty, and OnOK then refuses to close the dialog.
    if (!folder.isEmpty())
        FillComboFiles(m_ui->templateCombo, folder);
    // Nothing is preselected, so the operator has to make a choice; OnOK takes a negative index as
    // none made.
    m_ui->templateCombo->setCurrentIndex(-1);
}

void CDlgPinTemplate::OnOK()
{
    const int position = m_ui->templateCombo->currentIndex();
    if (position < 0) {
        Refuse(GetShowValidationMessages(), IDS_PIN_TEMPLATE_NOT_CHOSEN, m_ui->templateCombo);
        return;
    }
    // Copied out before done() closes the dialog, so the choice no longer depends on the control.
    m_position = position;
    m_templateName = m_ui->templateCombo->currentText();
    done(QDialog::Accepted);
}

} // namespace issuance
