/*
 * Makes the operator retype a random code before a certificate's uniqueness is repaired on the
 * server. FixCertUniqueness runs the dialog modally and makes the remote call only after it was
 * accepted. The dialog itself changes nothing on the server; it only compares the typed text with
 * the code it generated.
 */
#include "subscribers/DlgFixCertAcc.h"

#include "core/MessageBox.h"
#include "core/RandomString.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include "ui_DlgFixCertAcc.h"

CDlgFixCertAcc::CDlgFixCertAcc(int certId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgFixCertAcc")),
      m_ui(std::make_unique<Ui::DlgFixCertAcc>()),
      m_certId(certId)
{
    m_ui->setupUi(this);
    SetFixedSize(true);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgFixCertAcc::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgFixCertAcc::reject);
}

CDlgFixCertAcc::~CDlgFixCertAcc() = default;

void CDlgFixCertAcc::FillDialog()
{
    GetToolTip().AddToolsById();
    // OnOK compares against this stored copy, and each fill draws a new code.
    m_code = RandomDigitString(8);
    m_ui->codeLabel->setText(m_code);
    m_ui->certIdLabel->setText(QString::number(m_certId));
}

void CDlgFixCertAcc::OnOK()
{
    const QString typed = m_ui->codeEdit->text();
    // Zero stands for no failure, so a string id serves as both verdict and message. The
    // comparison is exact: a stray space counts as a wrong code.
    const uint32_t failure = typed.isEmpty() ? IDS_NO_CONFIRM_CODE : typed != m_code ? IDS_WRONG_CONFIRM_CODE : 0;
    if (failure) {
        if (GetShowValidationMessages())
            AfxMessageBox(failure, MB_OK | MB_ICONERROR);
        m_ui->codeEdit->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

namespace subscribers {

bool FixCertUniqueness(CRovDoc& doc, int certId, QWidget* parent)
{
    CDlgFixCertAcc dlg(certId, &doc, parent);
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    const BrixHandles h = doc.GetHandles();
    const int rc = brix_FixCertUnique(h.connection, h.userContext, h.sessionContext, certId);
    if (rc == 0) {
        AfxMessageBox(IDS_CERT_UNIQUE_FIXED, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    // Codes 80 and 81 have their own texts; every other nonzero code gets the general failure
    // text.
    AfxMessageBox(rc == 80   ? IDS_CERT_UNIQUE_NOT_REVOKED
                  : rc == 81 ? IDS_CERT_UNIQUE_ALREADY_FIXED
                             : IDS_CERT_UNIQUE_NOT_FIXED,
                  MB_OK | MB_ICONERROR);
    return false;
}

} // namespace subscribers
