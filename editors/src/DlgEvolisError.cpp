/*
 * Names the operation that went wrong and offers three ways to go on, each closing the dialog with
 * its own result code. The operation number from the constructor is kept until FillDialog turns it
 * into a resource text.
 */
#include "editors/DlgEvolisError.h"

#include "ui_DlgEvolisError.h"

#include "core/ResString.h"
#include "resources/string_ids.h"

#include <QStyle>

namespace editors {

CDlgEvolisError::CDlgEvolisError(int operation, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgEvolisError")),
      m_ui(std::make_unique<Ui::DlgEvolisError>()),
      m_operation(operation)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgEvolisError"));
    SetIconId(709);
    m_ui->iconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // done closes the dialog with a custom code, so kRepeat has to differ from Qt's Accepted (1)
    // and Rejected (0).
    connect(m_ui->repeatButton, &QPushButton::clicked, this, [this] { done(kRepeat); });
    connect(m_ui->continueButton, &QPushButton::clicked, this, &CDlgEvolisError::accept);
    connect(m_ui->abortButton, &QPushButton::clicked, this, &CDlgEvolisError::reject);
}

CDlgEvolisError::~CDlgEvolisError() = default;

QString CDlgEvolisError::OperationText(int operation)
{
    switch (operation) {
    case kEjectGood:
        return GetResString(IDS_PRN_OP_EJECT_GOOD);
    case kEjectRejected:
        return GetResString(IDS_PRN_OP_EJECT_BAD);
    case kFeed:
        return GetResString(IDS_PRN_OP_FEED);
    // An unlisted number gets the general text instead of an empty label.
    default:
        return GetResString(IDS_PRN_OP_UNKNOWN);
    }
}

void CDlgEvolisError::FillDialog()
{
    m_ui->operationLabel->setText(OperationText(m_operation));
}

} // namespace editors
