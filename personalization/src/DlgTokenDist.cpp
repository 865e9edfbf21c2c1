/*
 * Asks for the next distribution status of a token and a description, and leaves the answers in
 * members for the caller to read after an accepted result.
 */
#include "personalization/DlgTokenDist.h"

#include "core/MessageBox.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"

#include "ui_DlgTokenDist.h"

namespace personalization {

namespace {
constexpr int kRaOperator = 8;
}

CDlgTokenDist::CDlgTokenDist(int32_t tokenId, int32_t currentStatus, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenDist")),
      m_ui(std::make_unique<Ui::DlgTokenDist>()),
      m_tokenId(tokenId),
      m_current(currentStatus)
{
    m_ui->setupUi(this);
    SetFixedSize(true);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgTokenDist::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgTokenDist::reject);
}

CDlgTokenDist::~CDlgTokenDist() = default;

void CDlgTokenDist::FillDialog()
{
    GetToolTip().AddToolsById();
    GetDoc()->Dictionaries().tokenDist.FillNextStatusCombo(m_ui->statusCombo, m_current,
                                                                GetDoc()->GetAccountType() == kRaOperator);
    // A lone choice is preselected; with none or several the index is -1, so the user must pick
    // one before OnOK will accept.
    m_ui->statusCombo->setCurrentIndex(m_ui->statusCombo->count() == 1 ? 0 : -1);
    m_ui->descriptionEdit->setPlainText(m_strDescription);
    setWindowTitle(windowTitle().replace(QStringLiteral("%d"), QString::number(m_tokenId)));
}

// Status text and description are copied before the check, so they change even when the input is
// refused, while m_nStatus is set only for a valid choice. With validation messages switched off
// the dialog still stays open and moves the focus to the combo.
void CDlgTokenDist::OnOK()
{
    m_strStatus = m_ui->statusCombo->currentText();
    m_strDescription = m_ui->descriptionEdit->toPlainText();
    const int index = m_ui->statusCombo->currentIndex();
    if (index < 0) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_NO_DIST_STATUS, MB_OK | MB_ICONERROR);
        m_ui->statusCombo->setFocus();
        return;
    }
    m_nStatus = m_ui->statusCombo->itemData(index).toInt();
    done(QDialog::Accepted);
}

} // namespace personalization
