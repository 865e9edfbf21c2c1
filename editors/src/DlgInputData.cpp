/*
 * Asks for a date, starting from the current moment. The time of day is taken when the dialog is
 * built and stays in the result.
 */
#include "editors/DlgInputData.h"

#include "ui_DlgInputData.h"

namespace editors {

CDlgInputData::CDlgInputData(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputData")),
      m_date(QDateTime::currentDateTime()),
      m_ui(std::make_unique<Ui::DlgInputData>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputData"));
    m_ui->dateEdit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputData::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputData::reject);
}

CDlgInputData::~CDlgInputData() = default;

void CDlgInputData::FillDialog()
{
    m_ui->dateEdit->setDate(m_date.date());
    m_ui->dateEdit->setFocus();
}

void CDlgInputData::OnOK()
{
    // Replaces the day only: a dialog built at 14:30 returns the chosen day at 14:30.
    m_date.setDate(m_ui->dateEdit->date());
    accept();
}

} // namespace editors
