/*
 * Shows a name and an id beside a value the user can edit. The OK button starts disabled and is
 * enabled by the first change of the value; OnOK then checks the text and copies all three into
 * the result members.
 */
#include "editors/DlgInputDER.h"

#include "ui_DlgInputDER.h"

#include "resources/string_ids.h"

namespace editors {

CDlgInputDER::CDlgInputDER(const QString& name, const QString& id, const QString& value, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputDER")),
      m_ui(std::make_unique<Ui::DlgInputDER>()),
      m_name(name),
      m_id(id),
      m_value(value)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputDER"));
    // One change is enough: typing the old text back does not disable the button again.
    connect(m_ui->valueEdit, &QPlainTextEdit::textChanged, m_ui->okButton, [this] { m_ui->okButton->setEnabled(true); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputDER::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputDER::reject);
}

CDlgInputDER::CDlgInputDER(const vocabulary::CExtDlgDER_DATA& record, QWidget* parent)
    : CDlgInputDER(record.name, record.oid, record.der, parent)
{
}

CDlgInputDER::~CDlgInputDER() = default;

// Tests for emptiness alone; the text is not decoded here.
Verdict CDlgInputDER::Check(const QString& value)
{
    if (value.isEmpty())
        return Failure(IDS_NO_DER_VALUE, 23164);
    return std::nullopt;
}

void CDlgInputDER::FillDialog()
{
    m_ui->nameText->setText(m_name);
    m_ui->idText->setText(m_id);
    {
        // setPlainText emits textChanged, which would enable OK although the user has changed
        // nothing.
        const QSignalBlocker block(m_ui->valueEdit);
        m_ui->valueEdit->setPlainText(m_value);
    }
    m_ui->okButton->setEnabled(false);
    m_ui->valueEdit->setFocus();
}

void CDlgInputDER::OnOK()
{
    const QString value = m_ui->valueEdit->toPlainText();
    if (!ReportCheck(*this, Check(value)))
        return;
    m_strName = m_ui->nameText->text();
    m_strId = m_ui->idText->text();
    m_strValue = value;
    accept();
}

} // namespace editors
