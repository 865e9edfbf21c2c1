/*
 * Puts a two-way question to the user under a warning icon: the resume button ends the dialog
 * through accept and the abort button through reject, so the caller learns the choice from the
 * dialog's result code.
 */
#include "editors/DlgEmptyFeeder.h"

#include "ui_DlgEmptyFeeder.h"

#include <QStyle>

namespace editors {

CDlgEmptyFeeder::CDlgEmptyFeeder(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgEmptyFeeder")), m_ui(std::make_unique<Ui::DlgEmptyFeeder>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgEmptyFeeder"));
    SetIconId(709);
    m_ui->iconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    connect(m_ui->resumeButton, &QPushButton::clicked, this, &CDlgEmptyFeeder::accept);
    connect(m_ui->abortButton, &QPushButton::clicked, this, &CDlgEmptyFeeder::reject);
}

CDlgEmptyFeeder::~CDlgEmptyFeeder() = default;

} // namespace editors
