/*
 * Edits a value together with the dotted number of its assigner. The OK button stays disabled
 * until the user types in one of the boxes, and OnOK copies both texts to the members once Check
 * has passed.
 */
#include "editors/DlgInputPemID.h"

#include "ui_DlgInputPemID.h"

#include "core/StrConv.h"
#include "resources/string_ids.h"

namespace editors {

CDlgInputPemID::CDlgInputPemID(const QString& value, const QString& assigner, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputPemID")),
      m_ui(std::make_unique<Ui::DlgInputPemID>()),
      m_value(value),
      m_assigner(assigner)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputPemID"));
    // Programmatic setText does not emit textEdited, so filling the boxes leaves the button alone.
    for (QLineEdit* e : {m_ui->valueEdit, m_ui->assignerEdit})
        connect(e, &QLineEdit::textEdited, m_ui->okButton, [this] { m_ui->okButton->setEnabled(true); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputPemID::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputPemID::reject);
}

CDlgInputPemID::~CDlgInputPemID() = default;

// The two belong together: both empty is accepted, one without the other is refused. "X1" with
// "1.2.840" passes, "X1" alone is refused at the assigner's box.
Verdict CDlgInputPemID::Check(const QString& value, const QString& assigner)
{
    if (value.isEmpty() && assigner.isEmpty())
        return std::nullopt;
    if (value.isEmpty())
        return Failure(IDS_PEMID_NO_VALUE, 22867);
    if (assigner.isEmpty())
        return Failure(IDS_PEMID_NO_ASSIGNER, 22201);
    // Runs last, when the assigner is known to be non-empty, so a missing number and a malformed
    // one get different messages.
    if (!CStrConv(assigner).IsDottedNumber())
        return Failure(IDS_CLEARANCE_BAD_POLICY, 22201);
    return std::nullopt;
}

void CDlgInputPemID::FillDialog()
{
    m_ui->valueEdit->setText(m_value);
    m_ui->assignerEdit->setText(m_assigner);
    m_ui->okButton->setEnabled(false);
    m_ui->valueEdit->setFocus();
}

void CDlgInputPemID::OnOK()
{
    const QString value = m_ui->valueEdit->text();
    const QString assigner = m_ui->assignerEdit->text();
    if (!ReportCheck(*this, Check(value, assigner)))
        return;
    m_strValue = value;
    m_strAssigner = assigner;
    accept();
}

} // namespace editors
