/*
 * Asks for a token PIN or password and checks that it has a minimum length. The accepted text
 * waits in m_strPin for the caller, who must read it before the dialog is destroyed.
 */
#include "editors/DlgInputTokenPin.h"

#include "ui_DlgInputTokenPin.h"

#include "core/Format.h"
#include "resources/string_ids.h"

namespace editors {

CDlgInputTokenPin::CDlgInputTokenPin(int slot, QWidget* parent, const QString& caption, const QString& group)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputTokenPin")),
      m_ui(std::make_unique<Ui::DlgInputTokenPin>()),
      m_slot(slot),
      m_caption(caption),
      m_group(group)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputTokenPin"));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputTokenPin::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputTokenPin::reject);
}

CDlgInputTokenPin::~CDlgInputTokenPin()
{
    // Overwrites the characters, so no caller can rely on m_strPin past this point.
    m_strPin.fill(QChar(u'\0'));
}

Verdict CDlgInputTokenPin::Check(const QString& pin, int minLength)
{
    if (pin.isEmpty())
        return Failure(IDS_NO_PIN_VALUE, 23248);
    // The limit also selects the wording: above kMinPin the message speaks of a password,
    // otherwise of a PIN. With minLength 6, five characters are refused and the message carries
    // the 6.
    if (pin.size() < minLength)
        return Refusal{FormatRes(minLength > kMinPin ? IDS_PASSWORD_TOO_SHORT : IDS_PIN_TOO_SHORT, minLength), 23248};
    return std::nullopt;
}

void CDlgInputTokenPin::FillDialog()
{
    // An empty caption or group keeps the text from the form.
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    if (!m_group.isEmpty())
        m_ui->slotGroup->setTitle(m_group);
    m_ui->pinEdit->setFocus();
}

void CDlgInputTokenPin::OnOK()
{
    const QString pin = m_ui->pinEdit->text();
    if (!ReportCheck(*this, Check(pin, m_minLength)))
        return;
    m_strPin = pin;
    // Cleared only after acceptance; a refused entry stays in the field to be corrected.
    m_ui->pinEdit->clear();
    accept();
}

} // namespace editors
